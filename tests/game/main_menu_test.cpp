// The menu controller on the real menu scene: start, coin counters, modes and
// their unlock counters, weathers, the level screen switch, loading, panels,
// links and quitting.
#include <limits>

#include "content/menus/menu_widgets.h"
#include "content/prefabs/sound.h"
#include "game/ads/max_ads_manager.h"
#include "game/foundation/pref_keys.h"
#include "game/menus/modes_buttons.h"
#include "game/sound/sound_manager.h"
#include "tests/game/menu_test_support.h"

namespace game::testing {
namespace {

// SceneValue starts at 0 so that the 10 read afterwards must have been written by the menu's
// start.
TEST_F(MenuTest, FreshInstallShowsNextButtonsAndLocks) {
  eng::Prefs::SetInt("SceneValue", 0);
  MainMenuManager& m = LoadMenu();
  EXPECT_EQ(engine.sceneProblems(), 0) << "every button of the scene binds";
  EXPECT_EQ(Pref("SceneValue"), 10);
  // The fallback of -1 tells a stored 0 from a key that was not written.
  EXPECT_EQ(Pref("Drift_Levels", -1), 0);
  EXPECT_TRUE(MaxAdsManager::isMainmenu);
  EXPECT_TRUE(Active(m.MainSCreen));
  EXPECT_FALSE(Active(m.ModeSelection));
  EXPECT_TRUE(ActiveSelf(m.ModeNextButon));
  EXPECT_TRUE(ActiveSelf(m.WeatherNextButon));
  EXPECT_TRUE(m.SnowWeatherbutton->GetChild(2)->activeSelf());
  EXPECT_TRUE(m.DesertWEatherbutton->GetChild(2)->activeSelf());
  ASSERT_GE(m.Coins.size(), 2u);
  for (const auto& t : m.Coins) EXPECT_EQ(t->text, "0");
  EXPECT_EQ(Events("Entered_MainMenu"), 1);
  // Two rewards are needed to unlock the mode; the counter holds how many are left.
  EXPECT_EQ(m.ForestAd, 2);
  EXPECT_TRUE(m.SceneName.empty());
}

// Values such as 2 and -1 count as locked, so the test is for equality with 1 and not for a
// nonzero value.
TEST_F(MenuTest, WeatherBadgesShowUnlessTheKeyIsExactlyOne) {
  for (int stored : {0, 1, 2, -1}) {
    eng::Prefs::SetInt("Snow", stored);
    // The desert key gets the opposite state, so a badge wired to the wrong key would show up.
    eng::Prefs::SetInt("DesertSand", stored == 1 ? 0 : 1);
    MainMenuManager& m = LoadMenu();
    EXPECT_EQ(m.SnowWeatherbutton->GetChild(2)->activeSelf(), stored != 1) << stored;
    EXPECT_EQ(m.DesertWEatherbutton->GetChild(2)->activeSelf(), stored == 1) << stored;
  }
}

// The flag is set before loading because the menu's start reads it. It is not used up: the second
// load opens on the modes as well.
TEST_F(MenuTest, AfterCustomizationVisitsOpenOnModes) {
  GameManager::CustomizationDone = true;
  MainMenuManager& m = LoadMenu();
  EXPECT_FALSE(Active(m.MainSCreen));
  EXPECT_TRUE(Active(m.ModeSelection));
  EXPECT_EQ(Events("Play_Btn"), 1);
  LoadMenu();
  EXPECT_TRUE(Active(mm->ModeSelection));
}

// The scene value and LevelsOfMode are numbered differently: the forest is 0 and 1, the open world
// 1 and 0, the desert 2 and 2. LevelsOfMode picks the entry of Levels_UI, so the two must not be
// swapped.
TEST_F(MenuTest, ModeButtonsWriteTheChoice) {
  const struct {
    const char* button;
    int sceneValue;
    const char* scene;
    int levelsOfMode;
  } cases[] = {{"FarmingForestMode", 0, "FarmingForest", 1},
               {"OpenWorldMode", 1, "OpenWorldFarmingForest", 0},
               {"DesertMode", 2, "DesertOpenWorldFarmingForest", 2}};
  MainMenuManager& m = LoadMenu();
  Press("MenuCanvas/MainScreen/PlayButton");
  for (const auto& c : cases) {
    Press(std::string("MenuCanvas/ModeSelection/") + c.button);
    EXPECT_EQ(Pref("SceneValue", -1), c.sceneValue) << c.button;
    EXPECT_EQ(m.SceneName, c.scene);
    EXPECT_EQ(m.LevelsOfMode, c.levelsOfMode);
    EXPECT_EQ(Events(c.scene), 1);
    EXPECT_TRUE(ActiveSelf(m.ModeNextButon));
  }
}

// The counter starts at 2. The first reward takes it to 1 and hides the next button; the second
// takes it to 0, stores the unlock, removes the badge and brings the button back. The desert
// counter stays at 2 meanwhile.
TEST_F(MenuTest, TwoRewardsUnlockAModeCountersReset) {
  MainMenuManager& m = LoadMenu();
  Press("MenuCanvas/MainScreen/PlayButton");
  Frames(1);
  ASSERT_TRUE(ModesButtons::Instance);
  // This raw pointer belongs to the current scene, so it must not be used after the menu is loaded
  // again below.
  eng::GameObject* badge = ModesButtons::Instance->Buttons[1]->GetChild(1);
  m.UnlockFarmingForestHill();
  EXPECT_EQ(m.ForesetText_Ad->text, "1");
  EXPECT_EQ(m.DesertAd_Ad->text, "2");
  EXPECT_FALSE(ActiveSelf(m.ModeNextButon));
  EXPECT_EQ(Pref("Mode2Unlock"), 0);
  EXPECT_TRUE(badge->activeSelf());
  m.UnlockFarmingForestHill();
  EXPECT_EQ(m.ForesetText_Ad->text, "0");
  EXPECT_EQ(Pref("Mode2Unlock"), 1);
  EXPECT_TRUE(ActiveSelf(m.ModeNextButon));
  EXPECT_FALSE(badge->activeSelf());

  m.UnlockDesertOpenWorldHill();
  // The desert's unlock flag is Mode3Unlock, while its level progress lives in Mode2UnlockLevels;
  // the numbers do not match.
  EXPECT_EQ(Pref("Mode3Unlock"), 0);
  MainMenuManager& again = LoadMenu();
  EXPECT_EQ(again.DesertAd, 2) << "the counters live only for one visit";
  again.ShowModeScreen(true);
  // The badges are set when the mode screen comes up, so frames must run before they are read.
  Frames(2);
  EXPECT_FALSE(ModesButtons::Instance->Buttons[1]->GetChild(1)->activeSelf()) << "the unlock is stored";
  EXPECT_TRUE(ModesButtons::Instance->Buttons[2]->GetChild(1)->activeSelf());
}

// The choice is saved even while the weather is locked. The next button looks at both weather
// unlocks together, so an open desert lets a locked snow choice through.
TEST_F(MenuTest, WeatherStoredAtOnceEitherUnlockGoesOn) {
  MainMenuManager& m = LoadMenu();
  // The menu starts with this button showing; hiding it by hand means that a visible one later was
  // switched on by the call under test.
  m.WeatherNextButon->SetActive(false);
  m.SelectWeather(1);
  EXPECT_EQ(Pref("ChangeWeather"), 1);
  EXPECT_FALSE(ActiveSelf(m.WeatherNextButon)) << "snow is locked";
  EXPECT_EQ(Events("SelectWeather"), 1);
  eng::Prefs::SetInt("DesertSand", 1);
  m.SelectWeather(1);
  EXPECT_TRUE(ActiveSelf(m.WeatherNextButon)) << "desert is open, so the player may go on";
  m.WeatherNextButon->SetActive(false);
  m.SelectWeather(0);
  EXPECT_TRUE(ActiveSelf(m.WeatherNextButon));

  // Snow unlocks like a mode does: the first reward leaves one to go and hides the next button,
  // the second stores the key.
  m.UnlockSnowWeather();
  EXPECT_EQ(m.SnowText_WeatherAd->text, "1");
  EXPECT_FALSE(ActiveSelf(m.WeatherNextButon));
  m.UnlockSnowWeather();
  EXPECT_EQ(Pref("Snow"), 1);
  EXPECT_TRUE(ActiveSelf(m.WeatherNextButon));
  EXPECT_FALSE(m.SnowWeatherbutton->GetChild(2)->activeSelf());
}

// The desert has LevelsOfMode 2, so entry 2 of Levels_UI shows and the other two are off. Closing
// the screen leads back to the main screen.
TEST_F(MenuTest, LevelScreenShowsTheChosenModesGridOnly) {
  MainMenuManager& m = LoadMenu();
  m.ShowModeScreen(true);
  m.Load_DesertOpenWorldFarmingMode();
  m.ShowLevelSelectionUI(true);
  EXPECT_TRUE(Active(m.LevelSelectionPanel));
  EXPECT_FALSE(ActiveSelf(m.MainSCreen));
  EXPECT_FALSE(ActiveSelf(m.Levels_UI[0]));
  EXPECT_FALSE(ActiveSelf(m.Levels_UI[1]));
  EXPECT_TRUE(ActiveSelf(m.Levels_UI[2]));
  EXPECT_EQ(Events("ShowLevelSelectionUI"), 1);
  m.ShowLevelSelectionUI(false);
  EXPECT_FALSE(Active(m.LevelSelectionPanel));
  EXPECT_TRUE(ActiveSelf(m.MainSCreen));
}

// The open world has no level list, so asking for the level screen starts loading at once. The
// scene changes between 2.9 and 3.1 s after that.
TEST_F(MenuTest, OpenWorldSkipsLevelsLoadsAfter3s) {
  MainMenuManager& m = LoadMenu();
  m.Load_OpenWorldFarmingMode();
  m.ShowLevelSelectionUI(true);
  EXPECT_FALSE(Active(m.LevelSelectionPanel));
  EXPECT_TRUE(Active(m.LoadingScreen));
  EXPECT_EQ(Events("Start_OpenWorldFarmingForest"), 1);
  // The two literals join into one event name, the prefix followed directly by the scene name.
  EXPECT_EQ(Events("LoadGamePlayScene" "OpenWorldFarmingForest"), 1);
  Seconds(2.9);
  EXPECT_EQ(engine.scenes().active().name, "MainMenu");
  Seconds(0.2);
  EXPECT_EQ(engine.scenes().active().name, "OpenWorldFarmingForest");
  EXPECT_EQ(Pref("SceneValue"), 1);
}

// With no scene name set, loading first makes the open world choice itself, including its scene
// value and its event, and then goes on as usual.
TEST_F(MenuTest, PlayWithNoModeChosenGoesToTheOpenWorld) {
  MainMenuManager& m = LoadMenu();
  m.LoadNextScene();
  EXPECT_EQ(Pref("SceneValue"), 1);
  EXPECT_EQ(m.LevelsOfMode, 0);
  EXPECT_EQ(Events("OpenWorldFarmingForest"), 1);
  EXPECT_EQ(Events("Start_OpenWorldFarmingForest"), 1);
  Seconds(3.1);
  EXPECT_EQ(engine.scenes().active().name, "OpenWorldFarmingForest");
}

// The menu sets one flag before loading, and CustomizationDone is up once the new scene has run a
// frame. A later menu visit reads that second flag to open on the modes.
TEST_F(MenuTest, MenuCustomizationSetsTheFlagAndLoads) {
  MainMenuManager& m = LoadMenu();
  m.Load_FarmingForest_Hill();
  m.ShowMainMenuCustomization();
  EXPECT_TRUE(GameConstants::isMainMenu_Customization);
  Seconds(3.1);
  EXPECT_EQ(engine.scenes().active().name, "FarmingForest");
  Frames(1);
  EXPECT_TRUE(GameManager::CustomizationDone);
}

TEST_F(MenuTest, PanelsSwitchTheirScreensAndLogOnOpening) {
  using Field = eng::Ref<eng::GameObject> MainMenuManager::*;
  const struct {
    void (MainMenuManager::*op)(bool);
    Field panel;
    const char* event;
    // False for the profile alone, which opens over the main screen without hiding it.
    bool hidesMain;
  } cases[] = {{&MainMenuManager::ShowPrivicyPanel, &MainMenuManager::PrivicyPanel, "Privacy_Btn", true},
               {&MainMenuManager::ShowRateUSPanel, &MainMenuManager::RateUsPanel, "Rateus_Btn", true},
               {&MainMenuManager::ShowMoreGamePanel, &MainMenuManager::MoreGamePanel, "MoreGames_Btn", true},
               {&MainMenuManager::ShowExitPanel, &MainMenuManager::EXITPanel, "Exit_Btn", true},
               {&MainMenuManager::ShowProfileScreen, &MainMenuManager::ProfileSelection, "Profile_Btn", false},
               {&MainMenuManager::ShowSettingScreen, &MainMenuManager::SettingScreen, "Setting_Btn2", true},
               {&MainMenuManager::Main_Setting, &MainMenuManager::SettingScreen, "Setting_Btn1", true}};
  MainMenuManager& m = LoadMenu();
  // The rows share one menu, so every panel has to restore the main screen before the next row
  // starts. The two settings operations open the same panel but log different events, which keeps
  // each count at 1.
  for (const auto& c : cases) {
    (m.*c.op)(true);
    EXPECT_TRUE(Active(m.*c.panel)) << c.event;
    EXPECT_EQ(ActiveSelf(m.MainSCreen), !c.hidesMain) << c.event;
    EXPECT_EQ(Events(c.event), 1);
    (m.*c.op)(false);
    EXPECT_FALSE(ActiveSelf(m.*c.panel)) << c.event;
    EXPECT_TRUE(ActiveSelf(m.MainSCreen)) << c.event;
    EXPECT_EQ(Events(c.event), 1) << "closing logs nothing";
  }
}

// The mode and weather screens are opened first, so that finding them off shows the privacy panel
// closed them.
TEST_F(MenuTest, LinkPanelsCloseTheSelectionScreens) {
  MainMenuManager& m = LoadMenu();
  m.ShowModeScreen(true);
  m.Driftt_WeatherSelectioin(true);
  EXPECT_EQ(Events("Drift_Weather_Screen"), 1);
  m.ShowPrivicyPanel(true);
  EXPECT_FALSE(ActiveSelf(m.ModeSelection));
  EXPECT_FALSE(ActiveSelf(m.Drift_WeatherSeletion));
  EXPECT_FALSE(ActiveSelf(m.LevelSelectionPanel));
}

// ProfilePanel is unset at first, so the profile is offered and the key becomes 1. The second
// opening finds the key and leaves the profile shut, but still logs its event.
TEST_F(MenuTest, FirstDailyRewardsOffersProfileOnce) {
  MainMenuManager& m = LoadMenu();
  m.ShowDailyRewards(true);
  EXPECT_TRUE(Active(m.DailyRewards));
  EXPECT_TRUE(Active(m.ProfileSelection));
  EXPECT_EQ(Pref("ProfilePanel"), 1);
  m.ShowProfileScreen(false);
  m.ShowDailyRewards(false);
  EXPECT_TRUE(ActiveSelf(m.MainSCreen));
  m.ShowDailyRewards(true);
  EXPECT_FALSE(Active(m.ProfileSelection));
  EXPECT_EQ(Events("DailyRewards_Btn"), 2);
}

TEST_F(MenuTest, ShopOpensAloneAndClosesToTheMainScreen) {
  MainMenuManager& m = LoadMenu();
  // The mode screen is open beforehand, so the shop has something to close besides the main
  // screen.
  m.ShowModeScreen(true);
  m.ShowShopScreen_ON();
  EXPECT_TRUE(Active(m.ShopMain));
  EXPECT_FALSE(ActiveSelf(m.MainSCreen));
  EXPECT_FALSE(ActiveSelf(m.ModeSelection));
  EXPECT_EQ(Events("ShowShopScreen"), 1);
  m.ShowShopScreen_OFF();
  EXPECT_FALSE(ActiveSelf(m.ShopMain));
  EXPECT_TRUE(ActiveSelf(m.MainSCreen));
}

// One accepted address is followed by four refused ones, and the count of opened addresses must
// stay at 1. The third refused one has a web scheme but contains a space, so the scheme alone is
// not enough.
TEST_F(MenuTest, OpenLinkHandsOnlyWebAddressesToTheBrowser) {
  MainMenuManager& m = LoadMenu();
  m.ShowRateUSPanel(true);
  m.OpenLink("https://farmhaul.example/rate");
  ASSERT_EQ(eng::OpenedUrls().size(), 1u);
  EXPECT_EQ(eng::OpenedUrls().back(), "https://farmhaul.example/rate");
  EXPECT_FALSE(ActiveSelf(m.RateUsPanel));
  EXPECT_TRUE(ActiveSelf(m.MainSCreen));
  for (const char* bad : {"javascript:alert(1)j", "file:///etc/passwd", "https://x.example/a b", "; rm -rf ~"}) {
    m.ShowPrivicyPanel(true);
    m.OpenLink(bad);
    EXPECT_EQ(eng::OpenedUrls().size(), 1u) << bad;
    EXPECT_FALSE(ActiveSelf(m.PrivicyPanel)) << "the panel closes either way";
  }
  EXPECT_GE(LogLines("OpenUrl refused"), 4);
}

// The expected address comes from the same settings the scene is built from, so changing a link
// there does not break the test.
TEST_F(MenuTest, LinkButtonsOpenTheSetAddresses) {
  LoadMenu();
  Press("MenuCanvas/MainScreen/MoreGamesButton");
  Press("MenuCanvas/MoreGamePanel/Card/Body/Open");
  ASSERT_EQ(eng::OpenedUrls().size(), 1u);
  EXPECT_EQ(eng::OpenedUrls().back(), content::LoadMenuLinks().moreGames);
}

// Quitting is a request the application holds, which lets the test read it and end normally.
TEST_F(MenuTest, QuitGameQuitsTheApplication) {
  MainMenuManager& m = LoadMenu();
  m.ShowExitPanel(true);
  Press("MenuCanvas/EXITPanel/Card/Body/Quit");
  EXPECT_TRUE(engine.app().quitRequested());
}

// At 60 frames a second, 1000 coins rise by 16.67 a frame, so the first step reads 17 and half a
// second later the text is near 517. After 1.1 s the exact balance must stand there.
TEST_F(MenuTest, CoinsCountUpToTheBalanceInOneSecond) {
  MainMenuManager& m = LoadMenu();
  eng::Prefs::SetInt("coin", 1000);
  m.UpdateTextGradually();
  // No frame has run since the call, so the first step is taken inside it.
  EXPECT_EQ(m.Coins[0]->text, "17") << "the first frame's step";
  Seconds(0.5);
  const int half = std::stoi(m.Coins[0]->text);
  EXPECT_GT(half, 450);
  EXPECT_LT(half, 600);
  Seconds(0.6);
  for (const auto& t : m.Coins) EXPECT_EQ(t->text, "1000");
  // A full wallet counts up without wrapping past the largest int.
  eng::Prefs::SetInt("coin", std::numeric_limits<int32_t>::max());
  m.UpdateTextGradually();
  // Seventy frames run past the 60 of the climb; looking at every one catches a sum that turns
  // negative on the way up.
  for (int f = 0; f < 70; ++f) {
    Frames(1);
    ASSERT_NE(m.Coins[0]->text.front(), '-') << f;
  }
  EXPECT_EQ(m.Coins[0]->text, "2147483647");
  // Gems are written at once without a climb, and a negative balance is shown as stored.
  eng::Prefs::SetInt("Diamonds", -3);
  m.UpdateGems();
  for (const auto& t : m.Diamonds) EXPECT_EQ(t->text, "-3");
}

// The newcomer removes its own object and leaves the registered controller in place.
TEST_F(MenuTest, ASecondControllerDestroysItsObject) {
  MainMenuManager& m = LoadMenu();
  eng::GameObject* copy = nullptr;
  {
    auto scope = engine.Build();
    copy = engine.CreateObject("SecondMenu");
    copy->AddComponent<MainMenuManager>();
  }
  // The handle turns empty once its object is destroyed, which the raw pointer could not tell.
  eng::Ref<eng::GameObject> ref(copy);
  Frames(1);
  EXPECT_FALSE(ref);
  EXPECT_EQ(MainMenuManager::menuManager.get(), &m);
}

// The sound service is built before the menu and must outlive the scene load, after which its
// slider is the menu's own. Moving that slider sets the volume of each track.
TEST_F(MenuTest, TheMenusSettingsSliderDrivesTheMusic) {
  // The service comes from the splash, as in play.
  eng::Prefs::SetInt("SceneValue", 10);
  {
    auto scope = engine.Build();
    content::BuildSoundManager(engine)->GetComponent<SoundManager>();
  }
  Frames(1);
  MainMenuManager& m = LoadMenu();
  ASSERT_TRUE(SoundManager::Instance);
  EXPECT_EQ(SoundManager::Instance->volumeSlider.get(), m.SettingSlider.get());
  m.SettingSlider->SetValue(0.3f);
  for (const auto& track : SoundManager::Instance->MainSounds) EXPECT_FLOAT_EQ(track->volume, 0.3f);
  EXPECT_TRUE(LogLines("MainSound") == 0) << "the menu runs with scene value 10";
  // Scene value 0 re-points a bound slider to the menu controller's.
  eng::Prefs::SetInt("SceneValue", 0);
  SoundManager::Instance->ChangeSliderRef();
  EXPECT_EQ(SoundManager::Instance->volumeSlider.get(), m.SettingSlider.get());
  EXPECT_EQ(LogLines("MainSound"), 1);
}

// A value of the wrong type, a refused scheme, a wrong container and broken JSON each give the
// default plus one problem. A missing entry also gives the default but is no problem, so a file
// may set just some links.
TEST(MenuLinks, OnlyWebAddressesFromTheSettingsFile) {
  const content::MenuLinks defaults;
  const struct {
    const char* text;
    const char* privacy;
    int problems;
  } cases[] = {
      {R"j({"links": {"privacy": "https://a.example/p"}})j", "https://a.example/p", 0},
      {R"j({"links": {"privacy": "javascript:alert(1)"}})j", defaults.privacy.c_str(), 1},
      {R"j({"links": {"privacy": 7}})j", defaults.privacy.c_str(), 1},
      {R"j({"links": []})j", defaults.privacy.c_str(), 1},
      {R"j(not json)j", defaults.privacy.c_str(), 1},
      {R"j({})j", defaults.privacy.c_str(), 0},
  };
  for (const auto& c : cases) {
    // Fresh for each row, because the parser's reports are counted per text.
    std::vector<std::string> problems;
    const content::MenuLinks l = content::ParseMenuLinks(c.text, &problems);
    EXPECT_EQ(l.privacy, c.privacy) << c.text;
    EXPECT_EQ(static_cast<int>(problems.size()), c.problems) << c.text;
    // No row sets this link, so it must keep its default even when another entry is bad.
    EXPECT_EQ(l.rateUs, defaults.rateUs) << c.text;
  }
}

}  // namespace
}  // namespace game::testing
