/*
 * Carries out the public world calls by turning a handle into a slot record in WorldImpl, changing
 * that record, and bringing the matching Bullet objects into line through Rebuild, Attach, Detach
 * or a direct setter. Bodies and colliders live in vectors with free lists, and a generation count
 * makes stale handles fail. Calls that add, remove, move or reshape objects are first checked
 * against the lock that Step holds while it runs. Each valid Step clears the old events, records
 * velocities, simulates once, moves sensors along with their bodies and then collects new events.
 * Teardown follows a fixed order: end contact pairs, take objects out of Bullet, and then free the
 * shapes they point to.
 */
#include "engine/physics/physics_world.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/physics/internal/bullet_math.h"
#include "engine/physics/internal/world_impl.h"
#include "engine/physics/vehicle.h"

namespace eng::phys {

using internal::BodyRec;
using internal::ColliderRec;
using internal::kNoSlot;
using internal::Motion;
using internal::WorldImpl;

namespace {

// Bullet's sleep thresholds (0.8 m/s, 1 rad/s) freeze slow rolling objects;
// ours only put bodies to sleep once they have nearly stopped.
constexpr float kSleepLinear = 0.1f;
constexpr float kSleepAngular = 0.1f;

// Both q and -q describe the same rotation, so w is compared by magnitude. The tolerances allow an
// offset of about 1e-6 m and a turn of roughly 0.003 rad.
bool IsIdentity(const btTransform& t) {
  const btQuaternion q = t.getRotation();
  return t.getOrigin().length2() < 1e-12f && std::abs(std::abs(q.w()) - 1.0f) < 1e-6f;
}

float ClampDamping(float v, const char* what) {
  if (!std::isfinite(v) || v < 0.0f || v > 1.0f) {
    LogWarning(Cat("physics: ", what, " damping ", v, " is outside 0..1; clamped"));
    return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f;
  }
  return v;
}

// A bad value is replaced by the fallback, not clamped to 0. Setters pass the current value, so
// bad input leaves the body as it was; CreateBody passes a default.
float NonNegative(float v, float fallback, const char* what) {
  if (!std::isfinite(v) || v < 0.0f) {
    LogWarning(Cat("physics: ", what, " ", v, " must be a finite value >= 0; using ", fallback));
    return fallback;
  }
  return v;
}

// Reuses the most recently freed slot before growing the vector. Growing can move the records, so
// references taken before this call must not be used after it. A recycled record arrives as Retire
// left it: defaults plus a new generation.
template <class Rec>
uint32_t Allocate(std::vector<Rec>& records, std::vector<uint32_t>& freeList) {
  if (!freeList.empty()) {
    const uint32_t slot = freeList.back();
    freeList.pop_back();
    return slot;
  }
  records.emplace_back();
  return static_cast<uint32_t>(records.size() - 1);
}

template <class Rec>
void Retire(Rec& rec, std::vector<uint32_t>& freeList, uint32_t slot) {
  // Worked out before the record is reset, which would wipe it. A count of 0xffffffff goes to 1,
  // since generation 0 means a null handle.
  const uint32_t generation = rec.generation + 1 == 0 ? 1 : rec.generation + 1;
  // Assigning a fresh record also frees what the old one owned, so Bullet must have let go of
  // those objects by now.
  rec = Rec{};
  rec.generation = generation;
  freeList.push_back(slot);
}

// Takes a body out of the world and off its shapes, so colliders may be freed.
void ReleaseShapes(WorldImpl& w, uint32_t slot) {
  w.Detach(slot);
  BodyRec& b = w.bodies[slot];
  // The body must stop pointing at the compound before the compound is freed. Callers that keep
  // the body run Rebuild afterwards to give it a real shape again.
  b.rb->setCollisionShape(&w.emptyShape);
  b.compound.reset();
}

// Returns a pose even when the input is bad, so callers must look at `ok` first: creation calls
// substitute the identity pose, and setters return without changing anything.
Pose CheckedPose(const Pose& pose, const char* what, bool& ok) {
  ok = internal::IsFinite(pose);
  if (!ok) LogWarning(Cat("physics: ", what, ": non-finite pose ignored"));
  return internal::Normalized(pose);
}

}  // namespace

PhysicsWorld::PhysicsWorld(const WorldSettings& settings)
    : impl_(std::make_unique<WorldImpl>(settings)) {}

// Defaulted here, where WorldImpl is a complete type, because deleting it needs the full
// definition.
PhysicsWorld::~PhysicsWorld() = default;

// --- bodies --------------------------------------------------------------------

BodyId PhysicsWorld::CreateBody(const BodyDesc& desc) {
  WorldImpl& w = *impl_;
  if (!w.CheckUnlocked("CreateBody")) return {};
  bool poseOk = true;
  Pose pose = CheckedPose(desc.pose, "CreateBody", poseOk);
  // Bad values are replaced rather than refused, so a caller still gets a usable body. The null id
  // is returned when the world is locked.
  if (!poseOk) pose = Pose{};

  const uint32_t slot = Allocate(w.bodies, w.freeBodies);
  BodyRec& b = w.bodies[slot];
  b.alive = true;
  b.mass = NonNegative(desc.mass, 0.0f, "CreateBody: mass");
  b.kinematic = desc.kinematic;
  b.enabled = desc.enabled;
  b.useGravity = desc.useGravity;
  b.neverSleep = desc.neverSleep;
  b.freeze = desc.freeze & freeze::kAll;
  // Layers index the bits of a 32-bit mask, so 31 is the highest that fits.
  if (desc.layer > 31) LogWarning(Cat("physics: CreateBody: layer ", int{desc.layer}, " is not 0..31; using 0"));
  b.layer = desc.layer > 31 ? 0 : desc.layer;
  b.mask = desc.collidesWith;
  b.userData = desc.userData;

  // Starts with mass 0 on the shared empty shape; the wanted mass waits in the record for Rebuild.
  // With no motion state, Bullet takes its start pose from the info, and later poses are read
  // straight from the body.
  btRigidBody::btRigidBodyConstructionInfo info(0.0f, nullptr, &w.emptyShape);
  info.m_startWorldTransform = internal::ToBt(pose);
  info.m_linearDamping = ClampDamping(desc.linearDamping, "CreateBody: linear");
  info.m_angularDamping = ClampDamping(desc.angularDamping, "CreateBody: angular");
  info.m_friction = NonNegative(desc.friction, 0.5f, "CreateBody: friction");
  info.m_restitution = NonNegative(desc.restitution, 0.0f, "CreateBody: restitution");
  info.m_linearSleepingThreshold = kSleepLinear;
  info.m_angularSleepingThreshold = kSleepAngular;
  b.rb = std::make_unique<btRigidBody>(info);
  w.Rebuild(slot);
  return {slot, b.generation};
}

void PhysicsWorld::DestroyBody(BodyId id) {
  WorldImpl& w = *impl_;
  if (!w.CheckUnlocked("DestroyBody")) return;
  if (!w.FindBody(id, "DestroyBody")) return;
  const uint32_t slot = id.index;
  // Pairs end first, while the body's colliders still exist and their ids still match.
  w.EndPairsOfBody(slot);
  if (w.bodies[slot].vehicle != kNoSlot) w.DestroyVehicleSlot(w.bodies[slot].vehicle);
  // A copy, because DestroyJointSlot erases from the body's own list during the loop.
  const std::vector<uint32_t> joints = w.bodies[slot].joints;
  for (uint32_t j : joints) {
    internal::JointRec& joint = w.joints[j];
    // A joint dies with the body that owns it, but survives the loss of the body it is merely
    // connected to.
    if (joint.body == slot) {
      w.DestroyJointSlot(j);
      continue;
    }
    // Connected to the dying body: fall back to the world where it stands.
    w.RemoveJointFromWorld(joint);
    // Uses the surviving body's current frame as the world anchor, so the rebuilt joint starts
    // satisfied and does not pull the body to a new place.
    joint.frameB = w.bodies[joint.body].rb->getWorldTransform() * joint.frameA;
    joint.connected = kNoSlot;
    w.BuildConstraint(joint);
    // A joint that was held out because the connected body was disabled can become active here, as
    // the world is now its other end.
    w.TryAddJoint(j);
  }
  w.bodies[slot].joints.clear();
  // Order matters: the body lets go of its shapes before the colliders are retired, since retiring
  // a collider frees what its record owns.
  ReleaseShapes(w, slot);
  for (uint32_t c : w.bodies[slot].colliders) Retire(w.colliders[c], w.freeColliders, c);
  Retire(w.bodies[slot], w.freeBodies, slot);
  // The list of movers may still name this slot; Step refreshes it before use.
  w.moversDirty = true;
}

bool PhysicsWorld::IsValid(BodyId id) const { return impl_->FindBody(id, nullptr) != nullptr; }

void PhysicsWorld::SetBodyEnabled(BodyId id, bool enabled) {
  WorldImpl& w = *impl_;
  if (!w.CheckUnlocked("SetBodyEnabled")) return;
  BodyRec* b = w.FindBody(id, "SetBodyEnabled");
  if (!b || b->enabled == enabled) return;
  if (!enabled) {
    // Pairs are ended before the body leaves the world, so disabling it closes its open contacts.
    w.EndPairsOfBody(id.index);
    w.Detach(id.index);
    b->enabled = false;
    return;
  }
  b->enabled = true;
  btRigidBody& rb = *b->rb;
  // An enabled body starts from rest. Matching the interpolation pose to the current one keeps
  // Bullet from reading moves made while disabled as velocity.
  rb.setLinearVelocity(btVector3(0, 0, 0));
  rb.setAngularVelocity(btVector3(0, 0, 0));
  rb.setInterpolationWorldTransform(rb.getWorldTransform());
  rb.clearForces();
  w.Attach(id.index);
}

bool PhysicsWorld::IsBodyEnabled(BodyId id) const {
  const BodyRec* b = impl_->FindBody(id, "IsBodyEnabled");
  return b && b->enabled;
}

uint64_t PhysicsWorld::GetBodyUserData(BodyId id) const {
  const BodyRec* b = impl_->FindBody(id, "GetBodyUserData");
  return b ? b->userData : 0;
}

void PhysicsWorld::SetBodyUserData(BodyId id, uint64_t userData) {
  BodyRec* b = impl_->FindBody(id, "SetBodyUserData");
  if (b) b->userData = userData;
}

Pose PhysicsWorld::GetPose(BodyId id) const {
  const BodyRec* b = impl_->FindBody(id, "GetPose");
  return b ? internal::ToPose(b->rb->getWorldTransform()) : Pose{};
}

// Teleports the body. Both Bullet transforms get the new pose, so a kinematic body shows no
// velocity from the jump, while a dynamic body keeps the velocity it had.
void PhysicsWorld::SetPose(BodyId id, const Pose& pose) {
  WorldImpl& w = *impl_;
  if (!w.CheckUnlocked("SetPose")) return;
  BodyRec* b = w.FindBody(id, "SetPose");
  if (!b) return;
  bool ok = true;
  const btTransform t = internal::ToBt(CheckedPose(pose, "SetPose", ok));
  if (!ok) return;
  btRigidBody& rb = *b->rb;
  rb.setWorldTransform(t);
  rb.setInterpolationWorldTransform(t);
  if (b->motion == Motion::Kinematic) {
    rb.setLinearVelocity(btVector3(0, 0, 0));
    rb.setAngularVelocity(btVector3(0, 0, 0));
  }
  if (b->rbInWorld) {
    if (b->motion == Motion::Dynamic) rb.activate(true);
    // Refreshes the broadphase bounds at once, without waiting for the next step.
    w.world->updateSingleAabb(&rb);
  }
  w.SyncSensors(id.index, true);
}

// Moves a kinematic body so that contacts feel the motion: 0.1 m before a 0.02 s step becomes 5
// m/s. Several calls before one step count as a single move to the last target. Other bodies are
// teleported through SetPose.
void PhysicsWorld::MoveKinematic(BodyId id, const Pose& target) {
  WorldImpl& w = *impl_;
  if (!w.CheckUnlocked("MoveKinematic")) return;
  BodyRec* b = w.FindBody(id, "MoveKinematic");
  if (!b) return;
  if (b->motion != Motion::Kinematic) {
    SetPose(id, target);
    return;
  }
  bool ok = true;
  const btTransform t = internal::ToBt(CheckedPose(target, "MoveKinematic", ok));
  if (!ok) return;
  // The interpolation pose stays at the last step's, so Bullet derives the
  // velocity of the move when it steps. Bounds follow at the step.
  b->rb->setWorldTransform(t);
  b->moved = true;
  w.SyncSensors(id.index, false);
  // Records that bounds lag behind the pose, since this path skips the immediate update SetPose
  // makes.
  w.boundsStale = true;
}

glm::vec3 PhysicsWorld::GetLinearVelocity(BodyId id) const {
  const BodyRec* b = impl_->FindBody(id, "GetLinearVelocity");
  return b ? internal::ToGlm(b->rb->getLinearVelocity()) : glm::vec3(0.0f);
}

glm::vec3 PhysicsWorld::GetAngularVelocity(BodyId id) const {
  const BodyRec* b = impl_->FindBody(id, "GetAngularVelocity");
  return b ? internal::ToGlm(b->rb->getAngularVelocity()) : glm::vec3(0.0f);
}

glm::vec3 PhysicsWorld::GetPointVelocity(BodyId id, glm::vec3 worldPoint) const {
  const BodyRec* b = impl_->FindBody(id, "GetPointVelocity");
  if (!b || !internal::IsFinite(worldPoint)) return glm::vec3(0.0f);
  // Despite the Bullet name, the arm is in world axes, measured from the centre of mass. The
  // result is v + w x arm: spinning at 2 rad/s about Y, a point 3 m along X gets an extra 6 m/s
  // along -Z.
  const btVector3 arm = internal::ToBt(worldPoint) - b->rb->getCenterOfMassPosition();
  return internal::ToGlm(b->rb->getVelocityInLocalPoint(arm));
}

void PhysicsWorld::SetLinearVelocity(BodyId id, glm::vec3 velocity) {
  BodyRec* b = impl_->FindBody(id, "SetLinearVelocity");
  if (!b || b->motion != Motion::Dynamic) return;
  if (!internal::IsFinite(velocity)) {
    LogWarning("physics: SetLinearVelocity: non-finite velocity ignored");
    return;
  }
  // The per-axis factor keeps a frozen axis from being given velocity. The wake-up is needed
  // because a sleeping body would not move.
  b->rb->setLinearVelocity(internal::ToBt(velocity) * b->rb->getLinearFactor());
  b->rb->activate(true);
}

void PhysicsWorld::SetAngularVelocity(BodyId id, glm::vec3 velocity) {
  BodyRec* b = impl_->FindBody(id, "SetAngularVelocity");
  if (!b || b->motion != Motion::Dynamic) return;
  if (!internal::IsFinite(velocity)) {
    LogWarning("physics: SetAngularVelocity: non-finite velocity ignored");
    return;
  }
  b->rb->setAngularVelocity(internal::ToBt(velocity) * b->rb->getAngularFactor());
  b->rb->activate(true);
}

// Forces add up until the next step and then clear, while the other two modes change velocity at
// once. On 5 kg with a 0.02 s step, a Force of 100 adds 0.4 m/s and an Impulse of 100 adds 20 m/s.
void PhysicsWorld::AddForce(BodyId id, glm::vec3 force, ForceMode mode) {
  BodyRec* b = impl_->FindBody(id, "AddForce");
  if (!b || b->motion != Motion::Dynamic) return;
  if (!internal::IsFinite(force)) {
    LogWarning("physics: AddForce: non-finite force ignored");
    return;
  }
  btRigidBody& rb = *b->rb;
  const btVector3 f = internal::ToBt(force);
  switch (mode) {
    case ForceMode::Force: rb.applyCentralForce(f); break;
    // Bullet divides by mass again, so the mass cancels: 3 m/s² on 4 kg is applied as 12 N.
    case ForceMode::Acceleration: rb.applyCentralForce(f * b->mass); break;
    case ForceMode::Impulse: rb.applyCentralImpulse(f); break;
    // Written straight to the velocity, so the axis factor has to be applied by hand; the force
    // and impulse calls apply it themselves.
    case ForceMode::VelocityChange:
      rb.setLinearVelocity(rb.getLinearVelocity() + f * rb.getLinearFactor());
      break;
  }
  rb.activate(true);
}

void PhysicsWorld::AddForceAtPosition(BodyId id, glm::vec3 force, glm::vec3 worldPoint, ForceMode mode) {
  BodyRec* b = impl_->FindBody(id, "AddForceAtPosition");
  if (!b || b->motion != Motion::Dynamic) return;
  if (!internal::IsFinite(force) || !internal::IsFinite(worldPoint)) {
    LogWarning("physics: AddForceAtPosition: non-finite force or point ignored");
    return;
  }
  btRigidBody& rb = *b->rb;
  const btVector3 f = internal::ToBt(force);
  // Bullet wants the offset from the centre of mass in world axes, not the world point. The same
  // push further from the centre gives more spin.
  const btVector3 arm = internal::ToBt(worldPoint) - rb.getCenterOfMassPosition();
  switch (mode) {
    case ForceMode::Force: rb.applyForce(f, arm); break;
    case ForceMode::Acceleration: rb.applyForce(f * b->mass, arm); break;
    case ForceMode::Impulse: rb.applyImpulse(f, arm); break;
    case ForceMode::VelocityChange: rb.applyImpulse(f * b->mass, arm); break;
  }
  rb.activate(true);
}

void PhysicsWorld::AddTorque(BodyId id, glm::vec3 torque, ForceMode mode) {
  BodyRec* b = impl_->FindBody(id, "AddTorque");
  if (!b || b->motion != Motion::Dynamic) return;
  if (!internal::IsFinite(torque)) {
    LogWarning("physics: AddTorque: non-finite torque ignored");
    return;
  }
  btRigidBody& rb = *b->rb;
  const btVector3 t = internal::ToBt(torque);
  switch (mode) {
    case ForceMode::Force: rb.applyTorque(t); break;
    case ForceMode::Acceleration: {
      const btMatrix3x3& basis = rb.getWorldTransform().getBasis();
      // Rotates the local diagonal inertia into world axes as R * I * R^T. Torque equal to inertia
      // times the wanted angular acceleration then gives that acceleration whatever the mass or
      // shape.
      const btMatrix3x3 inertiaWorld = basis.scaled(rb.getLocalInertia()) * basis.transpose();
      rb.applyTorque(inertiaWorld * t);
      break;
    }
    case ForceMode::Impulse: rb.applyTorqueImpulse(t); break;
    case ForceMode::VelocityChange:
      rb.setAngularVelocity(rb.getAngularVelocity() + t * rb.getAngularFactor());
      break;
  }
  rb.activate(true);
}

void PhysicsWorld::SetMass(BodyId id, float mass) {
  WorldImpl& w = *impl_;
  if (!w.CheckUnlocked("SetMass")) return;
  BodyRec* b = w.FindBody(id, "SetMass");
  if (!b) return;
  // An invalid mass falls back to the current one, leaving the body's mass unchanged.
  mass = NonNegative(mass, b->mass, "SetMass: mass");
  const bool wasDynamic = b->motion == Motion::Dynamic;
  b->mass = mass;
  const bool isDynamic = !b->kinematic && mass > 0.0f;
  if (wasDynamic && isDynamic) {
    // Same kind of body: new mass in place, contacts kept.
    btRigidBody& rb = *b->rb;
    btVector3 inertia(0, 0, 0);
    if (b->solidChildren.empty()) {
      // With no solid shape to measure, inertia is that of a solid sphere of radius 0.5: 2/5 * m *
      // 0.25, or 1.0 for 10 kg.
      const btScalar i = 0.4f * mass * 0.25f;
      inertia.setValue(i, i, i);
    } else {
      rb.getCollisionShape()->calculateLocalInertia(mass, inertia);
    }
    // Bullet treats zero inertia as infinite, which would stop rotation about that axis. The floor
    // scales with mass: 0.001 for 10 kg.
    const btScalar floor = 1e-4f * mass;
    inertia.setMax(btVector3(floor, floor, floor));
    rb.setMassProps(mass, inertia);
    rb.updateInertiaTensor();
    // Bullet stores gravity as a force, mass times acceleration, so it must be set again after the
    // mass changes.
    w.ApplyGravity(*b);
    return;
  }
  // Going between dynamic and non-dynamic needs a rebuild. Otherwise, as for a kinematic body
  // going from 5 to 8 kg, the mass is just stored for later.
  if (wasDynamic != isDynamic) w.Rebuild(id.index);
}

float PhysicsWorld::GetMass(BodyId id) const {
  const BodyRec* b = impl_->FindBody(id, "GetMass");
  return b ? b->mass : 0.0f;
}

void PhysicsWorld::SetKinematic(BodyId id, bool kinematic) {
  WorldImpl& w = *impl_;
  if (!w.CheckUnlocked("SetKinematic")) return;
  BodyRec* b = w.FindBody(id, "SetKinematic");
  if (!b || b->kinematic == kinematic) return;
  b->kinematic = kinematic;
  // Leaving kinematic: the velocity Bullet derived from the last moves is not
  // the body's own, so start from rest.
  b->rb->setLinearVelocity(btVector3(0, 0, 0));
  b->rb->setAngularVelocity(btVector3(0, 0, 0));
  w.Rebuild(id.index);
}

bool PhysicsWorld::IsKinematic(BodyId id) const {
  const BodyRec* b = impl_->FindBody(id, "IsKinematic");
  // Tests the motion kind in effect, not the requested `kinematic` flag.
  return b && b->motion == Motion::Kinematic;
}

bool PhysicsWorld::IsDynamic(BodyId id) const {
  const BodyRec* b = impl_->FindBody(id, "IsDynamic");
  return b && b->motion == Motion::Dynamic;
}

void PhysicsWorld::SetUseGravity(BodyId id, bool useGravity) {
  BodyRec* b = impl_->FindBody(id, "SetUseGravity");
  if (!b) return;
  b->useGravity = useGravity;
  impl_->ApplyGravity(*b);
  // A sleeping body ignores gravity, so without waking it the change would not show until
  // something touched it.
  if (b->motion == Motion::Dynamic && b->rbInWorld) b->rb->activate(true);
}

bool PhysicsWorld::GetUseGravity(BodyId id) const {
  const BodyRec* b = impl_->FindBody(id, "GetUseGravity");
  return b && b->useGravity;
}

void PhysicsWorld::SetDamping(BodyId id, float linear, float angular) {
  BodyRec* b = impl_->FindBody(id, "SetDamping");
  if (!b) return;
  b->rb->setDamping(ClampDamping(linear, "SetDamping: linear"), ClampDamping(angular, "SetDamping: angular"));
}

float PhysicsWorld::GetLinearDamping(BodyId id) const {
  const BodyRec* b = impl_->FindBody(id, "GetLinearDamping");
  return b ? b->rb->getLinearDamping() : 0.0f;
}

float PhysicsWorld::GetAngularDamping(BodyId id) const {
  const BodyRec* b = impl_->FindBody(id, "GetAngularDamping");
  return b ? b->rb->getAngularDamping() : 0.0f;
}

void PhysicsWorld::SetFreeze(BodyId id, uint8_t flags) {
  BodyRec* b = impl_->FindBody(id, "SetFreeze");
  if (!b) return;
  b->freeze = flags & freeze::kAll;
  impl_->ApplyFactors(*b);
  // A body that fell asleep while held by a lock must wake to react once the lock is lifted.
  if (b->motion == Motion::Dynamic && b->rbInWorld) b->rb->activate(true);
}

uint8_t PhysicsWorld::GetFreeze(BodyId id) const {
  const BodyRec* b = impl_->FindBody(id, "GetFreeze");
  return b ? b->freeze : 0;
}

void PhysicsWorld::SetNeverSleep(BodyId id, bool neverSleep) {
  BodyRec* b = impl_->FindBody(id, "SetNeverSleep");
  if (!b) return;
  b->neverSleep = neverSleep;
  // Outside the world, just the flag is stored.
  if (b->rbInWorld) impl_->ApplyActivation(*b);
}

bool PhysicsWorld::IsSleeping(BodyId id) const {
  const BodyRec* b = impl_->FindBody(id, "IsSleeping");
  // A body that has slowed down but is still waiting to be put to sleep counts as awake.
  return b && b->motion == Motion::Dynamic && b->rb->getActivationState() == ISLAND_SLEEPING;
}

void PhysicsWorld::WakeUp(BodyId id) {
  BodyRec* b = impl_->FindBody(id, "WakeUp");
  if (b && b->motion == Motion::Dynamic && b->rbInWorld) b->rb->activate(true);
}

void PhysicsWorld::SetFriction(BodyId id, float friction) {
  BodyRec* b = impl_->FindBody(id, "SetFriction");
  if (b) b->rb->setFriction(NonNegative(friction, b->rb->getFriction(), "SetFriction: friction"));
}

void PhysicsWorld::SetRestitution(BodyId id, float restitution) {
  BodyRec* b = impl_->FindBody(id, "SetRestitution");
  if (b) b->rb->setRestitution(NonNegative(restitution, b->rb->getRestitution(), "SetRestitution: restitution"));
}

void PhysicsWorld::SetCollisionLayer(BodyId id, uint8_t layer, uint32_t collidesWith) {
  WorldImpl& w = *impl_;
  if (!w.CheckUnlocked("SetCollisionLayer")) return;
  BodyRec* b = w.FindBody(id, "SetCollisionLayer");
  if (!b) return;
  // Unlike CreateBody, which falls back to layer 0, a bad layer here leaves both layer and mask as
  // they were.
  if (layer > 31) {
    LogWarning(Cat("physics: SetCollisionLayer: layer ", int{layer}, " is not 0..31; ignored"));
    return;
  }
  if (b->layer == layer && b->mask == collidesWith) return;
  b->layer = layer;
  b->mask = collidesWith;
  // Re-adding makes the broadphase filter every pair again.
  w.Detach(id.index);
  w.Attach(id.index);
}

// --- colliders -----------------------------------------------------------------

ColliderId PhysicsWorld::AddCollider(BodyId body, const ColliderDesc& desc) {
  WorldImpl& w = *impl_;
  if (!w.CheckUnlocked("AddCollider")) return {};
  if (!w.FindBody(body, "AddCollider")) return {};
  bool ok = true;
  Pose local = CheckedPose(desc.localPose, "AddCollider", ok);
  // A bad local pose puts the collider at the body's origin rather than failing the call.
  if (!ok) local = Pose{};
  const uint32_t slot = Allocate(w.colliders, w.freeColliders);
  ColliderRec& c = w.colliders[slot];
  c.alive = true;
  c.body = body.index;
  c.desc = desc.shape;
  c.local = internal::ToBt(local);
  c.localIsIdentity = IsIdentity(c.local);
  c.trigger = desc.isTrigger;
  c.enabled = desc.enabled;
  c.seesStatic = desc.triggerSeesStatic;
  c.userData = desc.userData;
  // The collider joins the body's list before Rebuild, so that the rebuilt body can include it.
  w.bodies[body.index].colliders.push_back(slot);
  w.Rebuild(body.index);
  return {slot, c.generation};
}

void PhysicsWorld::RemoveCollider(ColliderId id) {
  WorldImpl& w = *impl_;
  if (!w.CheckUnlocked("RemoveCollider")) return;
  if (!w.FindCollider(id, "RemoveCollider")) return;
  const uint32_t body = w.colliders[id.index].body;
  // Pairs end while the collider can still be looked up, then the body drops its shapes, and after
  // that the collider is freed. Rebuild comes last and sees the shortened list.
  w.EndPairsOfCollider(id.index);
  ReleaseShapes(w, body);
  std::erase(w.bodies[body].colliders, id.index);
  Retire(w.colliders[id.index], w.freeColliders, id.index);
  w.Rebuild(body);
}

bool PhysicsWorld::IsValid(ColliderId id) const { return impl_->FindCollider(id, nullptr) != nullptr; }

BodyId PhysicsWorld::GetColliderBody(ColliderId id) const {
  const ColliderRec* c = impl_->FindCollider(id, "GetColliderBody");
  return c ? impl_->IdOfBody(c->body) : BodyId{};
}

uint64_t PhysicsWorld::GetColliderUserData(ColliderId id) const {
  const ColliderRec* c = impl_->FindCollider(id, "GetColliderUserData");
  return c ? c->userData : 0;
}

void PhysicsWorld::SetColliderUserData(ColliderId id, uint64_t userData) {
  ColliderRec* c = impl_->FindCollider(id, "SetColliderUserData");
  if (c) c->userData = userData;
}

void PhysicsWorld::SetColliderEnabled(ColliderId id, bool enabled) {
  WorldImpl& w = *impl_;
  if (!w.CheckUnlocked("SetColliderEnabled")) return;
  ColliderRec* c = w.FindCollider(id, "SetColliderEnabled");
  if (!c || c->enabled == enabled) return;
  // Pairs are closed before the flag changes, so a collider that is switched off does not leave
  // contacts open.
  if (!enabled) w.EndPairsOfCollider(id.index);
  c->enabled = enabled;
  w.Rebuild(c->body);
}

bool PhysicsWorld::IsColliderEnabled(ColliderId id) const {
  const ColliderRec* c = impl_->FindCollider(id, "IsColliderEnabled");
  return c && c->enabled;
}

void PhysicsWorld::SetColliderTrigger(ColliderId id, bool isTrigger) {
  WorldImpl& w = *impl_;
  if (!w.CheckUnlocked("SetColliderTrigger")) return;
  ColliderRec* c = w.FindCollider(id, "SetColliderTrigger");
  if (!c || c->trigger == isTrigger) return;
  // Trigger pairs and solid contacts are tracked separately, so pairs made in the old role cannot
  // carry over to the new one.
  w.EndPairsOfCollider(id.index);
  c->trigger = isTrigger;
  w.Rebuild(c->body);
}

bool PhysicsWorld::IsColliderTrigger(ColliderId id) const {
  const ColliderRec* c = impl_->FindCollider(id, "IsColliderTrigger");
  return c && c->trigger;
}

void PhysicsWorld::SetColliderLocalPose(ColliderId id, const Pose& localPose) {
  WorldImpl& w = *impl_;
  if (!w.CheckUnlocked("SetColliderLocalPose")) return;
  ColliderRec* c = w.FindCollider(id, "SetColliderLocalPose");
  if (!c) return;
  bool ok = true;
  const btTransform local = internal::ToBt(CheckedPose(localPose, "SetColliderLocalPose", ok));
  if (!ok) return;
  c->local = local;
  c->localIsIdentity = IsIdentity(local);
  if (c->trigger) {
    w.SyncSensors(c->body, true);  // a sensor is its own object: no rebuild
  } else {
    w.Rebuild(c->body);
  }
}

void PhysicsWorld::SetColliderShape(ColliderId id, const ShapeDesc& shape) {
  WorldImpl& w = *impl_;
  if (!w.CheckUnlocked("SetColliderShape")) return;
  ColliderRec* c = w.FindCollider(id, "SetColliderShape");
  if (!c) return;
  ReleaseShapes(w, c->body);
  // Both the body and the sensor may point at the old shape. Each is moved to the empty shape
  // before `built` is cleared, and Rebuild then makes the new one.
  if (c->sensor) c->sensor->setCollisionShape(&w.emptyShape);
  c->built = {};
  c->desc = shape;
  w.Rebuild(c->body);
}

// --- stepping ------------------------------------------------------------------

const StepEvents& PhysicsWorld::Step(float dt) {
  WorldImpl& w = *impl_;
  if (w.locked) {
    LogError("physics: Step called while the world is stepping; ignored");
    return w.events;
  }
  // Cleared before the time step is checked, so a rejected step returns no events instead of
  // repeating the last ones.
  w.events.triggers.clear();
  w.events.collisions.clear();
  if (!std::isfinite(dt) || dt <= 0.0f) {
    LogWarning(Cat("physics: Step: time step ", dt, " must be positive; nothing simulated"));
    return w.events;
  }
  // From here until the end, CheckUnlocked guards the records and Bullet objects against
  // structural changes made from inside the step.
  w.locked = true;
  w.scratchTriggers.clear();  // filled during the step (near callback) and after it
  w.RefreshMovers();
  // Saves velocities before the solver changes them, because collision events report the relative
  // velocity from before the step.
  for (uint32_t slot : w.movers) {
    BodyRec& b = w.bodies[slot];
    b.preLinear = b.rb->getLinearVelocity();
    b.preAngular = b.rb->getAngularVelocity();
  }
  w.VehiclesPreStep(dt);
  // One fixed step of exactly dt (the default would substep at 1/60 s).
  w.world->stepSimulation(dt, 1, dt);
  // The step's kinematic moves are now used up, and sensors on dynamic bodies are brought to the
  // new poses. This comes before CollectEvents so that it works with up-to-date sensor positions.
  for (uint32_t slot : w.movers) {
    BodyRec& b = w.bodies[slot];
    b.moved = false;
    if (b.motion == Motion::Dynamic && b.hasSensorsInWorld) w.SyncSensors(slot, false);
  }
  w.CollectEvents();
  w.VehiclesPostStep(dt);
  w.boundsStale = true;
  ++w.stepCount;
  w.locked = false;
  return w.events;
}

// Refers to the live buffer, which the next Step overwrites; copy whatever must last longer.
const StepEvents& PhysicsWorld::LastEvents() const { return impl_->events; }
bool PhysicsWorld::IsLocked() const { return impl_->locked; }
uint64_t PhysicsWorld::StepCount() const { return impl_->stepCount; }

void PhysicsWorld::SetGravity(glm::vec3 gravity) {
  WorldImpl& w = *impl_;
  if (!internal::IsFinite(gravity)) {
    LogWarning("physics: SetGravity: non-finite gravity ignored");
    return;
  }
  w.gravity = gravity;
  // Bullet's own setter can overwrite gravity on individual bodies, so the loop below runs after
  // it and restores each body's useGravity choice, including bodies outside the world.
  w.world->setGravity(internal::ToBt(gravity));
  for (BodyRec& b : w.bodies) {
    if (!b.alive) continue;
    w.ApplyGravity(b);
    if (b.motion == Motion::Dynamic && b.rbInWorld) b.rb->activate(true);
  }
}

glm::vec3 PhysicsWorld::GetGravity() const { return impl_->gravity; }

WorldStats PhysicsWorld::Stats() const {
  const WorldImpl& w = *impl_;
  WorldStats s;
  // The vectors also hold freed slots awaiting reuse, so their size would overstate the count.
  s.bodies = static_cast<int>(std::count_if(w.bodies.begin(), w.bodies.end(),
                                            [](const BodyRec& b) { return b.alive; }));
  s.colliders = static_cast<int>(std::count_if(w.colliders.begin(), w.colliders.end(),
                                               [](const ColliderRec& c) { return c.alive; }));
  // Can differ from the body count: sensors are objects of their own, and disabled bodies are not
  // in the world.
  s.collisionObjects = w.world->getNumCollisionObjects();
  s.broadphasePairs = w.broadphase->getOverlappingPairCache()->getNumOverlappingPairs();
  s.manifolds = w.dispatcher->getNumManifolds();
  s.triggerPairs = static_cast<int>(w.triggerPairs.size());
  s.touchingPairs = static_cast<int>(w.touching.size());
  return s;
}

}  // namespace eng::phys
