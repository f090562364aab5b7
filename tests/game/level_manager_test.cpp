/*
 * Checks how the level sequencer turns saved keys into a level and a time limit, how its countdown
 * pauses and runs out, and how a controller's win moves the saved progress on. A test that builds
 * a sequencer stores SceneValue first, then calls Make, then runs one frame, because the choice is
 * made in that frame. SceneValue 0 reads Mode3UnlockLevels and 2 reads Mode2UnlockLevels, while 1
 * and 10 start nothing. The first frame already counts down, so a fresh limit reads 1/60 s short.
 */
#include "game/level/level_manager.h"

#include <limits>

#include "game/level/game_manager.h"
#include "tests/game/game_test_support.h"

namespace game::testing {
namespace {

// Fractions are cut, not rounded, so 59.99 reads 00:59, and minutes do not wrap into hours. The
// huge value reads 16666:40, which is 16666 * 60 + 40 = 1,000,000 s, so large input is capped
// there.
TEST(LevelTimerText, MinutesAndSecondsBothAtLeastTwoDigits) {
  const struct {
    float seconds;
    const char* text;
  } cases[] = {{75.5f, "01:15"}, {60.f, "01:00"}, {59.99f, "00:59"}, {0.f, "00:00"}, {0.4f, "00:00"},
               {9.f, "00:09"},   {600.f, "10:00"}, {3599.9f, "59:59"}, {6000.f, "100:00"},
               // Nothing a level file can hold; other sources must not overflow the text.
               {1e30f, "16666:40"}, {-5.f, "00:00"}, {std::numeric_limits<float>::quiet_NaN(), "00:00"}};
  for (const auto& c : cases) EXPECT_EQ(LevelManager::FormatTime(c.seconds), c.text) << c.seconds;
}

class LevelManagerTest : public GameTest {
 protected:
  // A sequencer with `levels` level objects and the given limits, no controller.
  LevelManager* Make(int levels, std::vector<float> limits) {
    // The scope stays open until Make returns, so the limits and the UI references are filled in
    // before it closes.
    auto scope = engine.Build();
    lm = engine.CreateObject("LevelManager")->AddComponent<LevelManager>();
    for (int i = 0; i < levels; ++i) {
      eng::GameObject* l = engine.CreateObject("Level" + std::to_string(i));
      // Levels start switched off, so an active one later must have been chosen by the sequencer.
      l->SetActive(false);
      lm->Levels.push_back(l);
    }
    lm->levelTimeLimits = std::move(limits);
    lm->Timer = engine.CreateObject("Timer");
    lm->Level = engine.CreateObject("Banner");
    lm->LevelNumber = engine.CreateObject("Number")->AddComponent<eng::ui::Text>();
    lm->timerText = engine.CreateObject("TimerText")->AddComponent<eng::ui::Text>();
    return lm;
  }
  // Points at the sequencer of the latest Make; a test that builds several destroys the old one
  // first.
  LevelManager* lm = nullptr;
};

// Key 2 picks Levels[2], shown to the player as level 3, and takes its time from limits[3] = 40.
TEST_F(LevelManagerTest, SavedKeyPicksLevelLimitByLevelNumber) {
  eng::Prefs::SetInt("SceneValue", 0);
  eng::Prefs::SetInt("Mode3UnlockLevels", 2);
  Make(4, {10.f, 20.f, 30.f, 40.f});
  Frames(1);
  EXPECT_FALSE(lm->Levels[0]->activeSelf());
  EXPECT_TRUE(lm->Levels[2]->activeSelf());
  EXPECT_EQ(lm->CurrentLevel, 3);
  EXPECT_EQ(lm->LevelNumber->text, "3");
  // Level index k runs for levelTimeLimits[k + 1].
  EXPECT_NEAR(lm->remainingTime, 40.f - 1.f / 60.f, 1e-3f);
}

// Level index 2 would need limits[3], but the list ends at index 2, so the default of 60 s
// applies.
TEST_F(LevelManagerTest, ShortLimitsGiveSixtySeconds) {
  eng::Prefs::SetInt("SceneValue", 2);
  eng::Prefs::SetInt("Mode2UnlockLevels", 2);
  Make(3, {10.f, 20.f, 30.f});
  Frames(1);
  EXPECT_EQ(lm->CurrentLevel, 3);
  EXPECT_NEAR(lm->remainingTime, 60.f - 1.f / 60.f, 1e-3f);
}

// Key 9 is clamped to index 2 for play, while the stored 9 is left alone.
TEST_F(LevelManagerTest, KeyPastTheEndPlaysTheLastAndStays) {
  eng::Prefs::SetInt("SceneValue", 0);
  eng::Prefs::SetInt("Mode3UnlockLevels", 9);
  Make(3, {});
  Frames(1);
  EXPECT_TRUE(lm->Levels[2]->activeSelf());
  EXPECT_FALSE(lm->Levels[0]->activeSelf());
  EXPECT_EQ(lm->LevelNumber->text, "3");
  EXPECT_EQ(eng::Prefs::GetInt("Mode3UnlockLevels"), 9);
  EXPECT_EQ(LogLines("past the last of 3 levels"), 1);
}

TEST_F(LevelManagerTest, NegativeKeyPlaysTheFirstAndStays) {
  for (int key : {-1, std::numeric_limits<int>::min()}) {
    // Cleared for each key, so the count of one warning below belongs to this pass.
    eng::log::Clear();
    eng::Prefs::SetInt("SceneValue", 0);
    eng::Prefs::SetInt("Mode3UnlockLevels", key);
    Make(3, {10.f, 20.f, 30.f});
    Frames(1);
    EXPECT_TRUE(lm->Levels[0]->activeSelf()) << key;
    EXPECT_FALSE(lm->Levels[1]->activeSelf()) << key;
    EXPECT_EQ(lm->CurrentLevel, 1) << key;
    EXPECT_EQ(lm->LevelNumber->text, "1") << key;
    EXPECT_NEAR(lm->remainingTime, 20.f - 1.f / 60.f, 1e-3f) << key;
    EXPECT_EQ(eng::Prefs::GetInt("Mode3UnlockLevels"), key);
    EXPECT_EQ(LogLines("is negative; playing the first level"), 1) << key;
    // The levels are read through lm after this call, which relies on a destroyed object staying
    // usable until the next frame.
    engine.Destroy(lm->gameObject());
    for (const auto& l : lm->Levels) engine.Destroy(l.get());
    Frames(1);
  }
}

// The new key is max(before, 0) + 1, held at the largest int: -3 gives 1, and the largest value
// stays as it is instead of wrapping.
TEST_F(LevelManagerTest, WinRaisesKeyToTheLimitNegativeToOne) {
  const struct {
    int before, after;
  } cases[] = {{0, 1}, {4, 5}, {-3, 1}, {std::numeric_limits<int>::min(), 1},
               {std::numeric_limits<int>::max() - 1, std::numeric_limits<int>::max()},
               {std::numeric_limits<int>::max(), std::numeric_limits<int>::max()}};
  eng::Prefs::SetInt("SceneValue", 1);  // no level starts by itself
  GameManager* gm = MakeController();
  Frames(1);
  // Index 0 makes the win count towards Mode3UnlockLevels; it is set after the first frame so that
  // startup cannot replace it.
  gm->CurrentSceneIndex = 0;
  for (const auto& c : cases) {
    eng::Prefs::SetInt("Mode3UnlockLevels", c.before);
    // Reset so that 500 is the prize of a single win and not a running total.
    eng::Prefs::SetInt("coin", 0);
    gm->LevelWin();
    EXPECT_EQ(eng::Prefs::GetInt("Mode3UnlockLevels"), c.after) << c.before;
    EXPECT_EQ(eng::Prefs::GetInt("coin"), 500) << c.before;
  }
}

TEST_F(LevelManagerTest, OpenWorldAndMenuStartNoCountdown) {
  for (int value : {1, 10}) {
    eng::Prefs::SetInt("SceneValue", value);
    Make(2, {});
    Frames(1);
    EXPECT_FALSE(lm->isTimerRunning) << value;
    EXPECT_FALSE(lm->Levels[0]->activeSelf()) << value;
    engine.Destroy(lm->gameObject());
    Frames(1);
  }
}

// The limit is 0.51 s. After 30 frames 0.5 s are gone and 0.01 s is left; frame 31 would go below
// zero, so the rest is set to exactly 0.
TEST_F(LevelManagerTest, TimeoutFailsOnceAndTheFrameReadsZero) {
  eng::Prefs::SetInt("SceneValue", 0);
  Make(1, {0.f, 0.51f});
  Frames(1);
  ASSERT_TRUE(lm->isTimerRunning);
  Frames(29);
  EXPECT_TRUE(lm->isTimerRunning);
  Frames(1);
  EXPECT_FALSE(lm->isTimerRunning);
  EXPECT_EQ(lm->remainingTime, 0.f);
  EXPECT_EQ(lm->timerText->text, "00:00");
  EXPECT_FALSE(lm->Timer->activeSelf());
}

TEST_F(LevelManagerTest, CountdownStandsStillWhilePaused) {
  eng::Prefs::SetInt("SceneValue", 0);
  Make(1, {0.f, 30.f});
  Frames(1);
  const float before = lm->remainingTime;
  engine.SetTimeScale(0.f);
  Frames(120);
  EXPECT_EQ(lm->remainingTime, before);
  engine.SetTimeScale(1.f);
  Frames(60);
  EXPECT_NEAR(lm->remainingTime, before - 1.f, 1e-3f);
}

// The limit index is CurrentLevel, which stays 0 in the open world, so mission 1 gets limits[0] =
// 45 and not 99. No frame runs after the call, hence the exact comparison.
TEST_F(LevelManagerTest, MissionUsesLimitAtCurrentLevelNumber) {
  eng::Prefs::SetInt("SceneValue", 1);
  Make(2, {45.f, 99.f});
  Frames(1);
  lm->PlayLevel_OpenWorld(1);
  EXPECT_TRUE(lm->Levels[1]->activeSelf());
  EXPECT_FALSE(lm->Level->activeSelf());
  EXPECT_EQ(lm->remainingTime, 45.f);
  EXPECT_EQ(lm->CurrentLevel, 0);
}

TEST_F(LevelManagerTest, MissionIndexPastTheEndIsLogged) {
  eng::Prefs::SetInt("SceneValue", 1);
  Make(1, {});
  Frames(1);
  engine.Guarded(lm, "test", [&] { lm->PlayLevel_OpenWorld(5); });
  EXPECT_EQ(LogLines("IndexOutOfRange"), 1);
}

}  // namespace
}  // namespace game::testing
