// The level lists and the mode buttons' looks on the real menu scene.
#include "game/menus/level_selection_manager.h"
#include "game/menus/modes_buttons.h"
#include "tests/game/menu_test_support.h"

namespace game::testing {
namespace {

// Reaches the level lists through the menu controller, as a player would. The saved keys a test
// needs must be written before OpenLevels, since opening the screen sets the lock badges from
// them.
class LevelListTest : public MenuTest {
 protected:
  // Opens the level screen of a timed mode and returns its manager.
  LevelSelectionManager& OpenLevels(bool desert = false) {
    MainMenuManager& m = LoadMenu();
    m.ShowModeScreen(true);
    // The mode has to be chosen before the level screen is asked for: it decides which list is
    // used, and the open world would go straight to loading.
    if (desert) {
      m.Load_DesertOpenWorldFarmingMode();
    } else {
      m.Load_FarmingForest_Hill();
    }
    m.ShowLevelSelectionUI(true);
    lsm = m.LevelSelectionPanel->GetComponent<LevelSelectionManager>();
    EXPECT_NE(lsm, nullptr);
    return *lsm;
  }
  // Child 2 of a level button is its lock badge; child 1 is a separate overlay.
  static bool Locked(const eng::Ref<eng::GameObject>& levels, std::size_t i) { return levels->GetChild(i)->GetChild(2)->activeSelf(); }
  LevelSelectionManager* lsm = nullptr;
};

TEST_F(LevelListTest, EveryLevelOfTheDataFilesHasAButton) {
  LevelSelectionManager& l = OpenLevels();
  EXPECT_EQ(l.Levels_Mode3->childCount(), 6u);
  EXPECT_EQ(l.Levels_Mode2->childCount(), 6u);
  EXPECT_EQ(l.Levels_Mode1->childCount(), 0u) << "the open world has no level list";
}

// Progress p opens levels 0 to p, so 4 opens five of them. 9 opens the whole list of six, and -2
// leaves even the first level locked.
TEST_F(LevelListTest, LevelsOpenUpToTheSavedProgress) {
  const struct {
    int progress;
    int open;  // levels 0..open-1 open
  } cases[] = {{0, 1}, {1, 2}, {4, 5}, {5, 6}, {9, 6}, {-2, 0}};
  for (const auto& c : cases) {
    eng::Prefs::SetInt("Mode3UnlockLevels", c.progress);
    eng::Prefs::SetInt("Mode2UnlockLevels", 0);
    LevelSelectionManager& l = OpenLevels();
    // Mode2UnlockLevels is held at 0 throughout, which shows that the two lists read separate
    // keys.
    for (std::size_t i = 0; i < 6; ++i) {
      EXPECT_EQ(Locked(l.Levels_Mode3, i), static_cast<int>(i) >= c.open) << c.progress << " level " << i;
      EXPECT_FALSE(l.Levels_Mode3->GetChild(i)->GetChild(1)->activeSelf()) << "the overlay is always hidden";
      EXPECT_EQ(Locked(l.Levels_Mode2, i), i > 0);
    }
  }
}

// Picking a level stores its index even when that is below the progress. With 4 saved, the button
// Level2 has index 1, so the key drops to 1 and levels 2 to 5 lock again at the next refresh.
TEST_F(LevelListTest, EarlierLevelLowersTheProgress) {
  eng::Prefs::SetInt("Mode2UnlockLevels", 4);
  LevelSelectionManager& l = OpenLevels(true);
  EXPECT_FALSE(Locked(l.Levels_Mode2, 4));
  Press("MenuCanvas/LevelSelection/DesertLevels/Grid/Content/Level2");
  EXPECT_EQ(Pref("Mode2UnlockLevels"), 1);
  EXPECT_EQ(l.currentModePrefKey, "Mode2UnlockLevels");
  EXPECT_EQ(l.currentLevelIndex, 1);
  EXPECT_EQ(Events("DownHill_Desert_Levels1"), 1);
  // Reopening the screen shows the lowered progress.
  mm->LevelSelectionPanel->SetActive(false);
  mm->LevelSelectionPanel->SetActive(true);
  for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(Locked(l.Levels_Mode2, i), i > 1) << i;
}

// Level 3 is locked at progress 0, yet a direct call stores it. The badge is not touched by the
// pick itself; a reward or a refresh changes it.
TEST_F(LevelListTest, LockedLevelPickedIsPlayed) {
  LevelSelectionManager& l = OpenLevels();
  l.SelectLevel_CliffsideCargo_Farming(3);
  EXPECT_EQ(Pref("Mode3UnlockLevels"), 3);
  EXPECT_EQ(Events("CliffsideCargo_Farming_Levels3"), 1);
  EXPECT_TRUE(Locked(l.Levels_Mode3, 3)) << "no advert here: the badge stays";
}

TEST_F(LevelListTest, RewardHidesBadgeAtEndOfFrame) {
  LevelSelectionManager& l = OpenLevels();
  l.SelectLevel_CliffsideCargo_Farming(3);
  // The reward acts on the level picked just before, so the pick has to come first. Hiding the
  // badge is put off to the end of the frame.
  l.OnRewardedVideoCompleted();
  EXPECT_TRUE(Locked(l.Levels_Mode3, 3)) << "not before the end of the frame";
  Frames(1);
  EXPECT_FALSE(Locked(l.Levels_Mode3, 3));
  EXPECT_EQ(LogLines("Child at index 2 of level 3 deactivated."), 1);
  EXPECT_EQ(LogLines("Rewarded"), 1);
  // The next refresh shows it again: the progress key is only 3.
  mm->LevelSelectionPanel->SetActive(false);
  mm->LevelSelectionPanel->SetActive(true);
  // With the key at 3, the refresh leaves level 3 open through progress and level 4 locked.
  EXPECT_FALSE(Locked(l.Levels_Mode3, 3));
  EXPECT_TRUE(Locked(l.Levels_Mode3, 4));
}

TEST_F(LevelListTest, ARewardForAButtonWithoutABadgeOnlyWarns) {
  LevelSelectionManager& l = OpenLevels();
  // An empty list stands for a level without a badge child; the reward must warn and not fail.
  l.currentModeLevels = l.Levels_Mode1;  // no children at all
  l.OnRewardedVideoCompleted();
  Frames(1);
  EXPECT_EQ(LogLines("Level does not have a child at index 2."), 1);
}

// The key is written before the list is indexed, so 17 stays stored although the call then throws
// for a list of six.
TEST_F(LevelListTest, IndexPastTheListIsLoggedAndStored) {
  LevelSelectionManager& l = OpenLevels();
  // As a button would call it: the engine logs what the operation throws.
  engine.Guarded(&l, "SelectLevel_CliffsideCargo_Farming", [&] { l.SelectLevel_CliffsideCargo_Farming(17); });
  EXPECT_EQ(Pref("Mode3UnlockLevels"), 17);
  EXPECT_EQ(LogLines("IndexOutOfRangeException: index 17 outside a list of 6"), 1);
}

// The counter works on whatever key it is given, here one whose mode has no level list.
TEST_F(LevelListTest, UnlockNextLevelAddsOneAndSaves) {
  LevelSelectionManager& l = OpenLevels();
  l.UnlockNextLevel("Mode1UnlockLevels");
  l.UnlockNextLevel("Mode1UnlockLevels");
  EXPECT_EQ(Pref("Mode1UnlockLevels"), 2);
}

// A mode button holds its picture under child 0 and its lock badge as child 1. Mode2Unlock is
// unset, so button 1 keeps its badge, while button 2 is open.
TEST_F(MenuTest, ModeButtonLooksAndBadges) {
  eng::Prefs::SetInt("Mode3Unlock", 1);
  MainMenuManager& m = LoadMenu();
  m.ShowModeScreen(true);
  Frames(1);
  ModesButtons& mb = *ModesButtons::Instance;
  ASSERT_EQ(mb.Buttons.size(), 3u);
  // Reads the inner picture, which uses entry 2 of the sprite lists; the outer picture on child 0
  // uses entry 1.
  const auto look = [&](std::size_t i) { return mb.Buttons[i]->GetChild(0)->GetChild(1)->GetComponent<eng::ui::Image>()->sprite; };
  EXPECT_EQ(look(0), mb.SelectedSprites[2]);
  EXPECT_EQ(look(1), mb.NormalSprites[2]);
  EXPECT_TRUE(mb.Buttons[1]->GetChild(1)->activeSelf());
  EXPECT_FALSE(mb.Buttons[2]->GetChild(1)->activeSelf()) << "Mode3Unlock is 1";
  // Both values lie just outside the three buttons and must leave the current highlight alone.
  for (int bad : {-1, 3}) {
    mb.HeighlightCurrentButton(bad);
    EXPECT_EQ(look(0), mb.SelectedSprites[2]) << bad;
  }
  Press("MenuCanvas/ModeSelection/DesertMode");
  EXPECT_EQ(look(0), mb.NormalSprites[2]);
  EXPECT_EQ(look(2), mb.SelectedSprites[2]);
  EXPECT_EQ(mb.Buttons[2]->GetChild(0)->GetComponent<eng::ui::Image>()->sprite, mb.SelectedSprites[1]);
}

}  // namespace
}  // namespace game::testing
