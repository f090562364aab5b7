/*
 * Runs a driving scene from its start to its result. Start loads the saved choices, holds the
 * level back for half a second and opens customization if the menu asked for it. The button
 * handlers only flip the side panel flags, and FixedUpdate carries them over to the panels.
 * LevelWin advances the level key that belongs to CurrentSceneIndex, and a reload of the same
 * scene then picks up the new value. Restart and Home put the time scale back to 1, show the
 * loading panel and leave the scene change to a coroutine.
 */
#include "game/level/game_manager.h"
#include "engine/core/process_state.h"

#include "game/ads/max_ads_manager.h"
#include "game/common/guards.h"
#include "game/foundation/game_constants.h"
#include "game/foundation/pref_keys.h"
#include "game/level/level_manager.h"
#include "game/sound/sound_manager.h"
#include "game/vehicle/vehicle_manager.h"
#include "services/analytics/analytics.h"
#include "services/arrows/target_arrows.h"

namespace game {

eng::Ref<GameManager> GameManager::Instance;
bool GameManager::CustomizationDone = false;
bool GameManager::isMessageRunning = false;
// Statics outlive a scene, so a process reset has to put them back by hand. A new static member
// needs its line here as well.
FH_ON_PROCESS_RESET(GameManager) {
  GameManager::Instance.reset();
  GameManager::CustomizationDone = false;
  GameManager::isMessageRunning = false;
}

void GameManager::Bind(eng::TypeBuilder<GameManager>& t) {
  t.singleton(&GameManager::Instance)
      .field("LevelManagerRef", &GameManager::LevelManagerRef)
      .field("PausePanel", &GameManager::PausePanel)
      .field("RccCanvas", &GameManager::RccCanvas)
      .field("RccCanvas_Parent", &GameManager::RccCanvas_Parent)
      .field("LevelComplete", &GameManager::LevelComplete)
      .field("LevelFail", &GameManager::LevelFail)
      .field("LoadingPanel", &GameManager::LoadingPanel)
      .field("CustomizationPanel", &GameManager::CustomizationPanel)
      .field("CUSTOMIZATION", &GameManager::CUSTOMIZATION)
      .field("SliderSound", &GameManager::SliderSound)
      .field("Win", &GameManager::Win)
      .field("Fail", &GameManager::Fail)
      .field("AllGamePlayButtons", &GameManager::AllGamePlayButtons)
      .field("AnimatedHand", &GameManager::AnimatedHand)
      .field("duration", &GameManager::duration)
      .field("WeatherIndex", &GameManager::WeatherIndex)
      .field("CurrentSceneIndex", &GameManager::CurrentSceneIndex)
      .field("Trackter_Position", &GameManager::Trackter_Position)
      .field("ChangeWeatherBtn", &GameManager::ChangeWeatherBtn)
      .field("FadeObject", &GameManager::FadeObject)
      .field("FadeObjectIn", &GameManager::FadeObjectIn)
      .field("Tracketer", &GameManager::Tracketer)
      .field("MyTrolly", &GameManager::MyTrolly)
      .field("Tracker_Poisiton", &GameManager::Tracker_Poisiton)
      .field("Tracker_Poisiton_Attaching", &GameManager::Tracker_Poisiton_Attaching)
      .field("Trolly_Poisiton", &GameManager::Trolly_Poisiton)
      .field("OpenWorldTracterSelectPopupPanel", &GameManager::OpenWorldTracterSelectPopupPanel)
      .field("OpenWorldVehiclePick", &GameManager::OpenWorldVehiclePick)
      .field("OpenWorldHiluxPick", &GameManager::OpenWorldHiluxPick)
      .field("vehicleManager", &GameManager::vehicleManager)
      .field("currentOpenWorldSelectedTracter", &GameManager::currentOpenWorldSelectedTracter)
      .field("CurrecntCustomizationCamera", &GameManager::CurrecntCustomizationCamera)
      .field("OpenWorld_WinCutScene", &GameManager::OpenWorld_WinCutScene)
      .field("currentTractorPickTrigger", &GameManager::currentTractorPickTrigger)
      .field("currentTriggerTrackterData", &GameManager::currentTriggerTrackterData)
      .field("ObjectiveDescription", &GameManager::ObjectiveDescription)
      .field("ObjectivePanel", &GameManager::ObjectivePanel)
      .field("timeLapse", &GameManager::timeLapse)
      .field("OkBtn", &GameManager::OkBtn)
      .field("HintBG", &GameManager::HintBG)
      .field("ControlsBG", &GameManager::ControlsBG)
      .field("CustomizationBG", &GameManager::CustomizationBG)
      .field("WeatherBG", &GameManager::WeatherBG)
      .field("hint_Text", &GameManager::hint_Text)
      .field("Hint_Button", &GameManager::Hint_Button)
      .field("Text_On", &GameManager::Text_On)
      .field("Controls_On", &GameManager::Controls_On)
      .field("Customization_On", &GameManager::Customization_On)
      .field("Weather_On", &GameManager::Weather_On)
      .field("WinCutScene", &GameManager::WinCutScene)
      .field("Environment", &GameManager::Environment)
      .field("Coins", &GameManager::Coins)
      .field("Levels_Particles", &GameManager::Levels_Particles)
      .field("OpenWorldTracter_PickUps", &GameManager::OpenWorldTracter_PickUps)
      .field("GerenraCanvas", &GameManager::GerenraCanvas)
      .field("Canvas_Player", &GameManager::Canvas_Player)
      .field("Camera_Player", &GameManager::Camera_Player)
      .field("Player", &GameManager::Player)
      .field("RccCam", &GameManager::RccCam)
      .field("Cam_Customization", &GameManager::Cam_Customization)
      .field("isNativeAdPanelAppeard", &GameManager::isNativeAdPanelAppeard)
      .field("Current_Trackter", &GameManager::Current_Trackter)
      .field("Enter_Door", &GameManager::Enter_Door)
      .field("Exit_Door", &GameManager::Exit_Door)
      .field("Hilux_Level", &GameManager::Hilux_Level)
      .field("HiluxPick", &GameManager::HiluxPick)
      .field("PickTractor_Popup", &GameManager::PickTractor_Popup)
      .field("WeatherButtons", &GameManager::WeatherButtons)
      .field("Direction_Indicator", &GameManager::Direction_Indicator)
      .field("NotEnoughCoins_Hilux", &GameManager::NotEnoughCoins_Hilux)
      .field("ForestPanel", &GameManager::ForestPanel)
      .field("SnowPanel", &GameManager::SnowPanel)
      .field("DesertPanel", &GameManager::DesertPanel)
      .field("Cars", &GameManager::Cars)
      .op("WinScene", &GameManager::WinScene)
      .op("LevelWin", &GameManager::LevelWin)
      .op("LevelFailed", &GameManager::LevelFailed)
      .op("Pause", &GameManager::Pause)
      .op("Resume", &GameManager::Resume)
      .op("Restart", &GameManager::Restart)
      .op("Home", &GameManager::Home)
      .op("Next", &GameManager::Next)
      .op("SkipLevelByWatchViedoAD", &GameManager::SkipLevelByWatchViedoAD)
      .op("ShowInterStatiol_Ad", &GameManager::ShowInterStatiol_Ad)
      .op("HornSound", &GameManager::HornSound)
      .op("FadeScreen", &GameManager::FadeScreen)
      .op("FadeScreenIn", &GameManager::FadeScreenIn)
      .op("hint_Toggle", &GameManager::hint_Toggle)
      .op("Controls_Toggle", &GameManager::Controls_Toggle)
      .op("Customization_Toggle", &GameManager::Customization_Toggle)
      .op("Weather_Toggle", &GameManager::Weather_Toggle)
      .op("OFF_SideButtons", &GameManager::OFF_SideButtons)
      .op("off_Hint", &GameManager::off_Hint)
      .op("HintBG_Status", &GameManager::HintBG_Status)
      .op("GerenralCanvasRef_Status", &GameManager::GerenralCanvasRef_Status)
      .op("ChangeWeather", &GameManager::ChangeWeather)
      .op("ForestWeather", &GameManager::ForestWeather)
      .op("SnowWeather", &GameManager::SnowWeather)
      .op("DesertWeather", &GameManager::DesertWeather)
      .op("ForestWeather_WithCoins", &GameManager::ForestWeather_WithCoins)
      .op("SnowWeather_WithCoins", &GameManager::SnowWeather_WithCoins)
      .op("DesertWeather_WithCoins", &GameManager::DesertWeather_WithCoins)
      .op("Tracter_Position", &GameManager::Tracter_Position)
      .op("ActiveTrolly", &GameManager::ActiveTrolly)
      .op("Tracter_Dummy_Position", &GameManager::Tracter_Dummy_Position)
      .op("Tracter_Attaching_Trolly", &GameManager::Tracter_Attaching_Trolly)
      .op("MyTrolly_Position_Rotation", &GameManager::MyTrolly_Position_Rotation)
      .op("ResetTracter_Position", &GameManager::ResetTracter_Position)
      .op("TracterKinematicTrue", &GameManager::TracterKinematicTrue)
      .op("Vehicle_MotionStop", &GameManager::Vehicle_MotionStop)
      .op("ResetCam", &GameManager::ResetCam)
      .op("CollectCoins", &GameManager::CollectCoins)
      .op("CollectCoins_OpenWorld", &GameManager::CollectCoins_OpenWorld)
      .op("UpdateCoins", &GameManager::UpdateCoins)
      .op("UpdateTextGradually", &GameManager::UpdateTextGradually)
      .op("Rewards", &GameManager::Rewards)
      .op("assignCurrentOpenWorldTrackterDataToVehicleManager",
          &GameManager::assignCurrentOpenWorldTrackterDataToVehicleManager)
      .op("resetCurrentOpenWorldTrackterData", &GameManager::resetCurrentOpenWorldTrackterData);
  // The remaining members are registered by these three helpers on the same builder.
  BindObjectives(t);
  BindOpenWorld(t);
  BindCustomization(t);
}

// --- Service calls, each skipped when its service is absent ----------------------

void GameManager::RequestInterstitial() {
  if (MaxAdsManager::instance) MaxAdsManager::instance->ShowInterstitial();
}

void GameManager::ButtonClick() {
  if (SoundManager::Instance) SoundManager::Instance->ButtonClickSOund();
}

// --- Creation and start -------------------------------------------------------------

void GameManager::Awake() {
  // A controller left from an earlier scene is gone, so its Ref tests absent.
  if (!Instance) {
    Instance = this;
    // A message still typing when the last scene unloaded never cleared the
    // flag; left set, it would refuse every message for the rest of the run.
    isMessageRunning = false;
  }
  // Runs for each controller that wakes, including one that did not take the Instance slot.
  Environment->SetActive(true);
}

void GameManager::Start() {
  // Has to be read before SelectedCar is set to 0 further down; after that the player's choice is
  // found only in this field.
  Current_Trackter = eng::Prefs::GetInt(keys::kSelectedCar, 0);
  MaxAdsManager::isMainmenu = false;
  // The banner needs all three: a timer checker, its CanHideMenuAds flag and the ad service. If
  // one is lacking, the scene starts without a banner.
  if (TimerChecker::Instance && TimerChecker::Instance->CanHideMenuAds && MaxAdsManager::instance) {
    MaxAdsManager::instance->ShowBanner();
  }
  delayForLevels_ = StartCoroutine(DelayForLevels());
  // All four side panels start closed; the first physics step applies this to the objects.
  Text_On = false;
  Controls_On = false;
  Customization_On = false;
  Weather_On = false;
  // Loaded before ChangeWeather is called, so the saved choice is in place by then.
  WeatherIndex = eng::Prefs::GetInt(keys::kChangeWeather, 0);
  ChangeWeather();
  CurrentSceneIndex = eng::Prefs::GetInt(keys::kSceneValue, 0);
  // With scene value 2 this reads "Mode2UnlockLevels", the same key LevelWin raises. A scene value
  // without a level key, such as open world, leaves Trackter_Position as the scene has it.
  if (const char* levelKey = LevelKeyFor(CurrentSceneIndex)) Trackter_Position = eng::Prefs::GetInt(levelKey, 0);
  // The choice is used up here: whoever reads the key after this gets 0 until something stores a
  // new one. CustomizationUiManager::DecalClick is one such reader.
  eng::Prefs::SetInt(keys::kSelectedCar, 0);
  if (VehicleManager::Instance) VehicleManager::Instance->GetSetCarBodyMeshes();
  if (SoundManager::Instance) {
    // The sound service gets this scene's slider before it is asked to update the slider settings;
    // in the other order it would work without this slider.
    SoundManager::Instance->volumeSlider = SliderSound;
    SoundManager::Instance->UpdateSliderSettings();
  }
  UpdateCoins();
  // The flag is read but not cleared, because CustomizationUiManager still needs it to find the
  // way home; its BackFromCustomizaiton clears it.
  if (GameConstants::isMainMenu_Customization) {
    Body_Customization();
    CustomizationDone = true;
  }
}

eng::Routine GameManager::DelayForLevels() {
  // The sequencer begins its level when its object first becomes active, so
  // holding it back makes the level start after every step of Start.
  LevelManagerRef->gameObject()->SetActive(false);
  co_await eng::WaitForSeconds(0.5);
  LevelManagerRef->gameObject()->SetActive(true);
}

void GameManager::FixedUpdate() {
  // Physics steps stop at time scale 0, so a pause freezes the panels too.
  HintBG->SetActive(Text_On);
  // These calls repeat on each physics step, so the flags have the last word: a panel switched
  // directly elsewhere falls back to its flag at the next step.
  ControlsBG->SetActive(Controls_On);
  CustomizationBG->SetActive(Customization_On);
  WeatherBG->SetActive(Weather_On);
}

// --- Results -------------------------------------------------------------------------

void GameManager::WinScene() {
  if (SoundManager::Instance) SoundManager::Instance->ParkingPointSound();
  if (svc::TargetArrowRegistry::Instance) svc::TargetArrowRegistry::Instance->ClearAll();
  RccCanvas->SetActive(false);
  WinCutScene->SetActive(true);
  // A kinematic body is no longer moved by forces, so the vehicle keeps its place while the cut
  // scene plays.
  BodyOf(Tracketer).SetKinematic(true);
  LevelManagerRef->Timer->SetActive(false);
  // Hiding the timer object and clearing the running flag are separate steps; LevelFailed looks
  // only at the flag.
  LevelManagerRef->isTimerRunning = false;
  // The music waits its second in a coroutine of its own, so the advert request and the event
  // below are not held up by it.
  StartCoroutine(WinSceneMusic());
  RequestInterstitial();
  svc::Analytics::LogEvent("WinScene");
}

eng::Routine GameManager::WinSceneMusic() {
  co_await eng::WaitForSeconds(1.0);
  if (SoundManager::Instance) SoundManager::Instance->WinSceneMusicPlay();
}

void GameManager::LevelWin() {
  // Set when a result or pause panel opens, here and in LevelFailed and Pause. Resume, Home and
  // Next clear it.
  isNativeAdPanelAppeard = true;
  // Switches off the whole list, so the index of the level just played is not needed, even where a
  // damaged save made it differ from the stored key.
  for (const auto& level : LevelManagerRef->Levels) level->SetActive(false);
  LevelManagerRef->isTimerRunning = false;
  LevelManagerRef->Timer->SetActive(false);
  LevelComplete->SetActive(true);
  if (SoundManager::Instance) SoundManager::Instance->LevelWinSound();
  // Closes the hint through its flag; hiding the object directly would last only until the next
  // physics step.
  Text_On = false;
  CollectCoins();
  // A scene without timed levels has no key, so a win there shows the panel and collects coins but
  // stores no level progress.
  if (const char* levelKey = LevelKeyFor(CurrentSceneIndex)) {
    // A negative key (a damaged save) played the first level: winning it opens the
    // second, as it would from 0.
    if (eng::Prefs::GetInt(levelKey, 0) < 0) {
      eng::LogWarning(eng::Cat("Level key ", levelKey, " = ", eng::Prefs::GetInt(levelKey, 0),
                               " is negative; the first level was played, so the key becomes 1"));
      // A stored -3 becomes 0 here and 1 after the addition below; adding 1 to -3 directly would
      // leave -2, and the first level would be played again.
      eng::Prefs::SetInt(levelKey, 0);
    }
    // With scene value 2 and a stored 4, "Mode2UnlockLevels" becomes 5. The addition works on the
    // stored key, not on Trackter_Position, which keeps the value read at the start of the scene.
    eng::Prefs::AddInt(levelKey, 1);
    eng::Prefs::Save();
    eng::LogError(eng::Cat("CurrentSceneIndex:", CurrentSceneIndex));
  }
  svc::Analytics::LogEvent("LevelWin");
}

void GameManager::LevelFailed() {
  // The timer must already have been stopped by the caller: while the flag is still set, no panel,
  // advert request or event comes from this call.
  if (!LevelManagerRef->isTimerRunning) {
    isNativeAdPanelAppeard = true;
    RequestInterstitial();
    svc::Analytics::LogEvent("LevelFailed");
    LevelFail->SetActive(true);
    LevelManagerRef->Timer->SetActive(false);
    LevelManagerRef->isTimerRunning = false;
  }
  if (SoundManager::Instance) SoundManager::Instance->LevelWinSound();
}

// --- Pause and scene changes ------------------------------------------------------------

void GameManager::Pause() {
  isNativeAdPanelAppeard = true;
  svc::Analytics::LogEvent("Pause");
  ButtonClick();
  // Scale 0 also halts FixedUpdate, so a side panel flag flipped during the pause shows only after
  // Resume. Each way out of the pause has to set the scale back to 1.
  eng::Time::SetTimeScale(0.f);
  PausePanel->SetActive(true);
  RccCanvas->SetActive(false);
}

void GameManager::Resume() {
  isNativeAdPanelAppeard = false;
  RequestInterstitial();
  svc::Analytics::LogEvent("Resume");
  ButtonClick();
  // The reverse of Pause: time, pause panel and RccCanvas go back together. A further object
  // hidden in Pause needs its counterpart here.
  eng::Time::SetTimeScale(1.f);
  PausePanel->SetActive(false);
  RccCanvas->SetActive(true);
}

void GameManager::Restart() {
  RequestInterstitial();
  svc::Analytics::LogEvent("Restart_Game");
  // Restart can follow a Pause that left the scale at 0, so time runs again before the reload wait
  // begins.
  eng::Time::SetTimeScale(1.f);
  ButtonClick();
  LoadingPanel->SetActive(true);
  StartCoroutine(ReloadScene());
  Fail = false;
}

eng::Routine GameManager::ReloadScene() {
  // The loading panel stays up for these ten seconds. The scene is still alive meanwhile, so its
  // other coroutines and physics steps go on.
  co_await eng::WaitForSeconds(10.0);
  // Loads the scene that is active now, whichever it is, so the same routine serves each driving
  // scene. Start then reads the preferences afresh.
  eng::SceneManager::LoadScene(eng::SceneManager::GetActiveScene().buildIndex);
}

void GameManager::Home() {
  isNativeAdPanelAppeard = false;
  RequestInterstitial();
  svc::Analytics::LogEvent("Home");
  ButtonClick();
  // Undoes a Pause before the wait in ReturnHome, as Restart does before its own.
  eng::Time::SetTimeScale(1.f);
  // The vehicle is taken out of the scene at once, since the scene itself runs on for ten more
  // seconds behind the loading panel.
  Tracketer->SetActive(false);
  LoadingPanel->SetActive(true);
  Fail = false;
  StartCoroutine(ReturnHome());
}

eng::Routine GameManager::ReturnHome() {
  co_await eng::WaitForSeconds(10.0);
  // A fixed build index: moving the menu in the build's scene order means changing this number
  // too.
  eng::SceneManager::LoadScene(1);
  // The menu writes 10 when it starts.
  eng::Prefs::SetInt(keys::kSceneValue, 0);
}

void GameManager::Next() {
  isNativeAdPanelAppeard = false;
  ButtonClick();
  eng::Time::SetTimeScale(1.f);
  // No level is chosen here. LevelWin has already raised the key, so reloading the same scene
  // brings up the following level: a key raised from 4 to 5 is read as 5 by the next Start.
  Restart();
  RequestInterstitial();
  svc::Analytics::LogEvent("Next");
}

void GameManager::SkipLevelByWatchViedoAD() {
  ButtonClick();
  eng::Time::SetTimeScale(1.f);
  Restart();
}

void GameManager::ShowInterStatiol_Ad() { RequestInterstitial(); }

void GameManager::HornSound() {
  if (SoundManager::Instance) SoundManager::Instance->HornSoundPlay();
  // Logged whether or not a sound service was there to play the horn.
  svc::Analytics::LogEvent("Horn");
}

void GameManager::FadeScreen() { FadeObject->SetActive(true); }
void GameManager::FadeScreenIn() { FadeObjectIn->SetActive(true); }

// --- Side panels ------------------------------------------------------------------------

void GameManager::hint_Toggle() {
  ButtonClick();
  // Only the flag changes here; the panel follows at the next physics step. The three toggles
  // below work the same way, and each panel has its own flag, so several can be open together.
  Text_On = !Text_On;
}
void GameManager::Controls_Toggle() {
  ButtonClick();
  Controls_On = !Controls_On;
}
void GameManager::Customization_Toggle() {
  ButtonClick();
  Customization_On = !Customization_On;
}
void GameManager::Weather_Toggle() {
  ButtonClick();
  Weather_On = !Weather_On;
}
// Closes three of the four side panels. The hint keeps its state and has off_Hint for that.
void GameManager::OFF_SideButtons() {
  Controls_On = false;
  Customization_On = false;
  Weather_On = false;
}
// Despite its name it takes the wanted state: true opens the hint, false closes it.
void GameManager::off_Hint(bool onoff) { Text_On = onoff; }
// Sets the object without touching Text_On, so the next physics step puts the panel back to the
// flag's state. For a change that lasts, use off_Hint.
void GameManager::HintBG_Status(bool status) { HintBG->SetActive(status); }
// No flag stands behind this canvas and FixedUpdate does not touch it, so the state set here is
// not overwritten there.
void GameManager::GerenralCanvasRef_Status(bool status) { GerenraCanvas->SetActive(status); }

}  // namespace game
