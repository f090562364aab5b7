#include "content/register.h"

#include "content/ads/ads_content.h"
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
  // The ad service and the interval settings come with the splash and stay;
  // every gameplay scene paces forced adverts; the analytics services start
  // with the splash too, once a run.
  scenes.Register(kSplash, [](eng::Engine& e) {
    BuildSplashScene(e);
    BuildAdService(e);
    BuildAnalyticsStartup(e);
  });
  scenes.Register(kMainMenu, BuildMainMenu);
  scenes.Register(kFarmingForest, [](eng::Engine& e) {
    BuildTimedScene(e, LoadSceneLayout("farming_forest.json", DefaultTimedLayout(kFarmingForest)), Weather::Forest);
    BuildAdPacing(e);
  });
  scenes.Register(kOpenWorld, [](eng::Engine& e) {
    BuildOpenWorldScene(e, LoadSceneLayout("open_world.json", DefaultOpenWorldLayout()));
    BuildAdPacing(e);
  });
  scenes.Register(kDesert, [](eng::Engine& e) {
    BuildTimedScene(e, LoadSceneLayout("desert.json", DefaultTimedLayout(kDesert)), Weather::Desert);
    BuildAdPacing(e);
  });
  scenes.Register(kEngineTest, BuildEngineTestScene);
  scenes.Register(kTestGround, BuildTestGround);
}

}  // namespace content
