// The weather in the real scenes: the menu's saved weather is on from the
// first frame (sky, the listed meshes, the open world's shared foliage), a
// weather bought during play lasts until the scene is loaded again, and the
// listed meshes are the farm's ground, roads, trees and rocks.
#include <string>

#include "content/prefabs/weather.h"
#include "game/level/game_manager.h"
#include "game/level/weather_change.h"
#include "tests/content/content_test_support.h"

namespace content::testing {
namespace {

class WeatherContent : public ContentTest {
 protected:
  game::WeatherChange& Weather() {
    EXPECT_TRUE(game::WeatherChange::instance);
    return *game::WeatherChange::instance;
  }
};

TEST_F(WeatherContent, SavedSnowIsOnFromTheFirstFrame) {
  struct Case {
    const char* scene;
    int sceneValue;
  };
  for (const Case c : {Case{kFarmingForest, 0}, Case{kOpenWorld, 1}, Case{kDesert, 2}}) {
    SCOPED_TRACE(c.scene);
    engine.prefs().SetInt("ChangeWeather", 1);
    Load(c.scene, c.sceneValue);
    game::WeatherChange& w = Weather();
    EXPECT_EQ(eng::RenderSettings::skybox(), w.skyboxes[1]);
    EXPECT_EQ(eng::RenderSettings::skybox()->name, "SnowSky");
    EXPECT_TRUE(w.SnowParticles->activeInHierarchy());
    ASSERT_FALSE(w.Groundmaterial.empty());
    ASSERT_FALSE(w.RoadMaterial.empty());
    ASSERT_FALSE(w.TreeMaterial.empty() && c.sceneValue != 1);
    ASSERT_FALSE(w.RoackMaterial.empty());
    for (const auto& r : w.Groundmaterial) EXPECT_EQ(r->sharedMaterial, w.Snow_Mat);
    for (const auto& r : w.RoadMaterial) EXPECT_EQ(r->sharedMaterial, w.SnowRoad);
    for (const auto& r : w.TreeMaterial) EXPECT_EQ(r->sharedMaterial, w.SnowTree);
    for (const auto& r : w.RoackMaterial) EXPECT_EQ(r->sharedMaterial, w.SnowRock);
    if (c.sceneValue == 1) {
      EXPECT_EQ(w.Tree_Materail->mainTexture, w.Tree_Texture[1]);
      EXPECT_EQ(w.Bushes_Material->mainTexture, w.Bushes_Texture[1]);
      // Every crown and bush of the open world uses the shared materials.
      int crowns = 0, bushes = 0;
      for (eng::MeshRenderer* r : engine.FindObjectsOfType<eng::MeshRenderer>()) {
        crowns += r->sharedMaterial == w.Tree_Materail;
        bushes += r->sharedMaterial == w.Bushes_Material;
      }
      EXPECT_GT(crowns, 50);
      EXPECT_GT(bushes, 20);
    }
  }
}

TEST_F(WeatherContent, BoughtWeatherLastsForTheScene) {
  engine.prefs().SetInt("ChangeWeather", 0);
  engine.prefs().SetInt("coin", 2000);
  Load(kFarmingForest, 0);
  EXPECT_EQ(eng::RenderSettings::skybox()->name, "ForestSky");
  game::GameManager::Instance->DesertWeather_WithCoins();
  EXPECT_EQ(eng::RenderSettings::skybox()->name, "DesertSky");
  EXPECT_EQ(engine.prefs().GetInt("coin"), 1500);
  // Restart reloads the scene: the menu's weather again.
  ASSERT_TRUE(engine.scenes().Load(engine.scenes().active().buildIndex));
  Frames(1);
  EXPECT_EQ(eng::RenderSettings::skybox()->name, "ForestSky");
  for (const auto& r : Weather().Groundmaterial) EXPECT_EQ(r->sharedMaterial, Weather().Forest_Mat);
  EXPECT_EQ(engine.prefs().GetInt("ChangeWeather"), 0);
}

TEST_F(WeatherContent, SkiesFogAndTheFarmsWeatherMeshes) {
  Load(kFarmingForest, 0);
  game::WeatherChange& w = Weather();
  // Every ground, road and rock mesh of the farm is listed, and every tree crown.
  int ground = 0, roads = 0, rocks = 0, crowns = 0;
  for (eng::MeshRenderer* r : engine.FindObjectsOfType<eng::MeshRenderer>()) {
    const std::string parent = r->gameObject()->parent() ? r->gameObject()->parent()->name() : "";
    ground += r->gameObject()->name() == "Surface";
    roads += r->gameObject()->CompareTag("Road");
    rocks += parent == "Rock";
    crowns += parent == "Tree" && r->gameObject()->name() == "Model";
  }
  EXPECT_EQ(static_cast<int>(w.Groundmaterial.size()), ground);
  EXPECT_EQ(static_cast<int>(w.RoadMaterial.size()), roads);
  EXPECT_EQ(static_cast<int>(w.RoackMaterial.size()), rocks);
  EXPECT_EQ(static_cast<int>(w.TreeMaterial.size()), crowns);
  EXPECT_GT(crowns, 50);
  // The fog takes each sky's horizon and density; the desert's haze is the thickest.
  float density[3];
  for (int i = 0; i < 3; ++i) {
    w.SwitchSkybox(i);
    density[i] = eng::RenderSettings::fogDensity();
    const eng::Color fog = eng::RenderSettings::fogColor(), horizon = w.skyboxes[static_cast<std::size_t>(i)]->colors.at(eng::kSkyHorizonColor);
    EXPECT_FLOAT_EQ(fog.r, horizon.r);
    EXPECT_FLOAT_EQ(fog.b, horizon.b);
  }
  EXPECT_LT(density[0], density[1]);
  EXPECT_LT(density[1], density[2]);
}

}  // namespace
}  // namespace content::testing
