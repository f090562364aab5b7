#pragma once
// Small scenes for the physics tests: a world with helpers to add ground and
// boxes, and a recorder for trigger and collision events.
#include <vector>

#include "engine/physics/physics_world.h"
#include "engine/physics/vehicle.h"

namespace eng::phys::testing {

inline constexpr float kStep = 0.02f;

// Everything that happened to one (trigger, other) pair, in step order.
struct PairHistory {
  std::vector<ContactPhase> phases;
  std::vector<uint64_t> steps;
  int Count(ContactPhase p) const;
};

// Four default wheels at (±0.9, -0.5, ±1.3): front ones steer, rear ones drive.
void AddFourWheels(VehicleDesc& desc);

class TestScene {
 public:
  explicit TestScene(const WorldSettings& settings = {}) : world(settings) {}

  // A static square slab, 1 m thick, with its top at y = 0; its collider's
  // userData is 1.
  BodyId AddGround(uint8_t layer = 0, float halfSize = 200.0f);
  // A body with one box collider; mass 0 = static.
  BodyId AddBox(glm::vec3 position, glm::vec3 half, float mass, uint64_t userData = 0,
                bool trigger = false);
  // Steps and records events; returns the events of the last step.
  const StepEvents& Run(int steps);

  // Trigger events recorded so far for the pair with these collider userData.
  PairHistory Pair(uint64_t triggerUserData, uint64_t otherUserData) const;
  int TriggerEvents(ContactPhase phase) const;
  std::vector<CollisionEvent> collisions;
  std::vector<TriggerEvent> triggers;
  std::vector<uint64_t> triggerSteps;

  PhysicsWorld world;
};

}  // namespace eng::phys::testing
