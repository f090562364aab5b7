#include "content/register.h"

#include "content/engine_test_scene.h"
#include "content/placeholder_scenes.h"
#include "engine/core/engine.h"

namespace content {

void RegisterScenes(eng::Engine& engine) {
  auto& scenes = engine.scenes();
  scenes.Register(kSplash, [](eng::Engine& e) { BuildPlaceholderScene(e, kSplash); });
  scenes.Register(kMainMenu, [](eng::Engine& e) { BuildPlaceholderScene(e, kMainMenu); });
  scenes.Register(kFarmingForest, [](eng::Engine& e) { BuildPlaceholderScene(e, kFarmingForest); });
  scenes.Register(kOpenWorld, [](eng::Engine& e) { BuildPlaceholderScene(e, kOpenWorld); });
  scenes.Register(kDesert, [](eng::Engine& e) { BuildPlaceholderScene(e, kDesert); });
  scenes.Register(kEngineTest, BuildEngineTestScene);
}

}  // namespace content
