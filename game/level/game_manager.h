/*
 * Moves a gameplay scene between driving, walking, customizing and result screens by switching
 * objects on and off, with coroutines for the delayed parts. A vehicle offer waits in the
 * currentOpenWorld fields until a pick runs RunHandover, which turns it into Tracketer, the driven
 * vehicle other methods act on. Coin balance and tutorial progress live in eng::Prefs, so counters
 * and tutorial guards read them afresh. Coroutines read the fields again after a wait, so a change
 * made meanwhile alters what they act on.
 */
#pragma once
// The controller of a gameplay scene: its references to panels, canvases,
// the tractor and trolley and the level sequencer; play from the saved
// choices, the result screens, pause, resume, restart, home and next; the
// side panels; vehicle placement, coins and the open-world vehicle records.
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/ui/widgets.h"
#include "game/vehicle/vehicle_records.h"

namespace game {

class LevelManager;
class VehicleManager;

class GameManager : public eng::Component {
  FH_COMPONENT(GameManager, eng::Component)
 public:
  // Fields in declaration order; scene references are assigned by the scene.
  eng::Ref<LevelManager> LevelManagerRef;
  eng::Ref<eng::GameObject> PausePanel;
  eng::Ref<eng::GameObject> RccCanvas;
  eng::Ref<eng::GameObject> RccCanvas_Parent;
  eng::Ref<eng::GameObject> LevelComplete;
  eng::Ref<eng::GameObject> LevelFail;
  eng::Ref<eng::GameObject> LoadingPanel;
  eng::Ref<eng::GameObject> CustomizationPanel;
  eng::Ref<eng::GameObject> CUSTOMIZATION;
  eng::Ref<eng::ui::Slider> SliderSound;
  bool Win = false;
  bool Fail = false;
  // Shares its indices with AnimatedHand: TutorialManager(i) shows entry i of both. The seventh
  // NextCarChangeTutorial press also shows entries 13 to 15, so the scene's order matters.
  std::vector<eng::Ref<eng::GameObject>> AllGamePlayButtons;
  std::vector<eng::Ref<eng::GameObject>> AnimatedHand;
  // Seconds the coin count-up lasts: with 2 and a balance of 1000, the counters show 250 after
  // half a second. At 0 the loop is skipped and the balance appears at once.
  float duration = 0.f;
  int WeatherIndex = 0;
  int CurrentSceneIndex = 0;
  int Trackter_Position = 0;
  eng::Ref<eng::ui::Image> ChangeWeatherBtn;
  eng::Ref<eng::GameObject> FadeObject;
  eng::Ref<eng::GameObject> FadeObjectIn;
  eng::Ref<eng::GameObject> Tracketer;
  eng::Ref<eng::GameObject> MyTrolly;
  std::vector<eng::Ref<eng::GameObject>> Tracker_Poisiton;
  std::vector<eng::Ref<eng::GameObject>> Tracker_Poisiton_Attaching;
  std::vector<eng::Ref<eng::GameObject>> Trolly_Poisiton;
  eng::Ref<eng::GameObject> OpenWorldTracterSelectPopupPanel;
  eng::Ref<eng::GameObject> OpenWorldVehiclePick;
  eng::Ref<eng::GameObject> OpenWorldHiluxPick;
  eng::Ref<VehicleManager> vehicleManager;
  // The vehicle on offer; empty means no offer, and the picks then only close the panels. H7
  // empties it on handover.
  eng::Ref<eng::GameObject> currentOpenWorldSelectedTracter;
  eng::Ref<eng::GameObject> CurrecntCustomizationCamera;
  eng::Ref<eng::GameObject> OpenWorld_WinCutScene;
  // The pick point of the offer. A plain close keeps it here so delayactiveAgain can wake it; H3
  // clears it, so a taken vehicle's point stays asleep.
  eng::Ref<eng::GameObject> currentTractorPickTrigger;
  std::vector<CurrentTriggerTrackterData> currentTriggerTrackterData;
  eng::Ref<eng::ui::Text> ObjectiveDescription;
  eng::Ref<eng::GameObject> ObjectivePanel;
  // Seconds between typed pieces of a message, raised to at least 0.05: 0.02 types at 0.05, 0.1
  // stays 0.1.
  float timeLapse = 0.f;
  eng::Ref<eng::GameObject> OkBtn;
  eng::Ref<eng::GameObject> HintBG;
  eng::Ref<eng::GameObject> ControlsBG;
  eng::Ref<eng::GameObject> CustomizationBG;
  eng::Ref<eng::GameObject> WeatherBG;
  eng::Ref<eng::ui::Text> hint_Text;
  eng::Ref<eng::GameObject> Hint_Button;
  bool Text_On = false;
  bool Controls_On = false;
  bool Customization_On = false;
  bool Weather_On = false;
  eng::Ref<eng::GameObject> WinCutScene;
  eng::Ref<eng::GameObject> Environment;
  std::vector<eng::Ref<eng::ui::Text>> Coins;
  eng::Ref<eng::GameObject> Levels_Particles;
  eng::Ref<eng::GameObject> OpenWorldTracter_PickUps;
  eng::Ref<eng::GameObject> GerenraCanvas;
  eng::Ref<eng::GameObject> Canvas_Player;
  eng::Ref<eng::GameObject> Camera_Player;
  eng::Ref<eng::GameObject> Player;
  eng::Ref<eng::GameObject> RccCam;
  eng::Ref<eng::GameObject> Cam_Customization;
  bool isNativeAdPanelAppeard = false;
  static eng::Ref<GameManager> Instance;
  int Current_Trackter = 0;
  eng::Ref<eng::GameObject> Enter_Door;
  eng::Ref<eng::GameObject> Exit_Door;
  int Hilux_Level = 0;
  // Makes H10 start level Hilux_Level. closePickOpenWorldTracterPanel clears it, so the close must
  // follow the handover or the mission would not start.
  bool HiluxPick = false;
  eng::Ref<eng::GameObject> PickTractor_Popup;
  eng::Ref<eng::GameObject> WeatherButtons;
  eng::Ref<eng::GameObject> Direction_Indicator;
  eng::Ref<eng::GameObject> NotEnoughCoins_Hilux;
  eng::Ref<eng::GameObject> ForestPanel;
  eng::Ref<eng::GameObject> SnowPanel;
  eng::Ref<eng::GameObject> DesertPanel;
  static bool CustomizationDone;
  eng::RoutineHandle messageCoroutine;
  // Set once TypeMessage's first second has passed and cleared after the last piece; DeliverMsg
  // drops, rather than queues, messages arriving in between. Being static, it is shared by all
  // instances.
  static bool isMessageRunning;
  int Cars = 0;

