// 6-DoF joints: axis motions, towing, unhooking and rehooking, and what
// happens when a jointed body goes away.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/engine/physics/physics_test_scene.h"

namespace eng::phys {
namespace {

using testing::kStep;
using testing::TestScene;

// Turns the body's forward axis, +Z, and reads its heading about Y. A turn of 0.4 rad takes +Z to
// (sin 0.4, 0, cos 0.4), and atan2 gives back 0.4. The result wraps at ±pi, far beyond the angles
// used here.
float Yaw(const glm::quat& q) {
  const glm::vec3 f = q * glm::vec3(0.0f, 0.0f, 1.0f);
  return std::atan2(f.x, f.z);
}

struct AxisCase {
  const char* name;
  // 0 to 2 are movement along X, Y and Z; 3 to 5 are turning about X, Y and Z.
  int axis;
  JointAxis motion;
  // Kick given along (linear) or about (angular) the axis, then where the
  // body must be after a second: its offset or angle on that axis.
  float kick;
  float minReached, maxReached;
};

class JointAxes : public ::testing::TestWithParam<AxisCase> {};

// A body held to the world by a joint at its centre, kicked along one axis.
TEST_P(JointAxes, FollowsAxis) {
  const AxisCase c = GetParam();
  WorldSettings noGravity;
  noGravity.gravity = glm::vec3(0.0f);
  PhysicsWorld world(noGravity);
  BodyDesc d;
  d.mass = 1.0f;
  // With no gravity, damping or sleep, nothing but the joint can change the kicked body's speed. A
  // kick of 1 then gives 1 m or 1 rad after 50 steps of 0.02 s, which is what the Free cases
  // expect.
  d.linearDamping = 0.0f;
  d.angularDamping = 0.0f;
  d.neverSleep = true;
  const BodyId body = world.CreateBody(d);
  world.AddCollider(body, {});
  JointDesc j;
  j.body = body;
  j.autoConnectedFrame = true;
  j.axes[static_cast<size_t>(c.axis)] = c.motion;
  ASSERT_TRUE(world.IsValid(world.CreateJoint(j)));

  glm::vec3 kick(0.0f);
  // Maps both kinds of axis to a vector component: axis 1 and axis 4 both give Y. The two calls
  // below share this vector, and the factor of zero cancels the one that does not apply.
  kick[c.axis % 3] = c.kick;
  world.AddForce(body, kick * (c.axis < 3 ? 1.0f : 0.0f), ForceMode::VelocityChange);
  world.AddTorque(body, kick * (c.axis < 3 ? 0.0f : 1.0f), ForceMode::VelocityChange);
  for (int i = 0; i < 50; ++i) world.Step(kStep);

  const Pose p = world.GetPose(body);
  float reached;
  if (c.axis < 3) {
    reached = p.position[c.axis];
  } else {
    // Yaw() measures turning about Y and nothing else, so a case for axis 3 or 5 would be checked
    // against the wrong angle. Stop instead.
    ASSERT_EQ(c.axis, 4) << "angular cases turn about Y";
    reached = Yaw(p.rotation);
  }
  EXPECT_GE(reached, c.minReached);
  EXPECT_LE(reached, c.maxReached);
  // The other axes stayed locked.
  for (int a = 0; a < 3; ++a) {
    // In the angular cases c.axis is 4, so no position is skipped and all three must stay near
    // zero.
    if (a != c.axis) {
      EXPECT_NEAR(p.position[a], 0.0f, 0.02f) << "axis " << a;
    }
  }
}

// The limited cases are kicked hard enough to pass their limit if it did not hold. With limits of
// -0.5 and 0.3, a kick of 1 would carry the body to 1.0, so ending between 0.2 and 0.35 shows the
// stop at 0.3 worked, with room for a small overshoot or rebound.
INSTANTIATE_TEST_SUITE_P(
    By, JointAxes,
    ::testing::Values(
        AxisCase{"LinearLocked", 1, {AxisMotion::Locked}, 1.0f, -0.02f, 0.02f},
        AxisCase{"LinearFree", 1, {AxisMotion::Free}, 1.0f, 0.95f, 1.05f},
        AxisCase{"LinearLimited", 1, {AxisMotion::Limited, -0.5f, 0.3f}, 1.0f, 0.2f, 0.35f},
        AxisCase{"LinearLimitedBelow", 0, {AxisMotion::Limited, -0.5f, 0.3f}, -1.0f, -0.55f, -0.4f},
        AxisCase{"AngularLocked", 4, {AxisMotion::Locked}, 1.0f, -0.02f, 0.02f},
        AxisCase{"AngularFree", 4, {AxisMotion::Free}, 1.0f, 0.95f, 1.05f},
        AxisCase{"AngularLimited", 4, {AxisMotion::Limited, -0.2f, 0.4f}, 1.0f, 0.3f, 0.45f},
        AxisCase{"AngularLimitedBelow", 4, {AxisMotion::Limited, -0.2f, 0.4f}, -1.0f, -0.25f, -0.15f}),
    [](const ::testing::TestParamInfo<AxisCase>& info) { return std::string(info.param.name); });

// A kinematic tractor stand-in towing a box trailer by a hitch joint.
class Towing : public ::testing::Test {
 protected:
  // The two hitch frames meet at the start: 0.5 + 0.3 and 1.0 - 0.2 both give y = 0.8, and -3.5 +
  // 1.6 and 0 - 1.9 both give z = -1.9. The joint thus starts without any error to correct. If a
  // start position or a frame is changed, its counterpart must change too.
  void SetUp() override {
    scene.AddGround();
    BodyDesc puller;
    puller.pose.position = {0.0f, 1.0f, 0.0f};
    // Kinematic, so the trailer's weight cannot slow the leader or pull it off its path.
    puller.kinematic = true;
    puller.mass = 1000.0f;
    leader = scene.world.CreateBody(puller);
    ColliderDesc box;
    box.shape = ShapeDesc::Box({1.0f, 0.5f, 1.5f});
    scene.world.AddCollider(leader, box);

    BodyDesc cart;
    cart.pose.position = {0.0f, 0.5f, -3.5f};
    cart.mass = 300.0f;
    cart.friction = 0.1f;
    trailer = scene.world.CreateBody(cart);
    box.shape = ShapeDesc::Box({0.8f, 0.5f, 1.2f});
    scene.world.AddCollider(trailer, box);

    JointDesc j;
    j.body = trailer;
    j.connected = leader;
    j.frameInBody.position = {0.0f, 0.3f, 1.6f};
    j.frameInConnected.position = {0.0f, -0.2f, -1.9f};
    // Free to pitch about X and turn about Y, like a tow hitch. The axes not set here keep their
    // defaults.
    j.axes[3] = {AxisMotion::Free};
    j.axes[4] = {AxisMotion::Free};
    hitch = scene.world.CreateJoint(j);
  }
  // Moves the leader's target and steps once per round. The target is kept in z between calls, so
  // a second Drive() goes on from where the first one ended.
  void Drive(int steps) {
    for (int i = 0; i < steps; ++i) {
      z += 0.04f;  // 2 m/s
      scene.world.MoveKinematic(leader, {{0.0f, 1.0f, z}, {}});
      scene.Run(1);
    }
  }
  // Distance between the two hitch points in world space. The offsets repeat the joint frames from
  // SetUp and must be changed along with them.
  float HitchGap() const {
    const Pose a = scene.world.GetPose(trailer), b = scene.world.GetPose(leader);
    return glm::length((a.position + a.rotation * glm::vec3(0.0f, 0.3f, 1.6f)) -
                       (b.position + b.rotation * glm::vec3(0.0f, -0.2f, -1.9f)));
  }

