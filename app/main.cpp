// farmhaul: the game. With --headless it runs the same game with no window,
// GL or audio device, on fixed frames of 1/60 s, optionally playing a
// scenario script (docs/scenarios.md).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "app/game_setup.h"
#include "app/options.h"
#include "app/replay/recorder.h"
#include "app/replay/replay_host.h"
#include "app/simulate/simulate.h"
#include "app/runner/script_runner.h"
#include "engine/core/engine.h"

namespace {

int RunHeadless(const app::Options& opt) {
  auto engine = std::make_unique<eng::Engine>(app::MakeEngineConfig(opt));
  app::SetUpGame(*engine, opt);
  // --realtime sleeps out the rest of each frame, so a kill lands at a moment of
  // play as it would in the window.
  using Clock = std::chrono::steady_clock;
  Clock::time_point next = Clock::now();
  auto frame = [&engine, &next, realtime = opt.realtime](double dt) {
    engine->Frame(dt);
    if (!realtime) {
      // Frames come far faster than a disk writes; letting a background write
      // finish before the next frame keeps scripted runs the same every time.
      engine->prefs().WaitForWrites();
      return;
    }
    next += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(dt));
    std::this_thread::sleep_until(next);
  };
  app::ScriptRunner runner(*engine, frame);
  app::AddScriptCommands(runner, *engine);
  runner.SetRelaunch([&]() -> eng::Engine& {
    app::RelaunchGame(engine, opt);
    if (!opt.scene.empty()) frame(app::ScriptRunner::kFrameSeconds);
    next = Clock::now();
    return *engine;
  });

  if (!opt.scene.empty()) {
    if (!engine->scenes().Load(opt.scene)) return 2;
    runner.StepFrames(1);
  }
  int status = 0;
  if (!opt.script.empty()) {
    status = runner.RunFile(opt.script) ? 0 : 1;
  } else {
    if (opt.scene.empty()) {
      engine->scenes().Load(0);
      runner.StepFrames(1);
    }
    const long long frames = static_cast<long long>(opt.seconds * 60.0 + 0.5);
    for (long long i = 0; i < frames && !engine->app().quitRequested(); ++i) runner.StepFrames(1);
    std::fprintf(stderr, "headless run ended after %lld frames in scene '%s'\n",
                 static_cast<long long>(runner.framesRun()), engine->scenes().active().name.c_str());
  }
  engine->app().NotifyQuit();
  if (!app::replay::Recorder::Finish(*engine) && status == 0) status = 1;
  eng::log::Flush();
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::string(argv[1]) == "simulate-ads") {
    return app::simulate::SimulateMain(std::vector<std::string>(argv + 2, argv + argc));
  }
  app::Options opt;
  std::string error;
  if (!app::ParseOptions(argc, argv, opt, &error)) {
    std::fprintf(stderr, "farmhaul: %s\n%s", error.c_str(), app::Usage());
    return 2;
  }
  if (opt.help) {
    std::fputs(app::Usage(), stdout);
    return 0;
  }
  // A recording names its seed, so the replay draws the same numbers.
  if (!opt.record.empty() && opt.seed == 0) opt.seed = (static_cast<uint64_t>(std::random_device{}()) << 20) | 1;
  if (opt.headless && !opt.replay.empty()) return app::replay::RunReplayHeadless(opt);
  if (opt.headless) return RunHeadless(opt);
  return app::RunWindowed(opt);
}
