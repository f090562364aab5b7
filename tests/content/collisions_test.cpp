// Collisions in a forest level as a player reads them: fences block, hay
// bales are pushed aside, trees and barns stop the rig without catching it,
// and a glancing blow slides it along a fence.
#include <gtest/gtest.h>

#include <ostream>

#include "content/prefabs/world.h"
#include "game/foundation/pref_keys.h"
#include "game/level/game_manager.h"
#include "services/vehicle/car_controller.h"
#include "services/vehicle/driving_input.h"
#include "services/vehicle/reset_hint.h"
#include "tests/content/content_test_support.h"

namespace content {
namespace {

class Collisions : public testing::ContentTest {
 protected:
  Collisions() {
    svc::DrivingInput::Clear();
    eng::Prefs::SetInt(game::keys::kSceneValue, 0);
    eng::Prefs::SetInt(game::LevelKeyFor(0), 0);
    eng::Prefs::SetInt(game::keys::kTutorial, 1);  // played before: no first-play tutorial
    engine.scenes().Load(kFarmingForest);
    Seconds(1.5);
    // The level's objective closed: the tractor is free to drive.
    game::GameManager::Instance->ObjectiveClose();
    tractor = engine.FindByPath("Tractor");
  }
  ~Collisions() override { svc::DrivingInput::Clear(); }
  // Puts the rig at `at` facing `yaw` (the trolley follows behind) and lets it settle.
  void Place(eng::Vec3 at, float yaw) {
    tractor->SetActive(false);
    tractor->transform().SetPositionAndRotation(at + eng::Vec3(0.f, 0.4f, 0.f), eng::QuatFromEuler(eng::Vec3(0.f, yaw, 0.f)));
    tractor->SetActive(true);
    Seconds(1.5);
  }
  void Drive(float throttle, float steer, double seconds) {
    svc::DriveAxes& in = svc::DrivingInput::Of(svc::InputSource::Script);
    in.throttle = throttle;
    in.steer = steer;
    Seconds(seconds);
    in = svc::DriveAxes{};
  }
  eng::Vec3 Pos() const { return tractor->transform().position(); }
  float Kmh() const { return tractor->GetComponent<svc::CarController>()->speed; }

  eng::GameObject* tractor = nullptr;
};

TEST_F(Collisions, AFenceBlocksTheRig) {
  // Across the road toward the east fence (x = 6.5) between the crossings
  // (short of the first level's goal), the trolley still on the road behind.
  Place(eng::Vec3(1.f, 0.f, -50.f), 90.f);
  Drive(1.f, 0.f, 5.f);
  EXPECT_LT(Pos().x, 5.f) << "stopped at the rail, not through it";
  EXPECT_GT(Pos().x, 3.f) << "it got there";
  EXPECT_LT(Kmh(), 2.f);
  EXPECT_FALSE(svc::ResetHint::Flipped(*tractor)) << "and did not climb it";
}

TEST_F(Collisions, HayBalesArePushedAside) {
  std::vector<eng::GameObject*> bales;
  std::vector<eng::Vec3> was;
  for (const auto& child : engine.FindByPath("Environment/Props")->children()) {
    eng::GameObject* go = child.get();
    if (go->name() == "HayBale") {
      bales.push_back(go);
      was.push_back(go->transform().position());
    }
  }
  ASSERT_EQ(bales.size(), 6u);
  // Up the yard at the middle column of bales (x = -13.4, z = 24 and 25.5).
  Place(eng::Vec3(-13.4f, 0.f, 16.f), 0.f);
  Drive(0.7f, 0.f, 5.f);
  float moved = 0.f;
  for (std::size_t i = 0; i < bales.size(); ++i) moved = std::max(moved, glm::length(bales[i]->transform().position() - was[i]));
  EXPECT_GT(moved, 1.f) << "a bale was shoved";
  EXPECT_GT(Pos().z, 22.f) << "the tractor pushed on into them";
  EXPECT_FALSE(svc::ResetHint::Flipped(*tractor));
}

struct Wall {
  const char* name;
  eng::Vec3 start;
  float yaw;
  float stopBefore;  // the tractor's origin stays short of this along its heading from the start
};
void PrintTo(const Wall& w, std::ostream* os) { *os << w.name; }

class Solid : public Collisions, public ::testing::WithParamInterface<Wall> {};

TEST_P(Solid, StopsTheRigWhichBacksAwayFreely) {
  const Wall& w = GetParam();
  Place(w.start, w.yaw);
  const eng::Vec3 from = Pos();
  const eng::Vec3 heading = tractor->transform().forward();
  Drive(0.8f, 0.f, 5.f);
  const float went = glm::dot(Pos() - from, heading);
  EXPECT_LT(went, w.stopBefore) << w.name << ": it stops at it";
  EXPECT_GT(went, w.stopBefore - 5.f) << w.name << ": after driving up to it";
  EXPECT_LT(Kmh(), 2.f);
  EXPECT_FALSE(svc::ResetHint::Flipped(*tractor));
  // Not snagged: it backs straight off again.
  const eng::Vec3 stuck = Pos();
  Drive(-1.f, 0.f, 4.f);
  EXPECT_GT(glm::length(Pos() - stuck), 3.f) << w.name << ": it backs away";
}

INSTANTIATE_TEST_SUITE_P(Levels, Solid,
                         ::testing::Values(
                             // The barn by the centre crossing: its south wall at z = 11.
                             Wall{"barn", {-20.f, 0.f, 2.f}, 0.f, 8.f}),
                         [](const ::testing::TestParamInfo<Wall>& info) { return std::string(info.param.name); });

TEST_F(Collisions, ATreeStopsTheRigWhichBacksAwayFreely) {
  eng::GameObject* tree = nullptr;
  for (const auto& child : engine.FindByPath("Environment/Trees")->children()) {
    eng::GameObject* go = child.get();
    const eng::Vec3 p = go->transform().position();
    // One with open ground to its west, away from roads and fields.
    if (go->name() == "Tree" && std::abs(p.x) > 40.f && std::abs(p.z) > 20.f && std::abs(p.z - 80.f) > 20.f &&
        std::abs(p.z + 80.f) > 20.f) {
      tree = go;
      break;
    }
  }
  ASSERT_NE(tree, nullptr);
  const eng::Vec3 trunk = tree->transform().position();
  Place(trunk + eng::Vec3(-9.f, 0.f, 0.f), 90.f);
  Drive(0.7f, 0.f, 5.f);
  EXPECT_LT(Pos().x, trunk.x - 1.f) << "stopped at the trunk";
  EXPECT_GT(Pos().x, trunk.x - 5.f) << "after driving up to it";
  EXPECT_FALSE(svc::ResetHint::Flipped(*tractor));
  const eng::Vec3 stuck = Pos();
  Drive(-1.f, 0.f, 4.f);
  EXPECT_GT(glm::length(Pos() - stuck), 3.f) << "it backs away";
}

TEST_F(Collisions, AGlancingBlowSlidesAlongAFence) {
  // Up the road nosing 8 degrees into the east fence (x = 6.5, z 10 to 70).
  Place(eng::Vec3(4.f, 0.f, 18.f), 8.f);
  Drive(0.6f, 0.f, 8.f);
  EXPECT_GT(Pos().z, 40.f) << "it slid along the rail and on";
  EXPECT_LT(Pos().x, 6.f) << "on the road side of it";
  EXPECT_FALSE(svc::ResetHint::Flipped(*tractor));
}

}  // namespace
}  // namespace content
