// Fuzz target: scenario scripts, from bytes, through the headless game. Each
// input is a fresh launch (process state reset, a new engine with the whole
// game on it) with preferences in memory only and a frame budget, so no input
// can hang, write files, open addresses or leave state to the next one.
// Whatever a script does, the game must not crash, and a failing script must
// say where and why in a report with no raw control bytes.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "app/game_setup.h"
#include "app/options.h"
#include "app/runner/script_runner.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/process_state.h"

namespace {

// Two seconds of game: enough to load a scene and play a little of it.
constexpr int64_t kFrameBudget = 120;
constexpr std::size_t kMaxScriptBytes = 16384;

std::unique_ptr<eng::Engine> Launch(const app::Options& opt) {
  eng::EngineConfig config;  // no data folder: nothing touches the disk
  config.seed = 1;
  config.quietStderr = true;
  auto engine = std::make_unique<eng::Engine>(config);
  app::SetUpGame(*engine, opt);
  engine->app().SetUrlLauncher("");  // record addresses, start no browser
  return engine;
}

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  eng::log::SetStderrLevel(eng::LogLevel::Off);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kMaxScriptBytes) return 0;
  const std::string_view script(reinterpret_cast<const char*>(data), size);
  app::Options opt;
  opt.quiet = true;
  opt.seed = 1;
  eng::ResetProcessState();
  std::unique_ptr<eng::Engine> engine = Launch(opt);
  {
    app::ScriptRunner runner(*engine, [&engine](double dt) { engine->Frame(dt); });
    app::AddScriptCommands(runner, *engine);
    runner.SetRelaunch([&]() -> eng::Engine& {
      engine.reset();
      eng::ResetProcessState();
      engine = Launch(opt);
      return *engine;
    });
    runner.SetFrameBudget(kFrameBudget);
    runner.SetQuiet(true);  // the fuzzer's own output matters more
    if (!runner.RunText(script, "fuzz.fhs")) {
      const std::string& report = runner.lastError();
      Check(report.rfind("fuzz.fhs:", 0) == 0);
      Check(report.find("\n  ") != std::string::npos);
      for (char c : report) Check(c == '\n' || static_cast<unsigned char>(c) >= 0x20);
    }
    Check(runner.framesRun() <= kFrameBudget);
  }
  engine.reset();
  eng::ResetProcessState();
  return 0;
}
