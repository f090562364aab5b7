#pragma once
// A headless engine with the game's modules and scenes, for tests of what the
// scene builders put together.
#include <gtest/gtest.h>

#include <memory>

#include "content/register.h"
#include "engine/audio/components/audio_source.h"
#include "engine/audio/recording_backend.h"
#include "engine/core/engine.h"
#include "engine/physics/components/physics_system.h"
#include "engine/render/model/render_model.h"
#include "engine/tween/tween.h"
#include "engine/ui/ui_system.h"

namespace content::testing {

class ContentTest : public ::testing::Test {
 protected:
  explicit ContentTest(eng::EngineConfig config = {}) : engine(std::move(config)) {
    eng::log::SetStderrLevel(eng::LogLevel::Off);
    eng::log::Clear();
    eng::PhysicsSystem::Of(engine);
    engine.AddModule(std::make_unique<eng::AudioSystem>(std::make_unique<eng::audio::RecordingBackend>()));
    eng::ui::UiSystem::Of(engine);
    eng::RenderModule::Of(engine);
    eng::tween::Tweens::Of(engine);
    RegisterScenes(engine);
  }
  ~ContentTest() override { eng::log::SetStderrLevel(eng::LogLevel::Info); }

  // As the headless game runs them: a background write started in a frame is
  // over before the next one.
  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      engine.Frame(1.0 / 60.0);
      engine.prefs().WaitForWrites();
    }
  }
  void Seconds(double s) { Frames(static_cast<int>(s * 60.0 + 0.5)); }
  // Loads the scene at the end of a frame; the next frame is the first drawn.
  void Load(const char* scene, int sceneValue) {
    engine.prefs().SetInt("SceneValue", sceneValue);
    ASSERT_TRUE(engine.scenes().Load(scene));
    Frames(1);
    ASSERT_EQ(engine.scenes().active().name, scene);
  }

  eng::Engine engine;
};

}  // namespace content::testing
