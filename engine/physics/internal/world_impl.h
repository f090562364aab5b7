#pragma once
// The insides of PhysicsWorld. Internal: only physics sources include this.
//
// Layout in Bullet terms:
// - every body owns one btRigidBody; its enabled solid colliders form its
//   shape (the shape itself for one centred collider, a compound otherwise);
// - every trigger collider is its own btCollisionObject without contact
//   response (a sensor) that follows the body's pose;
// - a static body with no solid colliders keeps its rigid body out of the
//   world, so a field of trigger zones costs one object each;
// - a pair filter keeps static-static, trigger-ground and kinematic-static
//   pairs out of the broadphase;
// - SimWorld and SimIslands limit Bullet's per-step passes to the bodies that
//   can move, so static props and zones cost nothing per step;
// - trigger pairs of boxes and spheres get a yes/no overlap test during the
//   step (SimDispatcher); other pairs get Bullet's contact manifolds.
// After each step one pass over the manifolds adds the remaining trigger
// pairs and the touching solid pairs; both sets are diffed with the previous
// step's to make the events (contact_events.cpp).
#include <BulletCollision/CollisionDispatch/btSimulationIslandManager.h>
#include <btBulletDynamicsCommon.h>

#include <array>
#include <memory>
#include <vector>

#include "engine/physics/physics_types.h"
#include "engine/physics/vehicle.h"

namespace eng::phys::internal {

inline constexpr uint32_t kNoSlot = 0xffffffffu;

enum class Motion : uint8_t { Static, Kinematic, Dynamic };

struct MeshData {
  std::vector<btScalar> vertices;  // xyz
  std::vector<int> indices;
  std::unique_ptr<btTriangleIndexVertexArray> array;
};

struct BuiltShape {
  std::unique_ptr<btCollisionShape> shape;
  std::unique_ptr<MeshData> mesh;
  bool isMesh = false;  // a real triangle mesh (not a hull standing in)
};

// Builds the Bullet shape; a bad description logs and gives a small box.
// With `meshAsHull` a triangle mesh becomes the convex hull of its vertices.
BuiltShape BuildShape(const ShapeDesc& desc, bool meshAsHull);

struct ColliderRec {
  uint32_t generation = 1;
  bool alive = false;
  uint32_t body = kNoSlot;
  ShapeDesc desc;
  btTransform local = btTransform::getIdentity();
  bool localIsIdentity = true;
  bool trigger = false;
  bool enabled = true;
  bool seesStatic = false;
  uint64_t userData = 0;
  BuiltShape built;
  std::unique_ptr<btCollisionObject> sensor;
  bool sensorInWorld = false;
};

struct BodyRec {
  uint32_t generation = 1;
  bool alive = false;
  std::unique_ptr<btRigidBody> rb;
  std::unique_ptr<btCompoundShape> compound;
  std::vector<uint32_t> colliders;      // collider slots, in creation order
  std::vector<uint32_t> solidChildren;  // child index of the rigid body's shape -> collider slot
  Motion motion = Motion::Static;
  float mass = 0.0f;
  bool kinematic = false;
  bool enabled = true;
  bool useGravity = true;
  bool neverSleep = false;
  uint8_t freeze = 0;
  uint8_t layer = 0;
  uint32_t mask = kAllLayers;
  uint64_t userData = 0;
  bool rbInWorld = false;
  bool hasSensorsInWorld = false;
  bool moved = false;  // kinematic: MoveKinematic since the last step
  btVector3 preLinear{0, 0, 0};  // velocities before the current step
  btVector3 preAngular{0, 0, 0};
  std::vector<uint32_t> joints;  // joints owned by or connected to this body
  uint32_t vehicle = kNoSlot;
};

struct JointRec {
  uint32_t generation = 1;
  bool alive = false;
  uint32_t body = kNoSlot;
  uint32_t connected = kNoSlot;  // kNoSlot = the world
  btTransform frameA = btTransform::getIdentity();
  btTransform frameB = btTransform::getIdentity();  // connected space, or world
  std::array<JointAxis, 6> axes{};
  bool collideConnected = false;
  bool enabled = true;
  std::unique_ptr<btGeneric6DofSpring2Constraint> constraint;
  bool inWorld = false;
};

struct VehicleRec {
  uint32_t generation = 1;
  bool alive = false;
  uint32_t body = kNoSlot;
  std::unique_ptr<Vehicle> vehicle;
  bool inWorld = false;
};

using PairKey = std::pair<uint64_t, uint64_t>;

struct TriggerPair {
  PairKey key;
  ColliderId trigger, other;
  BodyId triggerBody, otherBody;
  uint64_t triggerUserData = 0, otherUserData = 0;
};

struct TouchPair {
  PairKey key;
  bool deep = false;  // actually penetrating, not just within the contact margin
  ColliderId a, b;
  BodyId bodyA, bodyB;
  uint64_t userDataA = 0, userDataB = 0;
  btVector3 point{0, 0, 0};
  btVector3 normal{0, 1, 0};      // from b towards a
  btVector3 relVelocity{0, 0, 0};  // a minus b
};

inline uint64_t KeyOf(ColliderId id) { return (uint64_t{id.index} << 32) | id.generation; }

// Bullet's world, with its per-step passes over every object narrowed to the
// bodies that can move: a scene of hundreds of props and trigger zones
// otherwise pays for each of them twice per step.
class SimWorld : public btDiscreteDynamicsWorld {
 public:
  SimWorld(struct WorldImpl& owner, btDispatcher* dispatcher, btBroadphaseInterface* broadphase,
           btConstraintSolver* solver, btCollisionConfiguration* config);
  // Bounds of moving objects only (statics are refreshed when moved).
  void updateAabbs() override;

