/*
 * Applies a weather as one bundle of sky, materials, textures and snowfall. Each of the three
 * weather methods fills a Look and passes it to Apply, which hands the parts to SwitchSkybox,
 * Assign and SetMainTexture. Each helper gives up only its own part when an asset is absent, so
 * the rest of the look still changes. One index selects from skyboxes, Tree_Texture and
 * Bushes_Texture alike, so those lists must keep the same order.
 */
#include "game/level/weather_change.h"

#include "engine/core/process_state.h"
#include "game/foundation/pref_keys.h"

namespace game {

eng::Ref<WeatherChange> WeatherChange::instance;
FH_ON_PROCESS_RESET(WeatherChange) { WeatherChange::instance.reset(); }

void WeatherChange::Bind(eng::TypeBuilder<WeatherChange>& t) {
  t.singleton(&WeatherChange::instance)
      .field("Groundmaterial", &WeatherChange::Groundmaterial)
      .field("RoadMaterial", &WeatherChange::RoadMaterial)
      .field("TreeMaterial", &WeatherChange::TreeMaterial)
      .field("RoackMaterial", &WeatherChange::RoackMaterial)
      .field("SkidMarsk_Change", &WeatherChange::SkidMarsk_Change)
      .field("Tree_Texture", &WeatherChange::Tree_Texture)
      .field("Bushes_Texture", &WeatherChange::Bushes_Texture)
      .field("skyboxes", &WeatherChange::skyboxes)
      .field("SnowParticles", &WeatherChange::SnowParticles)
      .op("Forest_Weather", &WeatherChange::Forest_Weather)
      .op("Snow_Weather", &WeatherChange::Snow_Weather)
      .op("Desert_Weather", &WeatherChange::Desert_Weather)
      .op("SwitchSkybox", &WeatherChange::SwitchSkybox);
}

void WeatherChange::Awake() {
  // One left from an earlier scene was destroyed with it, so its Ref is absent.
  if (!instance) instance = this;
}

// The Look points at this component's material fields and copies none of them. It lives only for
// the call to Apply. Its first two numbers are separate codes: forest is 0 for the lists but 1 for
// the skid marks.
void WeatherChange::Forest_Weather() {
  Apply({0, 1, &Forest_Mat, &ForestRoad, &ForestTree, &ForestRock, "forest"});
}

void WeatherChange::Snow_Weather() { Apply({1, 0, &Snow_Mat, &SnowRoad, &SnowTree, &SnowRock, "snow"}); }

void WeatherChange::Desert_Weather() {
  Apply({2, 2, &Desert_Mat, &DesertRoad, &DesertTree, &DesertRock, "desert"});
}

namespace {

void Assign(const std::vector<eng::Ref<eng::MeshRenderer>>& renderers, const eng::MaterialPtr& material,
            const char* list, const char* weather) {
  // An empty list returns before the material is checked, so a scene without such meshes logs
  // nothing even if the material is absent too.
  if (renderers.empty()) return;
  if (!material) {
    eng::LogWarning(eng::Cat("WeatherChange: no ", list, " material for the ", weather, " weather; those meshes keep theirs"));
    return;
  }
  for (const auto& r : renderers) {
    // A mesh removed from the scene since it was listed is simply passed over.
    if (r) r->sharedMaterial = material;
  }
}

void SetMainTexture(const eng::MaterialPtr& material, const std::vector<std::string>& textures, int index,
                    const char* what) {
  if (!material) return;
  // The negative test guards the cast to an unsigned index. Desert asks for index 2, so a list of
  // two textures logs the warning and leaves the material as it was.
  if (index < 0 || static_cast<std::size_t>(index) >= textures.size()) {
    // Wrapping the literal in std::string compares the text; two plain character pointers would
    // compare addresses.
    eng::LogWarning(eng::Cat("WeatherChange: ", what, " has no texture ", index, " (", textures.size(),
                             " listed); the open-world ", what == std::string("Tree_Texture") ? "trees" : "bushes",
                             " keep theirs"));
    return;
  }
  material->mainTexture = textures[static_cast<std::size_t>(index)];
}

}  // namespace

void WeatherChange::Apply(const Look& look) {
  SwitchSkybox(look.index);
  SkidMarsk_Change = look.skidMarks;
  Assign(Groundmaterial, *look.ground, "ground", look.name);
  Assign(RoadMaterial, *look.road, "road", look.name);
  Assign(TreeMaterial, *look.tree, "tree", look.name);
  Assign(RoackMaterial, *look.rock, "rock", look.name);
  if (eng::Prefs::GetInt(keys::kSceneValue, 0) == scene_value::kOpenWorld) {
    // Shared: every tree and bush of the open world that uses them changes.
    SetMainTexture(Tree_Materail, Tree_Texture, look.index, "Tree_Texture");
    SetMainTexture(Bushes_Material, Bushes_Texture, look.index, "Bushes_Texture");
  }
  // Runs for every weather, so changing from snow to forest or desert also switches the snowfall
  // off.
  if (SnowParticles) SnowParticles->SetActive(look.index == 1);
}

// Also bound as an operation of its own, so the index need not come from a Look and is checked
// here. Called directly, it changes the sky and leaves materials, textures and snowfall alone.
void WeatherChange::SwitchSkybox(int currentSkyboxIndex) {
  if (skyboxes.empty()) {
    eng::LogWarning("No skyboxes assigned in the array!");
    return;
  }
  if (currentSkyboxIndex < 0 || static_cast<std::size_t>(currentSkyboxIndex) >= skyboxes.size() ||
      !skyboxes[static_cast<std::size_t>(currentSkyboxIndex)]) {
    eng::LogWarning(eng::Cat("WeatherChange: no skybox ", currentSkyboxIndex, " (", skyboxes.size(),
                             " assigned); the sky stays as it is"));
    return;
  }
  eng::RenderSettings::SetSkybox(skyboxes[static_cast<std::size_t>(currentSkyboxIndex)]);
  // Must follow SetSkybox so that the update works from the new sky.
  eng::RenderSettings::UpdateEnvironment();
}

}  // namespace game
