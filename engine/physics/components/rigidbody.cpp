/*
 * Ties a component's settings and transform to one body in the physics world. The setters for
 * stored settings write the field and pass the value on only if a body exists; EnsureBody hands
 * over the stored values when it creates one. Awake creates the body and re-attaches colliders
 * that stand alone, enabling and disabling switch the body on and off without destroying it, and
 * OnDestroy gives it up. Kinematic moves are only recorded here, as a target pose and a flag for
 * the next step.
 */
#include "engine/physics/components/rigidbody.h"

#include "engine/physics/components/colliders.h"
#include "engine/physics/components/physics_system.h"

namespace eng {

void Rigidbody::Bind(TypeBuilder<Rigidbody>& t) {
  t.field("mass", &Rigidbody::mass)
      .field("drag", &Rigidbody::drag)
      .field("angularDrag", &Rigidbody::angularDrag)
      .field("useGravity", &Rigidbody::useGravity)
      .field("isKinematic", &Rigidbody::isKinematic)
      .field("neverSleep", &Rigidbody::neverSleep)
      .op("SetKinematic", &Rigidbody::SetKinematic)
      .op("SetDrag", &Rigidbody::SetDrag)
      .op("SetMass", &Rigidbody::SetMass)
      .op("SetUseGravity", &Rigidbody::SetUseGravity)
      .op("WakeUp", &Rigidbody::WakeUp);
}

// Null both when the physics system is gone and when this component has no body yet, so one check
// covers both cases for the callers. Calls that only act on the body, such as AddForce, then do
// nothing and are not queued.
phys::PhysicsWorld* Rigidbody::World() const {
  PhysicsSystem* sys = PhysicsSystem::Find(engine());
  return sys && !body_.IsNull() ? &sys->world() : nullptr;
}

// Can be called repeatedly: once body_ is set it is returned as is, so a collider that wakes first
// and the later Awake share one body.
phys::BodyId Rigidbody::EnsureBody() {
  if (!body_.IsNull()) return body_;
  PhysicsSystem& sys = PhysicsSystem::Of(engine());
  phys::BodyDesc d;
  d.pose = phys::Pose{transform().position(), transform().rotation()};
  // A mass of 0 or less from scene data gives the body a mass of 1; the field itself keeps the
  // original value.
  d.mass = mass > 0 ? mass : 1.f;
  d.kinematic = isKinematic;
  d.enabled = isActiveAndEnabled();
  d.useGravity = useGravity;
  d.neverSleep = neverSleep;
  d.linearDamping = phys::DampingFromDrag(drag);
  d.angularDamping = phys::DampingFromDrag(angularDrag);
  d.friction = friction;
  d.freeze = constraints;
  d.userData = PhysicsSystem::Pack(id());
  body_ = sys.world().CreateBody(d);
  // The body was just created from this transform, so its current change count is recorded as
  // already synced.
  syncedStamp_ = transform().changeCount();
  sys.Register(this);
  return body_;
}

void Rigidbody::Awake() {
  EnsureBody();
  // A body added to an object whose colliders already stand on their own
  // static bodies (a prop that gets knocked loose) takes them over.
  for (Collider* c : gameObject()->GetComponentsInChildren<Collider>(true)) {
    // Only colliders with a body of their own, not yet attached and with this as their nearest
    // Rigidbody, are moved. One under a nested Rigidbody belongs to that one and is left alone.
    if (c->attached_ || c->collider_.IsNull() || c->gameObject()->GetComponentInParent<Rigidbody>() != this) continue;
    c->Detach();
    c->Attach();
  }
}

void Rigidbody::OnEnable() {
  if (phys::PhysicsWorld* w = World()) {
    // The transform may have moved while the body was disabled, so the pose is refreshed before
    // the body takes part in the simulation again.
    w->SetPose(body_, phys::Pose{transform().position(), transform().rotation()});
    w->SetBodyEnabled(body_, true);
    syncedStamp_ = transform().changeCount();
  }
}

void Rigidbody::OnDisable() {
  if (phys::PhysicsWorld* w = World()) w->SetBodyEnabled(body_, false);
}

void Rigidbody::OnDestroy() {
  if (PhysicsSystem* sys = PhysicsSystem::Find(engine())) {
    sys->Unregister(this);
    if (!body_.IsNull()) sys->world().DestroyBody(body_);
  }
  // With the id cleared, World() returns null, so later calls on this component cannot reach the
  // destroyed body.
  body_ = {};
}

void Rigidbody::SetKinematic(bool kinematic) {
  isKinematic = kinematic;
  if (phys::PhysicsWorld* w = World()) w->SetKinematic(body_, kinematic);
}

void Rigidbody::SetDrag(float d) {
  drag = d;
  // SetDamping takes both values at once, so the angular one is passed again unchanged.
  if (phys::PhysicsWorld* w = World()) w->SetDamping(body_, phys::DampingFromDrag(drag), phys::DampingFromDrag(angularDrag));
}

void Rigidbody::SetAngularDrag(float d) {
  angularDrag = d;
  if (phys::PhysicsWorld* w = World()) w->SetDamping(body_, phys::DampingFromDrag(drag), phys::DampingFromDrag(angularDrag));
}

void Rigidbody::SetMass(float m) {
  // Written as a negation so that NaN is refused too; a plain m <= 0 would let it through.
  if (!(m > 0)) {
    LogWarning(Cat("Rigidbody mass ", m, " on '", gameObject()->name(), "' refused; it must be above 0"));
    return;
  }
  mass = m;
  if (phys::PhysicsWorld* w = World()) w->SetMass(body_, m);
}

void Rigidbody::SetUseGravity(bool g) {
  useGravity = g;
  if (phys::PhysicsWorld* w = World()) w->SetUseGravity(body_, g);
}

void Rigidbody::SetConstraints(uint8_t flags) {
  constraints = flags;
  if (phys::PhysicsWorld* w = World()) w->SetFreeze(body_, flags);
}

Vec3 Rigidbody::velocity() const {
  phys::PhysicsWorld* w = World();
  return w ? w->GetLinearVelocity(body_) : Vec3(0.f);
}
void Rigidbody::SetVelocity(Vec3 v) {
  if (phys::PhysicsWorld* w = World()) w->SetLinearVelocity(body_, v);
}
Vec3 Rigidbody::angularVelocity() const {
  phys::PhysicsWorld* w = World();
  return w ? w->GetAngularVelocity(body_) : Vec3(0.f);
}
void Rigidbody::SetAngularVelocity(Vec3 v) {
  if (phys::PhysicsWorld* w = World()) w->SetAngularVelocity(body_, v);
}

void Rigidbody::AddForce(Vec3 force, ForceMode mode) {
  if (phys::PhysicsWorld* w = World()) w->AddForce(body_, force, mode);
}
void Rigidbody::AddRelativeForce(Vec3 force, ForceMode mode) { AddForce(transform().rotation() * force, mode); }
void Rigidbody::AddTorque(Vec3 torque, ForceMode mode) {
  if (phys::PhysicsWorld* w = World()) w->AddTorque(body_, torque, mode);
}
void Rigidbody::AddForceAtPosition(Vec3 force, Vec3 worldPoint, ForceMode mode) {
  if (phys::PhysicsWorld* w = World()) w->AddForceAtPosition(body_, force, worldPoint, mode);
}

void Rigidbody::MovePosition(Vec3 p) {
  phys::PhysicsWorld* w = World();
  if (!w) return;
  // A body that is not kinematic jumps to the new position at once, keeping the transform's
  // rotation.
  if (!isKinematic) {
    w->SetPose(body_, phys::Pose{p, transform().rotation()});
    return;
  }
  // The first move since the last step starts from the body's current pose. A MoveRotation that
  // follows then changes only the rotation and keeps the position set here.
  if (!movedKinematically_) kinematicTarget_ = w->GetPose(body_);
  kinematicTarget_.position = p;
  movedKinematically_ = true;
}

void Rigidbody::MoveRotation(Quat q) {
  phys::PhysicsWorld* w = World();
  if (!w) return;
  if (!isKinematic) {
    w->SetPose(body_, phys::Pose{transform().position(), q});
    return;
  }
  if (!movedKinematically_) kinematicTarget_ = w->GetPose(body_);
  kinematicTarget_.rotation = q;
  movedKinematically_ = true;
}

void Rigidbody::WakeUp() {
  if (phys::PhysicsWorld* w = World()) w->WakeUp(body_);
}

}  // namespace eng