 protected:
  // Velocities of kinematic bodies from their moves; unmoved ones rest.
  void saveKinematicState(btScalar timeStep) override;

 private:
  struct WorldImpl& owner_;
};

// Island bookkeeping over the dynamic bodies only. Bullet's own walks every
// object twice per step to give static ones the same fixed tags; ours get
// them once, when they join the world (WorldImpl::Attach).
class SimIslands : public btSimulationIslandManager {
 public:
  explicit SimIslands(struct WorldImpl& owner) : owner_(owner) {}
  void updateActivationState(btCollisionWorld* world, btDispatcher* dispatcher) override;
  void storeIslandActivationState(btCollisionWorld* world) override;

 private:
  struct WorldImpl& owner_;
};

// Routes trigger pairs of boxes and spheres to a yes/no overlap test instead
// of a contact manifold (see overlap.h).
class SimDispatcher : public btCollisionDispatcher {
 public:
  SimDispatcher(struct WorldImpl& owner, btCollisionConfiguration* config);
  struct WorldImpl& owner;
};

// Broadphase filter; the world's rules live in WorldImpl::ShouldPair.
struct PairFilter : btOverlapFilterCallback {
  struct WorldImpl* world = nullptr;
  bool needBroadphaseCollision(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) const override;
};

struct WorldImpl {
  explicit WorldImpl(const WorldSettings& settings);
  ~WorldImpl();

  // Bullet, in construction order.
  std::unique_ptr<btDefaultCollisionConfiguration> config;
  std::unique_ptr<SimDispatcher> dispatcher;
  std::unique_ptr<btDbvtBroadphase> broadphase;
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
  std::unique_ptr<SimWorld> world;
  PairFilter filter;
  btEmptyShape emptyShape;
  glm::vec3 gravity{0.0f, -9.81f, 0.0f};

  std::vector<BodyRec> bodies;
  std::vector<uint32_t> freeBodies;
  std::vector<ColliderRec> colliders;
  std::vector<uint32_t> freeColliders;
  std::vector<JointRec> joints;
  std::vector<uint32_t> freeJoints;
  std::vector<VehicleRec> vehicles;
  std::vector<uint32_t> freeVehicles;