  TestScene scene;
  BodyId leader, trailer;
  JointId hitch;
  float z = 0.0f;
};

TEST_F(Towing, TrailerFollowsStaysWhenUnhookedComesBack) {
  Drive(250);  // 10 m
  EXPECT_NEAR(scene.world.GetPose(trailer).position.z, 10.0f - 3.5f, 0.1f);
  EXPECT_LT(HitchGap(), 0.06f);

  // A null body ties the trailer to the world. No frame is passed, so it is held at the spot where
  // it is now.
  scene.world.SetJointConnectedBody(hitch, BodyId{});
  EXPECT_TRUE(scene.world.GetJointConnectedBody(hitch).IsNull());
  const float left = scene.world.GetPose(trailer).position.z;
  Drive(100);
  EXPECT_NEAR(scene.world.GetPose(trailer).position.z, left, 0.05f) << "held where it was unhooked";
  EXPECT_GT(HitchGap(), 3.5f);

  // Back up to the trailer and hook it to the hitch again: it follows.
  for (int i = 0; i < 90; ++i) {
    // Goes back 90 * 0.04 = 3.6 m of the 4 m just driven, which leaves the hitch points about 0.4
    // m apart.
    z -= 0.04f;
    scene.world.MoveKinematic(leader, {{0.0f, 1.0f, z}, {}});
    scene.Run(1);
  }
  // The explicit frame is the original hitch point, so the joint has to close the remaining gap.
  // Without it the trailer would be held at its present distance.
  scene.world.SetJointConnectedBody(hitch, leader, Pose{{0.0f, -0.2f, -1.9f}, {}});
  EXPECT_EQ(scene.world.GetJointConnectedBody(hitch), leader);
  Drive(150);
  EXPECT_LT(HitchGap(), 0.06f);
  EXPECT_NEAR(scene.world.GetPose(trailer).position.z, z - 3.5f, 0.15f);
}

TEST_F(Towing, DisabledJointFreesItRehookKeepsTheGap) {
  Drive(50);
  scene.world.SetJointEnabled(hitch, false);
  EXPECT_FALSE(scene.world.IsJointEnabled(hitch));
  // Taken right after the release, because the gap already there must not count towards the growth
  // checked below.
  const float gap = HitchGap();
  Drive(100);
  EXPECT_GT(HitchGap(), gap + 0.5f) << "coasts, slower than the leader";
  EXPECT_LT(scene.world.GetLinearVelocity(trailer).z, 1.5f);
  scene.world.SetJointEnabled(hitch, true);
  scene.world.SetJointConnectedBody(hitch, leader);  // keep today's offset
  // Measured after rehooking and before driving: this larger distance is what the joint must now
  // keep, not the 3.5 m of SetUp.
  const float offset = scene.world.GetPose(leader).position.z - scene.world.GetPose(trailer).position.z;
  Drive(100);
  EXPECT_NEAR(scene.world.GetPose(leader).position.z - scene.world.GetPose(trailer).position.z, offset, 0.1f);
}

TEST_F(Towing, DestroyedPartnerMeansWorldOwnerKeepsJoints) {
  Drive(50);
  // The joint belongs to its `body`, the trailer. Losing the connected body turns it into a joint
  // to the world, while losing the trailer, further down, destroys it.
  scene.world.DestroyBody(leader);
  ASSERT_TRUE(scene.world.IsValid(hitch));
  EXPECT_TRUE(scene.world.GetJointConnectedBody(hitch).IsNull());
  const glm::vec3 p = scene.world.GetPose(trailer).position;
  scene.Run(50);
  // The trailer was being towed at 2 m/s, so 50 free steps could have carried it up to 2 m.
  // Staying within 5 cm shows that the world now holds it.
  EXPECT_NEAR(glm::length(scene.world.GetPose(trailer).position - p), 0.0f, 0.05f);
  scene.world.DestroyBody(trailer);
  EXPECT_FALSE(scene.world.IsValid(hitch));
}

TEST(Joints, BadJointsAreRefused) {
  PhysicsWorld world;
  const BodyId a = world.CreateBody({});
  JointDesc self;
  self.body = a;
  self.connected = a;
  EXPECT_FALSE(world.IsValid(world.CreateJoint(self)));
  JointDesc stale;
  // A default JointDesc names no body, so there is nothing for the joint to belong to. A null
  // `connected`, as in `ok` below, is fine and means the world.
  EXPECT_FALSE(world.IsValid(world.CreateJoint(stale)));
  JointDesc ok;
  ok.body = a;
  const JointId j = world.CreateJoint(ok);
  ASSERT_TRUE(world.IsValid(j));
  // Axes run from 0 to 5, so 6 is the first index out of range.
  world.SetJointAxis(j, 6, {AxisMotion::Free});  // logged and ignored
  world.DestroyJoint(j);
  EXPECT_FALSE(world.IsValid(j));
}

}  // namespace
}  // namespace eng::phys
