#include "content/register.h"

#include "content/engine_test_scene.h"
#include "content/gameplay/gameplay_scene.h"
#include "content/level_data.h"
#include "content/menus/menu_scenes.h"
#include "content/services/analytics_startup.h"
#include "content/test_ground.h"
#include "engine/core/engine.h"

namespace content {

void RegisterScenes(eng::Engine& engine) {
  auto& scenes = engine.scenes();
  // The analytics services start with the splash, once a run.
  scenes.Register(kSplash, [](eng::Engine& e) {
    BuildSplashScene(e);
    BuildAnalyticsStartup(e);
  });
  scenes.Register(kMainMenu, BuildPlaceholderMenu);
  scenes.Register(kFarmingForest, [](eng::Engine& e) {
    BuildTimedScene(e, LoadSceneLayout("farming_forest.json", DefaultTimedLayout(kFarmingForest)), Weather::Forest);
  });
  scenes.Register(kOpenWorld, [](eng::Engine& e) {
    BuildOpenWorldScene(e, LoadSceneLayout("open_world.json", DefaultOpenWorldLayout()));
  });
  scenes.Register(kDesert, [](eng::Engine& e) {
    BuildTimedScene(e, LoadSceneLayout("desert.json", DefaultTimedLayout(kDesert)), Weather::Desert);
  });
  scenes.Register(kEngineTest, BuildEngineTestScene);
  scenes.Register(kTestGround, BuildTestGround);
}

}  // namespace content
