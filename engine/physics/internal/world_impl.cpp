/*
 * Keeps Bullet's world in step with the body, collider, joint and vehicle records, and narrows its
 * per-step passes to bodies that can move. Rebuild turns a changed record into a shape, mass and
 * flags: it detaches the body, recomputes it and attaches it again. Attach writes slot numbers
 * into the Bullet objects' user indices, and the pair filter reads them back to find the records.
 * Changes of membership mark the mover list dirty, and the step overrides refresh it before
 * walking it.
 */
#include "engine/physics/internal/world_impl.h"

#include <algorithm>
#include <utility>

#include "engine/core/log.h"
#include "engine/physics/internal/bullet_math.h"
#include "engine/physics/internal/vehicle_impl.h"

namespace eng::phys::internal {

// Layers must agree in both directions: each side's group bit has to be in the other's mask. The
// bit test comes first because it needs no record lookup.
bool PairFilter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
  if ((p0->m_collisionFilterGroup & p1->m_collisionFilterMask) == 0 ||
      (p1->m_collisionFilterGroup & p0->m_collisionFilterMask) == 0) {
    return false;
  }
  return world->ShouldPair(static_cast<const btCollisionObject*>(p0->m_clientObject),
                           static_cast<const btCollisionObject*>(p1->m_clientObject));
}

SimWorld::SimWorld(WorldImpl& owner, btDispatcher* dispatcher, btBroadphaseInterface* broadphase,
                   btConstraintSolver* solver, btCollisionConfiguration* config)
    : btDiscreteDynamicsWorld(dispatcher, broadphase, solver, config), owner_(owner) {
  // Swap in our island manager, allocated the way the base class frees it.
  m_islandManager->~btSimulationIslandManager();
  // The base class destroys its island manager through the virtual destructor and btAlignedFree,
  // so the replacement must come from btAlignedAlloc and placement new; plain new would not match
  // that free.
  btAlignedFree(m_islandManager);
  void* memory = btAlignedAlloc(sizeof(SimIslands), 16);
  m_islandManager = new (memory) SimIslands(owner);
}

// Gives each dynamic body a dense tag that doubles as its union-find element. With movers 2
// (dynamic), 5 (kinematic) and 7 (dynamic), body 2 gets tag 0, body 7 gets tag 1 and the
// union-find holds two elements. findUnions merges by these tags, so they must be set first.
void SimIslands::updateActivationState(btCollisionWorld* world, btDispatcher* dispatcher) {
  owner_.RefreshMovers();
  int index = 0;
  for (uint32_t slot : owner_.movers) {
    btRigidBody& rb = *owner_.bodies[slot].rb;
    if (rb.isStaticOrKinematicObject()) continue;
    rb.setIslandTag(index++);
    rb.setCompanionId(-1);
    rb.setHitFraction(1.0f);
  }
  initUnionFind(index);
  findUnions(dispatcher, world);
}

// Replaces each tag with the root of its island. The walk must use the same order and the same
// skip as updateActivationState, or index would name another body's element.
void SimIslands::storeIslandActivationState(btCollisionWorld*) {
  int index = 0;
  for (uint32_t slot : owner_.movers) {
    btRigidBody& rb = *owner_.bodies[slot].rb;
    if (rb.isStaticOrKinematicObject()) continue;
    rb.setIslandTag(getUnionFind().find(index));
    // Bullet's island building reads m_sz as an index into the world's object array. The
    // union-find size it held is no longer needed once the unions are done.
    getUnionFind().getElement(index).m_sz = rb.getWorldArrayIndex();
    rb.setCompanionId(-1);
    ++index;
  }
}

void SimWorld::updateAabbs() {
  owner_.RefreshMovers();
  for (uint32_t slot : owner_.movers) {
    const BodyRec& b = owner_.bodies[slot];
    const bool dynamic = b.motion == Motion::Dynamic;
    // A dynamic body refreshes its bounds while awake, a kinematic one when it was moved. The
    // sensors below follow a slightly different rule: those of a dynamic body are refreshed even
    // while it sleeps.
    if (dynamic ? b.rb->isActive() : b.moved) updateSingleAabb(b.rb.get());
    if (!b.hasSensorsInWorld || (!dynamic && !b.moved)) continue;
    for (uint32_t c : b.colliders) {
      const ColliderRec& col = owner_.colliders[c];
      if (col.sensorInWorld) updateSingleAabb(col.sensor.get());
    }
  }
}

