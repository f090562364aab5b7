// The AI-driven vehicle package on the test ground: opponents built like the
// levels build them, driven by the drift and race drivers; the damage
// component; the next-car button.
#include <algorithm>
#include <cstdio>

#include "content/prefabs/race.h"
#include "engine/ui/ui_builder.h"
#include "services/ai/ai_damage.h"
#include "services/ai/next_car_button.h"
#include "tests/services/vehicle/test_ground_fixture.h"

namespace svc {
namespace {

// Builds opponents on the shared test ground and measures them over simulated time. Driving is
// judged from position and speed alone, so the expectations are tolerances, not exact values.
class AiVehicleTest : public test::TestGround {
 protected:
  // An opponent at (20, 0, -60) heading +Z, driving north then turning right
  // (east) at (20, 0, -10).
  content::OpponentParts Opponent(bool drift, float kmh, std::vector<eng::Vec3> path) {
    content::OpponentLayout l;
    l.drift = drift;
    l.speedKmh = kmh;
    l.start = content::Spot{{20.f, 1.f, -60.f}, 0.f};
    l.path = std::move(path);
    // Held until the function returns, so the whole opponent is built inside one scope.
    auto scope = engine.Build();
    return content::BuildOpponent(engine, nullptr, drift ? "Drift" : "Race", l);
  }
  static std::vector<eng::Vec3> Corner() { return {{20.f, 0.f, -10.f}, {80.f, 0.f, -10.f}}; }

