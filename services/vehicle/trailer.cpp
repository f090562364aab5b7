#include "services/vehicle/trailer.h"

namespace svc {

void TrailerAttachPoint::Bind(eng::TypeBuilder<TrailerAttachPoint>& t) { (void)t; }

void Trailer::Bind(eng::TypeBuilder<Trailer>& t) {
  t.field("attachedTo", &Trailer::attachedTo).op("AttachTo", &Trailer::AttachTo).op("Detach", &Trailer::Detach);
}

void Trailer::Start() {
  if (attachedTo) AttachTo(attachedTo.get());
}

void Trailer::AttachTo(TrailerAttachPoint* point) {
  if (!point) {
    Detach();
    return;
  }
  eng::ConfigurableJoint* joint = gameObject()->GetComponent<eng::ConfigurableJoint>();
  eng::Rigidbody* towing = point->gameObject()->GetComponentInParent<eng::Rigidbody>();
  if (!joint || !towing) {
    eng::LogError(eng::Cat("Trailer '", gameObject()->name(), "' needs a joint, and its attach point a body above it"));
    return;
  }
  attachedTo = point;
  // The joint's anchor on the towing body is the attach point.
  joint->connectedAnchor = towing->transform().InverseTransformPoint(point->transform().position());
  joint->SetConnectedBody(towing);
}

void Trailer::SnapBehind() {
  eng::ConfigurableJoint* joint = gameObject()->GetComponent<eng::ConfigurableJoint>();
  if (!attachedTo || !joint) return;
  const eng::Transform& hitch = attachedTo->transform();
  eng::GameObject* towing = attachedTo->gameObject()->GetComponentInParent<eng::Rigidbody>()->gameObject();
  const eng::Quat rot = towing->transform().rotation();
  transform().SetPositionAndRotation(hitch.position() - rot * joint->anchor, rot);
  if (eng::Rigidbody* rb = gameObject()->GetComponent<eng::Rigidbody>()) {
    rb->SetVelocity(eng::Vec3(0.f));
    rb->SetAngularVelocity(eng::Vec3(0.f));
  }
}

void Trailer::FixedUpdate() {
  eng::ConfigurableJoint* joint = gameObject()->GetComponent<eng::ConfigurableJoint>();
  if (!attachedTo || !joint || !attachedTo->gameObject()->activeInHierarchy()) return;
  const eng::Vec3 anchorWorld = transform().TransformPoint(joint->anchor);
  // A hitch that jumped away was teleported, not pulled: follow it at once.
  if (glm::length(anchorWorld - attachedTo->transform().position()) > 3.f) SnapBehind();
}

void Trailer::Detach() {
  attachedTo.reset();
  if (eng::ConfigurableJoint* joint = gameObject()->GetComponent<eng::ConfigurableJoint>()) joint->SetConnectedBody(nullptr);
}

}  // namespace svc