  void Awake() override;
  void Start() override;
  void FixedUpdate() override;

  // Results, pause and scene changes.
  void WinScene();
  void LevelWin();
  void LevelFailed();
  void Pause();
  void Resume();
  void Restart();
  void Home();
  void Next();
  void SkipLevelByWatchViedoAD();
  void ShowInterStatiol_Ad();
  void HornSound();
  void FadeScreen();
  void FadeScreenIn();
  // Side panels.
  void hint_Toggle();
  void Controls_Toggle();
  void Customization_Toggle();
  void Weather_Toggle();
  void OFF_SideButtons();
  void off_Hint(bool onoff);
  void HintBG_Status(bool status);
  void GerenralCanvasRef_Status(bool status);
  // Weather (game_manager_weather.cpp): the saved weather at scene start,
  // and the side panel's buttons, for a rewarded request or for coins.
  void ChangeWeather();
  void ForestWeather();
  void SnowWeather();
  void DesertWeather();
  void ForestWeather_WithCoins();
  void SnowWeather_WithCoins();
  void DesertWeather_WithCoins();

  // Tractor and trolley placement.
  void Tracter_Position();
  void ActiveTrolly(int index);
  void Tracter_Dummy_Position(eng::GameObject* DummyPoistionRotaion);
  void Tracter_Attaching_Trolly();
  void MyTrolly_Position_Rotation();
  void ResetTracter_Position();
  void TracterKinematicTrue();
  void Vehicle_MotionStop();
  void ResetCam();

  // Coins.
  void CollectCoins();
  void CollectCoins_OpenWorld();
  void UpdateCoins();
  void UpdateTextGradually();
  eng::Routine UpdateTextCoroutine();
  void Rewards();

