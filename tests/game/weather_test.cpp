// The weather component's swap (sky, materials, open-world foliage, snowfall)
// and the controller's weather operations: the saved weather at scene start,
// the free buttons and the coin purchases.
#include <string>
#include <vector>

#include "engine/render/model/render_model.h"
#include "game/level/weather_change.h"
#include "services/analytics/analytics.h"
#include "tests/game/game_test_support.h"

namespace game::testing {
namespace {

// Each test gets a small scene with one WeatherChange and two renderers for each surface. All
// renderers start on `initial`, so one that was swapped can be told from one left alone. Besides
// `gm` and `weather`, the tests read and write the static RenderSettings, Prefs and Analytics,
// which is why the constructor clears or sets what it relies on before the controller is made.
class WeatherTest : public GameTest {
 protected:
  WeatherTest() {
    eng::RenderSettings::Reset();
    svc::Analytics::Clear();
    eng::Prefs::SetInt("SceneValue", 1);  // no timed level runs
    gm = MakeController();
    Build();
    // The scene start applies the saved (forest) weather; start each test from scratch.
    Frames(1);
    // The foliage textures are not put back here; WeatherLooks sets its own start values before
    // each swap.
    eng::RenderSettings::Reset();
    for (auto* list : {&weather->Groundmaterial, &weather->RoadMaterial, &weather->TreeMaterial, &weather->RoackMaterial}) {
      for (const auto& r : *list) r->sharedMaterial = initial;
    }
    weather->SkidMarsk_Change = 0;
  }

  void Build() {
    // The scope lives until Build returns, so every object and field below is set up inside it.
    auto scope = engine.Build();
    gm->NotEnoughCoins_Hilux = engine.CreateObject("NotEnoughCoins");
    gm->NotEnoughCoins_Hilux->SetActive(false);
    gm->Coins.push_back(engine.CreateObject("Counter")->AddComponent<eng::ui::Text>());
    // With no duration the coin count-up reaches its final number within the two frames that the
    // purchase test waits.
    gm->duration = 0.f;
    weather = engine.CreateObject("WeatherChange")->AddComponent<WeatherChange>();
    // Two renderers in each list show that a swap goes through the whole list, and let one be
    // destroyed while the other is still checked.
    auto mesh = [&](std::vector<eng::Ref<eng::MeshRenderer>>& list, const char* name) {
      for (int i = 0; i < 2; ++i) {
        auto* r = engine.CreateObject(name)->AddComponent<eng::MeshRenderer>();
        r->sharedMaterial = initial;
        list.push_back(r);
      }
    };
    mesh(weather->Groundmaterial, "Ground");
    mesh(weather->RoadMaterial, "Road");
    mesh(weather->TreeMaterial, "Tree");
    mesh(weather->RoackMaterial, "Rock");
    const char* names[3] = {"Forest", "Snow", "Desert"};
    for (int i = 0; i < 3; ++i) {
      // The order Ground, Road, Tree, Rock is relied on twice: by the assignments below, which
      // pick `mats[i][0]` to `mats[i][3]`, and by the list order in ExpectMaterials. Change all
      // three together.
      for (const char* kind : {"Ground", "Road", "Tree", "Rock"}) mats[i].push_back(eng::MakeMaterial(eng::Cat(names[i], kind), eng::Color()));
      eng::MaterialPtr sky = eng::MakeMaterial(eng::Cat(names[i], "Sky"), eng::Color(0.1f * static_cast<float>(i + 1), 0.5f, 0.9f, 1.f));
      // Each sky has its own fog density, so the fog shows which sky was used: forest 0.01, snow
      // 0.02, desert 0.03.
      sky->floats[eng::kSkyFogDensity] = 0.01f * static_cast<float>(i + 1);
      weather->skyboxes.push_back(sky);
    }
    weather->Forest_Mat = mats[0][0], weather->ForestRoad = mats[0][1], weather->ForestTree = mats[0][2], weather->ForestRock = mats[0][3];
    weather->Snow_Mat = mats[1][0], weather->SnowRoad = mats[1][1], weather->SnowTree = mats[1][2], weather->SnowRock = mats[1][3];
    weather->Desert_Mat = mats[2][0], weather->DesertRoad = mats[2][1], weather->DesertTree = mats[2][2], weather->DesertRock = mats[2][3];
    // The number at the end of each name is the weather index, so an expected texture can be built
    // from it: snow is 1 and gives "tree1" and "bush1".
    weather->Tree_Texture = {"tree0", "tree1", "tree2"};
    weather->Bushes_Texture = {"bush0", "bush1", "bush2"};
    weather->Tree_Materail = eng::MakeMaterial("SharedTree", eng::Color(), "tree-start");
    weather->Bushes_Material = eng::MakeMaterial("SharedBush", eng::Color(), "bush-start");
    weather->SnowParticles = engine.CreateObject("SnowFall");
    weather->SnowParticles->SetActive(false);
  }

