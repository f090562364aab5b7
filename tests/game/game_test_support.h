/*
 * Gives each test its own engine, moves it forward by hand and reads back what was logged. The
 * constructor clears the log and sets up physics, audio and UI before a derived fixture or test
 * creates objects. Time passes only through Frames and Seconds, at a fixed 60 frames per second,
 * so delays can be checked to the frame.
 */
#pragma once
// A headless engine with the game's modules, for the game's unit tests.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "engine/audio/components/audio_source.h"
#include "engine/audio/recording_backend.h"
#include "engine/core/engine.h"
#include "engine/physics/components/physics_system.h"
#include "engine/ui/ui_system.h"
#include "game/level/game_manager.h"
#include "game/level/level_manager.h"

namespace game::testing {

class GameTest : public ::testing::Test {
 protected:
  GameTest() {
    eng::log::SetStderrLevel(eng::LogLevel::Off);
    eng::log::Clear();
    eng::PhysicsSystem::Of(engine);
    auto backend = std::make_unique<eng::audio::RecordingBackend>();
    // Taken before the move, since the audio system owns the backend from then on. The pointer
    // must not be used after the engine is gone.
    recorder = backend.get();
    engine.AddModule(std::make_unique<eng::AudioSystem>(std::move(backend)));
    eng::ui::UiSystem::Of(engine);
  }
  ~GameTest() override { eng::log::SetStderrLevel(eng::LogLevel::Info); }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine.Frame(1.0 / 60.0);
  }
  // Adding 0.5 rounds to the nearest frame, so a product just below a whole number does not lose
  // one; 1.4 seconds gives 84 frames.
  void Seconds(double s) { Frames(static_cast<int>(s * 60.0 + 0.5)); }
  static int LogLines(std::string_view text) {
    int n = 0;
    // Counts matching lines, not matches, so text that occurs twice in one line adds one.
    for (const eng::LogLine& l : eng::log::Lines()) n += l.text.find(text) != std::string::npos;
    return n;
  }

  // A controller and sequencer with every panel the controller touches, as a
  // scene would give them; nothing else (no sound service, no vehicles).
  GameManager* MakeController() {
    auto scope = engine.Build();
    GameManager* gm = engine.CreateObject("GameManager")->AddComponent<GameManager>();
    LevelManager* lm = engine.CreateObject("LevelManager")->AddComponent<LevelManager>();
    // Each manager refers to the other, so both must exist before either link is set.
    gm->LevelManagerRef = lm;
    lm->GameManagerRef = gm;
    // Walks over the addresses of the fields, so that each one receives its own inactive panel.
    for (eng::Ref<eng::GameObject>* panel :
         {&gm->PausePanel, &gm->RccCanvas, &gm->LevelComplete, &gm->LevelFail, &gm->LoadingPanel, &gm->HintBG,
          &gm->ControlsBG, &gm->CustomizationBG, &gm->WeatherBG, &gm->WinCutScene, &gm->Environment, &gm->GerenraCanvas}) {
      *panel = engine.CreateObject("Panel");
      (*panel)->SetActive(false);
    }
    lm->Timer = engine.CreateObject("Timer");
    lm->Level = engine.CreateObject("Banner");
    lm->LevelNumber = engine.CreateObject("Number")->AddComponent<eng::ui::Text>();
    return gm;
  }

  eng::Engine engine;
  eng::audio::RecordingBackend* recorder = nullptr;
};

}  // namespace game::testing