  // Open-world vehicle records.
  void assignCurrentOpenWorldTrackterDataToVehicleManager();
  void resetCurrentOpenWorldTrackterData();

  // Open world: taking vehicles, leaving them, and back to roaming after a
  // mission (game_manager_open_world.cpp).
  void pickOpenWorldTractor();
  // Charges last, after the handover steps: a balance of 2001 ends at 1. With 2000 or less the
  // vehicle stays on offer.
  void pickOpenWorldTractor_Coins();
  void pickOpenWorldTractor_ByCharacter();
  void pickOpenWorldTractor_ByCharacter_WithCoins();
  void closePickOpenWorldTracterPanel();
  // Leaves the pick panels and HiluxPick as they are, and only rests the pick point and starts the
  // same timer.
  void closePickOpenWorldTracterPanel_WhenCoinsNotAvailable();
  void ExitVehicle();
  // The offset is along world axes, not the vehicle's: a vehicle at (10, 5, 0) puts the player at
  // (8, 3, 1).
  void SetPlayerExitPosition(eng::Transform& vehicle, eng::Transform& player);
  void Next_OpenWorld();
  void Next_OpenWorld_WatchVideo();
  // The pick point wakes 23 seconds after the close, 3 before the driven body is released and 20
  // more.
  eng::Routine delayactiveAgain();
  // Takes the vehicle's first child to be its entry trigger, so reordering the children would wake
  // the wrong object.
  eng::Routine Delyfor_Tracketer();
  // Objectives, hints and the first-play tutorial (game_manager_objectives.cpp).
  void DeliverMsg(std::string Msg);
  void ObjectiveClose();
  void Set_Hint(std::string hint);
  void GirlSound();
  void SetDirectionIndicator(eng::GameObject* target);
  void DelayforNextObjective();
  // Index 2 ends with all buttons showing but only hand 2, because OnGamePlayTutorial leaves the
  // hands alone.
  void TutorialManager(int Index);
  void OnGamePlayTutorial();
  void NextCarChangeTutorial();
  void OFFGamePlayTutorial();
  void Clear_Indicator();
  void ActivateRccTutorial();

  // Customization screens (game_manager_customization.cpp).
  void Body_Customization();
  void Rims_Customization();
  void Customization();
  // Kills the running tween without completing it, so a quick open and close glides from wherever
  // the camera is: 1.25 seconds in, 0.1 back.
  void ChangeCamera_Customization(bool status);
  void BackfromCustomizaiton();
  void Go_Home();
  void Customization_Tutorial();
  void CUSTOMIZATION_STOP_ANIMATION();

  static void Bind(eng::TypeBuilder<GameManager>& t);
  static void BindCustomization(eng::TypeBuilder<GameManager>& t);
  void SetCoinTextsForTest(int value) { SetCoinTexts(value); }

 private:
  eng::Routine DelayForLevels();
  eng::Routine ReloadScene();
  eng::Routine ReturnHome();
  eng::Routine WinSceneMusic();
  eng::Routine ReleaseAfter(float seconds);
  eng::Routine ReleaseVehiclesAfterCustomization();
  static void BindOpenWorld(eng::TypeBuilder<GameManager>& t);
  // The handover steps the vehicle picks are made of, run in the order given.
  enum class Handover { H1, H2, H3, H4, H5, H6, H7, H8, H9, H10, H11, F1, F2, F3, P };
  // Order matters: H1 must hide the old vehicle before H7 replaces Tracketer, H2, H4 and H6 need
  // the offer H7 empties, and F2, F3 and H9 need the new Tracketer.
  void RunHandover(std::initializer_list<Handover> steps);
  bool OfferStands(const char* pick);
  eng::Routine TypeMessage(std::string Msg);
  eng::Routine NextObjective();
  static void BindObjectives(eng::TypeBuilder<GameManager>& t);
  // Takes 0 for the body and 1 for the rims, and saves it before GetSetCarBodyMeshes refills the
  // editor's list.
  void OpenCustomization(int selectedCar);
  eng::RoutineHandle delayForLevels_;  // holds the level sequencer back at scene start
  void SetCoinTexts(int value);
  void FreeWeather(int weather, const char* event);
  void BuyWeather(int weather, const char* event);
  static void RequestInterstitial();
  static void ButtonClick();
};

}  // namespace game
