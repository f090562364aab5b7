// The reset hint in a forest level: the rig rolled onto its roof shows the
// pulsing "Reset" on the reset button 3 s later; nothing moves it back until
// the button is pressed, and then the hint goes.
#include <gtest/gtest.h>

#include "engine/ui/widgets.h"
#include "game/foundation/pref_keys.h"
#include "game/level/game_manager.h"
#include "services/vehicle/driving_input.h"
#include "services/vehicle/reset_hint.h"
#include "tests/content/content_test_support.h"

namespace content {
namespace {

class LevelResetHint : public testing::ContentTest {
 protected:
  LevelResetHint() {
    svc::DrivingInput::Clear();
    eng::Prefs::SetInt(game::keys::kSceneValue, 0);
    eng::Prefs::SetInt(game::LevelKeyFor(0), 1);
    engine.scenes().Load(kFarmingForest);
    Seconds(1.5);
    // The level's objective closed: the tractor is free.
    game::GameManager::Instance->ObjectiveClose();
  }
  eng::GameObject* Hint() { return engine.FindByPath("GameplayCanvas/ResetButton/ResetHint"); }
};

TEST_F(LevelResetHint, RoofShowsHintResetRightsIt) {
  eng::GameObject* tractor = engine.FindByPath("Tractor");
  eng::GameObject* trolley = engine.FindByPath("Trolly");
  ASSERT_TRUE(tractor && trolley && Hint());
  EXPECT_FALSE(Hint()->activeSelf());
  // Roll the whole rig over about the tractor's length, as a crash would.
  const eng::Vec3 pivot = tractor->transform().position();
  const eng::Quat over = glm::angleAxis(glm::radians(180.f), tractor->transform().forward());
  for (eng::GameObject* part : {tractor, trolley}) {
    const eng::Vec3 p = part->transform().position();
    part->transform().SetPositionAndRotation(pivot + over * (p - pivot) + eng::Vec3(0.f, 3.f, 0.f),
                                             over * part->transform().rotation());
  }
  Seconds(1);
  ASSERT_TRUE(svc::ResetHint::Flipped(*tractor)) << "it stays on its roof";
  Seconds(1.5);
  EXPECT_FALSE(Hint()->activeSelf()) << "not yet";
  Seconds(1);
  EXPECT_TRUE(Hint()->activeSelf()) << "3 s on its roof";
  Seconds(5);
  EXPECT_TRUE(svc::ResetHint::Flipped(*tractor)) << "nothing resets by itself";
  EXPECT_TRUE(Hint()->activeSelf());

  game::GameManager::Instance->ResetTracter_Position();
  Seconds(2);
  EXPECT_FALSE(svc::ResetHint::Flipped(*tractor));
  EXPECT_FALSE(Hint()->activeSelf());
  EXPECT_FALSE(svc::ResetHint::Flipped(*trolley)) << "the trolley came back on its wheels behind it";
  EXPECT_LT(glm::length(trolley->transform().position() - tractor->transform().position()), 6.f);
  EXPECT_LT(glm::length(tractor->transform().position() - game::GameManager::Instance->Tracker_Poisiton[1]->transform().position()),
            1.5f);
}

}  // namespace
}  // namespace content
