#include "app/simulate/bot.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <random>

#include <nlohmann/json.hpp>

#include "app/game_setup.h"
#include "app/options.h"
#include "content/level_data.h"
#include "content/register.h"
#include "engine/core/engine.h"
#include "engine/core/process_state.h"
#include "engine/core/scene_event.h"
#include "engine/ui/ui_system.h"
#include "engine/ui/widgets.h"
#include "game/ads/max_ads_manager.h"
#include "game/ads/timer_checker.h"
#include "game/foundation/pref_keys.h"
#include "game/level/game_manager.h"
#include "game/level/level_manager.h"
#include "game/menus/main_menu_manager.h"
#include "services/ads/mediation_sdk.h"
#include "services/analytics/analytics.h"
#include "services/analytics/remote_config.h"
#include "services/vehicle/driving_input.h"
#include "services/vehicle/path_driver.h"

namespace app::simulate {
namespace {

using nlohmann::json;

constexpr const char* kSlotKeys[kSlotCount] = {"banner",   "mrec", "interstitial", "forced_interstitial",
                                               "acting_app_open_interstitial", "rewarded", "app_open"};
constexpr double kLevelStartWindow = 5.0;     // no interstitial this soon after a level starts
constexpr double kOwnAdvertReturn = 1.0;      // a return this soon after the game's own advert closed is its return
constexpr double kReferenceCruiseKmh = 30.0;  // the reference driver's pace (the level paths' tests)
constexpr double kLongestScreenSeconds = 120; // a screen that does not move on in this long is left
constexpr int kBotPointer = 7;                // the bot's finger, apart from the front end's pointers

// The level layouts the gameplay scenes are built from, read once per process.
const content::SceneLayout* LayoutFor(const std::string& scene) {
  static std::map<std::string, std::optional<content::SceneLayout>> cache;
  auto it = cache.find(scene);
  if (it == cache.end()) {
    const char* file = scene == content::kDesert ? "desert.json" : "farming_forest.json";
    std::ifstream in(content::AssetsDir() / "levels" / file, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string error;
    it = cache.emplace(scene, content::ParseSceneLayout(text, &error, file)).first;
  }
  return it->second ? &*it->second : nullptr;
}

// Whether the button runs `op` (with the argument `arg`, when one is given).
bool Calls(const eng::ui::Button& b, std::string_view op, std::optional<int> arg = std::nullopt) {
  for (const eng::EventCall& call : b.onClick.calls()) {
    const std::string_view name = call.operation;
    const bool named = name == op || (name.size() > op.size() && name.ends_with(op) && name[name.size() - op.size() - 1] == '.');
    if (named && (!arg || (call.argument.kind() == eng::ValueKind::Int && call.argument.AsInt() == *arg))) return true;
  }
  return false;
}

class Bot {
 public:
  explicit Bot(const SessionSpec& spec) : spec_(spec), p_(spec.profile), rng_(spec.seed * 0x9E3779B97F4A7C15ull + 17) {}

  SessionResult Run();

 private:
  enum class Stage { Splash, Menu, ModeScreen, Unlocking, LevelScreen, Loading, Objective, Driving, GivingUp, Paused, Result,
                     Skipping, Reload };

  double Uniform(double a, double b) { return a >= b ? a : std::uniform_real_distribution<double>(a, b)(rng_); }
  double Draw(const Range& r) { return Uniform(r.min, r.max); }
  bool Chance(double p) { return p > 0 && std::uniform_real_distribution<double>(0, 1)(rng_) < p; }

  void SetUp();
  void Watch(svc::ads::MediationSdk& sdk);
  Slot SlotOf(const std::string& unit, svc::ads::AdFormat format) const;
  void Displayed(Slot slot);
  void Hidden(Slot slot);
  void Frame();
  void Step();
  // Presses a reachable button bound to `op` (as a tap would); without one, runs
  // the operation on the scene's controller.
  bool Press(const char* op, std::optional<int> arg = std::nullopt);
  // A tap at the button's middle through the UI's hit test, as a finger
  // would; false when something else is there.
  bool Tap(eng::ui::Button& b);
  // Reads and closes the no-video panel; true while it is up.
  bool CloseNoVideoPanel();
  void ChooseMode();
  void MenuStep();
  void CountResults();
  // Counts the game's wins logged since the last look.
  void HearWins();
  void StartDriving();
  void LeaveApp();
  void Enter(Stage stage, double waitSeconds = 0) {
    stage_ = stage;
    stageSince_ = engine_->clock().unscaledTime;
    waitUntil_ = stageSince_ + waitSeconds;
  }
  double Now() const { return engine_->clock().unscaledTime; }
  bool Waited() const { return Now() + 1e-9 >= waitUntil_; }
  bool Stuck() const { return Now() - stageSince_ > kLongestScreenSeconds; }

  const SessionSpec& spec_;
  const Profile& p_;
  std::mt19937_64 rng_;
  std::unique_ptr<eng::Engine> engine_;
  SessionResult r_;
  Stage stage_ = Stage::Splash;
  double stageSince_ = 0, waitUntil_ = 0;
  double length_ = 0;   // the session's wall seconds
  double wall_ = 0;     // wall seconds so far (engine time + away)
  double away_ = 0;
  bool giveUp_ = false;
  double giveUpAt_ = 0;  // metres along the path
  std::string scene_;
  bool timerWasRunning_ = false;
  double lastLevelStart_ = -1e9;  // engine seconds
  double lastClose_ = -1e9;       // engine seconds: an interstitial or rewarded advert closed
  double lastOwnClose_ = -1e9;    // engine seconds: any own full-screen advert closed
  double lastInterstitialAt_ = -1;  // wall seconds
  bool ownCloseReturn_ = false;
  double advertGoneAt_ = 0, reaction_ = 0;
  double noVideoSince_ = -1, noVideoRead_ = 0;
  bool forest_ = true;
  int level_ = 0;
  int unlockTries_ = 0;
  bool completeShown_ = false, failShown_ = false;
  std::size_t eventsHeard_ = 0;
};

void Bot::SetUp() {
  Options opt;
  opt.headless = true;
  opt.quiet = true;
  opt.seed = spec_.seed;
  eng::EngineConfig config;  // no data folder: the session's saves stay in memory
  config.seed = spec_.seed;
  engine_ = std::make_unique<eng::Engine>(config);
  SetUpGame(*engine_, opt);
  engine_->app().SetUrlLauncher("");
  // The remote configuration's server serves the session's values; the game
  // fetches them and writes them into its interval settings itself.
  {
    svc::RemoteConfig& remote = svc::RemoteConfig::DefaultInstance();
    svc::RemoteServer server = remote.server().value_or(svc::RemoteServer{});
    const RemoteValues& v = spec_.remote;
    auto number = [](double d) { return nlohmann::json(d).dump(); };
    if (v.minInterval) server.values["Min_Ads_Interval"] = number(*v.minInterval);
    if (v.forcedInterval) server.values["Forced_Ads_Interval"] = number(*v.forcedInterval);
    if (v.hideAds) server.values["Hide_Ads"] = *v.hideAds ? "true" : "false";
    if (v.hideMenuAds) server.values["Hide_Menu_Ads"] = *v.hideMenuAds ? "true" : "false";
    remote.SetServer(server);
  }
  auto& sdk = svc::ads::MediationSdk::Of(*engine_);
  svc::ads::SdkSettings settings = spec_.sdk;
  settings.seed = spec_.seed ^ 0x5DEECE66Dull;
  sdk.Configure(settings);
  sdk.SetInteractive(false);
  Watch(sdk);

  // A returning player has played the tutorial, opened both modes and won some levels.
  eng::PrefStore& prefs = engine_->prefs();
  prefs.SetInt(game::keys::kTutorial, 1);
  if (Chance(p_.returning)) {
    prefs.SetInt(game::keys::kMode2Unlock, 1);
    prefs.SetInt(game::keys::kMode3Unlock, 1);
    std::uniform_int_distribution<int> levels(0, p_.returningLevelsMax);
    prefs.SetInt(game::LevelKeyFor(game::scene_value::kFarmingForest), levels(rng_));
    prefs.SetInt(game::LevelKeyFor(game::scene_value::kDesert), levels(rng_));
    prefs.SetInt(game::keys::kCoin, 600 * std::uniform_int_distribution<int>(0, 20)(rng_));
  }
  length_ = Draw(p_.sessionMinutes) * 60.0;
  engine_->scenes().Load(0);
  Enter(Stage::Splash);
}

Slot Bot::SlotOf(const std::string& unit, svc::ads::AdFormat format) const {
  using F = svc::ads::AdFormat;
  switch (format) {
    case F::Banner: return Slot::Banner;
    case F::MRec: return Slot::MRec;
    case F::Rewarded: return Slot::Rewarded;
    case F::AppOpen: return Slot::AppOpen;
    case F::Interstitial: break;
  }
  if (game::MaxAdsManager* ads = game::MaxAdsManager::instance.get()) {
    if (unit == ads->ForcedInterstitial_id) return Slot::Forced;
    if (unit == ads->Interstitial_ActingAppOpen_id) return Slot::ActingAppOpen;
  }
  return Slot::Interstitial;
}

void Bot::Watch(svc::ads::MediationSdk& sdk) {
  using F = svc::ads::AdFormat;
  auto fullscreen = [this](svc::ads::FullscreenNotifications& n, F format) {
    n.displayed.Add([this, format](const std::string& unit, const svc::ads::AdInfo&) { Displayed(SlotOf(unit, format)); });
    n.hidden.Add([this, format](const std::string& unit, const svc::ads::AdInfo&) { Hidden(SlotOf(unit, format)); });
    n.revenuePaid.Add([this, format](const std::string& unit, const svc::ads::AdInfo& info) {
      // The impression itself was counted at "displayed"; its revenue joins it.
      const Slot slot = SlotOf(unit, format);
      for (auto it = r_.impressions.rbegin(); it != r_.impressions.rend(); ++it) {
        if (it->slot == slot) {
          it->revenue += info.revenue;
          return;
        }
      }
    });
  };
  fullscreen(sdk.interstitial, F::Interstitial);
  fullscreen(sdk.rewarded, F::Rewarded);
  fullscreen(sdk.appOpen, F::AppOpen);
  sdk.rewarded.rewardReceived.Add([this](const std::string&, const svc::ads::AdReward&, const svc::ads::AdInfo&) { ++r_.rewards; });
  auto view = [this](svc::ads::ViewNotifications& n, Slot slot) {
    n.revenuePaid.Add([this, slot](const std::string&, const svc::ads::AdInfo& info) {
      r_.impressions.push_back({wall_, slot, info.revenue});
    });
  };
  view(sdk.banner, Slot::Banner);
  view(sdk.mrec, Slot::MRec);
}

void Bot::Displayed(Slot slot) {
  r_.impressions.push_back({wall_, slot, 0.0});
  const bool interstitial = slot == Slot::Interstitial || slot == Slot::Forced || slot == Slot::ActingAppOpen;
  if (interstitial) {
    if (lastInterstitialAt_ >= 0) r_.interstitialGaps.push_back(wall_ - lastInterstitialAt_);
    lastInterstitialAt_ = wall_;
    const game::TimerChecker* t = game::TimerChecker::Instance.get();
    if (t && Now() - lastClose_ + 1e-6 < t->AdsTimer) {
      ++r_.breaches.minInterval;
      ++r_.breaches.minIntervalBy[static_cast<std::size_t>(slot)];
    }
    if (Now() - lastLevelStart_ < kLevelStartWindow) ++r_.breaches.nearLevelStart;
  }
  if ((slot == Slot::AppOpen || slot == Slot::ActingAppOpen) && ownCloseReturn_) ++r_.breaches.appOpenAfterOwn;
}

void Bot::Hidden(Slot slot) {
  if (slot == Slot::Interstitial || slot == Slot::Forced || slot == Slot::ActingAppOpen || slot == Slot::Rewarded) {
    lastClose_ = Now();
  }
  if (slot != Slot::AppOpen && slot != Slot::ActingAppOpen) {
    lastOwnClose_ = Now();
    ownCloseReturn_ = true;  // the focus gain that follows is the advert's, not the player's
  }
}

bool Bot::Tap(eng::ui::Button& b) {
  auto& ui = eng::ui::UiSystem::Of(*engine_);
  const auto rect = ui.ComputeLayout().RectOf(b.gameObject());
  if (!rect || rect->empty() || ui.WidgetAt(rect->center()) != &b) return false;
  ui.PointerDown(rect->center(), kBotPointer);
  ui.PointerUp(rect->center(), kBotPointer);
  return true;
}

bool Bot::Press(const char* op, std::optional<int> arg) {
  eng::ui::Button* covered = nullptr;
  for (eng::ui::Button* b : engine_->FindObjectsOfType<eng::ui::Button>()) {
    if (!(b->IsInteractable() && b->gameObject()->activeInHierarchy() && Calls(*b, op, arg))) continue;
    if (Tap(*b)) return true;
    if (!covered) covered = b;
  }
  if (covered) {
    // Something lies over the button (or it is off the screen): a player
    // could not tap it. Counted, and pressed all the same so the session goes on.
    ++r_.bot.coveredTaps;
    covered->Press();
    return true;
  }
  // A screen without that button: what the button would have run.
  if (game::GameManager* gm = game::GameManager::Instance.get()) {
    std::string error;
    return eng::CallOperation(gm, op, arg ? eng::Value(*arg) : eng::Value(), &error);
  }
  return false;
}

// The "No Video Available" panel covers every screen until its OK is tapped.
bool Bot::CloseNoVideoPanel() {
  game::MaxAdsManager* ads = game::MaxAdsManager::instance.get();
  eng::GameObject* panel = ads ? ads->noAd.get() : nullptr;
  if (!panel || !panel->activeInHierarchy()) {
    noVideoSince_ = -1;
    return false;
  }
  if (noVideoSince_ < 0) noVideoSince_ = Now(), noVideoRead_ = Uniform(1.0, 2.5);
  if (Now() - noVideoSince_ < noVideoRead_) return true;
  for (eng::ui::Button* ok : panel->GetComponentsInChildren<eng::ui::Button>()) {
    if (!ok->IsInteractable()) continue;
    ++r_.bot.noVideoPanels;
    if (!Tap(*ok)) {
      ++r_.bot.coveredTaps;
      ok->Press();
    }
    break;
  }
  noVideoSince_ = -1;
  return panel->activeInHierarchy();
}

void Bot::ChooseMode() {
  forest_ = Chance(p_.forestShare);
  const int sceneValue = forest_ ? game::scene_value::kFarmingForest : game::scene_value::kDesert;
  const content::SceneLayout* layout = LayoutFor(forest_ ? content::kFarmingForest : content::kDesert);
  const int count = layout ? static_cast<int>(layout->levels.size()) : 1;
  level_ = std::clamp(engine_->prefs().GetInt(game::LevelKeyFor(sceneValue), 0), 0, std::max(0, count - 1));
  if (level_ > 0 && Chance(p_.replayEarlier)) level_ = std::uniform_int_distribution<int>(0, level_ - 1)(rng_);
  scene_ = forest_ ? content::kFarmingForest : content::kDesert;
  unlockTries_ = 0;
}

// The menu as a player goes through it: Play, the mode (two rewarded videos
// open a locked one), Next, the level, Play.
void Bot::MenuStep() {
  game::MainMenuManager* mm = game::MainMenuManager::menuManager.get();
  const char* modeOp = forest_ ? "Load_FarmingForest_Hill" : "Load_DesertOpenWorldFarmingMode";
  const char* lockKey = forest_ ? game::keys::kMode2Unlock : game::keys::kMode3Unlock;
  switch (stage_) {
    case Stage::Menu:
      if (!Waited()) return;
      ChooseMode();
      if (!mm) {
        // No menu controller (a menu without one): load the level as the level list would.
        const int sceneValue = forest_ ? game::scene_value::kFarmingForest : game::scene_value::kDesert;
        engine_->prefs().SetInt(game::keys::kSceneValue, sceneValue);
        engine_->prefs().SetInt(game::LevelKeyFor(sceneValue), level_);
        engine_->scenes().Load(scene_);
        Enter(Stage::Loading);
        return;
      }
      if (!(mm->ModeSelection && mm->ModeSelection->activeInHierarchy())) Press("ShowModeScreen");
      Enter(Stage::ModeScreen, Uniform(0.5, 1.5));
      return;
    case Stage::ModeScreen:
      if (!Waited()) return;
      Press(modeOp);
      if (engine_->prefs().GetInt(lockKey, 0) == 1) {
        Press("ShowLevelSelectionUI");
        Enter(Stage::LevelScreen, Uniform(0.5, 2));
      } else {
        // A locked mode: its button asked for a rewarded video.
        ++unlockTries_;
        Enter(Stage::Unlocking, 1.0);
      }
      return;
    case Stage::Unlocking:
      if (svc::ads::MediationSdk::Of(*engine_).fullscreen() || !Waited()) return;
      if (engine_->prefs().GetInt(lockKey, 0) == 1 || unlockTries_ < 12) {
        // The next press asks for the next video (or, open now, moves on).
        Enter(Stage::ModeScreen, engine_->prefs().GetInt(lockKey, 0) == 1 ? 0.5 : Uniform(2, 5));
      } else {
        // No videos to be had: the other mode, later.
        Enter(Stage::Menu, Draw(p_.menuSeconds));
      }
      return;
    case Stage::LevelScreen:
      if (!Waited()) return;
      Press(forest_ ? "SelectLevel_CliffsideCargo_Farming" : "SelectLevel_DownHill_Desert", level_);
      Press("LoadNextScene");
      Enter(Stage::Loading);
      return;
    default: return;
  }
}

void Bot::HearWins() {
  const std::vector<svc::AnalyticsEvent>& events = svc::Analytics::Events();
  if (eventsHeard_ > events.size()) eventsHeard_ = 0;  // the events were cleared
  for (; eventsHeard_ < events.size(); ++eventsHeard_) {
    if (events[eventsHeard_].name == "LevelWin") ++r_.bot.wins;
  }
}

void Bot::CountResults() {
  // Results as the panels show them, whatever the bot was doing (a level can
  // run out of time under the 10 s of a restart's loading screen).
  game::GameManager* gm = game::GameManager::Instance.get();
  const bool complete = gm && gm->LevelComplete && gm->LevelComplete->activeInHierarchy();
  const bool fail = gm && gm->LevelFail && gm->LevelFail->activeInHierarchy();
  if (complete && !completeShown_) ++r_.bot.winPanels;
  if (fail && !failShown_) {
    // The countdown ran out ("LevelFailed"), or the red tractor finished first.
    game::LevelManager* lm = game::LevelManager::Instance.get();
    ++(lm && lm->remainingTime <= 0.f ? r_.bot.fails : r_.bot.racesLost);
  }
  completeShown_ = complete;
  failShown_ = fail;
}

void Bot::StartDriving() {
  game::GameManager* gm = game::GameManager::Instance.get();
  game::LevelManager* lm = game::LevelManager::Instance.get();
  if (!gm || !lm || !gm->Tracketer) return;
  ++r_.bot.levels;
  const content::SceneLayout* layout = LayoutFor(scene_);
  const int index = lm->CurrentLevel - 1;
  std::vector<svc::PathPoint> path;
  if (layout && index >= 0 && index < static_cast<int>(layout->levels.size())) {
    for (const content::WayPoint& w : layout->levels[static_cast<std::size_t>(index)].path) path.push_back({w.position, w.speedKmh});
  }
  auto* driver = gm->Tracketer->GetComponent<svc::PathDriver>();
  if (!driver) driver = gm->Tracketer->AddComponent<svc::PathDriver>();
  driver->settings.cruiseKmh = static_cast<float>(kReferenceCruiseKmh * Draw(p_.skill));
  driver->SetPath(path);
  giveUp_ = Chance(p_.fail);
  giveUpAt_ = giveUp_ ? Uniform(0.1, 0.7) * driver->follower().length() : 0;
  Enter(Stage::Driving);
}

void Bot::LeaveApp() {
  ++r_.bot.leaves;
  auto& app = engine_->app();
  app.NotifyFocus(false);
  app.NotifyPause(true);
  // The game does not run while it is in the background: no frames, only time.
  const double away = Draw(p_.awaySeconds);
  away_ += away;
  wall_ += away;
  ownCloseReturn_ = false;
  app.NotifyPause(false);
  app.NotifyFocus(true);
}

void Bot::Frame() {
  const double dt = spec_.frameSeconds;
  engine_->Frame(dt);
  ++r_.frames;
  wall_ += dt;
  if (ownCloseReturn_ && Now() - lastOwnClose_ > kOwnAdvertReturn) ownCloseReturn_ = false;
  CountResults();
  HearWins();
  if (game::LevelManager* lm = game::LevelManager::Instance.get()) {
    if (lm->isTimerRunning && !timerWasRunning_) lastLevelStart_ = Now();
    timerWasRunning_ = lm->isTimerRunning;
  } else {
    timerWasRunning_ = false;
  }
}

void Bot::Step() {
  auto& sdk = svc::ads::MediationSdk::Of(*engine_);
  // The "Loading advert..." image covers the screen as the advert does.
  game::MaxAdsManager* ads = game::MaxAdsManager::instance.get();
  const bool covered = sdk.fullscreen() != nullptr || (ads && ads->adloadingImage && ads->adloadingImage->activeInHierarchy());
  // A player takes a moment after an advert has gone before the next tap.
  if (covered) advertGoneAt_ = -1;
  else if (advertGoneAt_ < 0) advertGoneAt_ = Now(), reaction_ = Uniform(0.4, 1.2);
  const bool advertUp = covered || Now() - advertGoneAt_ < reaction_;
  if (!advertUp && CloseNoVideoPanel()) return;
  game::GameManager* gm = game::GameManager::Instance.get();
  game::LevelManager* lm = game::LevelManager::Instance.get();
  const std::string& scene = engine_->scenes().active().name;
  auto* driver = gm && gm->Tracketer ? gm->Tracketer->GetComponent<svc::PathDriver>() : nullptr;
  // Under a full-screen advert nobody drives.
  if (driver) {
    const bool wheel = !advertUp && stage_ == Stage::Driving;
    if (driver->enabled() != wheel) driver->SetEnabled(wheel);
  }

  switch (stage_) {
    case Stage::Splash:
      if (scene == content::kMainMenu) Enter(Stage::Menu, Draw(p_.menuSeconds));
      break;
    case Stage::Menu:
    case Stage::ModeScreen:
    case Stage::Unlocking:
    case Stage::LevelScreen:
      if (advertUp && stage_ != Stage::Unlocking) break;
      if (scene != content::kMainMenu) {
        Enter(Stage::Loading);
        break;
      }
      if (Stuck()) {
        Enter(Stage::Menu, Draw(p_.menuSeconds));
        break;
      }
      MenuStep();
      break;
    case Stage::Loading:
    case Stage::Reload:
      if (scene == scene_ && gm && gm->OkBtn && gm->OkBtn->activeInHierarchy() && lm && lm->isTimerRunning) {
        Enter(Stage::Objective, Draw(p_.readSeconds));
      } else if (scene == content::kMainMenu && stage_ == Stage::Reload) {
        Enter(Stage::Menu, Draw(p_.menuSeconds));
      } else if (Stuck()) {
        engine_->scenes().Load(content::kMainMenu);
        Enter(Stage::Reload);
      }
      break;
    case Stage::Objective:
      if (advertUp || !Waited()) break;
      Press("ObjectiveClose");
      StartDriving();
      break;
    case Stage::Driving: {
      if (!gm || !lm) {
        Enter(Stage::Reload);
        break;
      }
      if ((gm->LevelComplete && gm->LevelComplete->activeInHierarchy()) ||
          (gm->LevelFail && gm->LevelFail->activeInHierarchy())) {
        Enter(Stage::Result, Draw(p_.resultSeconds));
        break;
      }
      if (advertUp || gm->Win) break;
      const double dt = spec_.frameSeconds;
      if (giveUp_ && driver && driver->progress >= giveUpAt_) {
        // Giving up: off the throttle, on the brake, until the time runs out.
        driver->SetEnabled(false);
        svc::DrivingInput::Of(svc::InputSource::Script).brake = 1.f;
        Enter(Stage::GivingUp);
      } else if (Chance(p_.pausePerSecond * dt)) {
        ++r_.bot.pauses;
        Press("Pause");
        Enter(Stage::Paused, Draw(p_.pauseSeconds));
      } else if (Chance(p_.leaveAppPerSecond * dt)) {
        LeaveApp();
      } else if (Chance(p_.restartPerSecond * dt)) {
        ++r_.bot.restarts;
        Press("Pause");
        Press("Restart");
        ++r_.bot.pauses;
        Enter(Stage::Reload);
      } else if (Chance(p_.homePerSecond * dt)) {
        ++r_.bot.homes;
        Press("Pause");
        Press("Home");
        ++r_.bot.pauses;
        Enter(Stage::Reload);
      }
      break;
    }
    case Stage::GivingUp:
      if (gm && ((gm->LevelFail && gm->LevelFail->activeInHierarchy()) ||
                 (gm->LevelComplete && gm->LevelComplete->activeInHierarchy()))) {
        svc::DrivingInput::Of(svc::InputSource::Script) = svc::DriveAxes{};
        Enter(Stage::Result, Draw(p_.resultSeconds));
      } else if (!gm || Stuck()) {
        svc::DrivingInput::Of(svc::InputSource::Script) = svc::DriveAxes{};
        Enter(Stage::Reload);
      }
      break;
    case Stage::Paused:
      if (!Waited()) break;
      Press("Resume");
      Enter(Stage::Driving);
      break;
    case Stage::Result: {
      if (advertUp || !Waited() || !gm) break;
      const bool won = gm->LevelComplete && gm->LevelComplete->activeInHierarchy();
      if (won) {
        if (Chance(p_.nextAfterWin)) {
          ++r_.bot.nexts;
          Press("Next");
        } else {
          ++r_.bot.homes;
          Press("Home");
        }
        Enter(Stage::Reload);
        break;
      }
      const double roll = Uniform(0, 1);
      if (roll < p_.skipAfterFail) {
        ++r_.bot.skips;
        // The skip button asks for a rewarded video whose reward restarts the level.
        if (ads && ads->isRewardedVideoAvailable()) {
          eng::Ref<game::GameManager> target(gm);
          ads->ShowRewardedVideo([this, target] {
            // The reward runs the restart.
            ++r_.bot.skipVideosWatched;
            ++r_.bot.restarts;
            if (auto* g = target.get()) g->SkipLevelByWatchViedoAD();
          });
          Enter(Stage::Skipping);
        } else {
          // No video to be had: the no-advert panel, and the player restarts.
          ++r_.bot.restarts;
          Press("Restart");
          Enter(Stage::Reload);
        }
      } else if (roll < p_.skipAfterFail + p_.restartAfterFail) {
        ++r_.bot.restarts;
        Press("Restart");
        Enter(Stage::Reload);
      } else {
        ++r_.bot.homes;
        Press("Home");
        Enter(Stage::Reload);
      }
      break;
    }
    case Stage::Skipping:
      // The video plays; its reward restarts the level (a video closed early restarts nothing).
      if (advertUp) break;
      if (gm && gm->LoadingPanel && gm->LoadingPanel->activeInHierarchy()) {
        Enter(Stage::Reload);
      } else if (Now() - stageSince_ > 2.0) {
        // The video failed to play or closed without its reward: the player restarts.
        ++r_.bot.restarts;
        Press("Restart");
        Enter(Stage::Reload);
      }
      break;
  }
}

SessionResult Bot::Run() {
  r_.index = spec_.index;
  r_.seed = spec_.seed;
  eng::ResetProcessState();
  SetUp();
  while (wall_ < length_) {
    Step();
    Frame();
  }
  if (game::TimerChecker* t = game::TimerChecker::Instance.get()) {
    r_.minInterval = t->AdsTimer;
    r_.forcedInterval = t->GamePlayAdInterval;
  }
  r_.seconds = wall_;
  r_.awaySeconds = away_;
  GameCounts& g = r_.game;
  g.levelWin = svc::Analytics::Count("LevelWin");
  g.levelFailed = svc::Analytics::Count("LevelFailed");
  g.pause = svc::Analytics::Count("Pause");
  g.restart = svc::Analytics::Count("Restart_Game");
  g.home = svc::Analytics::Count("Home");
  g.next = svc::Analytics::Count("Next");
  g.adImpressionEvents = svc::Analytics::Count("ad_impression");
  if (game::MaxAdsManager* ads = game::MaxAdsManager::instance.get()) g.impressionsReported = ads->impressionsReported();
  svc::DrivingInput::Clear();
  engine_.reset();
  eng::ResetProcessState();
  return std::move(r_);
}

}  // namespace

const char* SlotKey(Slot slot) { return kSlotKeys[static_cast<int>(slot)]; }

const char* SlotFormat(Slot slot) {
  switch (slot) {
    case Slot::Banner: return "banner";
    case Slot::MRec: return "mrec";
    case Slot::Rewarded: return "rewarded";
    case Slot::AppOpen: return "app_open";
    default: return "interstitial";
  }
}

SessionResult RunSession(const SessionSpec& spec) {
  Bot bot(spec);
  return bot.Run();
}

std::string EncodeResult(const SessionResult& r) {
  json j;
  j["index"] = r.index;
  j["seed"] = r.seed;
  j["seconds"] = r.seconds;
  j["away"] = r.awaySeconds;
  j["frames"] = r.frames;
  json imps = json::array();
  for (const Impression& i : r.impressions) imps.push_back({i.at, static_cast<int>(i.slot), i.revenue});
  j["impressions"] = std::move(imps);
  j["gaps"] = r.interstitialGaps;
  j["rewards"] = r.rewards;
  const Breaches& b = r.breaches;
  j["breaches"] = {b.minInterval, b.nearLevelStart, b.appOpenAfterOwn};
  j["minIntervalBy"] = b.minIntervalBy;
  const BotCounts& c = r.bot;
  j["bot"] = {c.levels, c.wins, c.fails, c.pauses, c.restarts, c.homes, c.nexts, c.skips, c.leaves, c.skipVideosWatched,
              c.racesLost, c.coveredTaps, c.noVideoPanels, c.winPanels};
  const GameCounts& g = r.game;
  j["game"] = {g.levelWin, g.levelFailed, g.pause, g.restart, g.home, g.next, g.impressionsReported, g.adImpressionEvents};
  j["intervals"] = {r.minInterval, r.forcedInterval};
  j["error"] = r.error;
  return j.dump();
}

bool DecodeResult(const std::string& line, SessionResult& r) {
  json j = json::parse(line, nullptr, false);
  if (!j.is_object()) return false;
  try {
    r.index = j.at("index").get<int>();
    r.seed = j.at("seed").get<uint64_t>();
    r.seconds = j.at("seconds").get<double>();
    r.awaySeconds = j.at("away").get<double>();
    r.frames = j.at("frames").get<int64_t>();
    for (const json& i : j.at("impressions")) {
      const int slot = i.at(1).get<int>();
      if (slot < 0 || slot >= kSlotCount) return false;
      r.impressions.push_back({i.at(0).get<double>(), static_cast<Slot>(slot), i.at(2).get<double>()});
    }
    r.interstitialGaps = j.at("gaps").get<std::vector<double>>();
    r.rewards = j.at("rewards").get<int>();
    const json& b = j.at("breaches");
    r.breaches.minInterval = b.at(0).get<int>();
    r.breaches.nearLevelStart = b.at(1).get<int>();
    r.breaches.appOpenAfterOwn = b.at(2).get<int>();
    r.breaches.minIntervalBy = j.at("minIntervalBy").get<std::array<int, kSlotCount>>();
    const json& c = j.at("bot");
    BotCounts& bc = r.bot;
    int* bf[] = {&bc.levels, &bc.wins, &bc.fails, &bc.pauses, &bc.restarts, &bc.homes, &bc.nexts, &bc.skips, &bc.leaves,
                 &bc.skipVideosWatched, &bc.racesLost, &bc.coveredTaps, &bc.noVideoPanels, &bc.winPanels};
    for (std::size_t i = 0; i < std::size(bf); ++i) *bf[i] = c.at(i).get<int>();
    const json& g = j.at("game");
    GameCounts& gc = r.game;
    int* gf[] = {&gc.levelWin, &gc.levelFailed, &gc.pause, &gc.restart, &gc.home, &gc.next, &gc.impressionsReported,
                 &gc.adImpressionEvents};
    for (std::size_t i = 0; i < std::size(gf); ++i) *gf[i] = g.at(i).get<int>();
    r.minInterval = j.at("intervals").at(0).get<float>();
    r.forcedInterval = j.at("intervals").at(1).get<float>();
    r.error = j.at("error").get<std::string>();
  } catch (const std::exception&) {
    return false;
  }
  return true;
}

}  // namespace app::simulate
