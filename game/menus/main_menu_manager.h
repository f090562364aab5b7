#pragma once
// The controller of the main menu scene: coin counters, the menu's screens
// and panels, the choice of mode and weather, their unlocks by rewarded
// videos, and the loading of the chosen gameplay scene once the choice is
// in the preference store. It is also the door into customization.
//
// Every operation but Awake and Start is bound to a button of the menu
// scene. The sound and ad services are looked up at each call; when one is
// absent its part of the operation is skipped and the rest still runs.
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/ui/widgets.h"

namespace game {

class MainMenuManager : public eng::Component {
  FH_COMPONENT(MainMenuManager, eng::Component)
 public:
  // Fields in declaration order; scene references are assigned by the scene.
  eng::Ref<eng::GameObject> LevelSelectionPanel;
  eng::Ref<eng::GameObject> MainSCreen;
  eng::Ref<eng::GameObject> Drift_WeatherSeletion;
  eng::Ref<eng::GameObject> SettingScreen;
  eng::Ref<eng::GameObject> ModeSelection;
  eng::Ref<eng::GameObject> ProfileSelection;
  eng::Ref<eng::GameObject> DailyRewards;
  eng::Ref<eng::GameObject> EXITPanel;
  eng::Ref<eng::GameObject> MoreGamePanel;
  eng::Ref<eng::GameObject> RateUsPanel;
  eng::Ref<eng::GameObject> PrivicyPanel;
  eng::Ref<eng::GameObject> AchievementsPanel;
  eng::Ref<eng::GameObject> LoadingScreen;
  eng::Ref<eng::GameObject> ShopMain;
  std::vector<eng::Ref<eng::GameObject>> Levels_UI;
  int LevelsOfMode = 0;
  eng::Ref<eng::GameObject> ModeNextButon;
  eng::Ref<eng::GameObject> WeatherNextButon;
  std::vector<eng::Ref<eng::ui::Text>> Coins;
  std::vector<eng::Ref<eng::ui::Text>> Diamonds;
  eng::Ref<eng::ui::Slider> SettingSlider;
  eng::Ref<eng::GameObject> MainScreenScrollViewAnimation;
  eng::Ref<eng::GameObject> dailyRewardCoinsAnimPos;
  static eng::Ref<MainMenuManager> menuManager;
  float duration = 1.f;
  int ForestAd = 2;
  int DesertAd = 2;
  int DesertAdWeatherad_index = 2;
  int SnowWeatherAd_index = 2;
  eng::Ref<eng::ui::Text> ForesetText_Ad;
  eng::Ref<eng::ui::Text> DesertAd_Ad;
  eng::Ref<eng::ui::Text> DesertText_WeatherAd;
  eng::Ref<eng::ui::Text> SnowText_WeatherAd;
  eng::Ref<eng::GameObject> DesertWEatherbutton;
  eng::Ref<eng::GameObject> SnowWeatherbutton;
  std::string SceneName;  // empty: no mode chosen yet

  void Awake() override;
  void Start() override;

  // Coin and diamond counters.
  void UpdateCoins();
  void UpdateGems();
  void UpdateTextGradually();
  void AdCounter();
  void AdCounter_Weathr();

  // Screens, mode and weather choice, loading.
  void ShowModeScreen(bool status);
  void ShowLevelSelectionUI(bool status);
  void LoadNextScene();
  void ShowMainMenuCustomization();
  void Driftt_WeatherSelectioin(bool Status);
  void SelectWeather(int ChangeWeather);
  void UnlockSnowWeather();
  void UnlockDesertWeather();
  void Load_FarmingForest_Hill();
  void Load_OpenWorldFarmingMode();
  void Load_DesertOpenWorldFarmingMode();
  void UnlockFarmingForestHill();
  void UnlockDesertOpenWorldHill();
  // Starts the loading routine for `SceneName`.
  void GamePlayDelay(std::string SceneName);

  // Panels.
  void ShowPrivicyPanel(bool status);
  void ShowRateUSPanel(bool status);
  void ShowMoreGamePanel(bool status);
  void ShowDailyRewards(bool status);
  void ShowProfileScreen(bool status);
  void ShowSettingScreen(bool status);
  void Main_Setting(bool status);
  void ShowExitPanel(bool Status);
  void ShowShopScreen_ON();
  void ShowShopScreen_OFF();
  void OpenLink(std::string Link);
  void QuitGame();

  static void Bind(eng::TypeBuilder<MainMenuManager>& t);

 private:
  eng::Routine GamePlayDelayRoutine(std::string sceneName);
  eng::Routine CountUpCoins();
  void SetCoinTexts(int value);
  // The privacy, rate-us and more-games panels share their switches.
  void ShowLinkPanel(const eng::Ref<eng::GameObject>& panel, bool status, const char* event);
  // One locked mode's button: scene choice, then a video for the unlock.
  void ChooseLockedMode(int sceneValue, const char* sceneName, int levelsOfMode, const char* lockKey,
                        void (MainMenuManager::*unlock)());
  void CountReward(int& counter, const char* lockKey, int badgeButton);
  void CountWeatherReward(int& counter, const char* unlockKey, const eng::Ref<eng::GameObject>& weatherButton);
  static void ButtonClick();
  static void RequestInterstitial();
  static void LogEvent(std::string_view name);
};

}  // namespace game
