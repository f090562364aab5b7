/*
 * Builds scenes out of boxes and keeps a record of their events across steps. Run() steps the
 * world and appends what each step reported, and Pair() and TriggerEvents() then search that
 * record. Events from steps taken directly on the world are not recorded. The record is never
 * cleared here, so counts cover the scene's whole life.
 */
#include "tests/engine/physics/physics_test_scene.h"

#include <algorithm>

namespace eng::phys::testing {

// Appends front wheels before rear ones, +x before -x within each pair.
void AddFourWheels(VehicleDesc& desc) {
  for (float z : {1.3f, -1.3f}) {
    for (float x : {0.9f, -0.9f}) {
      WheelDesc w;
      w.connection = {x, -0.5f, z};
      w.steer = z > 0.0f;
      w.drive = z < 0.0f;
      desc.wheels.push_back(w);
    }
  }
}

int PairHistory::Count(ContactPhase p) const {
  return static_cast<int>(std::count(phases.begin(), phases.end(), p));
}

BodyId TestScene::AddGround(uint8_t layer, float halfSize) {
  BodyDesc desc;
  desc.pose.position = {0.0f, -0.5f, 0.0f};
  desc.layer = layer;
  const BodyId id = world.CreateBody(desc);
  ColliderDesc c;
  c.shape = ShapeDesc::Box({halfSize, 0.5f, halfSize});
  c.userData = 1;
  world.AddCollider(id, c);
  return id;
}

BodyId TestScene::AddBox(glm::vec3 position, glm::vec3 half, float mass, uint64_t userData, bool trigger) {
  BodyDesc desc;
  desc.pose.position = position;
  desc.mass = mass;
  const BodyId id = world.CreateBody(desc);
  ColliderDesc c;
  c.shape = ShapeDesc::Box(half);
  c.isTrigger = trigger;
  c.userData = userData;
  world.AddCollider(id, c);
  return id;
}

// With zero steps nothing is recorded and the events of the world's latest step are returned.
const StepEvents& TestScene::Run(int steps) {
  for (int i = 0; i < steps; ++i) {
    const StepEvents& e = world.Step(kStep);
    for (const TriggerEvent& t : e.triggers) {
      triggers.push_back(t);
      // Read after Step(), so it is the number of the step that made the event. Stays index for
      // index with `triggers`, which Pair() relies on.
      triggerSteps.push_back(world.StepCount());
    }
    collisions.insert(collisions.end(), e.collisions.begin(), e.collisions.end());
  }
  return world.LastEvents();
}

PairHistory TestScene::Pair(uint64_t triggerUserData, uint64_t otherUserData) const {
  PairHistory h;
  for (size_t i = 0; i < triggers.size(); ++i) {
    const TriggerEvent& t = triggers[i];
    if (t.triggerUserData == triggerUserData && t.otherUserData == otherUserData) {
      h.phases.push_back(t.phase);
      h.steps.push_back(triggerSteps[i]);
    }
  }
  return h;
}

int TestScene::TriggerEvents(ContactPhase phase) const {
  return static_cast<int>(std::count_if(triggers.begin(), triggers.end(),
                                        [&](const TriggerEvent& t) { return t.phase == phase; }));
}

}  // namespace eng::phys::testing
