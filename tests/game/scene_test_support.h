#pragma once
// A headless game with its real scenes: the modules the game runs with, the
// scene builders, and helpers to load a gameplay scene from chosen saves and
// step it.
#include <string>

#include "content/register.h"
#include "engine/render/model/render_model.h"
#include "engine/tween/tween.h"
#include "game/level/game_manager.h"
#include "services/analytics/analytics.h"
#include "services/vehicle/driving_input.h"
#include "tests/game/game_test_support.h"

namespace game::testing {

class SceneTest : public GameTest {
 protected:
  SceneTest() {
    eng::RenderModule::Of(engine);
    eng::tween::Tweens::Of(engine);
    svc::Analytics::Clear();
    svc::DrivingInput::Clear();
    content::RegisterScenes(engine);
  }
  ~SceneTest() override { svc::DrivingInput::Clear(); }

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
  GameManager& gm() { return *GameManager::Instance; }
  eng::GameObject* Find(const char* path) { return engine.FindByPath(path); }
};

}  // namespace game::testing