  // Non-static bodies in the world, rebuilt lazily.
  std::vector<uint32_t> movers;
  bool moversDirty = true;

  std::vector<TriggerPair> triggerPairs;  // overlapping after the last step, sorted
  std::vector<TriggerPair> pendingExits;  // ended by disable/removal since then
  std::vector<TouchPair> touching;        // touching after the last step, sorted
  std::vector<TriggerPair> scratchTriggers;
  std::vector<TouchPair> scratchTouches;
  std::vector<TriggerPair> nextPairs;
  std::vector<TouchPair> nextTouching;
  std::vector<TriggerEvent> enterEvents;
  std::vector<TriggerEvent> stayEvents;
  StepEvents events;

  bool locked = false;
  bool boundsStale = false;  // moving objects changed pose since Bullet last refreshed bounds
  uint64_t stepCount = 0;

  // --- lookups (log and return null on a stale id) ---
  BodyRec* FindBody(BodyId id, const char* what);
  const BodyRec* FindBody(BodyId id, const char* what) const;
  ColliderRec* FindCollider(ColliderId id, const char* what);
  const ColliderRec* FindCollider(ColliderId id, const char* what) const;
  JointRec* FindJoint(JointId id, const char* what);
  const JointRec* FindJoint(JointId id, const char* what) const;
  bool CheckUnlocked(const char* what) const;

  BodyId IdOfBody(uint32_t slot) const { return {slot, bodies[slot].generation}; }
  ColliderId IdOfCollider(uint32_t slot) const { return {slot, colliders[slot].generation}; }
  uint32_t SlotOf(const BodyRec& b) const { return static_cast<uint32_t>(&b - bodies.data()); }

  // --- world membership ---
  void Detach(uint32_t body);
  void Rebuild(uint32_t body);  // shape, mass, flags from the records, then attach
  void Attach(uint32_t body);
  void SyncSensors(uint32_t body, bool refreshBounds);
  void ApplyFactors(BodyRec& b);
  void ApplyGravity(BodyRec& b);
  void ApplyActivation(BodyRec& b);
  int GroupOf(const BodyRec& b) const { return static_cast<int>(1u << (b.layer & 31u)); }
  bool ShouldPair(const btCollisionObject* a, const btCollisionObject* b) const;
  void RefreshMovers();

  // --- joints and vehicles ---
  void BuildConstraint(JointRec& j);
  void TryAddJoint(uint32_t joint);
  void RemoveJointFromWorld(JointRec& j);
  void TryAddVehicle(uint32_t vehicle);
  void RemoveVehicleFromWorld(VehicleRec& v);
  void DestroyJointSlot(uint32_t joint);
  void DestroyVehicleSlot(uint32_t vehicle);

  // --- events ---
  // Ends every pair of the collider (or of every collider of a body) now; the
  // Exits go out with the next step.
  void EndPairsOfCollider(uint32_t collider);
  void EndPairsOfBody(uint32_t body);
  uint32_t SolidColliderAt(uint32_t body, int partId, int index, const btVector3& point) const;
  // Records an overlapping (collider, collider) pair for this step; `sensor*`
  // says which sides are triggers.
  void AddTriggerPair(uint32_t c0, uint32_t b0, bool sensor0, uint32_t c1, uint32_t b1, bool sensor1);
  // A trigger pair of simple shapes, tested without a manifold. False when
  // the shapes need Bullet's general contact path.
  bool TestSimpleTriggerPair(const btCollisionObject* a, const btCollisionObject* b);
  static void NearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                           const btDispatcherInfo& info);
  void CollectEvents();

  // --- vehicles, per step ---
  void VehiclesPreStep(float dt);
  void VehiclesPostStep(float dt);
  Vehicle::Impl& VehicleImpl(Vehicle& v) { return *v.impl_; }
  std::unique_ptr<Vehicle> MakeVehicle(uint32_t body, const VehicleDesc& desc);
};

}  // namespace eng::phys::internal
