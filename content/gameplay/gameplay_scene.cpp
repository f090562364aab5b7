#include "content/gameplay/gameplay_scene.h"

#include "content/customization/customization_screen.h"
#include "content/gameplay/gameplay_ui.h"
#include "content/open_world/open_world_scene.h"
#include "content/gameplay/level_events.h"
#include "content/gameplay/objective_ui.h"
#include "content/gameplay/weather_panel.h"
#include "content/prefabs/assets.h"
#include "content/prefabs/motion.h"
#include "content/prefabs/race.h"
#include "content/prefabs/sound.h"
#include "content/prefabs/vehicles.h"
#include "content/prefabs/weather.h"
#include "content/register.h"
#include "engine/audio/components/audio_source.h"
#include "engine/render/model/render_model.h"
#include "engine/ui/ui_builder.h"
#include "game/foundation/pref_keys.h"
#include "game/ads/native_banner_ad_script.h"
#include "game/level/game_manager.h"
#include "game/customization/change_color.h"
#include "game/level/level_controller.h"
#include "game/level/level_manager.h"
#include "game/vehicle/vehicle_manager.h"
#include "services/ai/next_car_button.h"
#include "services/arrows/target_arrows.h"
#include "services/vehicle/driving_scene_manager.h"
#include "services/vehicle/follow_camera.h"
#include "services/vehicle/reset_hint.h"