// Derives velocity from the change between the last recorded pose and the current one, so contacts
// feel a moved platform's speed: 0.1 m in a step of 1/60 s gives 6 m/s. A step of zero or less
// returns early, as it would divide by zero or reverse the motion.
void SimWorld::saveKinematicState(btScalar timeStep) {
  if (timeStep <= 0) return;
  owner_.RefreshMovers();
  for (uint32_t slot : owner_.movers) {
    const BodyRec& b = owner_.bodies[slot];
    if (b.motion != Motion::Kinematic) continue;
    btRigidBody& rb = *b.rb;
    btVector3 linear(0, 0, 0), angular(0, 0, 0);
    if (b.moved) {
      const btTransform& from = rb.getInterpolationWorldTransform();
      const btTransform& to = rb.getWorldTransform();
      linear = (to.getOrigin() - from.getOrigin()) / timeStep;
      const btMatrix3x3& r0 = from.getBasis();
      const btMatrix3x3& r1 = to.getBasis();
      // The exact comparison keeps angular velocity at precisely zero for a pure translation,
      // instead of passing rounding noise from calculateVelocity on to contacts.
      const bool turned = !(r0[0] == r1[0] && r0[1] == r1[1] && r0[2] == r1[2]);
      if (turned) {
        btVector3 ignored;
        btTransformUtil::calculateVelocity(from, to, timeStep, ignored, angular);
      }
    }
    rb.setLinearVelocity(linear);
    rb.setAngularVelocity(angular);
    rb.setInterpolationLinearVelocity(linear);
    rb.setInterpolationAngularVelocity(angular);
    // The current pose becomes the start of the next measurement; without this the same move would
    // be counted again.
    rb.setInterpolationWorldTransform(rb.getWorldTransform());
  }
}

WorldImpl::WorldImpl(const WorldSettings& settings) : gravity(settings.gravity) {
  config = std::make_unique<btDefaultCollisionConfiguration>();
  dispatcher = std::make_unique<SimDispatcher>(*this, config.get());
  broadphase = std::make_unique<btDbvtBroadphase>();
  // Stretch a moving object's tree bounds ahead of its motion so it refits
  // (and re-queries the trees) every few steps instead of every step; cut a
  // fifth of the instructions of the peer scene's step.
  broadphase->m_prediction = 1.0f;
  solver = std::make_unique<btSequentialImpulseConstraintSolver>();
  world = std::make_unique<SimWorld>(*this, dispatcher.get(), broadphase.get(), solver.get(),
                                     config.get());
  // Checked before the value reaches Bullet, since one NaN here would spread into the velocity and
  // pose of each body it pulls.
  if (!IsFinite(gravity)) {
    LogWarning("physics: non-finite gravity; using -9.81 on Y");
    gravity = {0.0f, -9.81f, 0.0f};
  }
  world->setGravity(ToBt(gravity));
  world->getSolverInfo().m_numIterations = std::clamp(settings.solverIterations, 1, 100);
  // Static objects keep their bounds until moved; refreshing hundreds of props
  // and trigger zones every step was the largest cost of a quiet scene.
  world->setForceUpdateAllAabbs(false);
  // The filter needs its world pointer before the first object is added, because the broadphase
  // can ask about pairs as soon as a proxy exists.
  filter.world = this;
  broadphase->getOverlappingPairCache()->setOverlapFilterCallback(&filter);
}

// Members die in reverse order of declaration, so the body records go before the Bullet world,
// whose destructor still visits the objects it holds. Everything is therefore taken out here
// first, vehicles and joints ahead of the bodies they refer to.
WorldImpl::~WorldImpl() {
  for (VehicleRec& v : vehicles) {
    if (v.alive) RemoveVehicleFromWorld(v);
  }
  for (JointRec& j : joints) {
    if (j.alive) RemoveJointFromWorld(j);
  }
  for (uint32_t i = 0; i < bodies.size(); ++i) {
    if (bodies[i].alive) Detach(i);
  }
}

