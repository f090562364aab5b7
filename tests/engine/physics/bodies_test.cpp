// Bodies: handles, motion types, forces, axis locks, gravity, damping, sleep,
// layers and bad input.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "engine/core/log.h"
#include "tests/engine/physics/physics_test_scene.h"

namespace eng::phys {
namespace {

using testing::kStep;
using testing::TestScene;

// Gravity behind the expected falls below. Tests that leave the world settings alone rely on the
// default gravity agreeing with it.
constexpr float kG = 9.81f;

// An id is a slot index plus a generation. Destroying a body frees its slot for the next one, and
// the changed generation is what tells an old id from the new one with the same index.
TEST(PhysicsHandles, DeadAndNullIdsInvalidReusedSlotsDiffer) {
  PhysicsWorld world;
  EXPECT_FALSE(world.IsValid(BodyId{}));
  const BodyId a = world.CreateBody({});
  const ColliderId c = world.AddCollider(a, {});
  ASSERT_TRUE(world.IsValid(a));
  ASSERT_TRUE(world.IsValid(c));
  world.DestroyBody(a);
  EXPECT_FALSE(world.IsValid(a));
  EXPECT_FALSE(world.IsValid(c)) << "a body's colliders go with it";
  const BodyId b = world.CreateBody({});
  EXPECT_EQ(b.index, a.index) << "slot reused";
  EXPECT_FALSE(world.IsValid(a)) << "the old generation must not match";
  EXPECT_TRUE(world.IsValid(b));
}

TEST(PhysicsHandles, StaleIdsLogAndReturnDefaults) {
  PhysicsWorld world;
  const BodyId a = world.CreateBody({});
  world.DestroyBody(a);
  // Clears earlier messages, so the check for the stale id text can be met just by the calls
  // below.
  log::Clear();
  world.SetPose(a, {{1.0f, 2.0f, 3.0f}, {}});
  world.AddForce(a, {1.0f, 0.0f, 0.0f});
  // The read gives the default position at the origin, not the (1, 2, 3) written above: a stale id
  // neither stores a pose nor returns one.
  EXPECT_EQ(world.GetPose(a).position, glm::vec3(0.0f));
  // A failed call hands back an id with generation 0, which callers can test for without asking
  // the world.
  EXPECT_FALSE(world.AddCollider(a, {}).generation != 0);
  EXPECT_TRUE(log::Contains("stale or null body id"));
  world.DestroyBody(a);  // twice: logged, harmless
}

TEST(PhysicsBodies, KinematicHoldsThenFallsWhenReleased) {
  TestScene s;
  BodyDesc desc;
  desc.pose.position = {0.0f, 5.0f, 0.0f};
  desc.mass = 2.0f;
  desc.kinematic = true;
  const BodyId body = s.world.CreateBody(desc);
  s.world.AddCollider(body, {});
  // Fifty steps make one second, long enough for a falling body to have moved far. The exact
  // comparison shows that gravity doesn't touch a kinematic body.
  s.Run(50);
  EXPECT_EQ(s.world.GetPose(body).position, glm::vec3(0.0f, 5.0f, 0.0f));
  EXPECT_TRUE(s.world.IsKinematic(body));

  s.world.SetKinematic(body, false);
  EXPECT_EQ(s.world.GetPose(body).position, glm::vec3(0.0f, 5.0f, 0.0f)) << "switching keeps the pose";
  EXPECT_EQ(s.world.GetLinearVelocity(body), glm::vec3(0.0f));
  s.Run(50);  // one second of free fall
  // There is no ground in this scene. The formula gives 5 - 4.905 = 0.095, while stepping fifty
  // times with the velocity updated first would fall about 5.003. The tolerance leaves room for
  // that difference.
  EXPECT_NEAR(s.world.GetPose(body).position.y, 5.0f - 0.5f * kG, 0.15f);
}

TEST(PhysicsBodies, MoveKinematicHasVelocityAndPushes) {
  TestScene s;
  s.AddGround();
  BodyDesc pusher;
  pusher.pose.position = {-2.0f, 0.5f, 0.0f};
  pusher.mass = 1.0f;
  pusher.kinematic = true;
  const BodyId k = s.world.CreateBody(pusher);
  ColliderDesc box;
  box.shape = ShapeDesc::Box({0.5f, 0.5f, 0.5f});
  s.world.AddCollider(k, box);
  const BodyId crate = s.AddBox({0.0f, 0.5f, 0.0f}, {0.5f, 0.5f, 0.5f}, 1.0f);
  // Lets the crate settle on the ground before the pusher starts.
  s.Run(5);

  for (int i = 1; i <= 100; ++i) {
    // Each target is 0.04 further along X, and a step lasts 0.02 s, so the body should report 0.04
    // / 0.02 = 2 units per second. After 100 steps it has gone from -2 to 2.
    s.world.MoveKinematic(k, {{-2.0f + 0.04f * static_cast<float>(i), 0.5f, 0.0f}, {}});
    s.Run(1);
    // The first step is enough to check the velocity, and the pusher is still clear of the crate:
    // its face is at about -1.5 and the crate's at -0.5.
    if (i == 1) {
      EXPECT_NEAR(s.world.GetLinearVelocity(k).x, 2.0f, 1e-3f);
    }
  }
  EXPECT_NEAR(s.world.GetPose(k).position.x, 2.0f, 1e-4f);
  // The pusher's front face ends at 2 + 0.5 = 2.5. A crate centre beyond that has been carried
  // along, not run through.
  EXPECT_GT(s.world.GetPose(crate).position.x, 2.5f) << "the crate was pushed ahead";

  s.world.SetPose(k, {{10.0f, 0.5f, 0.0f}, {}});  // a teleport: no velocity
  s.Run(1);
  EXPECT_EQ(s.world.GetLinearVelocity(k), glm::vec3(0.0f));
}

// One force mode with one mass. Masses of 1 and 100 show whether the mode divides by the mass.
struct ForceCase {
  ForceMode mode;
  float mass;
  float expectedDeltaV;  // for an input of 10 along X
};

class PhysicsForceModes : public ::testing::TestWithParam<ForceCase> {};

TEST_P(PhysicsForceModes, MatchesMode) {
  const ForceCase c = GetParam();
  // Without gravity, the force is the one thing that changes the velocity.
  WorldSettings zeroG;
  zeroG.gravity = glm::vec3(0.0f);
  PhysicsWorld world(zeroG);
  BodyDesc desc;
  desc.mass = c.mass;
  desc.angularDamping = 0.0f;
  const BodyId body = world.CreateBody(desc);
  world.AddCollider(body, {});
  world.AddForce(body, {10.0f, 0.0f, 0.0f}, c.mode);
  world.Step(kStep);
  // The tolerance is part fixed and part relative: about 1e-4 for the small results and 1.1e-3 for
  // a change of 10.
  EXPECT_NEAR(world.GetLinearVelocity(body).x, c.expectedDeltaV, 1e-4f * (1.0f + c.expectedDeltaV));
  // Forces last one step only.
  world.Step(kStep);
  EXPECT_NEAR(world.GetLinearVelocity(body).x, c.expectedDeltaV, 1e-4f * (1.0f + c.expectedDeltaV));
}

// With an input of 10, VelocityChange adds 10 at any mass and Impulse divides by the mass: 10 /
// 100 = 0.1. Force also multiplies by the step time, 0.1 * 0.02 = 0.002, while Acceleration skips
// the mass: 10 * 0.02 = 0.2.
INSTANTIATE_TEST_SUITE_P(
    Modes, PhysicsForceModes,
    ::testing::Values(ForceCase{ForceMode::VelocityChange, 1.0f, 10.0f},
                      ForceCase{ForceMode::VelocityChange, 100.0f, 10.0f},
                      ForceCase{ForceMode::Impulse, 1.0f, 10.0f},
                      ForceCase{ForceMode::Impulse, 100.0f, 0.1f},
                      ForceCase{ForceMode::Force, 1.0f, 10.0f * kStep},
                      ForceCase{ForceMode::Force, 100.0f, 0.1f * kStep},
                      ForceCase{ForceMode::Acceleration, 1.0f, 10.0f * kStep},
                      ForceCase{ForceMode::Acceleration, 100.0f, 10.0f * kStep}),
    [](const auto& info) {
      // Mode and mass together make the test name unique, as in Impulse100kg. The cast drops the
      // decimals, since a point isn't allowed in a name.
      const char* mode = "";
      switch (info.param.mode) {
        case ForceMode::VelocityChange: mode = "VelChange"; break;
        case ForceMode::Impulse: mode = "Impulse"; break;
        case ForceMode::Force: mode = "Force"; break;
        case ForceMode::Acceleration: mode = "Accel"; break;
      }
      return std::string(mode) + std::to_string(static_cast<int>(info.param.mass)) + "kg";
    });

TEST(PhysicsBodies, TorqueByModeUsesInertiaOrNot) {
  WorldSettings zeroG;
  zeroG.gravity = glm::vec3(0.0f);
  PhysicsWorld world(zeroG);
  auto spinner = [&](float mass) {
    BodyDesc d;
    d.mass = mass;
    // No angular damping, so the spin from the first torque is still whole when the second one is
    // added.
    d.angularDamping = 0.0f;
    const BodyId b = world.CreateBody(d);
    ColliderDesc c;
    c.shape = ShapeDesc::Sphere(0.5f);
    world.AddCollider(b, c);
    return b;
  };
  const BodyId light = spinner(1.0f), heavy = spinner(100.0f);
  // VelocityChange sets the spin directly, so both bodies reach 2 despite a hundredfold difference
  // in inertia.
  for (BodyId b : {light, heavy}) world.AddTorque(b, {0.0f, 2.0f, 0.0f}, ForceMode::VelocityChange);
  world.Step(kStep);
  EXPECT_NEAR(world.GetAngularVelocity(light).y, 2.0f, 1e-4f);
  EXPECT_NEAR(world.GetAngularVelocity(heavy).y, 2.0f, 1e-4f);
  for (BodyId b : {light, heavy}) world.AddTorque(b, {0.0f, 0.1f, 0.0f}, ForceMode::Impulse);
  world.Step(kStep);
  // Sphere inertia 2/5 m r^2 = 0.1 m.
  EXPECT_NEAR(world.GetAngularVelocity(light).y, 2.0f + 1.0f, 1e-3f);
  // The impulse of 0.1 is divided by the inertia, 0.1 for the light sphere and 10 for the heavy
  // one. That adds 1 to the first and 0.01 to the second, on top of the 2 from before.
  EXPECT_NEAR(world.GetAngularVelocity(heavy).y, 2.0f + 0.01f, 1e-3f);
}

// flags is a set of freeze bits that may mix position and rotation axes; name becomes the test
// name.
struct FreezeCase {
  uint8_t flags;
  const char* name;
};

class PhysicsFreeze : public ::testing::TestWithParam<FreezeCase> {};

// Kick a body along and about every axis; exactly the frozen ones stay still.
TEST_P(PhysicsFreeze, OnlyTheNamedAxesStayStill) {
  const uint8_t flags = GetParam().flags;
  WorldSettings zeroG;
  zeroG.gravity = glm::vec3(0.0f);
  PhysicsWorld world(zeroG);
  BodyDesc desc;
  desc.mass = 1.0f;
  desc.freeze = flags;
  desc.angularDamping = 0.0f;
  const BodyId body = world.CreateBody(desc);
  ColliderDesc box;
  // The three unequal half sizes give a different inertia about each axis, so a free spin can pass
  // from one axis to another. A locked axis has to stay still under that too.
  box.shape = ShapeDesc::Box({0.3f, 0.4f, 0.5f});
  world.AddCollider(body, box);
  // Over 50 steps, one second, a free body travels about 1, 2 and 3 units, well past the 0.5 asked
  // for below. The speeds differ per axis so that mixed-up axes are easier to spot.
  world.AddForce(body, {1.0f, 2.0f, 3.0f}, ForceMode::VelocityChange);
  world.AddTorque(body, {1.0f, 1.5f, 2.0f}, ForceMode::VelocityChange);
  for (int i = 0; i < 50; ++i) world.Step(kStep);

  const glm::vec3 p = world.GetPose(body).position;
  const glm::vec3 v = world.GetLinearVelocity(body);
  const glm::vec3 w = world.GetAngularVelocity(body);
  const uint8_t posBits[3] = {freeze::kPositionX, freeze::kPositionY, freeze::kPositionZ};
  const uint8_t rotBits[3] = {freeze::kRotationX, freeze::kRotationY, freeze::kRotationZ};
  for (int axis = 0; axis < 3; ++axis) {
    // A locked position is compared exactly: the value must never have moved off zero, not merely
    // stayed close.
    if (flags & posBits[axis]) {
      EXPECT_EQ(p[axis], 0.0f) << "position axis " << axis;
      EXPECT_EQ(v[axis], 0.0f) << "velocity axis " << axis;
    } else {
      EXPECT_GT(std::abs(p[axis]), 0.5f) << "free position axis " << axis;
    }
    // A free angular axis gets no check of its own, since its spin may pass to another axis. The
    // total spin is checked after the loop instead.
    if (flags & rotBits[axis]) {
      EXPECT_NEAR(w[axis], 0.0f, 1e-6f) << "angular axis " << axis;
    }
  }
  // Compares with the whole mask, because a test for any bit would also match bodies with one or
  // two locked axes, which still turn. A w of 1 or -1 is the unrotated pose.
  if ((flags & freeze::kRotation) == freeze::kRotation) {
    const glm::quat q = world.GetPose(body).rotation;
    EXPECT_NEAR(std::abs(q.w), 1.0f, 1e-6f) << "fully locked rotation never turns";
  } else {
    EXPECT_GT(glm::length(w), 0.5f);
  }
  // Clearing the locks frees the body again.
  world.SetFreeze(body, freeze::kNone);
  // The speeds the free axes kept are positive, so this push adds to them and can't cancel one to
  // zero.
  world.AddForce(body, {1.0f, 1.0f, 1.0f}, ForceMode::VelocityChange);
  world.Step(kStep);
  for (int axis = 0; axis < 3; ++axis) EXPECT_NE(world.GetLinearVelocity(body)[axis], 0.0f);
}

// Covers single axes, pairs, whole groups and a mix of position and rotation, so a lock that
// spills over to a neighbouring axis fails in at least one case.
INSTANTIATE_TEST_SUITE_P(
    Sets, PhysicsFreeze,
    ::testing::Values(FreezeCase{freeze::kNone, "none"}, FreezeCase{freeze::kPositionX, "px"},
                      FreezeCase{freeze::kPositionY | freeze::kPositionZ, "pyz"},
                      FreezeCase{freeze::kPosition, "p"}, FreezeCase{freeze::kRotationY, "ry"},
                      FreezeCase{freeze::kRotationX | freeze::kRotationZ, "rxz"},
                      FreezeCase{freeze::kRotation, "r"},
                      FreezeCase{freeze::kPositionY | freeze::kRotation, "py_r"},
                      FreezeCase{freeze::kAll, "all"}),
    [](const ::testing::TestParamInfo<FreezeCase>& info) { return std::string(info.param.name); });

TEST(PhysicsBodies, GravitySwitchAndDamping) {
  PhysicsWorld world;
  BodyDesc desc;
  desc.mass = 1.0f;
  // The same desc is changed and reused for all three bodies, so they all start without gravity.
  // Just the last one gets damping, and the spacing of 10 along X keeps them from touching.
  desc.useGravity = false;
  const BodyId floating = world.CreateBody(desc);
  world.AddCollider(floating, {});
  desc.pose.position.x = 10.0f;
  const BodyId drifting = world.CreateBody(desc);
  world.AddCollider(drifting, {});
  desc.pose.position.x = 20.0f;
  desc.linearDamping = 0.5f;
  const BodyId damped = world.CreateBody(desc);
  world.AddCollider(damped, {});
  for (BodyId b : {drifting, damped}) world.SetLinearVelocity(b, {0.0f, 0.0f, 4.0f});
  for (int i = 0; i < 50; ++i) world.Step(kStep);
  EXPECT_EQ(world.GetPose(floating).position, glm::vec3(0.0f));
  // No gravity and no damping of its own: this body is the control that shows the slowdown of the
  // other comes from its damping.
  EXPECT_FLOAT_EQ(world.GetLinearVelocity(drifting).z, 4.0f);
  // Damping 0.5 keeps half the velocity per second.
  EXPECT_NEAR(world.GetLinearVelocity(damped).z, 2.0f, 0.01f);

  // This body has been still for a full second by now. Turning gravity on must set it falling
  // without any other push.
  world.SetUseGravity(floating, true);
  for (int i = 0; i < 50; ++i) world.Step(kStep);
  EXPECT_NEAR(world.GetPose(floating).position.y, -0.5f * kG, 0.15f);
}

TEST(PhysicsBodies, RestingBodiesSleepUnlessToldNeverTo) {
  TestScene s;
  s.AddGround();
  const BodyId sleepy = s.AddBox({0.0f, 0.5f, 0.0f}, {0.5f, 0.5f, 0.5f}, 1.0f);
  const BodyId awake = s.AddBox({5.0f, 0.5f, 0.0f}, {0.5f, 0.5f, 0.5f}, 1.0f);
  s.world.SetNeverSleep(awake, true);
  // Two hundred steps are four seconds, and both boxes start in contact with the ground, so they
  // have little to settle.
  s.Run(200);
  EXPECT_TRUE(s.world.IsSleeping(sleepy));
  EXPECT_FALSE(s.world.IsSleeping(awake));
  s.world.AddForce(sleepy, {0.0f, 5.0f, 0.0f}, ForceMode::VelocityChange);
  // Checked before the next step: the push itself wakes the body, not the simulation that follows.
  EXPECT_FALSE(s.world.IsSleeping(sleepy)) << "a push wakes it";
  s.Run(1);
  // One step at about 5 units per second lifts the box by roughly 0.1.
  EXPECT_GT(s.world.GetPose(sleepy).position.y, 0.5f);
}

TEST(PhysicsBodies, MassZeroStaticMassChangesKeepMotion) {
  TestScene s;
  const BodyId body = s.AddBox({0.0f, 5.0f, 0.0f}, {0.5f, 0.5f, 0.5f}, 2.0f);
  s.Run(10);
  const float vy = s.world.GetLinearVelocity(body).y;
  // Ten steps are 0.2 s, which gives about -1.96. The check makes sure there is real motion to
  // keep before the mass changes.
  EXPECT_LT(vy, -1.0f);
  s.world.SetMass(body, 4.0f);
  EXPECT_FLOAT_EQ(s.world.GetLinearVelocity(body).y, vy) << "a heavier body keeps its velocity";
  // A mass of 0 makes the body static in mid-fall. The pose taken next must then hold exactly,
  // whatever speed it had before.
  s.world.SetMass(body, 0.0f);
  EXPECT_FALSE(s.world.IsDynamic(body));
  const glm::vec3 p = s.world.GetPose(body).position;
  s.Run(10);
  EXPECT_EQ(s.world.GetPose(body).position, p);
}

TEST(PhysicsBodies, DisabledBodyLeavesAndComesBackAtRest) {
  TestScene s;
  s.AddGround();
  const BodyId body = s.AddBox({0.0f, 5.0f, 0.0f}, {0.5f, 0.5f, 0.5f}, 1.0f);
  // After 0.4 s the box has fallen about 0.8 and is still well above the ground, so it is disabled
  // while moving.
  s.Run(20);
  s.world.SetBodyEnabled(body, false);
  const glm::vec3 p = s.world.GetPose(body).position;
  s.Run(20);
  EXPECT_EQ(s.world.GetPose(body).position, p) << "not simulated while disabled";
  // The ray starts above the box and would meet it first if it were still in the world. The result
  // is used without a check for a miss, which works because the ground lies within the ray's 20
  // units.
  EXPECT_FALSE(s.world.Raycast({0.0f, 10.0f, 0.0f}, {0.0f, -1.0f, 0.0f}, 20.0f)->body == body);
  s.world.SetBodyEnabled(body, true);
  // The falling speed from before is not restored; the body starts again from rest.
  EXPECT_EQ(s.world.GetLinearVelocity(body), glm::vec3(0.0f));
  s.Run(100);
  EXPECT_NEAR(s.world.GetPose(body).position.y, 0.5f, 0.05f) << "falls and lands on the ground";
}

TEST(PhysicsBodies, LayersDecideWhatCollides) {
  TestScene s;
  s.AddGround(/*layer=*/0);
  BodyDesc ghost;
  ghost.pose.position = {0.0f, 1.0f, 0.0f};
  ghost.mass = 1.0f;
  ghost.layer = 1;
  // One bit per layer: 1u << 1 is 2, which has bit 1 set but not the ground's bit 0.
  ghost.collidesWith = 1u << 1;  // not the ground's layer
  const BodyId through = s.world.CreateBody(ghost);
  s.world.AddCollider(through, {});
  ghost.pose.position.x = 5.0f;
  ghost.collidesWith = kAllLayers;
  const BodyId stops = s.world.CreateBody(ghost);
  s.world.AddCollider(stops, {});
  s.Run(100);
  // Two seconds of free fall are about 19.6 units, so a body that passes the ground is far below
  // -5.
  EXPECT_LT(s.world.GetPose(through).position.y, -5.0f);
  EXPECT_NEAR(s.world.GetPose(stops).position.y, 0.5f, 0.05f);
  // Changing the mask at run time takes effect.
  s.world.SetCollisionLayer(through, 1, kAllLayers);
  // The body is deep below the ground and falling fast by now, so it is put back above and
  // stopped. Otherwise the new mask would have nothing to collide with.
  s.world.SetPose(through, {{0.0f, 1.0f, 0.0f}, {}});
  s.world.SetLinearVelocity(through, glm::vec3(0.0f));
  s.Run(100);
  EXPECT_NEAR(s.world.GetPose(through).position.y, 0.5f, 0.05f);
}

TEST(PhysicsBodies, BadInputIsLoggedAndReplacedBySafeValues) {
  PhysicsWorld world;
  log::Clear();
  BodyDesc desc;
  desc.mass = -3.0f;
  desc.linearDamping = 7.0f;
  desc.pose.position = {NAN, 0.0f, 0.0f};
  const BodyId body = world.CreateBody(desc);
  ASSERT_TRUE(world.IsValid(body));
  // A negative mass counts as none, so the body is made but isn't dynamic. The other bad values
  // are replaced as well: the NaN position by the origin and the damping of 7 by 1.
  EXPECT_FALSE(world.IsDynamic(body));
  EXPECT_EQ(world.GetPose(body).position, glm::vec3(0.0f));
  EXPECT_FLOAT_EQ(world.GetLinearDamping(body), 1.0f);
  EXPECT_TRUE(log::Contains("mass"));
  EXPECT_TRUE(log::Contains("damping"));
  EXPECT_TRUE(log::Contains("non-finite pose"));

  // Starts the log afresh, so the messages below must come from the bad shapes.
  log::Clear();
  ColliderDesc flat;
  // Two points can't enclose a volume; the log asks for at least 4. The call still returns a valid
  // collider, so callers don't have to handle a missing one.
  flat.shape = ShapeDesc::ConvexHull({{0, 0, 0}, {1, 0, 0}});
  EXPECT_TRUE(world.IsValid(world.AddCollider(body, flat)));
  ColliderDesc broken;
  // Index 7 points past the three vertices given, where 2 is the highest valid index.
  broken.shape = ShapeDesc::TriangleMesh({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {0, 1, 7});
  EXPECT_TRUE(world.IsValid(world.AddCollider(body, broken)));
  EXPECT_TRUE(log::Contains("at least 4 points"));
  EXPECT_TRUE(log::Contains("index out of range"));
  world.Step(kStep);
  world.Step(0.0f);  // logged, nothing simulated
  // Only the step with a real duration is counted. The refused one must also return without
  // leaving the world locked.
  EXPECT_EQ(world.StepCount(), 1u);
  EXPECT_FALSE(world.IsLocked());
}

}  // namespace
}  // namespace eng::phys
