#include "app/game_setup.h"

#include <cstdio>

#include "app/replay/recorder.h"
#include "app/runner/ads_commands.h"
#include "app/runner/game_commands.h"
#include "app/runner/script_runner.h"
#include "app/runner/ui_commands.h"
#include "content/foundation/save_notice.h"
#include "content/register.h"
#include "content/services/analytics_startup.h"
#include "game/ads/ad_revenue_reports.h"
#include "engine/audio/components/audio_source.h"
#include "engine/audio/recording_backend.h"
#include "engine/core/engine.h"
#include "engine/core/task_pool.h"
#include "engine/core/process_state.h"
#include "engine/core/worker_clock.h"
#include "engine/physics/components/physics_system.h"
#include "engine/render/model/render_model.h"
#include "engine/tween/tween.h"
#include "engine/ui/ui_system.h"
#include "services/ads/mediation_sdk.h"
#include "services/analytics/analytics.h"
#include "services/analytics/remote_config.h"
#include "services/analytics/service_app.h"
#include "services/solar/solar_sdk.h"

namespace app {

void SetUpGame(eng::Engine& engine, const Options& opt, std::unique_ptr<eng::audio::AudioBackend> audio) {
  if (!audio) audio = std::make_unique<eng::audio::RecordingBackend>();
  // Physics first: its steps run before the other modules' per-frame work.
  eng::PhysicsSystem::Of(engine);
  engine.AddModule(std::make_unique<eng::AudioSystem>(std::move(audio)));
  eng::ui::UiSystem::Of(engine);
  eng::RenderModule::Of(engine);
  eng::tween::Tweens::Of(engine);
  eng::WorkerClock::Of(engine);
  // The ad SDK stand-in: scripted unless the data folder's ads_sdk.json says otherwise.
  svc::ads::MediationSdk& ads = svc::ads::MediationSdk::Of(engine);
  ads.Configure(svc::ads::LoadSdkSettings(engine.dataDir().empty() ? std::filesystem::path()
                                                                    : engine.dataDir() / svc::ads::kSettingsFileName));
  ads.SetInteractive(!opt.headless && !opt.offscreen && opt.script.empty());
  engine.AddModule(std::make_unique<content::SaveProblemNotice>(engine));
  svc::Analytics::Clear();
  svc::Analytics::SetLogFile(engine.dataDir().empty() ? std::filesystem::path() : engine.dataDir() / "events.jsonl");
  // The analytics service's replies come in the engine's real time; its
  // server is a file (docs/remote_config.md).
  svc::ServiceClock::Of(engine);
  eng::TaskPoolFrameSync::Of(engine);
  svc::CrashReporting::Reset();
  svc::RemoteConfig& remote = svc::RemoteConfig::DefaultInstance();
  remote.Reset();
  remote.SetServer(svc::RemoteConfig::LoadServer(content::RemoteServerFile(engine.dataDir())));
  svc::solar::SolarSdk::Instance().Reset();
  svc::solar::SolarSdk::Instance().SetDataDir(engine.dataDir());
  game::InstallRevenueReporting();
  content::RegisterScenes(engine);
  // Runs without a person at the window only record the addresses a link
  // button opens, rather than starting a browser.
  if (opt.headless || opt.offscreen || !opt.script.empty()) engine.app().SetUrlLauncher({});
  replay::Recorder::Attach(engine, opt);
}

eng::Engine& RelaunchGame(std::unique_ptr<eng::Engine>& engine, const Options& opt,
                          std::unique_ptr<eng::audio::AudioBackend> audio) {
  // A write already handed to the writer finishes (its file replace is atomic
  // either way); what was not handed over yet is lost, as in a kill.
  if (engine) engine->prefs().WaitForWrites();
  const bool unsaved = engine && engine->prefs().dirty();
  engine.reset();
  eng::ResetProcessState();
  engine = std::make_unique<eng::Engine>(MakeEngineConfig(opt));
  SetUpGame(*engine, opt, std::move(audio));
  eng::LogInfo(unsaved ? "Relaunched; the preference changes that were never saved are lost"
                       : "Relaunched from the saved state");
  if (!opt.scene.empty()) engine->scenes().Load(opt.scene);
  return *engine;
}

void AddScriptCommands(ScriptRunner& runner, eng::Engine& engine) {
  AddUiCommands(runner, engine);
  AddGameCommands(runner, engine);
  AddAdsCommands(runner, engine);
}

}  // namespace app