// --- lookups ---------------------------------------------------------------

BodyRec* WorldImpl::FindBody(BodyId id, const char* what) {
  return const_cast<BodyRec*>(std::as_const(*this).FindBody(id, what));
}

// An id matches when its slot is alive and the generations are equal: an id with index 3 and
// generation 1 fails once slot 3 holds generation 2. The bounds test runs first, so a wild index
// never reads the array. Pass null as what to probe without a warning.
const BodyRec* WorldImpl::FindBody(BodyId id, const char* what) const {
  if (id.index < bodies.size() && bodies[id.index].alive &&
      bodies[id.index].generation == id.generation) {
    return &bodies[id.index];
  }
  if (what) LogWarning(Cat("physics: ", what, ": stale or null body id"));
  return nullptr;
}

ColliderRec* WorldImpl::FindCollider(ColliderId id, const char* what) {
  return const_cast<ColliderRec*>(std::as_const(*this).FindCollider(id, what));
}

const ColliderRec* WorldImpl::FindCollider(ColliderId id, const char* what) const {
  if (id.index < colliders.size() && colliders[id.index].alive &&
      colliders[id.index].generation == id.generation) {
    return &colliders[id.index];
  }
  if (what) LogWarning(Cat("physics: ", what, ": stale or null collider id"));
  return nullptr;
}

JointRec* WorldImpl::FindJoint(JointId id, const char* what) {
  return const_cast<JointRec*>(std::as_const(*this).FindJoint(id, what));
}

const JointRec* WorldImpl::FindJoint(JointId id, const char* what) const {
  if (id.index < joints.size() && joints[id.index].alive &&
      joints[id.index].generation == id.generation) {
    return &joints[id.index];
  }
  if (what) LogWarning(Cat("physics: ", what, ": stale or null joint id"));
  return nullptr;
}

bool WorldImpl::CheckUnlocked(const char* what) const {
  if (!locked) return true;
  LogError(Cat("physics: ", what, " called while the world is stepping; ignored"));
  return false;
}

// --- pairing rules -----------------------------------------------------------

bool WorldImpl::ShouldPair(const btCollisionObject* a, const btCollisionObject* b) const {
  // User index is the body slot; user index 2 is the collider slot for a sensor and -1 for a rigid
  // body. Objects of the same body never pair, so a trigger does not report its own body's solid
  // shape.
  const int bodyA = a->getUserIndex();
  const int bodyB = b->getUserIndex();
  if (bodyA < 0 || bodyB < 0 || bodyA == bodyB) return false;
  const BodyRec& ra = bodies[static_cast<uint32_t>(bodyA)];
  const BodyRec& rb = bodies[static_cast<uint32_t>(bodyB)];
  if (ra.motion == Motion::Static && rb.motion == Motion::Static) return false;
  const int sensorA = a->getUserIndex2();
  const int sensorB = b->getUserIndex2();
  if (sensorA < 0 && sensorB < 0) {
    // Kinematic against static or kinematic never responds, so never pair.
    return ra.motion == Motion::Dynamic || rb.motion == Motion::Dynamic;
  }
  // Two triggers pair here even if one is on a static body; static against static was already
  // turned away above.
  if (sensorA >= 0 && sensorB >= 0) return true;
  const ColliderRec& sensor = colliders[static_cast<uint32_t>(sensorA >= 0 ? sensorA : sensorB)];
  const BodyRec& other = sensorA >= 0 ? rb : ra;
  return other.motion != Motion::Static || sensor.seesStatic;
}

// --- world membership --------------------------------------------------------

void WorldImpl::Detach(uint32_t slot) {
  BodyRec& b = bodies[slot];
  if (b.vehicle != kNoSlot) RemoveVehicleFromWorld(vehicles[b.vehicle]);
  for (uint32_t j : b.joints) RemoveJointFromWorld(joints[j]);
  if (b.rbInWorld) {
    world->removeRigidBody(b.rb.get());
    b.rbInWorld = false;
  }
  for (uint32_t c : b.colliders) {
    ColliderRec& col = colliders[c];
    if (col.sensorInWorld) {
      world->removeCollisionObject(col.sensor.get());
      col.sensorInWorld = false;
    }
  }
  b.hasSensorsInWorld = false;
  moversDirty = true;
}

