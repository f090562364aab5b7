/*
 * Runs the main menu: its operations switch scene objects on and off, store the mode and weather
 * choices in the preferences and start a gameplay scene. A mode operation fills SceneName and
 * LevelsOfMode; ShowLevelSelectionUI then shows that mode's level grid or goes straight to
 * LoadNextScene, which starts a routine that shows the loading screen, waits and loads. Locked
 * choices ask for a rewarded video, and its callback counts a field down and stores the unlock
 * when that reaches zero. Awake must settle which controller owns menuManager before others use
 * it.
 */
#include "game/menus/main_menu_manager.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/process_state.h"
#include "engine/prefs/saturating.h"
#include "game/ads/max_ads_manager.h"
#include "game/foundation/game_constants.h"
#include "game/foundation/pref_keys.h"
#include "game/level/game_manager.h"
#include "game/menus/modes_buttons.h"
#include "game/sound/sound_manager.h"
#include "services/analytics/analytics.h"

namespace game {

eng::Ref<MainMenuManager> MainMenuManager::menuManager;
// The static Ref outlives a single menu scene, so it is cleared explicitly when the process state
// is reset.
FH_ON_PROCESS_RESET(MainMenuManager) { MainMenuManager::menuManager.reset(); }

namespace {

// These strings serve both as analytics event names and as the names handed to LoadScene, so
// changing one also changes which scene is loaded.
constexpr const char* kFarmingForest = "FarmingForest";
constexpr const char* kOpenWorld = "OpenWorldFarmingForest";
constexpr const char* kDesert = "DesertOpenWorldFarmingForest";

// A scene object switch through a scene reference (an absent one throws,
// which the engine logs, as going through any missing reference does).
void Switch(const eng::Ref<eng::GameObject>& object, bool active) { object->SetActive(active); }

// A lock badge of a button: the child at `index` of its object.
void HideBadge(const eng::Ref<eng::GameObject>& button, std::size_t index) { button->GetChild(index)->SetActive(false); }

}  // namespace

void MainMenuManager::Bind(eng::TypeBuilder<MainMenuManager>& t) {
  t.singleton(&MainMenuManager::menuManager)
      .field("LevelSelectionPanel", &MainMenuManager::LevelSelectionPanel)
      .field("MainSCreen", &MainMenuManager::MainSCreen)
      .field("Drift_WeatherSeletion", &MainMenuManager::Drift_WeatherSeletion)
      .field("SettingScreen", &MainMenuManager::SettingScreen)
      .field("ModeSelection", &MainMenuManager::ModeSelection)
      .field("ProfileSelection", &MainMenuManager::ProfileSelection)
      .field("DailyRewards", &MainMenuManager::DailyRewards)
      .field("EXITPanel", &MainMenuManager::EXITPanel)
      .field("MoreGamePanel", &MainMenuManager::MoreGamePanel)
      .field("RateUsPanel", &MainMenuManager::RateUsPanel)
      .field("PrivicyPanel", &MainMenuManager::PrivicyPanel)
      .field("AchievementsPanel", &MainMenuManager::AchievementsPanel)
      .field("LoadingScreen", &MainMenuManager::LoadingScreen)
      .field("ShopMain", &MainMenuManager::ShopMain)
      .field("Levels_UI", &MainMenuManager::Levels_UI)
      .field("LevelsOfMode", &MainMenuManager::LevelsOfMode)
      .field("ModeNextButon", &MainMenuManager::ModeNextButon)
      .field("WeatherNextButon", &MainMenuManager::WeatherNextButon)
      .field("Coins", &MainMenuManager::Coins)
      .field("Diamonds", &MainMenuManager::Diamonds)
      .field("SettingSlider", &MainMenuManager::SettingSlider)
      .field("MainScreenScrollViewAnimation", &MainMenuManager::MainScreenScrollViewAnimation)
      .field("dailyRewardCoinsAnimPos", &MainMenuManager::dailyRewardCoinsAnimPos)
      .field("duration", &MainMenuManager::duration)
      .field("ForestAd", &MainMenuManager::ForestAd)
      .field("DesertAd", &MainMenuManager::DesertAd)
      .field("DesertAdWeatherad_index", &MainMenuManager::DesertAdWeatherad_index)
      .field("SnowWeatherAd_index", &MainMenuManager::SnowWeatherAd_index)
      .field("ForesetText_Ad", &MainMenuManager::ForesetText_Ad)
      .field("DesertAd_Ad", &MainMenuManager::DesertAd_Ad)
      .field("DesertText_WeatherAd", &MainMenuManager::DesertText_WeatherAd)
      .field("SnowText_WeatherAd", &MainMenuManager::SnowText_WeatherAd)
      .field("DesertWEatherbutton", &MainMenuManager::DesertWEatherbutton)
      .field("SnowWeatherbutton", &MainMenuManager::SnowWeatherbutton)
      .field("SceneName", &MainMenuManager::SceneName)
      .op("UpdateCoins", &MainMenuManager::UpdateCoins)
      .op("UpdateGems", &MainMenuManager::UpdateGems)
      .op("UpdateTextGradually", &MainMenuManager::UpdateTextGradually)
      .op("AdCounter", &MainMenuManager::AdCounter)
      .op("AdCounter_Weathr", &MainMenuManager::AdCounter_Weathr)
      .op("ShowModeScreen", &MainMenuManager::ShowModeScreen)
      .op("ShowLevelSelectionUI", &MainMenuManager::ShowLevelSelectionUI)
      .op("LoadNextScene", &MainMenuManager::LoadNextScene)
      .op("ShowMainMenuCustomization", &MainMenuManager::ShowMainMenuCustomization)
      .op("Driftt_WeatherSelectioin", &MainMenuManager::Driftt_WeatherSelectioin)
      .op("SelectWeather", &MainMenuManager::SelectWeather)
      .op("UnlockSnowWeather", &MainMenuManager::UnlockSnowWeather)
      .op("UnlockDesertWeather", &MainMenuManager::UnlockDesertWeather)
      .op("Load_FarmingForest_Hill", &MainMenuManager::Load_FarmingForest_Hill)
      .op("Load_OpenWorldFarmingMode", &MainMenuManager::Load_OpenWorldFarmingMode)
      .op("Load_DesertOpenWorldFarmingMode", &MainMenuManager::Load_DesertOpenWorldFarmingMode)
      .op("UnlockFarmingForestHill", &MainMenuManager::UnlockFarmingForestHill)
      .op("UnlockDesertOpenWorldHill", &MainMenuManager::UnlockDesertOpenWorldHill)
      .op("GamePlayDelay", &MainMenuManager::GamePlayDelay)
      .op("ShowPrivicyPanel", &MainMenuManager::ShowPrivicyPanel)
      .op("ShowRateUSPanel", &MainMenuManager::ShowRateUSPanel)
      .op("ShowMoreGamePanel", &MainMenuManager::ShowMoreGamePanel)
      .op("ShowDailyRewards", &MainMenuManager::ShowDailyRewards)
      .op("ShowProfileScreen", &MainMenuManager::ShowProfileScreen)
      .op("ShowSettingScreen", &MainMenuManager::ShowSettingScreen)
      .op("Main_Setting", &MainMenuManager::Main_Setting)
      .op("ShowExitPanel", &MainMenuManager::ShowExitPanel)
      .op("ShowShopScreen_ON", &MainMenuManager::ShowShopScreen_ON)
      .op("ShowShopScreen_OFF", &MainMenuManager::ShowShopScreen_OFF)
      .op("OpenLink", &MainMenuManager::OpenLink)
      .op("QuitGame", &MainMenuManager::QuitGame);
}

// --- Service calls, each skipped when its service is absent ------------------------

void MainMenuManager::ButtonClick() {
  if (SoundManager::Instance) SoundManager::Instance->ButtonClickSOund();
}

void MainMenuManager::RequestInterstitial() {
  if (MaxAdsManager::instance) MaxAdsManager::instance->ShowInterstitial();
}

void MainMenuManager::LogEvent(std::string_view name) { svc::Analytics::LogEvent(name); }

// --- Creation and start --------------------------------------------------------------

void MainMenuManager::Awake() {
  // A controller left from an earlier menu visit is gone, so its Ref tests absent.
  if (menuManager && menuManager.get() != this) {
    // The controller already in menuManager stays. A second one removes its own object and returns
    // before it could take the static over.
    engine().Destroy(gameObject());
    return;
  }
  menuManager = this;
}

void MainMenuManager::Start() {
  // Marks the menu as the current scene in the preferences until a mode operation or LoadNextScene
  // writes a gameplay value over it.
  eng::Prefs::SetInt(keys::kSceneValue, scene_value::kMainMenu);
  MaxAdsManager::isMainmenu = true;
  // Without the interval settings the menu keeps its banner (the switch's default).
  const bool hideMenuAds = TimerChecker::Instance && TimerChecker::Instance->CanHideMenuAds;
  if (!hideMenuAds && MaxAdsManager::instance) MaxAdsManager::instance->ShowBanner();
  UpdateCoins();
  if (SoundManager::Instance) {
    SoundManager::Instance->ChangeSliderRef();
    // The service re-points its slider only to a gameplay one; the menu's
    // own settings slider is bound the way a gameplay scene binds its own.
    if (SettingSlider) {
      SoundManager::Instance->volumeSlider = SettingSlider;
      SoundManager::Instance->UpdateSliderSettings();
    }
  }
  LogEvent("Entered_MainMenu");
  eng::Prefs::SetInt(keys::kDriftLevels, 0);
  // Going on is possible before any mode is picked, because LoadNextScene falls back to the open
  // world when SceneName is empty.
  Switch(ModeNextButon, true);
  Switch(WeatherNextButon, true);
  // Child 2 of a weather button is its lock badge. It stays visible unless the stored value is 1,
  // the value CountWeatherReward writes on unlocking, so an unlock from an earlier visit shows
  // here.
  DesertWEatherbutton->GetChild(2)->SetActive(eng::Prefs::GetInt(keys::kDesertSand, 0) != 1);
  SnowWeatherbutton->GetChild(2)->SetActive(eng::Prefs::GetInt(keys::kSnow, 0) != 1);
  // After customization the player lands on the mode screen directly. This takes the same path as
  // the button, so the click sound and the Play_Btn event happen here too.
  if (GameManager::CustomizationDone) ShowModeScreen(true);
}

// --- Coin counters ---------------------------------------------------------------------

void MainMenuManager::SetCoinTexts(int value) {
  const std::string text = std::to_string(value);
  for (const auto& counter : Coins) counter->text = text;
}

void MainMenuManager::UpdateCoins() { SetCoinTexts(eng::Prefs::GetInt(keys::kCoin, 0)); }

void MainMenuManager::UpdateGems() {
  const std::string text = std::to_string(eng::Prefs::GetInt(keys::kDiamonds, 0));
  for (const auto& counter : Diamonds) counter->text = text;
}

void MainMenuManager::UpdateTextGradually() { StartCoroutine(CountUpCoins()); }

// Counts the coin texts up from near zero to the balance over `duration` seconds. With a duration
// of 1 and 500 coins, the frame at 0.25 s shows 125. A duration of zero or less skips the loop, so
// there is no division by zero and the balance appears at once.
eng::Routine MainMenuManager::CountUpCoins() {
  float elapsed = 0.f;
  while (elapsed < duration) {
    elapsed += eng::Time::deltaTime();
    // The last step normally overshoots, for example to 1.02 of 1 second; the clamp keeps the text
    // from passing the balance.
    const float t = std::clamp(elapsed / duration, 0.f, 1.f);
    // Single precision, halves to even; the balance is read afresh each frame. A
    // wallet near the 32-bit limit rounds up to 2^31 as a float, past the largest int.
    const float shown = std::nearbyint(t * static_cast<float>(eng::Prefs::GetInt(keys::kCoin, 0)));
    SetCoinTexts(shown >= 2147483648.f ? std::numeric_limits<int>::max() : static_cast<int>(shown));
    co_await eng::NextFrame();
  }
  // Ends on the exact integer. A float cannot hold every whole number above 2^24, so a balance of
  // 16777217 counts up to 16777216 and is put right here.
  UpdateCoins();
}

// ForestAd and DesertAd hold the number of videos still to watch. The texts do not follow the
// fields by themselves, so CountReward calls this after each change.
void MainMenuManager::AdCounter() {
  ForesetText_Ad->text = std::to_string(ForestAd);
  DesertAd_Ad->text = std::to_string(DesertAd);
}

void MainMenuManager::AdCounter_Weathr() {
  DesertText_WeatherAd->text = std::to_string(DesertAdWeatherad_index);
  SnowText_WeatherAd->text = std::to_string(SnowWeatherAd_index);
}

// --- Modes -------------------------------------------------------------------------------

void MainMenuManager::ChooseLockedMode(int sceneValue, const char* sceneName, int levelsOfMode, const char* lockKey,
                                       void (MainMenuManager::*unlock)()) {
  ButtonClick();
  // The choice takes effect before the lock is looked at, so the scene value, SceneName and
  // LevelsOfMode already describe this mode when the unlock runs.
  eng::Prefs::SetInt(keys::kSceneValue, sceneValue);
  SceneName = sceneName;
  LevelsOfMode = levelsOfMode;
  // A video is requested only while the stored lock is 0. Without the ad service nothing is
  // counted and the lock stays as it is.
  if (MaxAdsManager::instance && eng::Prefs::GetInt(lockKey, 0) == 0) {
    // The reward may arrive after this menu is gone; the Ref then tests absent.
    eng::Ref<MainMenuManager> self(this);
    MaxAdsManager::instance->ShowRewardedVideo([self, unlock] {
      if (MainMenuManager* m = self.get()) (m->*unlock)();
    });
  }
  LogEvent(sceneName);
  // The lock is read again after the request, so an unlock stored during that call would count
  // here.
  if (eng::Prefs::GetInt(lockKey, 0) == 1) Switch(ModeNextButon, true);
}

void MainMenuManager::Load_FarmingForest_Hill() {
  // The 1 picks entry 1 of Levels_UI in ShowLevelSelectionUI. The key must be the one
  // UnlockFarmingForestHill writes, or the button would go on asking for videos after the unlock.
  ChooseLockedMode(scene_value::kFarmingForest, kFarmingForest, 1, keys::kMode2Unlock,
                   &MainMenuManager::UnlockFarmingForestHill);
}

void MainMenuManager::Load_DesertOpenWorldFarmingMode() {
  // The same pairing for the desert: grid 2, and the key that UnlockDesertOpenWorldHill writes.
  ChooseLockedMode(scene_value::kDesert, kDesert, 2, keys::kMode3Unlock, &MainMenuManager::UnlockDesertOpenWorldHill);
}

void MainMenuManager::Load_OpenWorldFarmingMode() {
  Switch(ModeNextButon, true);
  ButtonClick();
  eng::Prefs::SetInt(keys::kSceneValue, scene_value::kOpenWorld);
  SceneName = kOpenWorld;
  // Zero stands for a mode without a level grid: ShowLevelSelectionUI then loads the scene instead
  // of opening the level panel.
  LevelsOfMode = 0;
  LogEvent(kOpenWorld);
}

void MainMenuManager::CountReward(int& counter, const char* lockKey, int badgeButton) {
  // `counter` refers to one of the fields AdCounter prints, so it is lowered first. From 2, the
  // first reward leaves 1 and switches the next button off; the second leaves 0 and unlocks the
  // mode. The unlock needs exactly 0, so a starting count must be at least 1. Saturation keeps the
  // subtraction from overflowing at the smallest int.
  counter = eng::SaturatingAdd(counter, -1);
  AdCounter();
  if (counter != 0) {
    Switch(ModeNextButon, false);
    return;
  }
  // Only the finished unlock goes to the preferences; the countdown itself lives in this
  // component's field.
  eng::Prefs::SetInt(lockKey, 1);
  Switch(ModeNextButon, true);
  // The badge of a mode button is child 1, whereas a weather button has it at child 2. If
  // ModesButtons is absent, the unlock is stored all the same and only the badge is left alone.
  if (ModesButtons::Instance) HideBadge(eng::At(ModesButtons::Instance->Buttons, badgeButton), 1);
}

void MainMenuManager::UnlockFarmingForestHill() { CountReward(ForestAd, keys::kMode2Unlock, 1); }
void MainMenuManager::UnlockDesertOpenWorldHill() { CountReward(DesertAd, keys::kMode3Unlock, 2); }

void MainMenuManager::ShowLevelSelectionUI(bool status) {
  ButtonClick();
  if (LevelsOfMode == 0) {
    LoadNextScene();
  } else {
    Switch(LevelSelectionPanel, status);
    if (status) {
      // Of the first three grids just the one at LevelsOfMode ends up on: for 2, entries 0 and 1
      // go off and entry 2 goes off and on again. Levels_UI therefore needs three entries.
      for (int i = 0; i < 3; ++i) {
        const eng::Ref<eng::GameObject>& grid = eng::At(Levels_UI, i);
        Switch(grid, false);
        if (i == LevelsOfMode) Switch(grid, true);
      }
    }
  }
  Switch(MainSCreen, !status);
  LogEvent("ShowLevelSelectionUI");
}

// --- Loading -------------------------------------------------------------------------------

void MainMenuManager::LoadNextScene() {
  ButtonClick();
  if (!SceneName.empty()) {
    GamePlayDelay(SceneName);
    LogEvent("LoadGamePlayScene" + SceneName);
  } else {
    // With no mode chosen, the open world is loaded and its mode and scene value are set to match.
    // Storing the scene value after starting the routine is early enough, since the routine waits
    // before it loads.
    GamePlayDelay(kOpenWorld);
    LevelsOfMode = 0;
    eng::Prefs::SetInt(keys::kSceneValue, scene_value::kOpenWorld);
    LogEvent(kOpenWorld);
  }
}

void MainMenuManager::GamePlayDelay(std::string sceneName) { StartCoroutine(GamePlayDelayRoutine(std::move(sceneName))); }

// The name is taken by value so that the coroutine owns its copy. A reference would dangle once
// GamePlayDelay returned, long before the wait ends.
eng::Routine MainMenuManager::GamePlayDelayRoutine(std::string sceneName) {
  // Switched on ahead of the wait, so the loading screen covers the three seconds before the scene
  // change.
  Switch(LoadingScreen, true);
  LogEvent("Start_" + sceneName);
  co_await eng::WaitForSeconds(3.0);
  eng::SceneManager::LoadScene(sceneName);
}

void MainMenuManager::ShowMainMenuCustomization() {
  // Customization has no scene name of its own. The flag is set first, then the usual path loads
  // the chosen mode's scene, or the open world if none was chosen.
  GameConstants::isMainMenu_Customization = true;
  LoadNextScene();
}

// --- Weather -------------------------------------------------------------------------------

void MainMenuManager::Driftt_WeatherSelectioin(bool Status) {
  ButtonClick();
  // The weather and mode screens replace each other. Both directions ask for an interstitial,
  // whereas the panels ask only on closing.
  Switch(Drift_WeatherSeletion, Status);
  Switch(ModeSelection, !Status);
  RequestInterstitial();
  if (Status) LogEvent("Drift_Weather_Screen");
}

void MainMenuManager::SelectWeather(int ChangeWeather) {
  // The choice is stored whether or not that weather is open. Here 2 is the desert, 1 is snow, and
  // 0 needs no unlock.
  eng::Prefs::SetInt(keys::kChangeWeather, ChangeWeather);
  ButtonClick();
  if (MaxAdsManager::instance) {
    // As with the modes, the reward may come after the menu has been destroyed, so the callbacks
    // go through a Ref instead of a bare pointer.
    eng::Ref<MainMenuManager> self(this);
    if (ChangeWeather == 2 && eng::Prefs::GetInt(keys::kDesertSand, 0) == 0) {
      MaxAdsManager::instance->ShowRewardedVideo([self] {
        if (MainMenuManager* m = self.get()) m->UnlockDesertWeather();
      });
    } else if (ChangeWeather == 1 && eng::Prefs::GetInt(keys::kSnow, 0) == 0) {
      MaxAdsManager::instance->ShowRewardedVideo([self] {
        if (MainMenuManager* m = self.get()) m->UnlockSnowWeather();
      });
    }
  }
  LogEvent("SelectWeather");
  // Either extra weather being open lets the player go on, whichever was chosen.
  if (ChangeWeather == 0 || eng::Prefs::GetInt(keys::kSnow, 0) == 1 || eng::Prefs::GetInt(keys::kDesertSand, 0) == 1) {
    Switch(WeatherNextButon, true);
  }
}

void MainMenuManager::CountWeatherReward(int& counter, const char* unlockKey,
                                         const eng::Ref<eng::GameObject>& weatherButton) {
  // The same countdown as CountReward, but on the weather fields, texts and next button. The
  // lowered field must be in place before AdCounter_Weathr prints it.
  counter = eng::SaturatingAdd(counter, -1);
  AdCounter_Weathr();
  if (counter != 0) {
    Switch(WeatherNextButon, false);
    return;
  }
  eng::Prefs::SetInt(unlockKey, 1);
  Switch(WeatherNextButon, true);
  // This is the badge Start sets from the same key, so the button looks the same now and on the
  // next visit.
  HideBadge(weatherButton, 2);
}

// The counter, the key and the button passed here must belong to the same weather; SelectWeather
// checks this key before it asks for another video.
void MainMenuManager::UnlockSnowWeather() { CountWeatherReward(SnowWeatherAd_index, keys::kSnow, SnowWeatherbutton); }
void MainMenuManager::UnlockDesertWeather() {
  CountWeatherReward(DesertAdWeatherad_index, keys::kDesertSand, DesertWEatherbutton);
}

// --- Panels ----------------------------------------------------------------------------------

void MainMenuManager::ShowModeScreen(bool status) {
  Switch(MainSCreen, !status);
  Switch(ModeSelection, status);
  if (status) LogEvent("Play_Btn");
  ButtonClick();
}

void MainMenuManager::ShowLinkPanel(const eng::Ref<eng::GameObject>& panel, bool status, const char* event) {
  // Opening hides the main, mode, level and weather screens. Closing brings back only the main
  // screen, whichever one was showing before. The event is logged on opening and the interstitial
  // is requested on closing.
  ButtonClick();
  Switch(panel, status);
  Switch(MainSCreen, !status);
  Switch(ModeSelection, false);
  Switch(LevelSelectionPanel, false);
  Switch(Drift_WeatherSeletion, false);
  if (status) {
    LogEvent(event);
  } else {
    RequestInterstitial();
  }
}

void MainMenuManager::ShowPrivicyPanel(bool status) { ShowLinkPanel(PrivicyPanel, status, "Privacy_Btn"); }
void MainMenuManager::ShowRateUSPanel(bool status) { ShowLinkPanel(RateUsPanel, status, "Rateus_Btn"); }
void MainMenuManager::ShowMoreGamePanel(bool status) { ShowLinkPanel(MoreGamePanel, status, "MoreGames_Btn"); }

void MainMenuManager::ShowExitPanel(bool Status) {
  ButtonClick();
  // Unlike ShowLinkPanel, this leaves the mode, level and weather screens as they are.
  Switch(EXITPanel, Status);
  Switch(MainSCreen, !Status);
  if (Status) {
    LogEvent("Exit_Btn");
  } else {
    RequestInterstitial();
  }
}

void MainMenuManager::ShowDailyRewards(bool status) {
  ButtonClick();
  // The first use also offers the profile, once.
  if (eng::Prefs::GetInt(keys::kProfilePanel, 0) == 0) {
    Switch(ProfileSelection, true);
    // The flag is stored as soon as the profile is switched on, not when it is closed, so a
    // profile left unfinished is not offered here again.
    eng::Prefs::SetInt(keys::kProfilePanel, 1);
  }
  Switch(MainSCreen, !status);
  Switch(DailyRewards, status);
  if (status) {
    LogEvent("DailyRewards_Btn");
  } else {
    RequestInterstitial();
  }
}

void MainMenuManager::ShowProfileScreen(bool status) {
  ButtonClick();
  // MainSCreen is not touched, so closing the profile leaves the other screens as they were, for
  // instance the daily rewards that were opened along with it.
  Switch(ProfileSelection, status);
  if (status) {
    LogEvent("Profile_Btn");
  } else {
    RequestInterstitial();
  }
}

void MainMenuManager::ShowSettingScreen(bool status) {
  Switch(SettingScreen, status);
  Switch(MainSCreen, !status);
  if (SoundManager::Instance) SoundManager::Instance->SettingClickSound();
  if (status) {
    LogEvent("Setting_Btn2");
  } else {
    // The service is tested again for this second call. Saving happens only on closing, before the
    // interstitial is requested.
    if (SoundManager::Instance) SoundManager::Instance->SaveButtonClick();
    RequestInterstitial();
  }
}

void MainMenuManager::Main_Setting(bool status) {
  // Another way to the SettingScreen that ShowSettingScreen opens. It plays the ordinary click,
  // logs its own event and does not call SaveButtonClick.
  ButtonClick();
  Switch(SettingScreen, status);
  Switch(MainSCreen, !status);
  if (status) {
    LogEvent("Setting_Btn1");
  } else {
    RequestInterstitial();
  }
}

void MainMenuManager::ShowShopScreen_ON() {
  ButtonClick();
  // The shop can be entered from several screens, so each of them is switched off here without
  // asking which was open.
  Switch(ShopMain, true);
  Switch(MainSCreen, false);
  Switch(ModeSelection, false);
  Switch(SettingScreen, false);
  Switch(ProfileSelection, false);
  LogEvent("ShowShopScreen");
}

void MainMenuManager::ShowShopScreen_OFF() {
  ButtonClick();
  Switch(ShopMain, false);
  // Closing leads to the main screen even if the shop was opened from mode selection or the
  // settings; those screens are not restored.
  Switch(MainSCreen, true);
  Switch(ModeSelection, false);
  Switch(SettingScreen, false);
  Switch(ProfileSelection, false);
  RequestInterstitial();
}

void MainMenuManager::OpenLink(std::string Link) {
  ButtonClick();
  // Only http and https addresses reach the browser, never through a shell;
  // anything else is refused with a log line.
  engine().app().OpenURL(Link);
  // These are the three panels ShowLinkPanel opens. They close even when the address was refused,
  // and the menu returns to the main screen without asking for an interstitial.
  Switch(RateUsPanel, false);
  Switch(MoreGamePanel, false);
  Switch(PrivicyPanel, false);
  Switch(MainSCreen, true);
}

void MainMenuManager::QuitGame() {
  ButtonClick();
  engine().app().Quit();
}

}  // namespace game
