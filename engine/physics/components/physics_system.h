#pragma once
// The engine module that runs the physics world in the engine's fixed steps:
// before each step it moves bodies whose objects game code moved, after it
// writes the simulated poses back and delivers trigger (enter, stay, exit)
// and collision-enter notifications to the components of both sides.
#include <memory>
#include <vector>

#include "engine/core/engine.h"
#include "engine/physics/components/colliders.h"
#include "engine/physics/components/rigidbody.h"
#include "engine/physics/physics_world.h"

namespace eng {

class PhysicsSystem : public EngineModule {
 public:
  PhysicsSystem();
  ~PhysicsSystem() override;

  // The module of `engine`, added on first use.
  static PhysicsSystem& Of(Engine& engine);
  static PhysicsSystem* Find(Engine& engine) { return engine.GetModule<PhysicsSystem>(); }

  phys::PhysicsWorld& world() { return *world_; }

  void FixedStep(float dt) override;

  // Trigger notifications as the physics would deliver them (used by the
  // scenario commands `enter` and `leave`): nothing when either collider is
  // disabled or its object inactive.
  bool DeliverTrigger(phys::ContactPhase phase, Collider& trigger, Collider& other);

  // Totals since the module was made, for benchmarks and tests.
  uint64_t triggerEnters() const { return triggerEnters_; }
  uint64_t triggerExits() const { return triggerExits_; }

  static uint64_t Pack(ObjectId id) { return (static_cast<uint64_t>(id.index) << 32) | id.generation; }
  static ObjectId Unpack(uint64_t v) {
    return ObjectId{static_cast<uint32_t>(v >> 32), static_cast<uint32_t>(v & 0xffffffffu)};
  }

 private:
  friend class Rigidbody;
  friend class Collider;
  void Register(Rigidbody* rb);
  void Unregister(Rigidbody* rb);
  void RegisterStatic(Collider* c);
  void UnregisterStatic(Collider* c);
  void SyncBeforeStep();
  void SyncAfterStep();
  void Dispatch(const phys::StepEvents& events);
  static void Send(GameObject* go, phys::ContactPhase phase, Collider& other);
  static bool Heard(Collider& c, unsigned callback);

  // The collider a contact event names (by its physics collider's slot), kept
  // for the engine's structure version: nothing is created or destroyed while
  // it stands, so a look-up would give the same answer.
  struct Resolved {
    uint64_t userData = 0;
    uint64_t version = ~uint64_t{0};
    Collider* collider = nullptr;
  };
  Collider* ResolveCollider(phys::ColliderId id, uint64_t userData);

  Engine* engine_ = nullptr;
  std::unique_ptr<phys::PhysicsWorld> world_;
  std::vector<Resolved> resolved_;
  std::vector<Rigidbody*> bodies_;
  std::vector<Collider*> statics_;
  // The statics with their transforms and the runs of siblings they come in,
  // kept while no static is added or removed and the engine's structure version
  // (which re-parenting moves) stands.
  struct StaticEntry {
    Collider* collider;
    const Transform* transform;
    int32_t run;  // index into staticRuns_, or -1 for a root object
  };
  void PlanStatics(const Engine& engine);
  std::vector<StaticEntry> staticPlan_;
  std::vector<const Transform*> staticRuns_;
  std::vector<uint64_t> runStamps_;
  uint64_t planVersion_ = 0;
  bool planStale_ = true;
  std::vector<phys::TriggerEvent> triggerScratch_;
  std::vector<phys::CollisionEvent> collisionScratch_;
  std::vector<ObjectId> targetScratch_;
  uint64_t triggerEnters_ = 0, triggerExits_ = 0;
};

}  // namespace eng
