/*
 * Turns a weather into materials, tree and rock meshes and a sky, and fits a scene with the
 * component that switches between them. The material sets are built on first request and kept for
 * later callers until the process reset empties them. The three-entry arrays share the order of
 * WeatherIndex, so one index picks matching looks from each. BuildWeather passes the component the
 * farm's listed renderers together with every weather's materials, then adds a switched-off
 * snowfall that FollowMainCamera keeps in front of the camera.
 */
#include "content/prefabs/weather.h"

#include <cmath>
#include <map>
#include <optional>
#include <tuple>

#include "content/prefabs/assets.h"
#include "engine/core/process_state.h"
#include "game/level/weather_change.h"

namespace content {
namespace {

namespace pal = eng::palette;
using eng::Color;

// Name prefixes that BuildMaterials pairs with its colour arrays by position, so the order has to
// follow WeatherIndex.
constexpr const char* kNames[3] = {"Forest", "Snow", "Desert"};

// The scale is set on the shared material itself, not on a copy, so a name must carry whatever its
// scale depends on. That is why the ground's name includes its size and the road's its tiling.
eng::MaterialPtr Make(const std::string& name, Color color, const char* texture, eng::Vec2 scale) {
  eng::MaterialPtr m = SharedMaterial(name, color, texture);
  m->textureScale = scale;
  return m;
}

WeatherMaterials BuildMaterials(float groundSize, bool cacti, eng::Vec2 roadTiles) {
  WeatherMaterials w;
  // One texture repeat for every 8 m: a 320 m ground tiles 40 times each way.
  const eng::Vec2 groundTiles(groundSize / 8.f);
  const Color ground[3] = {ToColor(pal::kGrass), ToColor(pal::kSnowGround), ToColor(pal::kDesertGround)};
  const char* groundTex[3] = {"grass", "snow", "sand"};
  // Packed snow over the dirt in the snow weather.
  const Color road[3] = {ToColor(pal::kDirtRoad), Color::Hex("#D7CCC8"), ToColor(pal::kDesertRoad)};
  // Crowns are built white, so these are the leaves; cacti keep their own green
  // and only take frost.
  const Color leaves[3] = {ToColor(pal::kLeaves), ToColor(pal::kSnowLeaves), Color::Hex("#A1A35A")};
  const Color cactus[3] = {Color(1, 1, 1, 1), Color::Hex("#D6E0E4"), Color(1, 1, 1, 1)};
  // Rocks are built light: grey stone, snow-capped, sandstone.
  const Color rock[3] = {Color::Hex("#ADADAD"), Color::Hex("#F2F5F7"), Color::Hex("#D9B48A")};
  for (int i = 0; i < 3; ++i) {
    const std::string n = kNames[i];
    w.ground[i] = Make(eng::Cat(n, "_Mat_", groundSize), ground[i], groundTex[i], groundTiles);
    w.road[i] = Make(eng::Cat(n, "Road_", roadTiles.x, "x", roadTiles.y), road[i], "dirt", roadTiles);
    // Cacti and leafy trees get separate names, so both tints can exist side by side.
    w.tree[i] = cacti ? SharedMaterial(n + "Cactus", cactus[i]) : SharedMaterial(n + "Tree", leaves[i]);
    w.rock[i] = SharedMaterial(n + "Rock", rock[i]);
  }
  return w;
}

using MaterialKey = std::tuple<float, bool, float, float>;
// A std::map leaves its entries in place when others are added, so a reference handed out by
// WeatherMaterialsFor stays good until the reset clears the map.
std::map<MaterialKey, WeatherMaterials>& MaterialCache() {
  static std::map<MaterialKey, WeatherMaterials> cache;
  return cache;
}
std::optional<OpenWorldFoliageMaterials>& FoliageCache() {
  static std::optional<OpenWorldFoliageMaterials> foliage;
  return foliage;
}

}  // namespace

// The materials come from the shared assets, which a relaunch makes afresh.
FH_ON_PROCESS_RESET(WeatherLooks) {
  // References and pointers into either cache dangle from here on; ask again after a reset.
  MaterialCache().clear();
  FoliageCache().reset();
}

// Forest and any value outside the enum reach the final return, so the result always fits a
// three-entry array.
int WeatherIndex(Weather weather) {
  switch (weather) {
    case Weather::Snow: return 1;
    case Weather::Desert: return 2;
    case Weather::Forest: break;
  }
  return 0;
}

// The floats in the key are compared exactly, so two callers share a set only if they pass
// identical numbers.
const WeatherMaterials& WeatherMaterialsFor(float groundSize, bool cacti, eng::Vec2 roadTiles) {
  auto& cache = MaterialCache();
  const MaterialKey key{groundSize, cacti, roadTiles.x, roadTiles.y};
  auto it = cache.find(key);
  if (it == cache.end()) it = cache.emplace(key, BuildMaterials(groundSize, cacti, roadTiles)).first;
  return it->second;
}

eng::MeshPtr WeatherRockMesh(uint32_t variant) {
  // Wrapped before the name is formed, so variants 1 and 7 share one mesh.
  variant %= 6;
  return SharedMesh(eng::Cat("rock_light_", variant), [variant] {
    const eng::MeshData stone = eng::meshgen::Rock(1.f, variant);
    return eng::meshgen::Merge({{&stone, glm::mat4(1.f), glm::vec3(1.5f)}});
  });
}

// The height is in the name because it shapes the mesh: 4 m and 6 m trees of one variant must not
// share. Ask for trunk and crown with the same variant and height, as they are two parts of one
// generated tree.
eng::MeshPtr TreeTrunkMesh(uint32_t variant, float height) {
  return SharedMesh(eng::Cat("tree_trunk_", variant, "_", height), [variant, height] {
    eng::meshgen::TreeOptions to;
    to.seed = variant;
    to.height = height;
    to.part = eng::meshgen::TreePart::Trunk;
    return eng::meshgen::Tree(to);
  });
}

eng::MeshPtr TreeCrownMesh(uint32_t variant, float height) {
  return SharedMesh(eng::Cat("tree_crown_", variant, "_", height), [variant, height] {
    eng::meshgen::TreeOptions to;
    to.seed = variant;
    to.height = height;
    to.part = eng::meshgen::TreePart::Crown;
    // A lighter and a darker shade of white: the material gives the colour.
    to.leaves = glm::vec3(1.f);
    to.leavesDark = glm::vec3(0.84f);
    return eng::meshgen::Tree(to);
  });
}

eng::MeshPtr WhiteBushMesh(uint32_t variant) {
  return SharedMesh(eng::Cat("bush_white_", variant), [variant] { return eng::meshgen::Bush(0.9f, variant, glm::vec3(1.f)); });
}

eng::MaterialPtr SkyFor(Weather weather) {
  struct SkyLook {
    const char* name;
    Color overhead, horizon;
    float fog;
  };
  // Forest: clear blue; snow: a low grey sky with snow in the air; desert: a
  // sandy haze that swallows the distance.
  static const SkyLook looks[3] = {
      {"ForestSky", ToColor(pal::kSky), Color::Hex("#D4EEF8"), 0.006f},
      {"SnowSky", Color::Hex("#A9B7BE"), ToColor(pal::kSnowSky), 0.012f},
      {"DesertSky", Color::Hex("#E9C88E"), Color::Hex("#F7E3BE"), 0.016f},
  };
  // Horizon and fog are written on every call, which puts a changed sky back to the table's
  // values.
  const SkyLook& l = looks[WeatherIndex(weather)];
  eng::MaterialPtr sky = SharedMaterial(l.name, l.overhead);
  sky->colors[eng::kSkyHorizonColor] = l.horizon;
  sky->floats[eng::kSkyFogDensity] = l.fog;
  return sky;
}

const OpenWorldFoliageMaterials& OpenWorldFoliage() {
  std::optional<OpenWorldFoliageMaterials>& f = FoliageCache();
  if (!f) {
    OpenWorldFoliageMaterials m;
    m.treeTextures = {"leaves_forest", "leaves_snow", "leaves_desert"};
    m.bushTextures = {"bush_forest", "bush_snow", "bush_desert"};
    // Both materials start with the forest texture whatever the scene's weather; the other names
    // travel along for the weather component.
    m.tree = SharedMaterial("OpenWorldTree", Color(1, 1, 1, 1), m.treeTextures[0]);
    m.bushes = SharedMaterial("OpenWorldBushes", Color(1, 1, 1, 1), m.bushTextures[0]);
    f = std::move(m);
  }
  return *f;
}

// Pass the size and cactus choice the farm was built with. The cache then returns the very
// materials its renderers already wear; other values would bring in a different tiling or tree
// tint.
game::WeatherChange* BuildWeather(eng::Engine& engine, const WeatherRenderers& renderers, float groundSize, bool cacti) {
  auto scope = engine.Build();
  eng::GameObject* root = engine.CreateObject("WeatherChange");
  auto* w = root->AddComponent<game::WeatherChange>();
  for (eng::MeshRenderer* r : renderers.ground) w->Groundmaterial.push_back(r);
  for (eng::MeshRenderer* r : renderers.road) w->RoadMaterial.push_back(r);
  for (eng::MeshRenderer* r : renderers.tree) w->TreeMaterial.push_back(r);
  for (eng::MeshRenderer* r : renderers.rock) w->RoackMaterial.push_back(r);
  const WeatherMaterials& m = WeatherMaterialsFor(groundSize, cacti);
  w->Forest_Mat = m.ground[0];
  w->Snow_Mat = m.ground[1];
  w->Desert_Mat = m.ground[2];
  w->ForestRoad = m.road[0];
  w->SnowRoad = m.road[1];
  w->DesertRoad = m.road[2];
  w->ForestTree = m.tree[0];
  w->SnowTree = m.tree[1];
  w->DesertTree = m.tree[2];
  w->ForestRock = m.rock[0];
  w->SnowRock = m.rock[1];
  w->DesertRock = m.rock[2];
  const OpenWorldFoliageMaterials& f = OpenWorldFoliage();
  w->Tree_Texture.assign(f.treeTextures.begin(), f.treeTextures.end());
  w->Bushes_Texture.assign(f.bushTextures.begin(), f.bushTextures.end());
  w->Tree_Materail = f.tree;
  w->Bushes_Material = f.bushes;
  w->skyboxes = {SkyFor(Weather::Forest), SkyFor(Weather::Snow), SkyFor(Weather::Desert)};

  // Flakes start anywhere in a box around the emitter and drift down past the
  // camera; they live in the world, so driving leaves them behind.
  eng::GameObject* snow = engine.CreateObject("SnowFall", root);
  // By default 20 m ahead and 6 m up; less the 16 m depth below, that leaves the nearest flakes 4
  // m away.
  snow->AddComponent<FollowMainCamera>();
  auto* ps = snow->AddComponent<eng::ParticleSystem>();
  // From about 4 m in front of the camera on: a flake at the lens would be a blot.
  ps->emitBox = eng::Vec3(26.f, 6.f, 16.f);
  // 360 flakes a second living 5 s make about 1800 at once, just under the cap of 2000. A higher
  // rate or longer life needs a higher cap.
  ps->emissionRate = 360.f;
  ps->lifetime = 5.f;
  ps->startSpeed = -2.4f;
  ps->spread = 0.6f;
  ps->gravity = -0.15f;
  ps->startSize = 0.2f;
  ps->endSize = 0.16f;
  ps->startColor = Color(1.f, 1.f, 1.f, 0.95f);
  ps->endColor = Color(1.f, 1.f, 1.f, 0.55f);
  ps->maxParticles = 2000;
  snow->SetActive(false);
  w->SnowParticles = snow;
  return w;
}

void FollowMainCamera::LateUpdate() {
  eng::Camera* cam = eng::Camera::Main(engine());
  if (!cam) return;
  const eng::Transform& t = cam->transform();
  eng::Vec3 forward = t.forward();
  forward.y = 0.f;
  const float len = std::sqrt(forward.x * forward.x + forward.z * forward.z);
  // Looking straight up or down leaves almost no level direction to divide by, so world +Z stands
  // in. Otherwise the length is restored to 1: a camera pitched down 60 degrees has a level part
  // of 0.5 but still gets the full distance ahead.
  forward = len > 1e-4f ? forward / len : eng::Vec3(0.f, 0.f, 1.f);
  transform().SetPosition(t.position() + offset + forward * ahead);
}

}  // namespace content
