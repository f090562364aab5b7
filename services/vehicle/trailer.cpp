#include "services/vehicle/trailer.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/components/physics_system.h"
#include "engine/physics/vehicle.h"

namespace svc {

void TrailerAttachPoint::Bind(eng::TypeBuilder<TrailerAttachPoint>& t) { (void)t; }

void Trailer::Bind(eng::TypeBuilder<Trailer>& t) {
  t.field("attachedTo", &Trailer::attachedTo)
      .field("brakeForce", &Trailer::brakeForce)
      .op("AttachTo", &Trailer::AttachTo)
      .op("Detach", &Trailer::Detach);
}

eng::phys::Vehicle* Trailer::Axle() const {
  eng::PhysicsSystem* sys = eng::PhysicsSystem::Find(engine());
  return sys && !axle_.IsNull() ? sys->world().GetVehicle(axle_) : nullptr;
}

const eng::phys::Vehicle* Trailer::axle() const { return Axle(); }

CarController* Trailer::Towing() const {
  return attachedTo ? attachedTo->gameObject()->GetComponentInParent<CarController>() : nullptr;
}

void Trailer::CreateAxle() {
  if (!axle_.IsNull() || wheels.empty()) return;
  eng::Rigidbody* rb = gameObject()->GetComponent<eng::Rigidbody>();
  if (!rb) {
    eng::LogError(eng::Cat("Trailer '", gameObject()->name(), "' has wheels but no Rigidbody to carry"));
    return;
  }
  eng::phys::VehicleDesc desc;
  desc.directControl = true;
  const eng::Transform& root = transform();
  for (const WheelSetup& w : wheels) {
    if (!w.wheel) {
      eng::LogWarning(eng::Cat("Trailer '", gameObject()->name(), "': a wheel has no object; left out"));
      continue;
    }
    eng::phys::WheelDesc wd;
    wd.restLength = 0.25f;
    wd.maxTravel = 0.2f;
    wd.radius = w.radius;
    wd.connection = root.InverseTransformPoint(w.wheel->transform().position()) + eng::Vec3(0, wd.restLength, 0);
    wd.frictionSlip = frictionSlip;
    // A light body on stiff tyres: damped harder than the car's, so a loaded
    // trolley settles instead of bouncing behind the tractor.
    wd.dampingCompression = 3.f;
    wd.dampingRelaxation = 4.5f;
    desc.wheels.push_back(wd);
  }
  axle_ = eng::PhysicsSystem::Of(engine()).world().CreateVehicle(rb->EnsureBody(), desc);
}

void Trailer::Start() {
  CreateAxle();
  if (attachedTo) AttachTo(attachedTo.get());
}

void Trailer::OnEnable() {
  if (eng::phys::Vehicle* v = Axle()) v->Reset();
}

void Trailer::OnDestroy() {
  if (eng::PhysicsSystem* sys = eng::PhysicsSystem::Find(engine()); sys && !axle_.IsNull() && sys->world().IsValid(axle_)) {
    sys->world().DestroyVehicle(axle_);
  }
  axle_ = {};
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
  if (eng::phys::Vehicle* v = Axle()) v->Reset();
}

float Trailer::SignedHitchAngle() const {
  if (!attachedTo) return 0.f;
  eng::Rigidbody* towing = attachedTo->gameObject()->GetComponentInParent<eng::Rigidbody>();
  if (!towing) return 0.f;
  const eng::Vec3 a = transform().forward(), b = towing->transform().forward();
  const glm::vec2 fa(a.x, a.z), fb(b.x, b.z);
  if (glm::length(fa) < 1e-4f || glm::length(fb) < 1e-4f) return 0.f;
  // The towing vehicle's +X side on the ground is (fb.y, -fb.x).
  return glm::degrees(std::atan2(fa.x * fb.y - fa.y * fb.x, glm::dot(fa, fb)));
}

float Trailer::HitchAngle() const { return std::abs(SignedHitchAngle()); }

void Trailer::FixedUpdate() {
  eng::ConfigurableJoint* joint = gameObject()->GetComponent<eng::ConfigurableJoint>();
  if (attachedTo && joint && attachedTo->gameObject()->activeInHierarchy()) {
    const eng::Vec3 anchorWorld = transform().TransformPoint(joint->anchor);
    // A hitch that jumped away was teleported, not pulled: follow it at once.
    // So was one turned far past what the hitch lets a trolley lean (the
    // tractor put back on its wheels by the reset button, the trolley still
    // on its roof).
    const eng::Vec3 up = transform().rotation() * eng::Vec3(0.f, 1.f, 0.f);
    const eng::Vec3 towingUp = attachedTo->transform().rotation() * eng::Vec3(0.f, 1.f, 0.f);
    if (glm::length(anchorWorld - attachedTo->transform().position()) > 3.f || glm::dot(up, towingUp) < 0.5f) SnapBehind();
  }
  eng::phys::Vehicle* v = Axle();
  if (!v) return;
  // Overrun brakes: it brakes as hard as the vehicle pulling it, so it never
  // pushes that vehicle round under braking; unhooked, it stands braked.
  float brake = 1.f;
  float steer = 0.f;
  if (attachedTo) {
    const CarController* car = Towing();
    const eng::phys::Vehicle* cv = car ? car->vehicle() : nullptr;
    brake = cv ? std::clamp(cv->Inputs().brake, 0.f, 1.f) : 0.f;
    if (cv && cv->State().forwardSpeed < -0.2f) {
      steer = std::clamp(-reverseSteerGain * glm::radians(SignedHitchAngle()), -0.6f, 0.6f);
    }
  }
  // Eased in and out, so the axle never jerks the trolley round.
  const float dt = eng::Time::fixedDeltaTime();
  axleSteer_ += std::clamp(steer - axleSteer_, -1.5f * dt, 1.5f * dt);
  const eng::Rigidbody* rb = gameObject()->GetComponent<eng::Rigidbody>();
  const float weight = rb ? rb->mass * 9.81f : 0.f;
  const float rolling = rollingResistance * weight / static_cast<float>(std::max(v->WheelCount(), 1));
  for (int i = 0; i < v->WheelCount(); ++i) {
    v->SetWheelEngineForce(i, 0.f);
    v->SetWheelBrakeForce(i, brake * brakeForce + rolling);
    v->SetWheelSteering(i, axleSteer_);
  }
}

void Trailer::LateUpdate() {
  const eng::phys::Vehicle* v = Axle();
  if (!v) return;
  int index = 0;
  for (const WheelSetup& w : wheels) {
    if (!w.wheel) continue;
    if (index >= v->WheelCount()) break;
    const eng::phys::Pose p = v->GetWheelPose(index++);
    w.wheel->transform().SetPositionAndRotation(p.position, p.rotation);
  }
}

void Trailer::Detach() {
  attachedTo.reset();
  if (eng::ConfigurableJoint* joint = gameObject()->GetComponent<eng::ConfigurableJoint>()) joint->SetConnectedBody(nullptr);
}

}  // namespace svc
