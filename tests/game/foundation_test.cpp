/*
 * Checks the stored preferences and the level key lookup by direct calls, then the controller's
 * handling of a second instance, weather, side panels and the fail screen. The controller tests
 * get a wired GameManager from MakeController, and most of them store SceneValue before building
 * it. Preferences are reached through static calls rather than through the fixture's engine, so a
 * test sets or deletes the keys it depends on.
 */
#include "game/foundation/pref_keys.h"

#include <limits>

#include "game/level/game_manager.h"
#include "tests/game/game_test_support.h"

namespace game::testing {
namespace {

class FoundationTest : public GameTest {};

// The values 2 and -1 show that the check is for equality with one, not for any nonzero value.
TEST_F(FoundationTest, MuteFlagsAreOnOnlyForTheStoredValueOne) {
  const struct {
    bool stored;
    int value;
    bool muted;
  } cases[] = {{false, 0, false}, {true, 0, false}, {true, 1, true}, {true, 2, false}, {true, -1, false}};
  for (const auto& c : cases) {
    // Without this, the case with nothing stored could read a value left from earlier.
    eng::Prefs::DeleteKey("Is_Music_Mute");
    eng::Prefs::DeleteKey("Is_Sound_Mute");
    if (c.stored) {
      PrefKeys::Set_Music(c.value);
      PrefKeys::Set_Sound(c.value);
    }
    EXPECT_EQ(PrefKeys::IsMusic_Mute(), c.muted) << c.value;
    EXPECT_EQ(PrefKeys::IsSound_Mute(), c.muted) << c.value;
  }
}

TEST_F(FoundationTest, KeyNamesDifferFromFieldsCountersAdd) {
  EXPECT_EQ(PrefKeys::Coins, "CashEarned");
  EXPECT_EQ(PrefKeys::LevelCompleted, "LevelsCompleted");
  // The setter adds to the stored amount instead of replacing it, so 5 and then 7 read back as 12.
  PrefKeys::SetCoins(5);
  PrefKeys::SetCoins(7);
  EXPECT_EQ(PrefKeys::GetCoins(), 12);
  EXPECT_EQ(eng::Prefs::GetInt("coin"), 0) << "the wallet is a different key";
  PrefKeys::SetDiamonds(std::numeric_limits<int>::max());
  PrefKeys::SetDiamonds(1);
  EXPECT_EQ(PrefKeys::GetDiamonds(), std::numeric_limits<int>::max()) << "held at the limit";
  // Starting from 12, the first call gives -2147483636. The second would pass the lower limit and
  // is held there.
  PrefKeys::SetCoins(std::numeric_limits<int>::min());
  PrefKeys::SetCoins(std::numeric_limits<int>::min());
  EXPECT_EQ(PrefKeys::GetCoins(), std::numeric_limits<int>::min());
  EXPECT_EQ(PrefKeys::GetCar_Controls(), 0);
  PrefKeys::SetCar_Controls(1);
  EXPECT_EQ(eng::Prefs::GetInt("Rcc_Controls"), 1);
}

TEST_F(FoundationTest, LevelKeysBySceneValue) {
  EXPECT_STREQ(LevelKeyFor(0), "Mode3UnlockLevels");
  EXPECT_STREQ(LevelKeyFor(2), "Mode2UnlockLevels");
  // A scene value without a level key gives null, so callers must check before using the text.
  EXPECT_EQ(LevelKeyFor(1), nullptr);
  EXPECT_EQ(LevelKeyFor(10), nullptr);
}

TEST_F(FoundationTest, SecondControllerNeitherTakesOver) {
  eng::Prefs::SetInt("SceneValue", 1);
  GameManager* first = MakeController();
  GameManager* second = MakeController();
  Frames(2);
  EXPECT_EQ(GameManager::Instance.get(), first);
  EXPECT_TRUE(eng::Ref<GameManager>(second));
  // Destroying the first controller leaves Instance empty; the second, though still alive, is not
  // promoted.
  engine.Destroy(first->gameObject());
  Frames(1);
  EXPECT_FALSE(GameManager::Instance) << "a controller destroyed with its scene counts as absent";
}

TEST_F(FoundationTest, WeatherBookkeepingAfterChangeWeather) {
  GameManager* gm = MakeController();
  // Only 1 and 2 move up by one. 3 is the top and stays, and 0 and -1 are left alone.
  const struct {
    int before, after;
  } cases[] = {{0, 0}, {1, 2}, {2, 3}, {3, 3}, {-1, -1}};
  for (const auto& c : cases) {
    gm->WeatherIndex = c.before;
    gm->ChangeWeather();
    EXPECT_EQ(gm->WeatherIndex, c.after) << c.before;
  }
}

TEST_F(FoundationTest, SideButtonsCloseAllButTheHint) {
  eng::Prefs::SetInt("SceneValue", 1);
  GameManager* gm = MakeController();
  Frames(1);
  gm->Text_On = gm->Controls_On = gm->Customization_On = gm->Weather_On = true;
  gm->OFF_SideButtons();
  EXPECT_TRUE(gm->Text_On);
  EXPECT_FALSE(gm->Controls_On || gm->Customization_On || gm->Weather_On);
  Frames(3);
  // MakeController left this panel inactive, so the controller itself must have shown it.
  EXPECT_TRUE(gm->HintBG->activeSelf());
  EXPECT_FALSE(gm->ControlsBG->activeSelf());
}

TEST_F(FoundationTest, FailWhileTimerRunsOnlyPlaysTheSound) {
  eng::Prefs::SetInt("SceneValue", 1);
  GameManager* gm = MakeController();
  Frames(1);
  // The same call is made twice and only this flag differs, so the flag alone decides whether the
  // fail panel opens.
  gm->LevelManagerRef->isTimerRunning = true;
  gm->LevelFailed();
  EXPECT_FALSE(gm->LevelFail->activeSelf());
  gm->LevelManagerRef->isTimerRunning = false;
  gm->LevelFailed();
  EXPECT_TRUE(gm->LevelFail->activeSelf());
  EXPECT_TRUE(gm->isNativeAdPanelAppeard);
}

}  // namespace
}  // namespace game::testing