  struct Run {
    float cruise = 0.f;      // fastest before the corner
    // Starts far above any real speed. A car that never reaches the corner leaves it at 1e9, and
    // the check that it slowed down then fails instead of passing by accident.
    float cornerMin = 1e9f;  // slowest while turning
    eng::Vec3 end{0.f};
  };
  Run DriveAndWatch(content::OpponentParts& o, double seconds) {
    Run r;
    for (int i = 0; i < static_cast<int>(seconds * 60.0); ++i) {
      Frame();
      const eng::Vec3 p = o.root->transform().position();
      // Cruise is sampled only up to z = -25, which is 15 short of the turn at z = -10.
      if (p.z < -25.f) r.cruise = std::max(r.cruise, o.controller->speed);
      // The window opens 6 before the turn and closes 10 past it to the east. The x limit is what
      // ends it, because the car stays near z = -10 on the second leg.
      if (p.z > -16.f && p.x < 30.f) r.cornerMin = std::min(r.cornerMin, o.controller->speed);
    }
    r.end = o.root->transform().position();
    return r;
  }
};

TEST_F(AiVehicleTest, DrivesItsPathAfterTheStartAndStops) {
  content::OpponentParts o = Opponent(false, 20.f, {{20.f, 0.f, 10.f}});
  // Two seconds without a start call: the car may settle on the ground but must stay within 0.3 of
  // its starting z of -60.
  Seconds(2.0);
  EXPECT_FALSE(o.driver->driving);
  EXPECT_LT(std::abs(o.root->transform().position().z + 60.f), 0.3f);
  o.driver->StartDriving();
  EXPECT_TRUE(o.driver->driving);
  // At 20 km/h, about 5.6 m/s, 8 s covers some 44 of the 70 m to the end of the path, so the speed
  // is read while still cruising. The 12 s that follow leave time to arrive and stop.
  Seconds(8.0);
  EXPECT_NEAR(o.controller->speed, 20.f, 2.5f);
  Seconds(12.0);
  EXPECT_TRUE(o.driver->finished);
  EXPECT_LT(o.controller->speed, 1.f);
  EXPECT_NEAR(o.root->transform().position().z, 10.f, 3.f);
  EXPECT_NEAR(o.root->transform().position().x, 20.f, 0.5f);
}

TEST_F(AiVehicleTest, BrakesForCornersRaceDriverSlower) {
  content::OpponentParts race = Opponent(false, 28.f, Corner());
  race.driver->StartDriving();
  const Run r = DriveAndWatch(race, 16.0);
  // Both opponents start from the same spot, so the first is destroyed and a frame is run before
  // the second is built there.
  engine.Destroy(race.root);
  Frame();
  content::OpponentParts drift = Opponent(true, 28.f, Corner());
  drift.driver->StartDriving();
  const Run d = DriveAndWatch(drift, 16.0);
  for (const Run* run : {&r, &d}) {
    EXPECT_GT(run->cruise, 25.f);
    // The margin is relative to the cruise this same run reached, so a car that was slow all along
    // does not pass as one that braked.
    EXPECT_LT(run->cornerMin, run->cruise - 5.f) << "slows for the corner";
    EXPECT_GT(run->end.x, 60.f) << "round the corner and on";
    EXPECT_NEAR(run->end.z, -10.f, 2.5f);
  }
  EXPECT_LT(r.cornerMin, d.cornerMin) << "the drift driver carries more speed";
  std::printf("[ figures  ] corner at 28 km/h cruise: race driver %.1f -> %.1f km/h, drift driver %.1f -> %.1f km/h\n",
              r.cruise, r.cornerMin, d.cruise, d.cornerMin);
}

TEST_F(AiVehicleTest, OneStartOnlyAndDeafToThePlayer) {
  content::OpponentParts o = Opponent(false, 20.f, {{20.f, 0.f, 60.f}});
  o.driver->StartDriving();
  Seconds(3.0);
  o.driver->SetEnabled(false);
  EXPECT_FALSE(o.driver->driving);
  EXPECT_FALSE(o.controller->canControl);
  // Disabling the driver ended the run for good: a new start call must not switch it on again.
  o.driver->StartDriving();
  EXPECT_FALSE(o.driver->enabled()) << "a second start is no start";
  input().throttle = 1.f;
  Seconds(4.0);
  // The axes are cleared once the four seconds are over, so the throttle does not stay pressed.
  input() = DriveAxes{};
  EXPECT_LT(o.controller->speed, 1.f) << "braked, and deaf to the player's throttle";
  // The control for the line above: the throttle did reach a vehicle, so the opponent's standstill
  // means that it ignored the input.
  EXPECT_GT(car->speed, 5.f) << "the player's own tractor did take it";
}

TEST_F(AiVehicleTest, ItsBoxColliderIsOffWhileItRaces) {
  content::OpponentParts o = Opponent(true, 20.f, {{20.f, 0.f, 10.f}});
  Frame();
  EXPECT_TRUE(o.root->CompareTag("AICar"));
  EXPECT_FALSE(o.root->GetComponent<eng::BoxCollider>()->enabled());
  EXPECT_TRUE(o.sensor->isTrigger);
  EXPECT_NE(o.root->GetComponent<DriftAiDriver>(), nullptr);
  EXPECT_NE(o.root->GetComponent<AiDamage>(), nullptr);
}

TEST_F(AiVehicleTest, KnocksCostEnginePowerWhileEnabled) {
  content::OpponentParts o = Opponent(false, 20.f, {{20.f, 0.f, 10.f}});
  Frame();
  AiDamage* damage = o.root->GetComponent<AiDamage>();
  // Taken before the first hit, as the baseline for both the loss at full damage and the full
  // recovery after the repair.
  const float torque = o.controller->tuning.engineTorque;
  const struct {
    float speed;
    float damage;
  } hits[] = {{1.f, 0.f}, {2.5f, 0.f}, {5.f, 20.f}, {-3.f, 20.f}, {1e9f, 100.f}, {50.f, 100.f}};
  for (const auto& h : hits) {
    damage->TakeHit(h.speed);
    EXPECT_FLOAT_EQ(damage->damage, h.damage) << h.speed;
  }
  // Full damage costs 40 percent of the torque, not all of it, so a wrecked opponent can still
  // drive.
  EXPECT_NEAR(o.controller->tuning.engineTorque, torque * 0.6f, 1e-3f);
  damage->Repair();
  EXPECT_FLOAT_EQ(o.controller->tuning.engineTorque, torque);
  damage->SetEnabled(false);
  damage->TakeHit(20.f);
  // The repair had brought the total to 0, so a hit of 20, well above what counted earlier, shows
  // that a disabled component ignores knocks.
  EXPECT_FLOAT_EQ(damage->damage, 0.f);
}

TEST_F(AiVehicleTest, NextCarGoesRoundAndWritesSelectedCar) {
  eng::ui::Button* button = nullptr;
  NextCarButton* next = nullptr;
  std::vector<eng::GameObject*> cars;
  {
    // The inner block ends this scope before the first frame is run, with the button and all its
    // cars already in place.
    auto scope = engine.Build();
    eng::ui::Canvas* canvas = eng::ui::MakeCanvas(engine, "Canvas");
    button = eng::ui::MakeButton(canvas->gameObject(), "Next", eng::ui::Placement::Centered({100.f, 100.f}), {"Next"});
    next = button->gameObject()->AddComponent<NextCarButton>();
    for (int i = 0; i < 3; ++i) {
      cars.push_back(engine.CreateObject("Car" + std::to_string(i)));
      next->cars.push_back(cars.back());
    }
  }
  Frame();
  EXPECT_TRUE(cars[0]->activeSelf());
  EXPECT_FALSE(cars[1]->activeSelf());
  // Starting from car 0, four presses go to 1, 2, back round to 0, and on to 1.
  const int expected[] = {1, 2, 0, 1};
  for (int want : expected) {
    button->Press();
    EXPECT_EQ(next->current, want);
    // The fallback of -1 tells a missing entry from a stored choice of car 0.
    EXPECT_EQ(eng::Prefs::GetInt("SelectedCar", -1), want);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(cars[static_cast<std::size_t>(i)]->activeSelf(), i == want);
  }
  // Counting records kept elsewhere.
  next->cars.clear();
  // With the list empty, the count alone sets where the index wraps: from 0 to 1, then back to 0.
  next->carCount = 2;
  next->current = 0;
  button->Press();
  EXPECT_EQ(eng::Prefs::GetInt("SelectedCar", -1), 1);
  button->Press();
  EXPECT_EQ(eng::Prefs::GetInt("SelectedCar", -1), 0);
  // With neither cars nor a count there is nothing to step to; the call must return and the stored
  // choice still read 0.
  next->carCount = 0;
  next->NextCar();
  EXPECT_EQ(eng::Prefs::GetInt("SelectedCar", -1), 0);
}

}  // namespace
}  // namespace svc
