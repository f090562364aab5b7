// Two identical runs must give identical results, to the bit.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "engine/physics/vehicle.h"
#include "tests/engine/physics/physics_test_scene.h"

namespace eng::phys {
namespace {

using testing::TestScene;

// What the two runs are compared on. Poses are stored as chassis, trailer, walker and then the six
// crates, so "body 3" in a failure message is the first crate. Trigger events are kept whole,
// collisions just as a count.
struct Outcome {
  std::vector<Pose> poses;
  std::vector<TriggerEvent> triggers;
  size_t collisions = 0;
};

// A driven car towing a trailer through trigger zones, a walker pushed about
// and crates tumbling onto the ground.
Outcome RunScene() {
  TestScene s;
  s.AddGround();
  BodyDesc car;
  car.pose.position = {0.0f, 1.3f, 0.0f};
  car.mass = 1500.0f;
  const BodyId chassis = s.world.CreateBody(car);
  ColliderDesc box;
  box.shape = ShapeDesc::Box({1.0f, 0.6f, 2.0f});
  s.world.AddCollider(chassis, box);
  VehicleDesc vd;
  testing::AddFourWheels(vd);
  const VehicleId v = s.world.CreateVehicle(chassis, vd);
  VehicleInputs in;
  in.throttle = 1.0f;
  in.steering = 0.3f;
  s.world.GetVehicle(v)->SetInputs(in);

  BodyDesc cart;
  cart.pose.position = {0.0f, 0.5f, -4.3f};
  cart.mass = 400.0f;
  const BodyId trailer = s.world.CreateBody(cart);
  box.shape = ShapeDesc::Box({1.0f, 0.5f, 1.5f});
  s.world.AddCollider(trailer, box);
  JointDesc j;
  j.body = trailer;
  // The hitch point is given in the trailer's frame alone: 0.5 + 0.4 and -4.3 + 1.8 put it at (0,
  // 0.9, -2.5) in the world, in the gap between the chassis' rear at z = -2 and the trailer's
  // front at z = -2.8.
  j.connected = chassis;
  j.frameInBody.position = {0.0f, 0.4f, 1.8f};
  j.autoConnectedFrame = true;
  j.axes[3] = {AxisMotion::Free};
  j.axes[4] = {AxisMotion::Free};
  s.world.CreateJoint(j);

  for (int i = 0; i < 12; ++i) {
    // The zones lie 0.5 rad apart on a circle of radius 15 m that starts at the origin. Zone 0
    // therefore covers the chassis from the first step, and zone 11, at 5.5 rad, stops short of a
    // full turn.
    const float a = 0.5f * static_cast<float>(i);
    s.AddBox({15.0f * std::sin(a), 1.0f, 15.0f * (1.0f - std::cos(a))}, {2.0f, 1.0f, 2.0f}, 0.0f,
             100u + static_cast<uint64_t>(i), true);
  }
  std::vector<BodyId> crates;
  for (int i = 0; i < 6; ++i) {
    crates.push_back(s.AddBox({3.0f + static_cast<float>(i), 2.0f + static_cast<float>(i), 6.0f},
                              {0.4f, 0.4f, 0.4f}, 20.0f, 200u + static_cast<uint64_t>(i)));
  }
  BodyDesc walker;
  walker.kinematic = true;
  walker.pose.position = {5.0f, 0.9f, 5.0f};
  const BodyId k = s.world.CreateBody(walker);
  ColliderDesc capsule;
  capsule.shape = ShapeDesc::Capsule(0.3f, 1.2f);
  s.world.AddCollider(k, capsule);

  Outcome out;
  for (int step = 0; step < 600; ++step) {
    // Time at the end of the coming step, so the walker circles (5, 5) at 3 m/s. Its start is the
    // circle's centre, which makes the first move a jump of about 3 m.
    const float t = 0.02f * static_cast<float>(step + 1);
    s.world.MoveKinematic(k, {{5.0f + 3.0f * std::cos(t), 0.9f, 5.0f + 3.0f * std::sin(t)}, {}});
    s.Run(1);
  }
  for (BodyId b : {chassis, trailer, k}) out.poses.push_back(s.world.GetPose(b));
  for (BodyId b : crates) out.poses.push_back(s.world.GetPose(b));
  out.triggers = s.triggers;
  out.collisions = s.collisions.size();
  return out;
}

TEST(PhysicsDeterminism, TwoRunsGiveIdenticalPosesAndEvents) {
  const Outcome a = RunScene();
  const Outcome b = RunScene();
  ASSERT_EQ(a.poses.size(), b.poses.size());
  for (size_t i = 0; i < a.poses.size(); ++i) {
    // Compares bytes, not values: 0.0 and -0.0 would pass == but fail here.
    EXPECT_EQ(std::memcmp(&a.poses[i], &b.poses[i], sizeof(Pose)), 0) << "body " << i;
  }
  ASSERT_EQ(a.triggers.size(), b.triggers.size());
  // Guards against an empty pass: two runs in which nothing happened would also be identical. The
  // collision minimum below does the same.
  EXPECT_GT(a.triggers.size(), 50u) << "the car went through trigger zones";
  for (size_t i = 0; i < a.triggers.size(); ++i) {
    EXPECT_EQ(a.triggers[i].phase, b.triggers[i].phase);
    EXPECT_EQ(a.triggers[i].triggerUserData, b.triggers[i].triggerUserData);
    EXPECT_EQ(a.triggers[i].otherUserData, b.triggers[i].otherUserData);
  }
  EXPECT_EQ(a.collisions, b.collisions);
  EXPECT_GT(a.collisions, 5u);
}

}  // namespace
}  // namespace eng::phys
