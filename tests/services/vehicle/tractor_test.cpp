// The tractor and trolley prefabs on the test ground, driven through the
// vehicle stand-in's inputs. Ranges, not exact values: physics decides.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "services/vehicle/driving_scene_manager.h"
#include "services/vehicle/trailer.h"
#include "tests/services/vehicle/test_ground_fixture.h"

namespace svc {
namespace {

using TractorTest = test::TestGround;

TEST_F(TractorTest, SettlesOnItsWheelsWithTheTrolleyHitched) {
  EXPECT_NEAR(car->speed, 0.f, 0.5f);
  EXPECT_EQ(car->direction, 0);
  EXPECT_GT(Pos().y, -0.2f);
  EXPECT_LT(Pos().y, 0.6f);
  EXPECT_LT(glm::length(trolley->transform().position() - Pos()), 6.f);
  EXPECT_TRUE(trolley->GetComponent<Trailer>()->attached());
}

TEST_F(TractorTest, FullThrottleReachesTopSpeedWithTrolley) {
  input().throttle = 1.f;
  // Negative means 20 km/h has not been reached yet. If it never is, the value stays -1 and the
  // lower bound on t20 below fails.
  float t20 = -1.f;
  for (int i = 0; i < 60 * 20; ++i) {
    engine.Frame(1.0 / 60.0);
    // Only the first crossing is kept. The frame has already run, so i + 1 frames have passed: i =
    // 119 gives 2.0 s.
    if (t20 < 0 && car->speed >= 20.f) t20 = static_cast<float>(i + 1) / 60.f;
  }
  EXPECT_GT(car->speed, 25.f);
  EXPECT_LT(car->speed, 45.f);
  EXPECT_EQ(car->direction, 1);
  EXPECT_GT(car->currentGear, 1) << "the gearbox shifts up";
  EXPECT_GT(t20, 1.f);
  EXPECT_LT(t20, 8.f);
  EXPECT_GT(Pos().z, 60.f) << "it went forward (+Z)";
  EXPECT_LT(std::abs(Pos().x), 8.f) << "and straight";
  EXPECT_LT(glm::length(trolley->transform().position() - Pos()), 7.f) << "the trolley came along";
  std::printf("[ figures  ] top speed %.1f km/h, 0-20 km/h in %.2f s\n", car->speed, t20);
}

TEST_F(TractorTest, BrakeStopsItWithinAShortDistance) {
  input().throttle = 1.f;
  Seconds(8);
  const float speed = car->speed;
  // Stops the test here if the run-up was too slow, since a short stopping distance from a crawl
  // would prove nothing.
  ASSERT_GT(speed, 20.f);
  // The axes keep their values between frames, so the throttle has to be reset or it would work
  // against the brake.
  input() = DriveAxes{};
  input().brake = 1.f;
  const eng::Vec3 from = Pos();
  Seconds(6);
  EXPECT_LT(car->speed, 0.5f);
  const float distance = glm::length(Pos() - from);
  EXPECT_LT(distance, 30.f);
  std::printf("[ figures  ] stopping from %.1f km/h took %.1f m\n", speed, distance);
}

TEST_F(TractorTest, SteeringRightTurnsTowardPlusX) {
  input().throttle = 0.6f;
  input().steer = 0.5f;
  Seconds(3);
  EXPECT_GT(Pos().x, 1.f) << "+1 steers to the right, toward +X";
  const float turned = Heading();
  EXPECT_GT(turned, 15.f);
  EXPECT_LT(turned, 180.f);
  // The steering angle is still checked while the half-lock input is held, before full lock
  // replaces it.
  EXPECT_GT(car->steerAngle, 5.f);
  // At full lock it still drives round a tight circle instead of scrubbing to a stop.
  input().steer = 1.f;
  Seconds(4);
  EXPECT_GT(car->speed, 8.f);
}

TEST_F(TractorTest, ReverseBacksUp) {
  // There is no separate reverse control: negative throttle from a standstill selects gear -1 and
  // drives toward -Z.
  input().throttle = -1.f;
  Seconds(4);
  EXPECT_EQ(car->direction, -1);
  EXPECT_LT(Pos().z, -2.f);
  EXPECT_EQ(car->currentGear, -1);
}

TEST_F(TractorTest, UnhookedTrolleyStaysBehind) {
  trolley->GetComponent<Trailer>()->Detach();
  // Taken after the detach, so the 1.5 m limit covers all that the trolley moves once it is loose.
  const eng::Vec3 trolleyAt = trolley->transform().position();
  input().throttle = 1.f;
  Seconds(6);
  EXPECT_LT(glm::length(trolley->transform().position() - trolleyAt), 1.5f);
  EXPECT_GT(glm::length(Pos() - trolley->transform().position()), 15.f);
}

TEST_F(TractorTest, KinematicHoldsAgainstThrottleUntilFreed) {
  tractor->GetComponent<eng::Rigidbody>()->SetKinematic(true);
  // Both halves measure from this one point: under 5 cm while held, then more than 3 m once freed.
  const eng::Vec3 held = Pos();
  input().throttle = 1.f;
  Seconds(3);
  EXPECT_LT(glm::length(Pos() - held), 0.05f);
  // The throttle is still at 1 from before, so freeing the body is the only change that can set
  // the tractor moving.
  tractor->GetComponent<eng::Rigidbody>()->SetKinematic(false);
  Seconds(3);
  EXPECT_GT(glm::length(Pos() - held), 3.f);
}

TEST_F(TractorTest, CannotBeControlledWhenControlIsOff) {
  car->SetCanControl(false);
  input().throttle = 1.f;
  Seconds(3);
  EXPECT_LT(car->speed, 1.f);
}

TEST_F(TractorTest, BehaviourPresetsChangeTheTopSpeed) {
  auto* manager = engine.CreateObject("Manager")->AddComponent<DrivingSceneManager>();
  manager->SetBehavior(2);  // heavy load
  input().throttle = 1.f;
  Seconds(20);
  // The limit comes from the same table entry that was selected, so retuning the preset moves the
  // limit with it. The extra 3 km/h allows for overshoot.
  EXPECT_LT(car->speed, DrivingBehaviors()[2].tuning.topSpeedKmh + 3.f);
  // An index outside the table has to be refused, leaving the earlier choice of 2 in place.
  manager->SetBehavior(99);
  EXPECT_EQ(manager->behaviorIndex, 2);
}

TEST_F(TractorTest, TeleportedTractorTakesItsTrolleyAlong) {
  // Only the tractor is placed by hand, and it is inactive while it moves. The trolley is not
  // touched, so it has to be brought along by the vehicle code once the tractor is active again.
  tractor->SetActive(false);
  tractor->transform().SetPositionAndRotation(eng::Vec3(50.f, 0.6f, -40.f), eng::QuatFromEuler(eng::Vec3(0.f, 90.f, 0.f)));
  tractor->SetActive(true);
  Seconds(1);
  EXPECT_LT(glm::length(trolley->transform().position() - Pos()), 6.f);
  // A yaw of 90 degrees turns forward from +Z to +X, so behind means a smaller x. The distance
  // check alone would also pass with the trolley in front.
  EXPECT_LT(trolley->transform().position().x, Pos().x) << "behind it, facing +X";
}

}  // namespace
}  // namespace svc
