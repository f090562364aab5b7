/*
 * Builds a complete game for each test and tears it down afterwards. Scripts go through Run, which
 * drives the engine frame by frame, and a failure's report is then read from error(). Process-wide
 * state is reset before the engine is built and after it is gone, so tests in one binary do not
 * affect each other.
 */
#pragma once
// The whole game headless with a script runner, on a data folder of its own.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>

#include "app/game_setup.h"
#include "app/options.h"
#include "app/runner/script_runner.h"
#include "engine/core/engine.h"
#include "engine/core/process_state.h"

namespace app::testing {

class RunnerTest : public ::testing::Test {
 protected:
  RunnerTest() {
    static std::atomic<int> serial{0};
    // Process id plus serial keeps parallel test processes and successive tests apart.
    dataDir_ = std::filesystem::temp_directory_path() /
               ("fh_runner_test_" + std::to_string(::getpid()) + "_" + std::to_string(serial++));
    std::filesystem::remove_all(dataDir_);
    options_.dataDir = dataDir_;
    options_.quiet = true;
    options_.seed = 1;
    eng::ResetProcessState();
    engine_ = std::make_unique<eng::Engine>(MakeEngineConfig(options_));
    SetUpGame(*engine_, options_);
    // Looks up engine_ at each frame, so frames after a relaunch go to the engine held then.
    runner_ = std::make_unique<ScriptRunner>(*engine_, [this](double dt) { engine_->Frame(dt); });
    AddScriptCommands(*runner_, *engine_);
    runner_->SetRelaunch([this]() -> eng::Engine& { return RelaunchGame(engine_, options_); });
  }
  ~RunnerTest() override {
    // The runner was built on the engine, so it goes first.
    runner_.reset();
    engine_.reset();
    eng::ResetProcessState();
    std::error_code ec;
    // The error_code form reports a failed cleanup without throwing from the destructor.
    std::filesystem::remove_all(dataDir_, ec);
  }

  bool Run(std::string_view script) { return runner_->RunText(script, "test.fhs"); }
  const std::string& error() const { return runner_->lastError(); }
  eng::Engine& engine() { return *engine_; }
  ScriptRunner& runner() { return *runner_; }
  const std::filesystem::path& dataDir() const { return dataDir_; }

 private:
  std::filesystem::path dataDir_;
  Options options_;
  std::unique_ptr<eng::Engine> engine_;
  std::unique_ptr<ScriptRunner> runner_;
};

}  // namespace app::testing