void WorldImpl::Rebuild(uint32_t slot) {
  Detach(slot);
  BodyRec& b = bodies[slot];
  btRigidBody& rb = *b.rb;
  // Parks the rigid body on the shared empty shape before the compound is freed, so it never
  // points at a deleted shape.
  rb.setCollisionShape(&emptyShape);
  b.compound.reset();

  // The kinematic flag wins over mass; otherwise a mass of zero or less means static.
  if (b.kinematic) {
    b.motion = Motion::Kinematic;
  } else {
    b.motion = b.mass > 0.0f ? Motion::Dynamic : Motion::Static;
  }

  b.solidChildren.clear();
  for (uint32_t c : b.colliders) {
    ColliderRec& col = colliders[c];
    const bool isMeshDesc = col.desc.type == ShapeType::TriangleMesh;
    const bool wantHull = isMeshDesc && b.motion == Motion::Dynamic;
    // For a mesh description, isMesh equal to wantHull means the built shape is the wrong kind. A
    // real mesh (true) on a body turned dynamic (true) is rebuilt as a hull; a hull (false) on a
    // body turned static (false) is rebuilt as a mesh. Other shapes are built once and kept.
    if (!col.built.shape || (isMeshDesc && col.built.isMesh == wantHull)) {
      if (col.sensor) col.sensor->setCollisionShape(&emptyShape);
      col.built = BuildShape(col.desc, wantHull);
    }
    if (col.enabled && !col.trigger) b.solidChildren.push_back(c);
  }

  btCollisionShape* shape = &emptyShape;
  // Without an offset the collider's own shape serves directly and saves the compound. A single
  // collider with an offset still needs one, as a rigid body's shape has no local transform of its
  // own.
  if (b.solidChildren.size() == 1 && colliders[b.solidChildren[0]].localIsIdentity) {
    shape = colliders[b.solidChildren[0]].built.shape.get();
  } else if (!b.solidChildren.empty()) {
    b.compound = std::make_unique<btCompoundShape>(true, static_cast<int>(b.solidChildren.size()));
    for (uint32_t c : b.solidChildren) {
      b.compound->addChildShape(colliders[c].local, colliders[c].built.shape.get());
    }
    shape = b.compound.get();
  }
  rb.setCollisionShape(shape);

  btVector3 inertia(0, 0, 0);
  if (b.motion == Motion::Dynamic) {
    // An empty shape has no extent to take an inertia from, so a solid ball's 0.4 m r² stands in:
    // 10 kg gives 0.4 * 10 * 0.25 = 1.
    if (b.solidChildren.empty()) {
      const btScalar i = 0.4f * b.mass * 0.25f;  // a 0.5 m ball
      inertia.setValue(i, i, i);
    } else {
      shape->calculateLocalInertia(b.mass, inertia);
    }
    // Bullet treats zero inertia as infinite, which would lock that axis. The floor scales with
    // mass: 10 kg gives at least 0.001 per axis.
    const btScalar floor = 1e-4f * b.mass;
    inertia.setMax(btVector3(floor, floor, floor));
  }
  rb.setMassProps(b.motion == Motion::Dynamic ? b.mass : 0.0f, inertia);
  // Must follow setMassProps, which marks a zero-mass body static by itself; a kinematic body
  // would otherwise carry both flags.
  int flags = rb.getCollisionFlags() & ~(btCollisionObject::CF_STATIC_OBJECT |
                                          btCollisionObject::CF_KINEMATIC_OBJECT |
                                          btCollisionObject::CF_NO_CONTACT_RESPONSE);
  if (b.motion == Motion::Static) flags |= btCollisionObject::CF_STATIC_OBJECT;
  if (b.motion == Motion::Kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
  if (b.solidChildren.empty()) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  rb.setCollisionFlags(flags);
  rb.updateInertiaTensor();
  ApplyFactors(b);
  ApplyGravity(b);
  if (b.motion != Motion::Dynamic) {
    rb.setLinearVelocity(btVector3(0, 0, 0));
    rb.setAngularVelocity(btVector3(0, 0, 0));
  }
  // No velocity from whatever the interpolation pose was before.
  rb.setInterpolationWorldTransform(rb.getWorldTransform());
  rb.setInterpolationLinearVelocity(btVector3(0, 0, 0));
  rb.setInterpolationAngularVelocity(btVector3(0, 0, 0));
  rb.clearForces();
  Attach(slot);
}

void WorldImpl::Attach(uint32_t slot) {
  BodyRec& b = bodies[slot];
  if (!b.enabled) return;
  const int group = GroupOf(b);
  btRigidBody& rb = *b.rb;
  // The indices go on before the object joins the world, because ShouldPair reads them while the
  // broadphase looks for overlaps and rejects a negative body index.
  rb.setUserIndex(static_cast<int>(slot));
  rb.setUserIndex2(-1);
  // A moving body without solid colliders still joins, with mask 0, so that it is integrated and
  // can carry sensors and joints while pairing with nothing.
  if (b.motion != Motion::Static || !b.solidChildren.empty()) {
    world->addRigidBody(&rb, group, b.solidChildren.empty() ? 0 : static_cast<int>(b.mask));
    b.rbInWorld = true;
    // Outside the islands for good (SimIslands only tags dynamic bodies).
    if (b.motion != Motion::Dynamic) {
      rb.setIslandTag(-1);
      rb.setCompanionId(-2);
    }
    // addRigidBody may choose gravity and sleep state by its own rules, so the record's settings
    // are applied after it.
    ApplyGravity(b);
    ApplyActivation(b);
  }
  const btTransform& bodyPose = rb.getWorldTransform();
  for (uint32_t c : b.colliders) {
    ColliderRec& col = colliders[c];
    if (!col.trigger || !col.enabled) continue;
    if (!col.sensor) col.sensor = std::make_unique<btCollisionObject>();
    btCollisionObject& s = *col.sensor;
    s.setCollisionShape(col.built.shape.get());
    s.setUserIndex(static_cast<int>(slot));
    s.setUserIndex2(static_cast<int>(c));
    // A sensor has no dynamics of its own, so on a dynamic body it counts as kinematic: its pose
    // is set from outside.
    const int kind = b.motion == Motion::Static ? btCollisionObject::CF_STATIC_OBJECT
                                                : btCollisionObject::CF_KINEMATIC_OBJECT;
    s.setCollisionFlags(kind | btCollisionObject::CF_NO_CONTACT_RESPONSE);
    s.setWorldTransform(bodyPose * col.local);
    s.setInterpolationWorldTransform(s.getWorldTransform());
    world->addCollisionObject(&s, group, static_cast<int>(b.mask));
    s.setIslandTag(-1);
    s.setCompanionId(-2);
    // Bullet skips pairs in which neither object is active. A moving body's sensor therefore stays
    // awake, so it still meets sleeping bodies.
    s.forceActivationState(b.motion == Motion::Static ? ISLAND_SLEEPING : DISABLE_DEACTIVATION);
    col.sensorInWorld = true;
    b.hasSensorsInWorld = true;
  }
  // The list holds joints from both ends, so a joint is tried again whichever of its two bodies
  // attaches.
  for (uint32_t j : b.joints) TryAddJoint(j);
  if (b.vehicle != kNoSlot) TryAddVehicle(b.vehicle);
  moversDirty = true;
}

// Places each sensor at body pose times local pose: with the body unrotated at x = 10 and an
// offset of 2, the sensor sits at x = 12. Without refreshBounds the broadphase keeps the old
// bounds until something else updates them.
void WorldImpl::SyncSensors(uint32_t slot, bool refreshBounds) {
  BodyRec& b = bodies[slot];
  if (!b.hasSensorsInWorld) return;
  const btTransform& bodyPose = b.rb->getWorldTransform();
  for (uint32_t c : b.colliders) {
    ColliderRec& col = colliders[c];
    if (!col.sensorInWorld) continue;
    col.sensor->setWorldTransform(bodyPose * col.local);
    if (refreshBounds) world->updateSingleAabb(col.sensor.get());
  }
}

void WorldImpl::ApplyFactors(BodyRec& b) {
  const uint8_t f = b.freeze;
  const btVector3 linear(f & freeze::kPositionX ? 0.0f : 1.0f, f & freeze::kPositionY ? 0.0f : 1.0f,
                         f & freeze::kPositionZ ? 0.0f : 1.0f);
  const btVector3 angular(f & freeze::kRotationX ? 0.0f : 1.0f, f & freeze::kRotationY ? 0.0f : 1.0f,
                          f & freeze::kRotationZ ? 0.0f : 1.0f);
  btRigidBody& rb = *b.rb;
  rb.setLinearFactor(linear);
  rb.setAngularFactor(angular);
  // Factors scale only later changes in velocity, so existing motion on a frozen axis must be
  // removed here: (3, 1, 0) with Y frozen becomes (3, 0, 0).
  rb.setLinearVelocity(rb.getLinearVelocity() * linear);
  rb.setAngularVelocity(rb.getAngularVelocity() * angular);
  // The implicit gyroscopic term is added after the angular factor, so it
  // would slowly spin a frozen axis.
  int flags = rb.getFlags();
  if (f & freeze::kRotation) {
    flags &= ~BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY;
  } else {
    flags |= BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY;
  }
  rb.setFlags(flags);
}

void WorldImpl::ApplyGravity(BodyRec& b) {
  btRigidBody& rb = *b.rb;
  // The flag stops Bullet from writing the world's gravity over the body's own. As a result, a
  // change of world gravity reaches a body through this method and not through
  // btDiscreteDynamicsWorld::setGravity.
  rb.setFlags(rb.getFlags() | BT_DISABLE_WORLD_GRAVITY);
  const bool pulled = b.useGravity && b.motion == Motion::Dynamic;
  rb.setGravity(pulled ? ToBt(gravity) : btVector3(0, 0, 0));
}

// Uses forceActivationState because setActivationState refuses to leave DISABLE_DEACTIVATION,
// which would keep a once kinematic body awake for good. A body with a vehicle never sleeps.
void WorldImpl::ApplyActivation(BodyRec& b) {
  btRigidBody& rb = *b.rb;
  switch (b.motion) {
    case Motion::Static:
      rb.forceActivationState(ISLAND_SLEEPING);
      break;
    case Motion::Kinematic:
      rb.forceActivationState(DISABLE_DEACTIVATION);
      break;
    case Motion::Dynamic:
      rb.forceActivationState(b.neverSleep || b.vehicle != kNoSlot ? DISABLE_DEACTIVATION
                                                                   : ACTIVE_TAG);
      rb.setDeactivationTime(0.0f);
      break;
  }
}

// Rebuilds the list in ascending slot order when something marked it dirty. Code that changes a
// body's alive flag, motion or rbInWorld must set moversDirty, or the step passes work on a stale
// list.
void WorldImpl::RefreshMovers() {
  if (!moversDirty) return;
  movers.clear();
  for (uint32_t i = 0; i < bodies.size(); ++i) {
    const BodyRec& b = bodies[i];
    if (b.alive && b.rbInWorld && b.motion != Motion::Static) movers.push_back(i);
  }
  moversDirty = false;
}

// --- pair bookkeeping --------------------------------------------------------

void WorldImpl::EndPairsOfCollider(uint32_t c) {
  const ColliderId id = IdOfCollider(c);
  auto ends = [&](const TriggerPair& p) { return p.trigger == id || p.other == id; };
  for (const TriggerPair& p : triggerPairs) {
    if (ends(p)) pendingExits.push_back(p);
  }
  std::erase_if(triggerPairs, ends);
  std::erase_if(touching, [&](const TouchPair& p) { return p.a == id || p.b == id; });
}

// Matches on body ids, so one call covers the pairs of all the body's colliders, on either side of
// the pair. The same rule about the generation applies.
void WorldImpl::EndPairsOfBody(uint32_t slot) {
  const BodyId id = IdOfBody(slot);
  auto ends = [&](const TriggerPair& p) { return p.triggerBody == id || p.otherBody == id; };
  for (const TriggerPair& p : triggerPairs) {
    if (ends(p)) pendingExits.push_back(p);
  }
  std::erase_if(triggerPairs, ends);
  std::erase_if(touching, [&](const TouchPair& p) { return p.bodyA == id || p.bodyB == id; });
}

}  // namespace eng::phys::internal
