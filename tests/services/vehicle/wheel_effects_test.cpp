// What the car controller gives the game's add-ons on the test ground: the
// engine throttle and read-outs of each step, dust that follows the contact
// patch while the wheels roll, a held (kinematic) car that reads as still;
// and the follow camera's framing values.
#include <gtest/gtest.h>

#include <cmath>

#include <cstdio>

#include "content/prefabs/vehicles.h"
#include "engine/render/model/render_model.h"
#include "services/vehicle/follow_camera.h"
#include "tests/services/vehicle/test_ground_fixture.h"

namespace svc {
namespace {

class WheelEffects : public test::TestGround {
 protected:
  eng::GameObject* Wheel(std::size_t i) const { return car->wheels[i].wheel.get(); }
  eng::ParticleSystem* Dust(std::size_t i) const { return car->wheels[i].dust[0].get(); }
};

TEST_F(WheelEffects, EngineThrottleFollowsThePedalThatDrives) {
  input().throttle = 0.6f;
  Seconds(1.0);
  EXPECT_FLOAT_EQ(car->engineThrottle, 0.6f);
  EXPECT_EQ(car->direction, 1);
  // The reverse pedal brakes first while it still rolls forward.
  input().throttle = -1.f;
  Frame();
  EXPECT_FLOAT_EQ(car->engineThrottle, 0.f);
  Seconds(4.0);
  EXPECT_FLOAT_EQ(car->engineThrottle, 1.f) << "then drives it backwards";
  EXPECT_EQ(car->direction, -1);
  input().throttle = 0.f;
  Frame();
  EXPECT_FLOAT_EQ(car->engineThrottle, 0.f);
}

TEST_F(WheelEffects, DustWhileRollingAtTheContactPatch) {
  for (std::size_t i = 0; i < car->wheels.size(); ++i) EXPECT_FALSE(Dust(i)->isPlaying()) << "standing";
  input().throttle = 1.f;
  Seconds(2.0);
  const float rate = Dust(2)->emissionRate;
  for (std::size_t i = 0; i < car->wheels.size(); ++i) EXPECT_TRUE(Dust(i)->isPlaying()) << "rolling";
  Seconds(2.0);
  EXPECT_GT(Dust(2)->emissionRate, rate) << "thicker with speed";
  // Below the wheel's centre and upright however far the wheel has turned.
  for (std::size_t i = 0; i < car->wheels.size(); ++i) {
    const eng::Transform& d = Dust(i)->transform();
    const eng::Transform& w = Wheel(i)->transform();
    EXPECT_LT(d.position().y, w.position().y - car->wheels[i].radius * 0.6f) << i;
    EXPECT_GT(d.up().y, 0.99f) << i;
  }
  input().throttle = 0.f;
  input().brake = 1.f;
  Seconds(4.0);
  EXPECT_FALSE(Dust(2)->isPlaying()) << "stopped";
}

TEST_F(WheelEffects, AHeldCarReadsAsStandingStill) {
  input().throttle = 1.f;
  Seconds(3.0);
  ASSERT_GT(car->speed, 10.f);
  tractor->GetComponent<eng::Rigidbody>()->SetKinematic(true);
  Seconds(0.5);
  EXPECT_FLOAT_EQ(car->speed, 0.f);
  EXPECT_EQ(car->direction, 0);
  EXPECT_FALSE(Dust(2)->isPlaying());
}

TEST_F(WheelEffects, DisablingTheControllerStopsItsDust) {
  input().throttle = 1.f;
  Seconds(2.0);
  car->SetEnabled(false);
  EXPECT_FALSE(Dust(2)->isPlaying());
  EXPECT_FLOAT_EQ(car->engineThrottle, 0.f);
}

// The game's boost pulls the vehicles away harder but leaves their top speed
// to the engine's limiter (within the last 4% of it, where the drive fades).
TEST_F(WheelEffects, BoostKeepsTheTopSpeeds) {
  // Straight on, well inside the 400 m test ground.
  input().throttle = 1.f;
  Seconds(12.0);
  const float tractorTop = car->speed;
  input().throttle = 0.f;
  tractor->SetActive(false);
  trolley->SetActive(false);
  content::VehicleParts truck;
  {
    auto scope = engine.Build();
    truck = content::BuildPickupTruck(engine, "Hilux", eng::Vec3(20.f, 0.5f, -150.f), 0.f);
  }
  Seconds(1.0);
  input().throttle = 1.f;
  Seconds(14.0);
  const float truckTop = truck.controller->speed;
  std::printf("[ figures  ] top speed with the boost: tractor with trolley %.1f km/h (tuned %.0f), pickup %.1f km/h (tuned %.0f)\n",
              tractorTop, car->tuning.topSpeedKmh, truckTop, truck.controller->tuning.topSpeedKmh);
  EXPECT_LT(tractorTop, car->tuning.topSpeedKmh * 1.04f);
  EXPECT_GT(tractorTop, car->tuning.topSpeedKmh * 0.94f);
  EXPECT_LT(truckTop, truck.controller->tuning.topSpeedKmh * 1.04f);
  EXPECT_GT(truckTop, truck.controller->tuning.topSpeedKmh * 0.94f);
}

// --- Follow camera values -------------------------------------------------------------

TEST_F(WheelEffects, AutoFocusSetsTheFramingItUses) {
  FollowCamera& cam = *FollowCamera::Instance;
  Seconds(1.5);
  const float framed = cam.distance;
  EXPECT_GT(framed, 9.f) << "tractor and trolley need more than the scene's 9 m";
  // Set by hand without auto-focus, then auto-focus again: it frames from
  // the scene's values, not from what was set.
  cam.autoFocus = false;
  cam.distance = 4.f;
  cam.height = 2.f;
  Seconds(1.5);
  EXPECT_FLOAT_EQ(cam.distance, 4.f);
  cam.autoFocus = true;
  Frame();
  EXPECT_FLOAT_EQ(cam.distance, framed);
  EXPECT_GE(cam.height, 4.f);
}

TEST_F(WheelEffects, SettingTheSameTargetDoesNotSnap) {
  FollowCamera& cam = *FollowCamera::Instance;
  input().throttle = 1.f;
  input().steer = 1.f;
  Seconds(2.0);
  // Mid-turn the camera trails the heading; a snap would put it right behind.
  const float before = cam.yaw();
  const eng::Vec3 f = tractor->transform().forward();
  const float heading = glm::degrees(std::atan2(f.x, f.z));
  ASSERT_GT(std::abs(std::remainder(before - heading, 360.f)), 6.f) << "trailing in the turn";
  cam.SetTarget(tractor);
  Frame();
  EXPECT_NEAR(cam.yaw(), before, 5.f);
}

}  // namespace
}  // namespace svc
