/*
 * Simulates vehicles whose wheels are rays cast from a dynamic chassis body. Before a step,
 * VehiclesPreStep sets force, brake and steering on each wheel, gathers the objects near the
 * wheels and runs Bullet's vehicle update, whose rays come back through castRay and test only
 * those objects. After the step, VehiclesPostStep refreshes the state that callers read. The wheel
 * values come either from the engine model or, under direct control, from per-wheel setters. The
 * wheel descriptions, the direct control arrays and Bullet's own wheel list share one index and
 * must grow together. Vehicles live in reusable slots, and a generation number tells old ids from
 * new ones.
 */
#include "engine/physics/vehicle.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/physics/internal/bullet_math.h"
#include "engine/physics/internal/ray_cast.h"
#include "engine/physics/internal/vehicle_impl.h"
#include "engine/physics/internal/world_impl.h"
#include "engine/physics/physics_world.h"

namespace eng::phys {

namespace internal {

// Fills candidates_ with the objects whose bounding boxes touch the given box. One broadphase
// query then serves the rays of all wheels. It must run before the wheel rays of a step, because
// the list holds plain pointers to objects in the world.
void WheelRaycaster::Gather(const btVector3& aabbMin, const btVector3& aabbMax) {
  struct Collect : btBroadphaseAabbCallback {
    const btCollisionObject* chassis = nullptr;
    const std::vector<uint32_t>* hitched = nullptr;
    int group = 0;
    int mask = 0;
    std::vector<const btCollisionObject*>* out = nullptr;
    bool process(const btBroadphaseProxy* proxy) override {
      // Both sides must accept each other's layer, as in Bullet's own pair filter. Returning true
      // only tells the broadphase to go on with the next object.
      if ((proxy->m_collisionFilterGroup & mask) == 0 || (group & proxy->m_collisionFilterMask) == 0) {
        return true;
      }
      const auto* obj = static_cast<const btCollisionObject*>(proxy->m_clientObject);
      // Objects without contact response, such as sensors, can't carry a wheel.
      if (obj == chassis || !obj->hasContactResponse()) return true;
      const int body = obj->getUserIndex();
      if (body >= 0 && std::find(hitched->begin(), hitched->end(), static_cast<uint32_t>(body)) != hitched->end()) {
        return true;
      }
      out->push_back(obj);
      return true;
    }
  };
  const BodyRec& b = world_.bodies[slot_];
  candidates_.clear();
  // A body jointed to the chassis without colliding with it (a hitched
  // trailer) is not ground either: a folded trolley would otherwise hold the
  // tractor's rear wheel up, and the tractor the trolley's.
  hitched_.clear();
  // The chassis may be either end of a joint, so the other end is picked by comparing slots. A
  // joint to the world has no other body and adds nothing. Joints that are out of the world or let
  // their bodies collide leave the other body usable as ground.
  for (uint32_t j : b.joints) {
    const JointRec& joint = world_.joints[j];
    if (!joint.alive || !joint.inWorld || joint.collideConnected) continue;
    const uint32_t other = joint.body == slot_ ? joint.connected : joint.body;
    if (other != kNoSlot) hitched_.push_back(other);
  }
  Collect collect;
  collect.hitched = &hitched_;
  collect.chassis = b.rb.get();
  collect.group = world_.GroupOf(b);
  collect.mask = static_cast<int>(b.mask);
  collect.out = &candidates_;
  world_.broadphase->aabbTest(aabbMin, aabbMax, collect);
}

// Called by Bullet for each wheel ray. A non-null result means the wheel touches something, and
// the pointer becomes its ground object; null means the wheel hangs free. Only objects from the
// last Gather can be hit.
void* WheelRaycaster::castRay(const btVector3& from, const btVector3& to,
                              btVehicleRaycasterResult& result) {
  RayHitInfo hit;
  if (!CastRayAgainst(candidates_.data(), static_cast<int>(candidates_.size()), from, to, hit)) {
    return nullptr;
  }
  result.m_hitPointInWorld = hit.point;
  result.m_hitNormalInWorld = hit.normal;
  result.m_distFraction = hit.fraction;
  return const_cast<btCollisionObject*>(hit.object);
}

// Builds the vehicle without adding it to the simulation; TryAddVehicle does that. The raycaster
// comes before the Bullet vehicle and the tyre constraint after it, since each is handed the one
// before.
std::unique_ptr<Vehicle> WorldImpl::MakeVehicle(uint32_t slot, const VehicleDesc& desc) {
  auto impl = std::make_unique<Vehicle::Impl>();
  impl->world = this;
  impl->body = slot;
  impl->chassis = IdOfBody(slot);
  impl->raycaster = std::make_unique<WheelRaycaster>(*this, slot);
  const btRaycastVehicle::btVehicleTuning defaults;
  impl->bt = std::make_unique<TyreVehicle>(defaults, bodies[slot].rb.get(), impl->raycaster.get());
  // Right is X, up is Y and forward is Z. PreStep and PostStep rely on this when they read basis
  // columns 1 and 2.
  impl->bt->setCoordinateSystem(0, 1, 2);
  impl->tyres = std::make_unique<TyreConstraint>(*bodies[slot].rb, *impl->bt);
  // The tuning must be in place before the wheels are added, because AddWheel scales each wheel's
  // grip by it.
  impl->tuning = desc.tuning;
  impl->direct = desc.directControl;
  std::unique_ptr<Vehicle> vehicle(new Vehicle(std::move(impl)));
  for (const WheelDesc& w : desc.wheels) vehicle->AddWheel(w);
  return vehicle;
}

// Adds the tyre constraint to the world if the chassis is there and dynamic. Otherwise it does
// nothing, so it can be called again whenever the chassis changes.
void WorldImpl::TryAddVehicle(uint32_t slot) {
  VehicleRec& v = vehicles[slot];
  if (v.inWorld) return;
  const BodyRec& b = bodies[v.body];
  // A kinematic chassis has no mass for the suspension to work against.
  if (!b.rbInWorld || b.motion != Motion::Dynamic) return;
  world->addConstraint(VehicleImpl(*v.vehicle).tyres.get(), false);
  v.inWorld = true;
}

void WorldImpl::RemoveVehicleFromWorld(VehicleRec& v) {
  if (!v.inWorld) return;
  world->removeConstraint(VehicleImpl(*v.vehicle).tyres.get());
  v.inWorld = false;
}

// Frees a vehicle slot for reuse. The constraint must leave the world first: Bullet holds only a
// raw pointer to it, and resetting the vehicle destroys it.
void WorldImpl::DestroyVehicleSlot(uint32_t slot) {
  VehicleRec& v = vehicles[slot];
  RemoveVehicleFromWorld(v);
  bodies[v.body].vehicle = kNoSlot;
  v.vehicle.reset();
  v.alive = false;
  v.body = kNoSlot;
  // Raising the generation makes ids handed out for the old vehicle fail IsValid. On overflow the
  // value 0 is skipped.
  if (++v.generation == 0) v.generation = 1;
  freeVehicles.push_back(slot);
}

// Runs before the solver. The order matters: PreStep writes the wheel inputs, GatherRayCandidates
// collects the ground from the current chassis pose, and updateVehicle uses both.
void WorldImpl::VehiclesPreStep(float dt) {
  for (VehicleRec& v : vehicles) {
    if (!v.alive || !v.inWorld) continue;
    Vehicle::Impl& impl = VehicleImpl(*v.vehicle);
    impl.PreStep(dt);
    impl.GatherRayCandidates();
    // Run the wheels before the solver rather than as a Bullet action (which
    // runs after integration): joints and contacts then see the suspension
    // and tyre impulses of the same step, a hitched trailer stops fighting
    // the suspension, and velocities read after a step are the real ones.
    impl.bt->updateVehicle(dt);
  }
}

void WorldImpl::VehiclesPostStep(float) {
  for (VehicleRec& v : vehicles) {
    if (v.alive && v.inWorld) VehicleImpl(*v.vehicle).PostStep();
  }
}

}  // namespace internal

// --- Vehicle::Impl -------------------------------------------------------------

bool Vehicle::Impl::CheckWheel(int wheel, const char* what) const {
  if (wheel >= 0 && wheel < static_cast<int>(wheels.size())) return true;
  LogWarning(Cat("physics: Vehicle::", what, ": no wheel ", wheel));
  return false;
}

// Sets each wheel's friction from its own description times the traction scale. Starting from the
// description keeps repeated calls from piling up: 10.5 at scale 0.5 gives 5.25 however often it
// runs. A non-finite scale counts as 1, a negative one as 0.
void Vehicle::Impl::ApplyGrip() {
  const float traction = std::isfinite(tuning.tractionScale) ? std::max(tuning.tractionScale, 0.0f) : 1.0f;
  for (int i = 0; i < bt->getNumWheels(); ++i) {
    bt->getWheelInfo(i).m_frictionSlip = wheels[static_cast<size_t>(i)].frictionSlip * traction;
  }
}

// Computes one world-space box around all wheel rays and hands it to Gather. Without wheels there
// are no rays, so the old list may stay.
void Vehicle::Impl::GatherRayCandidates() {
  if (wheels.empty()) return;
  const btTransform& chassisPose = world->bodies[body].rb->getWorldTransform();
  // The box starts inside out, so the first point sets both corners.
  btVector3 mn(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT);
  btVector3 mx = -mn;
  for (const WheelDesc& w : wheels) {
    const btVector3 top = chassisPose(internal::ToBt(w.connection));
    // The ray spans the rest length plus the radius, as in Bullet's wheel cast: 0.3 + 0.5 reaches
    // 0.8 m below the connection point.
    const btVector3 bottom = top + chassisPose.getBasis() * internal::ToBt(w.direction) * (w.restLength + w.radius);
    mn.setMin(top);
    mn.setMin(bottom);
    mx.setMax(top);
    mx.setMax(bottom);
  }
  // Padding also gives the box some thickness when all the rays lie in one plane.
  const btVector3 margin(0.05f, 0.05f, 0.05f);
  raycaster->Gather(mn - margin, mx + margin);
}

// Turns the controls into force, brake and steering for each wheel. Direct control passes the
// per-wheel values on and returns early, without drag, downforce or rolling resistance. Otherwise
// the engine model supplies one total drive force, one brake torque and one steering angle, which
// are then spread over the wheels.
void Vehicle::Impl::PreStep(float dt) {
  btRigidBody& rb = *world->bodies[body].rb;
  const btMatrix3x3& basis = rb.getWorldTransform().getBasis();
  const btVector3 forward = basis.getColumn(2);
  const btVector3 up = basis.getColumn(1);
  const btVector3 velocity = rb.getLinearVelocity();
  const float forwardSpeed = velocity.dot(forward);
  const int count = bt->getNumWheels();

  if (direct) {
    float total = 0.0f;
    for (int i = 0; i < count; ++i) {
      const size_t w = static_cast<size_t>(i);
      bt->applyEngineForce(directForce[w], i);
      // Bullet takes the engine value as a force but the brake as an impulse, hence dt: 3000 N at
      // 1/60 s is 50 N·s.
      bt->setBrake(directBrake[w] * dt, i);
      bt->setSteeringValue(directSteer[w], i);
      total += directForce[w];
    }
    state.driveForce = total;
    state.brakeTorque = 0.0f;
    return;
  }

  ApplyGrip();
  float radiusSum = 0.0f;
  int driven = 0;
  for (const WheelDesc& w : wheels) {
    if (!w.drive) continue;
    radiusSum += w.radius;
    ++driven;
  }
  // Without driven wheels there is no mean radius, and 0.5 avoids a division by zero.
  const float driveRadius = driven > 0 ? radiusSum / static_cast<float>(driven) : 0.5f;
  float steerZ = 0.0f, fixedZ = 0.0f;
  int steered = 0, fixed = 0;
  for (const WheelDesc& w : wheels) {
    (w.steer ? steerZ : fixedZ) += w.connection.z;
    ++(w.steer ? steered : fixed);
  }
  // The wheelbase is the mean Z of the steered wheels minus that of the others: steered at 1.5 and
  // fixed at -1.0 give 2.5. It is negative for rear steering, and 0 when either group is empty,
  // which turns the Ackermann split off.
  const float wheelbase = steered > 0 && fixed > 0 ? steerZ / static_cast<float>(steered) - fixedZ / static_cast<float>(fixed) : 0.0f;
  const DriveOutput out = engine.Update(inputs, tuning, forwardSpeed, driveRadius, dt, std::abs(wheelbase));
  state.steerLock = SteerLock(tuning, forwardSpeed, std::abs(wheelbase));
  const float rolling = std::isfinite(tuning.rollingResistance) ? std::max(tuning.rollingResistance, 0.0f) : 0.0f;

  // Ackermann steering: each steered wheel points at the same turn centre on
  // the line of the fixed axle, so the inner wheel turns more than the outer
  // one. With both at one angle the front tyres fight each other at full lock
  // and scrub the vehicle to a stop.
  auto wheelSteer = [&](const WheelDesc& w) {
    if (!w.steer) return 0.0f;
    // A nearly straight angle would divide by a tangent close to 0, and without a wheelbase there
    // is no turn centre to aim at.
    if (std::abs(out.steerAngle) < 1e-4f || std::abs(wheelbase) < 1e-3f) return out.steerAngle;
    const float turnRadius = wheelbase / std::tan(out.steerAngle);  // signed, toward +X when positive
    // With wheelbase 2.5 and angle 0.4 the turn radius is about 5.91. The wheel at X = 0.8 has a
    // gap of 5.11 and turns about 0.45; the one at X = -0.8 has 6.71 and turns about 0.36.
    const float gap = turnRadius - w.connection.x;
    if (std::abs(gap) < 1e-3f) return out.steerAngle;
    const float angle = std::atan(wheelbase / gap);
    // Past the centre line of the wheel the formula flips: keep the inner wheel sane.
    if ((angle > 0.0f) != (out.steerAngle > 0.0f)) return out.steerAngle;
    // A turn centre close to the wheel would set it almost sideways: wheelbase 2.5 over a gap of
    // 0.1 gives 1.53 rad, cut to 1.2.
    return std::clamp(angle, -1.2f, 1.2f);
  };

  for (int i = 0; i < count; ++i) {
    const WheelDesc& w = wheels[static_cast<size_t>(i)];
    // Contact and suspension force read here are from the previous step, because updateVehicle
    // runs only after PreStep.
    const btWheelInfo& info = bt->getWheelInfo(i);
    bt->setSteeringValue(wheelSteer(w), i);
    // The drive force is shared equally among the driven wheels. The brake torque is not shared:
    // each wheel gets all of it, divided by its own radius, so 1500 at 0.5 m is 3000 N.
    float force = w.drive && driven > 0 ? out.driveForce / static_cast<float>(driven) : 0.0f;
    const float brakeForce = out.brakeTorque / w.radius;
    // Rolling resistance always opposes the motion: it eats into a drive
    // force that pushes along the motion, adds to one that pushes against it,
    // and otherwise acts through the wheel's brake so the car settles at rest.
    float resist = info.m_raycastInfo.m_isInContact ? rolling * info.m_wheelsSuspensionForce : 0.0f;
    if (force != 0.0f && brakeForce <= 0.0f) {
      // Below 0.2 m/s the sign of the speed is mostly noise, so the force counts as pushing along
      // the motion and resistance can't add to it.
      const bool alongMotion = (force > 0.0f) == (forwardSpeed > 0.0f) || std::abs(forwardSpeed) < 0.2f;
      if (alongMotion) {
        // With force 1000 and resistance 300 the wheel drives with 700 and has no brake. With
        // force 200 the drive drops to 0 and the remaining 100 goes to the brake, so resistance
        // can stop the car but not push it backwards.
        const float left = std::abs(force) - resist;
        resist = left > 0.0f ? 0.0f : -left;
        force = left > 0.0f ? std::copysign(left, force) : 0.0f;
      } else {
        // The force already opposes the motion, so resistance adds to it: -1000 while rolling
        // forward with resistance 300 becomes -1300.
        force += std::copysign(resist, force);
        resist = 0.0f;
      }
    }
    if (force != 0.0f) {
      bt->applyEngineForce(force, i);
      bt->setBrake(0.0f, i);
    } else {
      bt->applyEngineForce(0.0f, i);
      bt->setBrake((brakeForce + resist) * dt, i);
    }
  }

  const float speed = velocity.length();
  if (speed > 1e-3f && tuning.aeroDrag > 0.0f) {
    // One factor of speed is in the velocity vector and one in the scale, so drag grows with the
    // square of the speed: 0.5 at 20 m/s gives 200 N.
    rb.applyCentralForce(-velocity * (tuning.aeroDrag * speed));
  }
  // wheelsOnGround was counted by the last PostStep. Unlike drag, downforce grows linearly with
  // speed, and it acts along the chassis's own down axis.
  if (tuning.downforce > 0.0f && state.wheelsOnGround > 0) {
    rb.applyCentralForce(-up * (tuning.downforce * speed));
  }
  state.driveForce = out.driveForce;
  state.brakeTorque = out.brakeTorque;
  // PostStep reports this angle, as the wheels' own angles differ from it.
  commandedSteer = out.steerAngle;
}

// Refreshes the state callers read from the velocities and contacts left by the finished step.
void Vehicle::Impl::PostStep() {
  const btRigidBody& rb = *world->bodies[body].rb;
  const btVector3 forward = rb.getWorldTransform().getBasis().getColumn(2);
  const btVector3 velocity = rb.getLinearVelocity();
  state.forwardSpeed = velocity.dot(forward);
  // Uses the whole velocity, so falling and sliding count too; 10 m/s reads 36 km/h. forwardSpeed
  // covers only the part along the chassis.
  state.speedKmh = velocity.length() * 3.6f;
  // Within 0.1 m/s of rest the direction is 0, so a parked vehicle's jitter doesn't flip it.
  state.direction = state.forwardSpeed > 0.1f ? 1 : (state.forwardSpeed < -0.1f ? -1 : 0);
  state.wheelsOnGround = 0;
  state.steerAngle = 0.0f;
  for (int i = 0; i < bt->getNumWheels(); ++i) {
    const btWheelInfo& info = bt->getWheelInfo(i);
    if (info.m_raycastInfo.m_isInContact) ++state.wheelsOnGround;
    // With several steered wheels the last one wins. The value is kept only under direct control.
    if (wheels[static_cast<size_t>(i)].steer) state.steerAngle = info.m_steering;
  }
  // The engine model reports the steering angle of the axle's centre; the
  // wheels themselves differ by the Ackermann split.
  if (!direct) state.steerAngle = commandedSteer;
  // The engine model isn't updated under direct control, so fixed values replace its old readings.
  if (direct) {
    state.gear = 1;
    state.engineRpm = 0.0f;
    state.rawEngineRpm = 0.0f;
  } else {
    state.gear = engine.Gear();
    state.engineRpm = engine.Rpm();
    state.rawEngineRpm = engine.RawRpm();
  }
}

// --- Vehicle -------------------------------------------------------------------

Vehicle::Vehicle(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Defined here because destroying the unique_ptr needs the complete Impl type.
Vehicle::~Vehicle() = default;

BodyId Vehicle::Chassis() const { return impl_->chassis; }

// Adds a wheel and returns its index, which the other wheel calls take. Unusable values in the
// copied description are replaced, so GetWheelDesc may return something other than what was passed
// in.
int Vehicle::AddWheel(const WheelDesc& in) {
  WheelDesc d = in;
  // A zero or non-finite vector can't be normalised and gives way to the fallback.
  auto unit = [](glm::vec3 v, glm::vec3 fallback) {
    const float len = glm::length(v);
    return internal::IsFinite(v) && len > 1e-6f ? v / len : fallback;
  };
  d.direction = unit(d.direction, {0.0f, -1.0f, 0.0f});
  d.axle = unit(d.axle, {-1.0f, 0.0f, 0.0f});
  if (!internal::IsFinite(d.connection)) {
    LogWarning("physics: Vehicle::AddWheel: non-finite connection point; using the chassis origin");
    d.connection = glm::vec3(0.0f);
  }
  // Too small a value is raised to the lower bound, while NaN or infinity takes the fallback: a
  // radius of -1 becomes 0.05, a NaN radius 0.5. The radius floor also protects PreStep, which
  // divides the brake torque by it.
  auto atLeast = [](float v, float lo, float fallback) { return std::isfinite(v) ? std::max(v, lo) : fallback; };
  d.radius = atLeast(d.radius, 0.05f, 0.5f);
  d.restLength = atLeast(d.restLength, 0.0f, 0.3f);
  d.maxTravel = atLeast(d.maxTravel, 0.0f, 0.3f);
  d.suspensionStiffness = atLeast(d.suspensionStiffness, 0.0f, 50.0f);
  d.dampingCompression = atLeast(d.dampingCompression, 0.0f, 2.0f);
  d.dampingRelaxation = atLeast(d.dampingRelaxation, 0.0f, 3.0f);
  d.maxSuspensionForce = atLeast(d.maxSuspensionForce, 0.0f, 20000.0f);
  d.frictionSlip = atLeast(d.frictionSlip, 0.0f, 10.5f);
  d.rollInfluence = atLeast(d.rollInfluence, 0.0f, 0.1f);

  btRaycastVehicle::btVehicleTuning t;
  t.m_suspensionStiffness = d.suspensionStiffness;
  t.m_suspensionCompression = d.dampingCompression;
  t.m_suspensionDamping = d.dampingRelaxation;
  t.m_maxSuspensionTravelCm = d.maxTravel * 100.0f;  // Bullet wants centimetres
  t.m_frictionSlip = d.frictionSlip;
  t.m_maxSuspensionForce = d.maxSuspensionForce;
  // The reference points into Bullet's wheel array, which may move when another wheel is added, so
  // it must not be kept.
  btWheelInfo& info = impl_->bt->addWheel(internal::ToBt(d.connection), internal::ToBt(d.direction),
                                          internal::ToBt(d.axle), d.restLength, d.radius, t, d.steer);
  info.m_suspensionStiffness = d.suspensionStiffness;
  info.m_wheelsDampingCompression = d.dampingCompression;
  info.m_wheelsDampingRelaxation = d.dampingRelaxation;
  info.m_rollInfluence = d.rollInfluence;
  info.m_wheelsSuspensionForce = 0.0f;  // Bullet leaves it unset until the first contact
  info.m_skidInfo = 1.0f;
  // Bullet fills the ray results only at the first step; a wheel pose read
  // before that (the frame a scene loads) would be built from garbage.
  info.m_raycastInfo.m_suspensionLength = d.restLength;
  info.m_raycastInfo.m_isInContact = false;
  info.m_raycastInfo.m_contactNormalWS.setValue(0.0f, 1.0f, 0.0f);
  info.m_raycastInfo.m_contactPointWS.setZero();
  info.m_raycastInfo.m_hardPointWS.setZero();
  info.m_raycastInfo.m_wheelDirectionWS = internal::ToBt(d.direction);
  info.m_raycastInfo.m_wheelAxleWS = internal::ToBt(d.axle);
  info.m_raycastInfo.m_groundObject = nullptr;
  // All four lists must grow before ApplyGrip runs: it loops over Bullet's wheels, which already
  // include this one, and indexes `wheels` with the same number.
  impl_->wheels.push_back(d);
  impl_->directForce.push_back(0.0f);
  impl_->directBrake.push_back(0.0f);
  impl_->directSteer.push_back(0.0f);
  impl_->ApplyGrip();
  return static_cast<int>(impl_->wheels.size()) - 1;
}

int Vehicle::WheelCount() const { return static_cast<int>(impl_->wheels.size()); }

// A bad index yields a shared default description, so the reference is still valid. A reference to
// a real wheel can dangle after the next AddWheel, which may move the list.
const WheelDesc& Vehicle::GetWheelDesc(int wheel) const {
  static const WheelDesc none;
  if (!impl_->CheckWheel(wheel, "GetWheelDesc")) return none;
  return impl_->wheels[static_cast<size_t>(wheel)];
}

// Reads a wheel's pose, contact and grip. A bad index logs a warning and returns a default state.
WheelState Vehicle::GetWheel(int wheel) const {
  WheelState s;
  if (!impl_->CheckWheel(wheel, "GetWheel")) return s;
  // Bullet's wheel transform update also clears the wheel's contact state,
  // which the next step's rolling resistance reads; keep it.
  btWheelInfo& info = impl_->bt->getWheelInfo(wheel);
  const btWheelInfo::RaycastInfo contact = info.m_raycastInfo;
  // False selects the chassis's current simulation transform rather than the interpolated one.
  impl_->bt->updateWheelTransform(wheel, false);
  info.m_raycastInfo = contact;
  s.pose = internal::ToPose(info.m_worldTransform);
  s.grounded = info.m_raycastInfo.m_isInContact;
  s.contactPoint = internal::ToGlm(info.m_raycastInfo.m_contactPointWS);
  s.contactNormal = internal::ToGlm(info.m_raycastInfo.m_contactNormalWS);
  s.suspensionLength = info.m_raycastInfo.m_suspensionLength;
  s.suspensionForce = info.m_wheelsSuspensionForce;
  s.steering = info.m_steering;
  s.rotation = info.m_rotation;
  // Spin (Bullet's skid factor) times side slip: a tyre whose contact patch
  // slides sideways faster than walking pace has lost its grip.
  float sideSlip = 0.0f;
  if (s.grounded) {
    const btRigidBody& rb = *impl_->world->bodies[impl_->body].rb;
    // Bullet expects the point relative to the centre of mass, not in world space.
    const btVector3 arm = info.m_raycastInfo.m_contactPointWS - rb.getCenterOfMassPosition();
    btVector3 axle = info.m_worldTransform.getBasis().getColumn(0);
    const btVector3& n = info.m_raycastInfo.m_contactNormalWS;
    // Removing the part along the contact normal leaves the axle's direction within the ground
    // plane, so only sideways sliding is measured. An axle parallel to the normal has no such
    // direction, and the slip stays 0.
    axle -= n * axle.dot(n);
    if (axle.length2() > 1e-8f) sideSlip = std::abs(axle.normalized().dot(rb.getVelocityInLocalPoint(arm)));
  }
  // Side slip up to 0.5 m/s costs no grip, 1.5 halves it and 2.5 or more takes it to 0. In the air
  // only Bullet's skid factor counts.
  s.grip = info.m_skidInfo * std::clamp(1.0f - (sideSlip - 0.5f) / 2.0f, 0.0f, 1.0f);
  return s;
}

Pose Vehicle::GetWheelPose(int wheel) const { return GetWheel(wheel).pose; }

// Stored until replaced. The next PreStep reads the inputs, and only when the engine model is in
// control.
void Vehicle::SetInputs(const VehicleInputs& inputs) { impl_->inputs = inputs; }
const VehicleInputs& Vehicle::Inputs() const { return impl_->inputs; }

void Vehicle::SetTuning(const VehicleTuning& tuning) {
  impl_->tuning = tuning;
  // Needed here because PreStep renews the grip only in engine mode; under direct control a new
  // traction scale would otherwise have no effect.
  impl_->ApplyGrip();
}
const VehicleTuning& Vehicle::Tuning() const { return impl_->tuning; }
const VehicleState& Vehicle::State() const { return impl_->state; }

// The mode takes effect at the next PreStep. The per-wheel direct values survive a switch and
// apply again on return.
void Vehicle::SetDirectControl(bool direct) { impl_->direct = direct; }
bool Vehicle::IsDirectControl() const { return impl_->direct; }

// The force stays in place for later steps until it is set again, and is used only under direct
// control. A non-finite value stores 0.
void Vehicle::SetWheelEngineForce(int wheel, float newtons) {
  if (!impl_->CheckWheel(wheel, "SetWheelEngineForce")) return;
  impl_->directForce[static_cast<size_t>(wheel)] = std::isfinite(newtons) ? newtons : 0.0f;
}

void Vehicle::SetWheelBrakeForce(int wheel, float newtons) {
  if (!impl_->CheckWheel(wheel, "SetWheelBrakeForce")) return;
  impl_->directBrake[static_cast<size_t>(wheel)] = std::isfinite(newtons) ? std::max(newtons, 0.0f) : 0.0f;
}

void Vehicle::SetWheelSteering(int wheel, float radians) {
  if (!impl_->CheckWheel(wheel, "SetWheelSteering")) return;
  impl_->directSteer[static_cast<size_t>(wheel)] = std::isfinite(radians) ? radians : 0.0f;
}

// Returns the engine model, suspension, wheel rotation and reported state to their start. The
// chassis pose and velocity, the inputs, the tuning and the direct control values are left alone.
void Vehicle::Reset() {
  impl_->engine.Reset();
  impl_->bt->resetSuspension();
  for (int i = 0; i < impl_->bt->getNumWheels(); ++i) {
    btWheelInfo& info = impl_->bt->getWheelInfo(i);
    info.m_rotation = 0.0f;
    info.m_deltaRotation = 0.0f;
    info.m_steering = 0.0f;
  }
  impl_->state = VehicleState{};
  // The cleared state has no steering lock computed yet, so the full angle is reported until
  // PreStep works it out in engine mode.
  impl_->state.steerLock = std::max(impl_->tuning.maxSteerAngle, 0.0f);
}

// --- PhysicsWorld vehicle API ---------------------------------------------------

VehicleId PhysicsWorld::CreateVehicle(BodyId chassis, const VehicleDesc& desc) {
  internal::WorldImpl& w = *impl_;
  // Each failed check returns a null id before any slot is taken, so a rejected call leaves the
  // world unchanged.
  if (!w.CheckUnlocked("CreateVehicle")) return {};
  internal::BodyRec* b = w.FindBody(chassis, "CreateVehicle");
  if (!b) return {};
  if (b->vehicle != internal::kNoSlot) {
    LogWarning("physics: CreateVehicle: the body already carries a vehicle");
    return {};
  }
  if (b->motion != internal::Motion::Dynamic) {
    LogWarning("physics: CreateVehicle: the chassis must be a dynamic body");
    return {};
  }
  const uint32_t bodySlot = chassis.index;
  uint32_t slot;
  // A reused slot keeps the generation raised when it was freed, so ids of its former vehicle
  // remain invalid.
  if (!w.freeVehicles.empty()) {
    slot = w.freeVehicles.back();
    w.freeVehicles.pop_back();
  } else {
    slot = static_cast<uint32_t>(w.vehicles.size());
    w.vehicles.emplace_back();
  }
  // Taken only after emplace_back, which may move the records and would leave an earlier reference
  // dangling.
  internal::VehicleRec& v = w.vehicles[slot];
  v.alive = true;
  v.body = bodySlot;
  v.vehicle = w.MakeVehicle(bodySlot, desc);
  w.bodies[bodySlot].vehicle = slot;
  // Runs after the body is linked to its vehicle, so the activation rules can take the vehicle
  // into account.
  w.ApplyActivation(w.bodies[bodySlot]);
  // If the chassis isn't in the world now, the vehicle still exists and its id is valid, but it is
  // not simulated.
  w.TryAddVehicle(slot);
  return {slot, v.generation};
}

void PhysicsWorld::DestroyVehicle(VehicleId vehicle) {
  internal::WorldImpl& w = *impl_;
  if (!w.CheckUnlocked("DestroyVehicle")) return;
  if (!IsValid(vehicle)) {
    LogWarning("physics: DestroyVehicle: stale or null vehicle id");
    return;
  }
  // Read first, because DestroyVehicleSlot clears the record's body.
  const uint32_t body = w.vehicles[vehicle.index].body;
  w.DestroyVehicleSlot(vehicle.index);
  // With the vehicle gone, the chassis's activation is worked out again. A body outside the world
  // is skipped.
  if (w.bodies[body].rbInWorld) w.ApplyActivation(w.bodies[body]);
}

// The index is checked first so that a foreign id can't read past the array; the generation then
// rejects an id whose slot has been reused.
bool PhysicsWorld::IsValid(VehicleId vehicle) const {
  const internal::WorldImpl& w = *impl_;
  return vehicle.index < w.vehicles.size() && w.vehicles[vehicle.index].alive &&
         w.vehicles[vehicle.index].generation == vehicle.generation;
}

Vehicle* PhysicsWorld::GetVehicle(VehicleId vehicle) {
  return IsValid(vehicle) ? impl_->vehicles[vehicle.index].vehicle.get() : nullptr;
}

const Vehicle* PhysicsWorld::GetVehicle(VehicleId vehicle) const {
  return IsValid(vehicle) ? impl_->vehicles[vehicle.index].vehicle.get() : nullptr;
}

}  // namespace eng::phys