  // Every listed renderer draws with the weather's own material.
  void ExpectMaterials(int w) const {
    // The lists stand in the order of the materials in `mats`: w = 2 and k = 1 expects DesertRoad
    // on both road renderers. Every renderer must still exist, so the test that destroys one
    // checks its lists by itself.
    const std::vector<eng::Ref<eng::MeshRenderer>>* lists[4] = {&weather->Groundmaterial, &weather->RoadMaterial,
                                                                &weather->TreeMaterial, &weather->RoackMaterial};
    for (int k = 0; k < 4; ++k) {
      for (const auto& r : *lists[k]) EXPECT_EQ(r->sharedMaterial, mats[w][static_cast<std::size_t>(k)]) << r->sharedMaterial->name;
    }
  }
  int Coins() const { return eng::Prefs::GetInt("coin", 0); }

  GameManager* gm = nullptr;
  WeatherChange* weather = nullptr;
  eng::MaterialPtr initial = eng::MakeMaterial("Initial", eng::Color());
  std::vector<eng::MaterialPtr> mats[3];
};

// One row of the table. `index` selects the sky, the materials and the foliage texture.
// `skidMarks` is listed apart because it does not follow the index: forest is index 0 but sets 1,
// snow is index 1 but sets 0, and desert has 2 for both.
struct Applied {
  const char* name;
  void (*apply)(WeatherChange&);
  int index, skidMarks;
};

class WeatherLooks : public WeatherTest, public ::testing::WithParamInterface<Applied> {};

TEST_P(WeatherLooks, SkyMaterialsFoliageSnow) {
  const Applied& a = GetParam();
  // Both passes use the same scene, so the foliage is set back to its start names in each. Without
  // that, a texture left by an earlier swap could pass for the result of this one.
  for (int sceneValue : {0, 1}) {
    SCOPED_TRACE(sceneValue);
    eng::Prefs::SetInt("SceneValue", sceneValue);
    weather->Tree_Materail->mainTexture = "tree-start";
    weather->Bushes_Material->mainTexture = "bush-start";
    a.apply(*weather);
    EXPECT_EQ(eng::RenderSettings::skybox(), weather->skyboxes[static_cast<std::size_t>(a.index)]);
    EXPECT_FLOAT_EQ(eng::RenderSettings::fogDensity(), 0.01f * static_cast<float>(a.index + 1));
    EXPECT_EQ(weather->SkidMarsk_Change, a.skidMarks);
    ExpectMaterials(a.index);
    EXPECT_EQ(weather->SnowParticles->activeSelf(), a.index == 1);
    // The shared foliage changes in the open world only.
    EXPECT_EQ(weather->Tree_Materail->mainTexture, sceneValue == 1 ? eng::Cat("tree", a.index) : "tree-start");
    EXPECT_EQ(weather->Bushes_Material->mainTexture, sceneValue == 1 ? eng::Cat("bush", a.index) : "bush-start");
  }
}

// The lambdas capture nothing, so they convert to the plain function pointer in Applied. The row's
// name becomes the end of the test name and must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Weathers, WeatherLooks,
                         ::testing::Values(Applied{"Forest", [](WeatherChange& w) { w.Forest_Weather(); }, 0, 1},
                                           Applied{"Snow", [](WeatherChange& w) { w.Snow_Weather(); }, 1, 0},
                                           Applied{"Desert", [](WeatherChange& w) { w.Desert_Weather(); }, 2, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WeatherTest, SavedWeatherIsAppliedAndTheIndexMovesOn) {
  struct Case {
    int saved, after, applied;  // applied: the weather's index, or -1 for none
  };
  // A saved 0 applies the forest and stays 0, while 1 applies snow and moves to 2, and 2 applies
  // the desert and moves to 3. From 3 on, and below 0, nothing is applied and the index is kept.
  for (const Case c : {Case{0, 0, 0}, Case{1, 2, 1}, Case{2, 3, 2}, Case{3, 3, -1}, Case{-1, -1, -1}, Case{7, 7, -1}}) {
    SCOPED_TRACE(c.saved);
    eng::RenderSettings::Reset();
    // No weather sets 9, so finding it afterwards proves that the swap did not run.
    weather->SkidMarsk_Change = 9;
    gm->WeatherIndex = c.saved;
    gm->ChangeWeather();
    EXPECT_EQ(gm->WeatherIndex, c.after);
    if (c.applied < 0) {
      EXPECT_EQ(eng::RenderSettings::skybox(), nullptr);
      EXPECT_EQ(weather->SkidMarsk_Change, 9);
    } else {
      EXPECT_EQ(eng::RenderSettings::skybox(), weather->skyboxes[static_cast<std::size_t>(c.applied)]);
      ExpectMaterials(c.applied);
    }
  }
}

TEST_F(WeatherTest, MissingSkiesAndShortArraysAreLogged) {
  // Without any sky the rest of the swap must still happen: the snow materials and the skid mark
  // value are checked after the log line.
  weather->skyboxes.clear();
  weather->Snow_Weather();
  EXPECT_EQ(LogLines("No skyboxes assigned in the array!"), 1);
  ExpectMaterials(1);
  EXPECT_EQ(weather->SkidMarsk_Change, 0);

  // Fewer skies or textures than weathers: that weather keeps the sky and foliage it had.
  weather->skyboxes = {eng::MakeMaterial("OnlyForest", eng::Color())};
  weather->Tree_Texture = {"tree0"};
  weather->Bushes_Texture.clear();
  // The forest finds its sky and "tree0" but no bush texture. The desert, index 2, finds none of
  // the three, so the forest's sky and tree stay. The bushes still show "bush1" from the snow call
  // above, and the missing bush texture is logged twice, once for each weather.
  weather->Forest_Weather();
  weather->Desert_Weather();
  EXPECT_EQ(eng::RenderSettings::skybox()->name, "OnlyForest");
  EXPECT_EQ(weather->Tree_Materail->mainTexture, "tree0");
  EXPECT_EQ(weather->Bushes_Material->mainTexture, "bush1");
  EXPECT_EQ(LogLines("WeatherChange: no skybox 2 (1 assigned)"), 1);
  EXPECT_EQ(LogLines("Tree_Texture has no texture 2 (1 listed)"), 1);
  EXPECT_EQ(LogLines("Bushes_Texture has no texture"), 2);
  ExpectMaterials(2);
  // A negative index is refused with a log line too, not used as a subscript.
  weather->SwitchSkybox(-1);
  EXPECT_EQ(LogLines("WeatherChange: no skybox -1"), 1);
}

TEST_F(WeatherTest, GoneRenderersMissingMaterialsSkipped) {
  engine.Destroy(weather->Groundmaterial[0]->gameObject());
  // A frame passes so that the destroyed renderer's reference reads as empty before the swap walks
  // the list.
  Frames(1);
  weather->SnowRock.reset();
  weather->Snow_Weather();
  EXPECT_FALSE(weather->Groundmaterial[0]);
  EXPECT_EQ(weather->Groundmaterial[1]->sharedMaterial, mats[1][0]);
  // Without a snow rock material both rocks keep what they had, and the gap is logged once, not
  // once for each renderer.
  for (const auto& r : weather->RoackMaterial) EXPECT_EQ(r->sharedMaterial, initial);
  EXPECT_EQ(LogLines("no rock material for the snow weather"), 1);
}

TEST_F(WeatherTest, FreeButtonsApplyAndClosePanel) {
  struct Case {
    void (*op)(GameManager&);
    const char* event;
    int index;
  };
  for (const Case c : {Case{[](GameManager& g) { g.SnowWeather(); }, "SnowWeather", 1},
                       Case{[](GameManager& g) { g.DesertWeather(); }, "DesertWeather", 2},
                       Case{[](GameManager& g) { g.ForestWeather(); }, "ForestWeather", 0}}) {
    SCOPED_TRACE(c.event);
    // The flag opens the panel and the button clears it. The two frames let the panel appear
    // first, so that its closing below means something.
    gm->Weather_On = true;
    Frames(2);
    ASSERT_TRUE(gm->WeatherBG->activeSelf());
    // 40 coins would not pay for a purchase, so an unchanged balance shows that the free buttons
    // neither check nor charge.
    eng::Prefs::SetInt("coin", 40);
    c.op(*gm);
    EXPECT_FALSE(gm->Weather_On);
    EXPECT_EQ(eng::RenderSettings::skybox(), weather->skyboxes[static_cast<std::size_t>(c.index)]);
    EXPECT_EQ(svc::Analytics::Count(c.event), 1);
    EXPECT_EQ(Coins(), 40);
    Frames(2);  // the panel follows the flag at the next physics step
    EXPECT_FALSE(gm->WeatherBG->activeSelf());
  }
  // Nothing here saves the weather: the menu's choice stays for the next load.
  EXPECT_FALSE(eng::Prefs::HasKey("ChangeWeather"));
}

TEST_F(WeatherTest, CoinPurchaseNeedsMoreThan500) {
  struct Case {
    void (*op)(GameManager&);
    const char* event;
    int index, coins, left;
    bool bought;
  };
  // The price is 500, but the balance must be higher than that: 500 is refused and kept, 501
  // leaves 1, and 1200 leaves 700.
  const Case cases[] = {
      {[](GameManager& g) { g.SnowWeather_WithCoins(); }, "SnowWeather_WithCoins", 1, 500, 500, false},
      {[](GameManager& g) { g.SnowWeather_WithCoins(); }, "SnowWeather_WithCoins", 1, 501, 1, true},
      {[](GameManager& g) { g.DesertWeather_WithCoins(); }, "DesertWeather_WithCoins", 2, 0, 0, false},
      {[](GameManager& g) { g.DesertWeather_WithCoins(); }, "DesertWeather_WithCoins", 2, 1200, 700, true},
      // The default weather costs the same.
      {[](GameManager& g) { g.ForestWeather_WithCoins(); }, "ForestWeather_WithCoins", 0, 501, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(eng::Cat(c.event, " with ", c.coins));
    // Rows share one scene and some repeat an event, so the traces of the row before are cleared.
    // Otherwise the second snow row would count two events, and an old sky could hide a refusal.
    eng::RenderSettings::Reset();
    svc::Analytics::Clear();
    gm->NotEnoughCoins_Hilux->SetActive(false);
    gm->Weather_On = true;
    eng::Prefs::SetInt("coin", c.coins);
    c.op(*gm);
    // A refused purchase also closes the panel and counts its event; only the coins, the sky and
    // the notice differ.
    EXPECT_FALSE(gm->Weather_On);
    EXPECT_EQ(svc::Analytics::Count(c.event), 1);
    EXPECT_EQ(Coins(), c.left);
    EXPECT_EQ(gm->NotEnoughCoins_Hilux->activeSelf(), !c.bought);
    EXPECT_EQ(eng::RenderSettings::skybox(), c.bought ? weather->skyboxes[static_cast<std::size_t>(c.index)] : nullptr);
    if (c.bought) {
      Frames(2);
      EXPECT_EQ(gm->Coins[0]->text, std::to_string(c.left));  // the count-up ends on the balance
    }
  }
}

TEST_F(WeatherTest, NoWeatherComponentNoCharge) {
  engine.Destroy(weather->gameObject());
  Frames(1);
  ASSERT_FALSE(WeatherChange::instance);
  // 900 coins would be enough, so only the missing weather component can stop the purchase.
  eng::Prefs::SetInt("coin", 900);
  gm->WeatherIndex = 1;
  gm->ChangeWeather();
  // The index moves on from 1 to 2 even though there was nothing to apply it to.
  EXPECT_EQ(gm->WeatherIndex, 2);
  gm->SnowWeather();
  gm->SnowWeather_WithCoins();
  EXPECT_EQ(Coins(), 900);
  EXPECT_EQ(eng::RenderSettings::skybox(), nullptr);
  EXPECT_EQ(LogLines("SnowWeather_WithCoins bought nothing (this scene has no weather); the 500 coins stay"), 1);
  EXPECT_EQ(svc::Analytics::Count("SnowWeather_WithCoins"), 1);
}

TEST_F(WeatherTest, TheFirstWeatherComponentStaysRegistered) {
  // The fixture's component was first, and creating another must not replace the static
  // `instance`.
  auto scope = engine.Build();
  auto* second = engine.CreateObject("Second")->AddComponent<WeatherChange>();
  EXPECT_EQ(WeatherChange::instance.get(), weather);
  EXPECT_NE(second, weather);
}

}  // namespace
}  // namespace game::testing
