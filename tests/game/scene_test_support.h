#pragma once
// A headless game with its real scenes: the modules the game runs with, the
// scene builders, and helpers to load a gameplay scene from chosen saves and
// step it.
#include <gtest/gtest.h>

#include <string>

#include "content/register.h"
#include "engine/audio/components/audio_source.h"
#include "engine/audio/recording_backend.h"
#include "engine/core/engine.h"
#include "engine/physics/components/physics_system.h"
#include "engine/render/model/render_model.h"
#include "engine/tween/tween.h"
#include "engine/ui/ui_system.h"
#include "game/level/game_manager.h"
#include "services/analytics/analytics.h"
#include "services/vehicle/driving_input.h"

namespace game::testing {

class SceneTest : public ::testing::Test {
 protected:
  SceneTest() {
    eng::log::SetStderrLevel(eng::LogLevel::Off);
    eng::log::Clear();
    eng::PhysicsSystem::Of(engine);
    auto backend = std::make_unique<eng::audio::RecordingBackend>();
    recorder = backend.get();
    engine.AddModule(std::make_unique<eng::AudioSystem>(std::move(backend)));
    eng::ui::UiSystem::Of(engine);
    eng::RenderModule::Of(engine);
    eng::tween::Tweens::Of(engine);
    svc::Analytics::Clear();
    svc::DrivingInput::Clear();
    content::RegisterScenes(engine);
  }
  ~SceneTest() override {
    svc::DrivingInput::Clear();
    eng::log::SetStderrLevel(eng::LogLevel::Info);
  }

  // Loads `scene` playing level `levelIndex` of its mode, with the tutorial done
  // unless asked otherwise, and runs until the level has begun.
  void Play(const char* scene, int levelIndex, bool tutorialDone = true) {
    const bool desert = std::string(scene) == content::kDesert;
    eng::Prefs::SetInt("SceneValue", desert ? 2 : 0);
    eng::Prefs::SetInt(desert ? "Mode2UnlockLevels" : "Mode3UnlockLevels", levelIndex);
    eng::Prefs::SetInt("Tutorial", tutorialDone ? 1 : 0);
    engine.scenes().Load(scene);
    Frames(1);
    Seconds(0.6);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine.Frame(1.0 / 60.0);
  }
  void Seconds(double s) { Frames(static_cast<int>(s * 60.0 + 0.5)); }
  GameManager& gm() { return *GameManager::Instance; }
  eng::GameObject* Find(const char* path) { return engine.FindByPath(path); }
  static int LogLines(std::string_view text) {
    int n = 0;
    for (const eng::LogLine& l : eng::log::Lines()) n += l.text.find(text) != std::string::npos;
    return n;
  }

  eng::Engine engine;
  eng::audio::RecordingBackend* recorder = nullptr;
};

}  // namespace game::testing
