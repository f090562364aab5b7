/*
 * Builds the farm scene from primitives, along with the coins, rings, goals and pick points placed
 * in it. BuildFarm lays the ground, roads, fields, patches, barns and fences first, then scatters
 * trees, rocks and bushes from a generator seeded by the options, so a layout can be repeated. As
 * it goes it notes the renderers whose material follows the weather, for the weather component to
 * swap later, and describes the ground to a SurfaceMap from the same positions as the visible
 * patches. The pickup and goal builders share the small helpers for effects and give each object a
 * trigger box.
 */
#include "content/prefabs/world.h"

#include <cmath>
#include <random>

#include "content/prefabs/assets.h"
#include "content/prefabs/motion.h"
#include "content/prefabs/surfaces.h"
#include "content/prefabs/weather.h"
#include "engine/physics/components/colliders.h"
#include "engine/physics/components/rigidbody.h"
#include "game/level/level_controller.h"
#include "game/pickups/coin_script.h"

namespace content {
namespace pal = eng::palette;

// The last field says whether cacti stand in for trees, true for the desert alone. Forest and
// unknown values take the final return.
WorldLook LookFor(Weather w) {
  switch (w) {
    case Weather::Snow:
      return {ToColor(pal::kSnowGround), ToColor(pal::kDirtRoad), ToColor(pal::kSnowLeaves), ToColor(pal::kSnowLeaves),
              ToColor(pal::kSnowSky), false};
    case Weather::Desert:
      return {ToColor(pal::kDesertGround), ToColor(pal::kDesertRoad), ToColor(pal::kCactus), ToColor(pal::kCactus),
              ToColor(pal::kDesertSky), true};
    case Weather::Forest: break;
  }
  return {ToColor(pal::kGrass), ToColor(pal::kDirtRoad), ToColor(pal::kLeaves), ToColor(pal::kLeavesDark),
          ToColor(pal::kSky), false};
}

// A 260 m road along Z, crossed by three 140 m roads at z = -80, 0 and 80. BuildFarm's fence gaps,
// patches and barns use fixed numbers that fit this layout, so a road moved here needs them moved
// too.
std::vector<RoadSegment> StandardRoads() {
  return {
      {{0, 0, -130}, {0, 0, 130}, 8.f},
      {{-70, 0, 0}, {70, 0, 0}, 8.f},
      {{-70, 0, 80}, {70, 0, 80}, 8.f},
      {{-70, 0, -80}, {70, 0, -80}, 8.f},
  };
}

namespace {

// Works in the XZ plane, ignoring height. The clamp makes points beyond an end measure to that
// end, and the floor under the squared length keeps a road of zero length from dividing by zero.
float DistanceToSegment(eng::Vec3 p, const RoadSegment& s) {
  const glm::vec2 a(s.from.x, s.from.z), b(s.to.x, s.to.z), q(p.x, p.z);
  const glm::vec2 ab = b - a;
  const float t = glm::clamp(glm::dot(q - a, ab) / std::max(glm::dot(ab, ab), 1e-4f), 0.f, 1.f);
  return glm::length(q - (a + ab * t));
}

// The margin counts from the road's edge, not its middle: an 8 m road with a margin of 6 refuses
// points nearer than 10 m to its centre line.
bool NearRoad(eng::Vec3 p, const std::vector<RoadSegment>& roads, float margin) {
  for (const RoadSegment& r : roads) {
    if (DistanceToSegment(p, r) < r.width * 0.5f + margin) return true;
  }
  return false;
}

// Adds a collider and no body; the hay bales add a Rigidbody beside it to become movable.
void StaticBox(eng::GameObject* go, eng::Vec3 size, eng::Vec3 center) {
  auto* box = go->AddComponent<eng::BoxCollider>();
  box->size = size;
  box->center = center;
}

eng::GameObject* Prop(eng::Engine& engine, eng::GameObject* parent, const std::string& name, eng::Vec3 pos, float yaw) {
  eng::GameObject* go = engine.CreateObject(name, parent);
  Place(go, pos, yaw);
  return go;
}

// Comes back inactive, to be handed to a pickup script as an effect. The end colour keeps red,
// green and blue and drops only the alpha, so the particles fade without changing hue.
eng::GameObject* Sparkle(eng::Engine& engine, eng::GameObject* parent, const char* name, eng::Color color) {
  eng::GameObject* go = engine.CreateObject(name, parent);
  auto* ps = go->AddComponent<eng::ParticleSystem>();
  ps->emissionRate = 60.f;
  ps->lifetime = 0.7f;
  ps->startSpeed = 2.5f;
  ps->spread = 1.5f;
  ps->gravity = -2.f;
  ps->startSize = 0.25f;
  ps->endSize = 0.05f;
  ps->startColor = color;
  ps->endColor = eng::Color(color.r, color.g, color.b, 0.f);
  ps->additive = true;
  go->SetActive(false);
  return go;
}

// The ring mesh serves every flash, while the material is shared by name, so a flash in another
// colour needs a name of its own.
eng::GameObject* Flash(eng::Engine& engine, eng::GameObject* parent, const char* name, eng::Color color) {
  eng::GameObject* go = engine.CreateObject(name, parent);
  const eng::MeshPtr ring = SharedMesh("flash_ring", [] { return eng::meshgen::Ring(0.9f, 0.18f, 0.03f, 24); });
  auto mat = SharedMaterial(std::string("Flash_") + name, color);
  mat->emissive = 1.f;
  AddMesh(go, "Flash", ring, mat, {0.f, -0.9f, 0.f});
  go->AddComponent<Pulse>()->amount = 0.3f;
  go->SetActive(false);
  return go;
}

}  // namespace

// Returns the ground object, not the root. Trees, rocks and bushes draw from one random sequence,
// so adding or removing a draw shifts everything scattered after it.
eng::GameObject* BuildFarm(eng::Engine& engine, eng::GameObject* root, const FarmOptions& o) {
  const WorldLook look = LookFor(o.weather);
  // Leaves the road tiling at its default, as BuildWeather does, so both get the same cached set.
  const WeatherMaterials& weather = WeatherMaterialsFor(o.size, look.cacti);
  const int w = WeatherIndex(o.weather);
  WeatherRenderers unlisted;
  // Without a list from the caller the renderers go into a local one that is dropped at the end,
  // which saves a null check at each push.
  WeatherRenderers& listed = o.weatherRenderers ? *o.weatherRenderers : unlisted;
  std::mt19937 rng(o.seed);
  std::uniform_real_distribution<float> unit(0.f, 1.f);

  eng::GameObject* ground = engine.CreateObject("Ground", root);
  const eng::MeshPtr plane = SharedMesh(eng::Cat("ground_", o.size), [&] { return eng::meshgen::Plane(o.size, o.size, 8); });
  listed.ground.push_back(AddMesh(ground, "Surface", plane, weather.ground[w]));
  // One metre thick and centred half a metre down, so the top of the collider is at y = 0, level
  // with the visible plane.
  StaticBox(ground, eng::Vec3(o.size, 1.f, o.size), eng::Vec3(0.f, -0.5f, 0.f));
  ground->SetTag("Ground");

  // Roads: flat strips just above the grass.
  eng::GameObject* roads = engine.CreateObject("Roads", root);
  const auto& roadMat = weather.road[w];
  const eng::MeshPtr box = SharedMesh("box", [] { return eng::meshgen::Box(glm::vec3(1.f)); });
  for (std::size_t i = 0; i < o.roads.size(); ++i) {
    const RoadSegment& r = o.roads[i];
    const eng::Vec3 mid = (r.from + r.to) * 0.5f;
    const eng::Vec3 d = r.to - r.from;
    // Measured from +Z towards +X: a road along X has d = (140, 0, 0) and gets a yaw of 90.
    const float yaw = glm::degrees(std::atan2(d.x, d.z));
    // The strip overshoots each end by half the road's width, which fills the corner where two
    // roads meet: 260 m at 8 m wide becomes 268 m. Its top lies at y = 0.02.
    eng::MeshRenderer* strip = AddMesh(roads, eng::Cat("Road", i), box, roadMat, {mid.x, 0.01f, mid.z}, {0.f, yaw, 0.f},
                                       {r.width, 0.02f, glm::length(d) + r.width});
    strip->gameObject()->SetTag("Road");
    listed.road.push_back(strip);
  }

  // Fields beside the roads.
  eng::GameObject* fields = engine.CreateObject("Fields", root);
  const auto cropMat = SharedMaterial("Field", eng::Color(1, 1, 1, 1));
  const eng::MeshPtr rows = SharedMesh("fieldrows", [] { return eng::meshgen::FieldRows(28.f, 36.f, 12); });
  // Centres of the 28 by 36 m fields. The crop rows, the surface map and the tree scatter all read
  // this list, so a field moved here moves in all three.
  const eng::Vec3 fieldSpots[] = {{28, 0, -40}, {-28, 0, -40}, {28, 0, 40}, {-28, 0, 40}, {30, 0, 115}, {-30, 0, -115}};
  if (o.weather != Weather::Desert) {
    for (std::size_t i = 0; i < std::size(fieldSpots); ++i) {
      AddMesh(fields, eng::Cat("Field", i), rows, cropMat, fieldSpots[i] + eng::Vec3(0, 0.02f, 0));
    }
  }

  // Wet and worked ground on the roads the levels drive: a muddy stretch and
  // soil carried off the fields on the long road, a puddle with a muddy rim
  // on the crossing road. In the desert the sand throws the "_Mud" dust, the
  // muddy stretch is packed earth and the puddle a water hole in a ring of
  // grass.
  const bool desert = o.weather == Weather::Desert;
  const char* wet = desert ? "_Dirt" : "_Mud";
  const char* rim = desert ? "_Ground" : "_Mud";
  SurfaceMap surfaces(desert ? "_Mud" : "_Ground", o.size * 0.5f);
  for (const RoadSegment& r : o.roads) surfaces.Strip("_Road", r.from, r.to, r.width);
  // Has to agree with the condition on the crop rows above, or the surface would differ from what
  // is seen.
  if (!desert) {
    for (const eng::Vec3& f : fieldSpots) surfaces.Rect("_Dirt", f, {28.f, 36.f});
  }
  eng::GameObject* patches = engine.CreateObject("GroundPatches", root);
  const eng::MeshPtr disc = SharedMesh("patch_disc", [] { return eng::meshgen::Cylinder(1.f, 1.f, 28); });
  // Wet mud, darker than the road; in the desert hard earth, browner than the sand.
  const auto mudMat = SharedMaterial(eng::Cat("Mud_", static_cast<int>(o.weather)),
                                     desert ? eng::Color::Hex("#9C7048") : ToColor(pal::kMud * 0.85f), "dirt");
  mudMat->textureScale = eng::Vec2(2.f, 3.f);
  const auto waterMat = SharedMaterial("Puddle", ToColor(pal::kWater, 0.92f));
  const auto soilMat = SharedMaterial("SpiltSoil", ToColor(pal::kFieldSoil * 0.9f), "dirt");
  soilMat->textureScale = eng::Vec2(2.f, 2.f);
  // These spots lie on the standard roads and do not follow o.roads; other roads would leave the
  // patches where they are.
  const eng::Vec3 mudAt(0.f, 0.f, -62.f), puddleAt(26.f, 0.f, 0.f), soilAt(0.f, 0.f, 40.f);
  // At 8.6 m the mud laps 0.3 m over each edge of an 8 m road. Its top is at 0.035, above the
  // road's 0.02, because faces in one plane would flicker.
  AddMesh(patches, "MudStretch", box, mudMat, mudAt + eng::Vec3(0.f, 0.025f, 0.f), {}, {8.6f, 0.02f, 12.f});
  surfaces.Rect(wet, mudAt, {8.6f, 12.f});
  const auto rimMat = desert ? SharedMaterial("OasisGrass", ToColor(pal::kGrass), "grass") : mudMat;
  AddMesh(patches, "PuddleRim", disc, rimMat, puddleAt + eng::Vec3(0.f, 0.03f, 0.f), {}, {5.2f, 0.02f, 5.2f});
  AddMesh(patches, "Puddle", disc, waterMat, puddleAt + eng::Vec3(0.f, 0.045f, 0.f), {}, {3.4f, 0.02f, 3.4f});
  // The rim's disc also covers the water's area, so the smaller water disc is added after it.
  surfaces.Disc(rim, puddleAt, 5.2f);
  surfaces.Disc("Water", puddleAt, 3.4f);
  AddMesh(patches, "SpiltSoil", box, soilMat, soilAt + eng::Vec3(0.f, 0.025f, 0.f), {}, {8.6f, 0.02f, 9.f});
  surfaces.Rect("_Dirt", soilAt, {8.6f, 9.f});
  surfaces.Build(engine, root);

  // A barn at the centre crossing, and hay bales by it.
  eng::GameObject* props = engine.CreateObject("Props", root);
  const auto barnMat = SharedMaterial("Barn", eng::Color(1, 1, 1, 1));
  const eng::MeshPtr barnMesh = SharedMesh("barn", [] { return eng::meshgen::Barn(); });
  // The tree scatter repeats the first barn's position in its barn yard test; move both together.
  for (auto [pos, yaw] : {std::pair{eng::Vec3(-20, 0, 14), 90.f}, std::pair{eng::Vec3(20, 0, 94), 270.f},
                          std::pair{eng::Vec3(-20, 0, -94), 90.f}}) {
    eng::GameObject* barn = Prop(engine, props, "Barn", pos, yaw);
    AddMesh(barn, "Model", barnMesh, barnMat);
    StaticBox(barn, eng::Vec3(6.f, 5.f, 7.f), eng::Vec3(0.f, 2.5f, 0.f));
  }
  // Hay bales are light enough for the tractor to shove aside.
  const eng::MeshPtr bale = SharedMesh("haybale_big", [] { return eng::meshgen::HayBale(0.6f, 1.2f); });
  const auto strawMat = SharedMaterial("Straw", ToColor(pal::kStraw), "straw");
  for (int i = 0; i < 6; ++i) {
    // Two rows of three, by remainder and whole division: bale 4 stands at x = -13.4, z = 25.5.
    eng::GameObject* b = Prop(engine, props, "HayBale", eng::Vec3(-12.f - (i % 3) * 1.4f, 0.f, 24.f + (i / 3) * 1.5f), 90.f);
    AddMesh(b, "Model", bale, strawMat);
    // Centred at half its height, so the bale starts out resting on the ground instead of being
    // pushed out of it.
    StaticBox(b, eng::Vec3(1.2f, 1.2f, 1.2f), eng::Vec3(0.f, 0.6f, 0.f));
    auto* rb = b->AddComponent<eng::Rigidbody>();
    rb->mass = kHayBaleMass;
    rb->angularDrag = 0.8f;
    rb->drag = 0.3f;
  }

  // Fences along the long road's edges, leaving the crossings open. Each
  // unbroken run is one solid rail the rig cannot drive through.
  const eng::MeshPtr fence = SharedMesh("fence4", [] { return eng::meshgen::Fence(4.f, 1.f); });
  const auto woodMat = SharedMaterial("FenceWood", eng::Color(1, 1, 1, 1));
  // 2.5 m outside the edges of the 8 m road, one pass for each side.
  for (float x : {-6.5f, 6.5f}) {
    float runFrom = 0.f, runTo = 0.f;
    bool inRun = false;
    // Ends the open run with one collider from runFrom to runTo. With no run open it does nothing,
    // so it may be called for every step inside a gap.
    auto closeRun = [&] {
      if (!inRun) return;
      eng::GameObject* rail = Prop(engine, props, "FenceRail", eng::Vec3(x, 0.f, (runFrom + runTo) * 0.5f), 0.f);
      StaticBox(rail, eng::Vec3(0.3f, 1.1f, runTo - runFrom), eng::Vec3(0.f, 0.55f, 0.f));
      inRun = false;
    };
    for (float z = -126.f; z < 126.f; z += 4.f) {
      bool nearCrossing = false;
      // The test uses the panel's start. Around z = 0 the starts -6, -2, 2 and 6 are left out,
      // which opens the fence from z = -6 to z = 10.
      for (float c : {-80.f, 0.f, 80.f}) nearCrossing |= std::abs(z - c) < 9.f;
      if (nearCrossing) {
        closeRun();
        continue;
      }
      // A panel covers z to z + 4, so its origin goes in the middle; the mesh is turned 90 degrees
      // to run along the road.
      eng::GameObject* f = Prop(engine, props, "Fence", eng::Vec3(x, 0.f, z + 2.f), 0.f);
      AddMesh(f, "Model", fence, woodMat, {}, {0.f, 90.f, 0.f});
      if (!inRun) runFrom = z;
      runTo = z + 4.f;
      inRun = true;
    }
    // The last run, from z = 90 to 126, meets no further crossing, so without this call its panels
    // would have no collider.
    closeRun();
  }

  // Trees (or cacti) and rocks scattered away from the roads.
  eng::GameObject* trees = engine.CreateObject("Trees", root);
  const auto& treeMat = weather.tree[w];
  const auto& rockMat = weather.rock[w];
  const auto trunkMat = SharedMaterial("Trunk", eng::Color(1, 1, 1, 1));
  const OpenWorldFoliageMaterials& foliage = OpenWorldFoliage();
  // Keeps the scattered origins 6 m inside the ground's edge.
  const float half = o.size * 0.5f - 6.f;
  int placed = 0;
  // Ends at 170 objects or 900 tries, whichever comes first, so a small or crowded farm gets fewer
  // objects and not an endless search.
  for (int attempt = 0; attempt < 900 && placed < 170; ++attempt) {
    const eng::Vec3 p((unit(rng) * 2.f - 1.f) * half, 0.f, (unit(rng) * 2.f - 1.f) * half);
    if (NearRoad(p, o.roads, 6.f)) continue;
    bool inField = false;
    // The half sizes 16 and 20 leave 2 m of clear ground around a 28 by 36 m field.
    for (const eng::Vec3& f : fieldSpots) inField |= std::abs(p.x - f.x) < 16.f && std::abs(p.z - f.z) < 20.f;
    // The desert has no crops, so its field spots are free for cacti and rocks.
    if (inField && o.weather != Weather::Desert) continue;
    if (glm::length(glm::vec2(p.x + 20.f, p.z - 14.f)) < 10.f) continue;  // the barn yard
    const uint32_t seed = static_cast<uint32_t>(attempt);
    // Every fifth object placed is a rock: numbers 4, 9, 14 and so on. The count rises only after
    // a spot passes the tests, so refused tries do not upset the ratio.
    eng::GameObject* t = Prop(engine, trees, placed % 5 == 4 ? "Rock" : (look.cacti ? "Cactus" : "Tree"), p,
                              unit(rng) * 360.f);
    if (placed % 5 == 4) {
      const float s = 0.8f + unit(rng) * 1.4f;
      // Built light, so the weather's rock material sets the stone's colour.
      const eng::MeshPtr rock = WeatherRockMesh(seed % 6);
      listed.rock.push_back(AddMesh(t, "Model", rock, rockMat, {}, {}, eng::Vec3(s)));
      // The box follows the rock's scale: at s = 2 it is 1.8 m wide and centred 0.8 m up, reaching
      // 0.1 m into the ground so that no gap shows beneath it.
      StaticBox(t, eng::Vec3(s * 0.9f), eng::Vec3(0.f, s * 0.4f, 0.f));
    } else if (look.cacti) {
      const eng::MeshPtr cactus = SharedMesh(eng::Cat("cactus_", seed % 4), [seed] { return eng::meshgen::Cactus(2.6f, seed % 4); });
      listed.tree.push_back(AddMesh(t, "Model", cactus, treeMat));
      StaticBox(t, eng::Vec3(0.6f, 2.5f, 0.6f), eng::Vec3(0.f, 1.25f, 0.f));
    } else {
      const uint32_t variant = seed % 8;
      // Derived from the variant and not drawn at random, which holds the farm to eight trunk and
      // eight crown meshes. Heights are 4, 5 or 6 m; variant 5 gives 6.
      const float height = 4.f + static_cast<float>(variant % 3);
      const eng::MeshPtr trunk = TreeTrunkMesh(variant, height);
      const eng::MeshPtr crown = TreeCrownMesh(variant, height);
      AddMesh(t, "Trunk", trunk, trunkMat);
      // These crowns stay off the list because they share one foliage material, which BuildWeather
      // hands to the component directly.
      if (o.openWorldFoliage) {
        AddMesh(t, "Model", crown, foliage.tree);
      } else {
        listed.tree.push_back(AddMesh(t, "Model", crown, treeMat));
      }
      StaticBox(t, eng::Vec3(0.7f, 3.f, 0.7f), eng::Vec3(0.f, 1.5f, 0.f));
    }
    ++placed;
  }

  if (o.openWorldFoliage) {
    // Bushes by the roadside, in the shared bush material.
    eng::GameObject* bushes = engine.CreateObject("Bushes", root);
    for (std::size_t i = 0; i < o.roads.size(); ++i) {
      const RoadSegment& r = o.roads[i];
      const eng::Vec3 d = r.to - r.from;
      const float length = glm::length(d);
      // Also protects the division below from a road of zero length.
      if (length < 1.f) continue;
      const eng::Vec3 along = d / length;
      // The road's direction turned a quarter in the ground plane: a road along +Z has its side
      // along +X.
      const eng::Vec3 side(along.z, 0.f, -along.x);
      // Pairs of bushes 14 to 24 m apart, starting 10 m in and stopping 10 m short of the far end.
      for (float at = 10.f; at < length - 10.f; at += 14.f + unit(rng) * 10.f) {
        for (float sign : {-1.f, 1.f}) {
          // Between 3.5 and 5.5 m beyond the edge, so 7.5 to 9.5 m from the middle of an 8 m road.
          const eng::Vec3 p = r.from + along * at + side * (sign * (r.width * 0.5f + 3.5f + unit(rng) * 2.f));
          // The bush's own road cannot refuse it, since 3.5 m exceeds the margin of 2; this drops
          // the bushes that would stand on or beside a crossing road.
          if (NearRoad(p, o.roads, 2.f)) continue;
          // The remainder covers a draw that rounds up to 1, which would otherwise give variant 6.
          const uint32_t variant = static_cast<uint32_t>(unit(rng) * 6.f) % 6;
          const eng::MeshPtr bush = WhiteBushMesh(variant);
          eng::GameObject* b = Prop(engine, bushes, "Bush", p, unit(rng) * 360.f);
          AddMesh(b, "Model", bush, foliage.bushes, {}, {}, eng::Vec3(0.8f + unit(rng) * 0.6f));
        }
      }
    }
  }
  return ground;
}

namespace {

// A spinning gold coin over a trigger volume, with its sparkle (effect 0) and
// glow (effect 1); the caller adds the pickup component.
eng::GameObject* CoinBody(eng::Engine& engine, eng::GameObject* parent, const char* name, eng::Vec3 position,
                          std::vector<eng::Ref<eng::GameObject>>& effects) {
  eng::GameObject* coin = engine.CreateObject(name, parent);
  Place(coin, position);
  const eng::MeshPtr mesh = SharedMesh("coin", [] { return eng::meshgen::Coin(0.5f, 0.12f, 18); });
  // The mesh sits on a child so that Spin turns the model alone, while the trigger box and the
  // effects stay still.
  eng::GameObject* model = engine.CreateObject("Model", coin);
  auto* r = model->AddComponent<eng::MeshRenderer>();
  r->mesh = mesh;
  r->sharedMaterial = SharedMaterial("Coin", ToColor(pal::kCoinGold));
  r->sharedMaterial->emissive = 0.25f;
  model->AddComponent<Spin>();
  effects = {Sparkle(engine, coin, "Sparkle", ToColor(pal::kCoinGold)),
             Flash(engine, coin, "Glow", ToColor(pal::kCoinGold, 0.8f))};
  auto* box = coin->AddComponent<eng::BoxCollider>();
  box->isTrigger = true;
  box->size = eng::Vec3(1.6f, 2.f, 1.6f);
  return coin;
}

}  // namespace

eng::GameObject* BuildLevelCoin(eng::Engine& engine, eng::GameObject* parent, eng::Vec3 position,
                                const eng::audio::ClipPtr& sound) {
  std::vector<eng::Ref<eng::GameObject>> effects;
  eng::GameObject* coin = CoinBody(engine, parent, "Coin", position, effects);
  auto* script = coin->AddComponent<game::Coin_Script>();
  script->ScreenEffect = effects;
  script->EffectsSound = sound;
  return coin;
}

eng::GameObject* BuildRing(eng::Engine& engine, eng::GameObject* parent, eng::Vec3 position,
                           const eng::audio::ClipPtr& sound) {
  eng::GameObject* ring = engine.CreateObject("Ring", parent);
  Place(ring, position);
  const eng::MeshPtr mesh = SharedMesh("bluering", [] { return eng::meshgen::Torus(1.1f, 0.14f, 28, 8); });
  eng::GameObject* model = engine.CreateObject("Model", ring);
  // The quarter turn is applied to the child, so the trigger box on the ring object keeps its own
  // axes: wide along X, thin along Z.
  model->transform().SetLocalEulerAngles(eng::Vec3(90.f, 0.f, 0.f));
  auto* r = model->AddComponent<eng::MeshRenderer>();
  r->mesh = mesh;
  r->sharedMaterial = SharedMaterial("BlueRing", ToColor(pal::kRingBlue));
  r->sharedMaterial->emissive = 0.4f;
  model->AddComponent<Hover>();
  auto* script = ring->AddComponent<game::Ring_Script>();
  script->ScreenEffect = {Sparkle(engine, ring, "Splash", ToColor(pal::kRingBlue))};
  script->EffectsSound = sound;
  auto* box = ring->AddComponent<eng::BoxCollider>();
  box->isTrigger = true;
  box->size = eng::Vec3(2.4f, 3.f, 1.2f);
  return ring;
}

// Shares its body with the level coin but carries another script and takes no sound.
eng::GameObject* BuildOpenWorldCoin(eng::Engine& engine, eng::GameObject* parent, eng::Vec3 position) {
  std::vector<eng::Ref<eng::GameObject>> effects;
  eng::GameObject* coin = CoinBody(engine, parent, "OpenWorldCoin", position, effects);
  coin->AddComponent<game::coinsOpenWorld>()->ScreenEffect = effects;
  return coin;
}

eng::GameObject* BuildGoal(eng::Engine& engine, eng::GameObject* parent, eng::Vec3 position, float radius) {
  eng::GameObject* goal = engine.CreateObject("Goal", parent);
  Place(goal, position);
  goal->AddComponent<game::LevelController>();
  auto* box = goal->AddComponent<eng::BoxCollider>();
  box->isTrigger = true;
  // The side is 1.6 times the radius: a radius of 5 gives an 8 m square inside a ring about 10 m
  // across, so a vehicle has to be well in before it touches the trigger.
  box->size = eng::Vec3(radius * 1.6f, 3.f, radius * 1.6f);
  box->center = eng::Vec3(0.f, 1.5f, 0.f);
  eng::GameObject* glow = engine.CreateObject("Glow", goal);
  // The radius is part of the mesh names because the shapes are generated to size; the two
  // materials serve goals of any radius.
  const eng::MeshPtr ring = SharedMesh(eng::Cat("goalring_", radius), [radius] { return eng::meshgen::Ring(radius, 0.45f, 0.05f, 40); });
  auto ringMat = SharedMaterial("GoalRing", eng::Color(1.f, 0.92f, 0.35f, 1.f));
  ringMat->emissive = 1.2f;
  AddMesh(glow, "Ring", ring, ringMat, {0.f, 0.03f, 0.f});
  const eng::MeshPtr column = SharedMesh(eng::Cat("goalcolumn_", radius), [radius] { return eng::meshgen::Tube(radius, 2.5f, 40); });
  auto columnMat = SharedMaterial("GoalColumn", eng::Color(1.f, 0.95f, 0.5f, 0.25f), "fade");
  columnMat->emissive = 1.f;
  AddMesh(glow, "Column", column, columnMat);
  // Pulse goes on the glow child and not on the goal, which keeps the trigger box out of the
  // animation.
  glow->AddComponent<Pulse>();
  return goal;
}

eng::GameObject* BuildPickPoint(eng::Engine& engine, eng::GameObject* parent, const std::string& name,
                                eng::Vec3 position, float yaw, eng::Color color) {
  eng::GameObject* point = engine.CreateObject(name, parent);
  Place(point, position, yaw);
  auto* box = point->AddComponent<eng::BoxCollider>();
  box->isTrigger = true;
  box->size = eng::Vec3(7.f, 3.f, 8.f);
  // Raised by half its height, so the 3 m box stands on the ground; it turns with the point's yaw.
  box->center = eng::Vec3(0.f, 1.5f, 0.f);
  const eng::MeshPtr ring = SharedMesh("pickring", [] { return eng::meshgen::Ring(3.2f, 0.35f, 0.05f, 36); });
  // Named after the point, so points with different names can have different colours while sharing
  // one ring mesh. Two points of the same name share a material and so a colour.
  auto mat = SharedMaterial(eng::Cat("PickRing_", name), color);
  mat->emissive = 0.8f;
  eng::GameObject* marker = engine.CreateObject("Marker", point);
  AddMesh(marker, "Ring", ring, mat, {0.f, 0.03f, 0.f});
  marker->AddComponent<Pulse>();
  return point;
}

}  // namespace content