namespace content {
namespace {

eng::GameObject* SpotObject(eng::Engine& engine, eng::GameObject* parent, const std::string& name, const Spot& s) {
  eng::GameObject* go = engine.CreateObject(name, parent);
  Place(go, s.position, s.yaw);
  return go;
}

eng::audio::ClipPtr Clip(eng::Engine& engine, const char* name) {
  eng::AudioSystem* sys = eng::AudioSystem::Of(engine);
  return sys ? sys->Clip(name) : nullptr;
}

// Everything a gameplay scene shares: controllers, UI, the player's
// tractor and trolley, camera, sound, records.
struct Core {
  game::GameManager* gm = nullptr;
  game::LevelManager* lm = nullptr;
  GameplayUi ui;
  ObjectiveUi objective;
  VehicleParts tractor;
  TrolleyParts trolley;
  eng::GameObject* environment = nullptr;
  eng::GameObject* levels = nullptr;
  eng::GameObject* goals = nullptr;
  eng::GameObject* spots = nullptr;
};

Core BuildCore(eng::Engine& engine, const SceneLayout& layout, Weather weather, int levelIndex, bool timedFarm = true) {
  Core c;
  // The scene's own sky until the weather of the player's choice is applied.
  eng::RenderSettings::SetSkybox(SkyFor(weather));
  eng::RenderSettings::UpdateEnvironment();

  // The controller first, then the sequencer: starts run in creation order.
  c.gm = engine.CreateObject("GameManager")->AddComponent<game::GameManager>();
  c.lm = engine.CreateObject("LevelManager")->AddComponent<game::LevelManager>();
  c.gm->LevelManagerRef = c.lm;
  c.lm->GameManagerRef = c.gm;
  c.gm->duration = 1.f;

  BuildSoundManager(engine);  // a copy: the one from an earlier scene stays
  auto* arrows = engine.CreateObject("TargetArrows")->AddComponent<svc::TargetArrowRegistry>();
  engine.CreateObject("DrivingSceneManager")->AddComponent<svc::DrivingSceneManager>();

  const std::size_t start = std::min<std::size_t>(static_cast<std::size_t>(std::max(levelIndex, 0)), layout.levels.size() - 1);
  const Spot first = layout.levels[start].tractor;
  c.tractor = BuildTractor(engine, "Tractor", first.position, first.yaw);
  c.trolley = BuildTrolley(engine, "Trolly", &c.tractor);
  arrows->player = c.tractor.root;

  // After the tractor: its Rigidbody stays the scene's first (scripts name
  // it `@Rigidbody`), ahead of the hay bales' that the farm brings.
  c.environment = engine.CreateObject("Environment");
  if (timedFarm) {
    FarmOptions farm;
    farm.weather = weather;
    farm.roads = StandardRoads();
    farm.seed = weather == Weather::Desert ? 7u : 3u;
    WeatherRenderers weatherRenderers;
    farm.weatherRenderers = &weatherRenderers;
    BuildFarm(engine, c.environment, farm);
    BuildWeather(engine, weatherRenderers, farm.size, LookFor(weather).cacti);
  }
  BuildAmbientSounds(engine, c.environment);
  // The controller brings the environment in when it wakes.
  c.environment->SetActive(false);

  eng::GameObject* cam = engine.CreateObject("RccCam");
  cam->AddComponent<eng::Camera>();
  auto* follow = cam->AddComponent<svc::FollowCamera>();
  follow->target = c.tractor.root;
  follow->autoFocus = true;
  // High enough to see the tractor over its load.
  follow->height = 5.f;
  // The camera frames the tractor with its trolley by itself.
  AddDrivingBehaviour(c.tractor, follow, kTractorFraming);

  eng::GameObject* winCut = engine.CreateObject("WinCutScene", c.tractor.root);
  winCut->transform().SetLocalPosition(eng::Vec3(0.f, 3.5f, 0.f));
  for (int i = 0; i < 3; ++i) {
    eng::GameObject* burst = engine.CreateObject("Confetti" + std::to_string(i), winCut);
    burst->transform().SetLocalPosition(eng::Vec3((i - 1) * 2.f, 0.f, 0.f));
    auto* ps = burst->AddComponent<eng::ParticleSystem>();
    ps->emissionRate = 40.f;
    ps->startSpeed = 4.f;
    ps->spread = 2.f;
    ps->gravity = -4.f;
    ps->startSize = 0.3f;
    ps->endSize = 0.2f;
    const eng::Color colors[3] = {eng::Color::Hex("#FFD54F"), eng::Color::Hex("#29B6F6"), eng::Color::Hex("#E53935")};
    ps->startColor = colors[i];
    ps->endColor = eng::Color(colors[i].r, colors[i].g, colors[i].b, 0.f);
  }
  winCut->SetActive(false);

  c.ui = BuildGameplayUi(engine, c.gm);
  BuildWeatherPanel(c.ui, c.gm);
  // The pause and result panels show the medium-rectangle advert while open.
  for (eng::GameObject* panel : {c.ui.pausePanel, c.ui.levelComplete, c.ui.levelFail}) {
    panel->AddComponent<game::NativeBannerAdSCript>();
  }
  // A flipped or stuck vehicle: after 3 s the reset button pulses gold with
  // "Reset" on it.
  if (eng::GameObject* reset = engine.FindByPath("GameplayCanvas/ResetButton")) {
    eng::ui::Image* glow = eng::ui::MakeImage(reset, "ResetHint", eng::ui::Placement::Fill(-6.f), eng::ui::style::kGold);
    glow->cornerRadius = eng::ui::style::kButtonRadius + 6.f;
    glow->raycastTarget = false;
    eng::ui::TextStyle label = eng::ui::TitleText(34.f);
    eng::ui::MakeText(glow->gameObject(), "Label", eng::ui::Placement::Fill(), "Reset", label);
    glow->gameObject()->SetActive(false);
    reset->AddComponent<svc::ResetHint>()->hint = glow->gameObject();
  }
  // While a result card is up the camera shows the rig in the band below it.
  for (auto [panel, top] : {std::pair{c.ui.levelComplete, 0.76f}, std::pair{c.ui.levelFail, 0.7f}}) {
    auto* showcase = panel->AddComponent<svc::FollowCameraShowcase>();
    showcase->top = top;
    showcase->bottom = 0.99f;
  }
  game::GameManager& gm = *c.gm;
  gm.PausePanel = c.ui.pausePanel;
  gm.RccCanvas = c.ui.rccCanvas;
  gm.RccCanvas_Parent = c.ui.rccCanvasParent;
  gm.LevelComplete = c.ui.levelComplete;
  gm.LevelFail = c.ui.levelFail;
  gm.LoadingPanel = c.ui.loadingPanel;
  gm.SliderSound = c.ui.volumeSlider;
  c.objective = BuildObjectiveUi(engine, c.gm, c.ui);
  gm.ObjectivePanel = c.objective.panel;
  gm.ObjectiveDescription = c.objective.description;
  gm.OkBtn = c.objective.okButton;
  gm.timeLapse = 0.05f;
  for (eng::GameObject* b : c.objective.buttons) gm.AllGamePlayButtons.push_back(b);
  for (eng::GameObject* hand : c.objective.hands) gm.AnimatedHand.push_back(hand);
  gm.FadeObject = c.ui.fade;
  gm.FadeObjectIn = c.ui.fadeIn;
  gm.Tracketer = c.tractor.root;
  gm.MyTrolly = c.trolley.root;
  gm.HintBG = c.ui.hintBG;
  gm.hint_Text = c.ui.hintText;
  gm.ControlsBG = c.ui.controlsBG;
  gm.CustomizationBG = c.ui.customizationBG;
  gm.WeatherBG = c.ui.weatherBG;
  gm.WinCutScene = winCut;
  gm.Environment = c.environment;
  for (eng::ui::Text* t : c.ui.coinTexts) gm.Coins.push_back(t);
  gm.GerenraCanvas = c.ui.generalCanvas;
  gm.RccCam = cam;
  gm.NotEnoughCoins_Hilux = c.ui.notEnoughCoins;

  game::LevelManager& lm = *c.lm;
  lm.Timer = c.ui.timer;
  lm.timerText = c.ui.timerText;
  lm.LevelNumber = c.ui.levelNumber;
  lm.Level = c.ui.levelBanner;
  lm.levelTimeLimits = TimeLimitsFor(layout);
  // The intro fly-over: a camera above the follow camera while it is up.
  lm.CutScene = engine.CreateObject("CutScene");
  auto* cutCamera = lm.CutScene->AddComponent<eng::Camera>();
  cutCamera->depth = 5;
  auto* flyover = lm.CutScene->AddComponent<CutSceneFlyover>();
  flyover->to = c.tractor.root;
  lm.CutScene->SetActive(false);
  lm.CutSceneWaitTime = 3.f;
  flyover->seconds = lm.CutSceneWaitTime;

  // Records for the paint editor: entry 0 the body, entry 1 the rims. The
  // editor starts after the vehicle manager, so the saved look goes onto the
  // renderers that the manager put in its list.
  eng::GameObject* vmObject = engine.CreateObject("VehicleManager");
  auto* vm = vmObject->AddComponent<game::VehicleManager>();
  vm->ColorController = BuildCustomizationScreen(engine, gm, c.tractor.root).editor;
  game::PlayerData body, rims;
  body.Car = c.tractor.root;
  rims.Car = c.tractor.root;
  for (eng::MeshRenderer* r : c.tractor.bodyMeshes) body.MeshRenderCarbody.push_back(r);
  for (eng::MeshRenderer* r : c.tractor.rimMeshes) rims.MeshRenderCarbody.push_back(r);
  vm->Car_Data = {body, rims};
  gm.vehicleManager = vm;
  // The next-car button goes round the records: one tractor here, so it only
  // moves "SelectedCar" between its body and rims entries.
  if (auto* next = c.objective.nextCarButton->gameObject()->GetComponent<svc::NextCarButton>()) {
    next->carCount = static_cast<int>(vm->Car_Data.size());
  }

  c.levels = engine.CreateObject("Levels");
  c.goals = engine.CreateObject("Goals");
  c.spots = engine.CreateObject("Spots");
  for (std::size_t i = 0; i < layout.trolleySpots.size(); ++i) {
    gm.Trolly_Poisiton.push_back(SpotObject(engine, c.spots, eng::Cat("TrolleyStart", i), layout.trolleySpots[i]));
  }
  return c;
}

// A race inside its level: the opponents wait on their marks until the player
// closes the objective (OK is the start), then drive to their stop zones.
void BuildRace(eng::Engine& engine, Core& c, eng::GameObject* level, const RaceLayout& race) {
  eng::GameObject* root = engine.CreateObject("Race", level);
  int n = 0;
  for (const OpponentLayout& o : race.opponents) {
    OpponentParts opponent = BuildOpponent(engine, root, eng::Cat("Opponent", ++n), o);
    c.objective.okButton->GetComponent<eng::ui::Button>()->onClick.Add(opponent.driver, "StartDriving");
  }
  for (const ZoneLayout& z : race.stopZones) BuildStopZone(engine, root, z);
  BuildFinishLine(engine, root, race.finishLine);
}

// A level: its goal (stop, hide controls, arrive; win sequence; pay) and pickups.
eng::GameObject* BuildLevel(eng::Engine& engine, Core& c, const LevelLayout& l, std::size_t index, bool openWorld) {
  eng::GameObject* level = engine.CreateObject(l.name.empty() ? eng::Cat("Level", index + 1) : l.name, c.levels);
  // One goal per level. It sits beside the level, not in it, so the win hiding
  // every level does not end the sequences of a second entry; it still goes off
  // with its level once they are over (LevelGoal).
  eng::GameObject* goal = BuildGoal(engine, c.goals, l.goal.position, l.goalRadius);
  goal->SetName(eng::Cat("Goal", index + 1));
  goal->AddComponent<GoalWindDown>();
  goal->SetActive(false);
  level->AddComponent<LevelGoal>()->goal = goal;
  auto* lc = goal->GetComponent<game::LevelController>();
  lc->OnStartEvent.Add(lc, "LevelEndingPoint");
  lc->OnMidEvent.Add(c.gm, "WinScene");
  lc->OnEndEvent.Add(lc, "Levelwin");
  if (!openWorld) {
    const eng::audio::ClipPtr coinClip = Clip(engine, "coin");
    const eng::audio::ClipPtr ringClip = Clip(engine, "ring");
    eng::GameObject* pickups = engine.CreateObject("Pickups", level);
    for (const eng::Vec3& p : l.coins) BuildLevelCoin(engine, pickups, p, coinClip);
    for (const eng::Vec3& p : l.rings) BuildRing(engine, pickups, p, ringClip);
  }
  level->SetActive(false);
  eng::GameObject* start = SpotObject(engine, c.spots, eng::Cat("TractorStart", index), l.tractor);
  c.gm->Tracker_Poisiton.push_back(start);
  c.gm->Tracker_Poisiton_Attaching.push_back(SpotObject(engine, c.spots, eng::Cat("TractorAttach", index), l.attach));
  if (!openWorld) {
    // The level opens with its objective: the tractor waits at its start and
    // the driving controls stay away until the player presses OK.
    auto* events = level->AddComponent<LevelStartEvents>();
    events->onLevelStart.Add(c.ui.rccCanvas, "SetActive", eng::Value(false));
    events->onLevelStart.Add(c.gm, "Tracter_Dummy_Position", eng::Value::Of(start));
    if (!l.objective.empty()) events->onLevelStart.Add(c.gm, "DeliverMsg", eng::Value(l.objective));
    events->onLevelStart.Add(c.gm, "Set_Hint", eng::Value(l.hint));
    events->onLevelStart.Add(c.gm, "SetDirectionIndicator", eng::Value::Of(goal));
  }
  if (l.race) BuildRace(engine, c, level, *l.race);
  return level;
}

// The tutorial's steps follow the buttons the hands point at. Each call does
// nothing once "Tutorial" is 1.
void BindTutorialSteps(Core& c) {
  const std::vector<eng::Ref<eng::GameObject>>& buttons = c.gm->AllGamePlayButtons;
  auto clicks = [&](TutorialButton slot) -> eng::SceneEvent& {
    return buttons[static_cast<std::size_t>(slot)]->GetComponent<eng::ui::Button>()->onClick;
  };
  clicks(kHintSlot).Add(c.gm, "TutorialManager", eng::Value(1));
  clicks(kControlsSlot).Add(c.gm, "TutorialManager", eng::Value(2));
  clicks(kNextCarSlot).Add(c.gm, "NextCarChangeTutorial");
  clicks(kGasSlot).Add(c.gm, "OFFGamePlayTutorial");
}

}  // namespace

void BuildTimedScene(eng::Engine& engine, const SceneLayout& layout, Weather weather) {
  const int sceneValue = eng::Prefs::GetInt(game::keys::kSceneValue, 0);
  const char* key = game::LevelKeyFor(sceneValue);
  const int levelIndex = key ? eng::Prefs::GetInt(key, 0) : 0;
  Core c = BuildCore(engine, layout, weather, levelIndex);
  for (std::size_t i = 0; i < layout.levels.size(); ++i) {
    c.lm->Levels.push_back(BuildLevel(engine, c, layout.levels[i], i, false));
  }
  if (layout.scene == kFarmingForest && !c.lm->Levels.empty()) {
    // The first forest level opens with the fly-over, whose end starts the
    // first-play tutorial (nothing once it is finished).
    c.lm->Levels.front()->GetComponent<LevelStartEvents>()->onLevelStart.Add(c.lm, "GameCutScene");
    auto* flyover = c.lm->CutScene->GetComponent<CutSceneFlyover>();
    auto* firstGoal = c.lm->Levels.front()->GetComponent<LevelGoal>();
    if (flyover && firstGoal) flyover->from = firstGoal->goal;
    BindTutorialSteps(c);
  }
  // The HUD shows the level about to start from the first frame on.
  c.lm->ShowLevelToPlay();
  // The hint side panel tells the saved level's hint.
  if (c.ui.hintText) {
    const std::size_t shown = std::min<std::size_t>(static_cast<std::size_t>(std::max(levelIndex, 0)), layout.levels.size() - 1);
    c.ui.hintText->text = layout.levels[shown].hint;
  }
}

void BuildOpenWorldScene(eng::Engine& engine, const SceneLayout& layout) {
  Core c = BuildCore(engine, layout, Weather::Forest, 0, /*timedFarm=*/false);
  OpenWorldCore ow;
  ow.gm = c.gm;
  ow.lm = c.lm;
  ow.ui = &c.ui;
  ow.tractor = c.tractor;
  ow.trolley = c.trolley;
  ow.environment = c.environment;
  ow.rccCam = c.gm->RccCam.get();
  ow.tractorCutScene = c.gm->WinCutScene.get();
  for (std::size_t i = 0; i < layout.levels.size(); ++i) {
    c.lm->Levels.push_back(BuildLevel(engine, c, layout.levels[i], i, true));
    ow.missionGoals.push_back(c.goals->GetChild(i));
  }
  // No countdown runs until a mission starts (its start shows the timer), so the
  // HUD shows no level number or time meanwhile.
  c.lm->Timer->SetActive(false);
  c.lm->Level->SetActive(false);
  BuildOpenWorld(engine, ow, layout);
}

SceneLayout DefaultTimedLayout(const char* scene) {
  SceneLayout s;
  s.scene = scene;
  s.trolleySpots = {Spot{{0.f, 0.6f, -107.f}, 0.f}};
  for (int i = 0; i < 6; ++i) {
    LevelLayout l;
    l.name = eng::Cat("Level", i + 1);
    l.timeLimit = 60.f + 10.f * static_cast<float>(i);
    l.tractor = Spot{{0.f, 1.f, -100.f + 30.f * static_cast<float>(i)}, 0.f};
    l.attach = l.tractor;
    l.goal = Spot{{0.f, 0.f, -60.f + 30.f * static_cast<float>(i)}, 0.f};
    l.coins = {l.tractor.position + eng::Vec3(0.f, 0.f, 15.f)};
    l.rings = {l.tractor.position + eng::Vec3(0.f, 1.f, 25.f)};
    s.levels.push_back(l);
  }
  return s;
}

SceneLayout DefaultOpenWorldLayout() {
  SceneLayout s;
  s.scene = "OpenWorldFarmingForest";
  s.missionTimeLimit = 120.f;
  LevelLayout m;
  m.name = "Mission1";
  m.timeLimit = 120.f;
  m.tractor = Spot{{0.f, 0.5f, 10.f}, 0.f};
  m.attach = m.tractor;
  m.goal = Spot{{138.f, 0.f, 156.f}, 0.f};
  m.goalRadius = 6.f;
  s.levels.push_back(m);
  s.trolleySpots = {Spot{{-24.f, 0.6f, -16.f}, 0.f}};
  s.tractorPickPoints = {Spot{{14.f, 0.f, 34.f}, 180.f}, Spot{{-150.f, 0.f, 110.f}, 90.f}, Spot{{120.f, 0.f, -150.f}, 0.f}};
  s.pickupTruckPickPoints = {Spot{{14.f, 0.f, -14.f}, 180.f}};
  for (float z = -200.f; z <= 200.f; z += 40.f) {
    if (z != 0.f) s.openWorldCoins.push_back({0.f, 1.f, z});
  }
  for (float x = -200.f; x <= 200.f; x += 40.f) {
    if (x != 0.f) s.openWorldCoins.push_back({x, 1.f, 0.f});
  }
  return s;
}

}  // namespace content
