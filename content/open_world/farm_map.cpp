/*
 * Lays out the open-world farm under a root object and returns the positions, routes and renderers
 * that other code needs to use it. A local builder takes still shapes into one batch, sensed
 * ground into a surface map, and box colliders as objects of their own. Roads and fields are laid
 * first because the random scatter of trees, rocks and bushes is tested against them. The batch is
 * merged at the end, and only then can the road and rock renderers be collected for the weather.
 */
#include "content/open_world/farm_map.h"

#include <cmath>
#include <random>

#include "content/open_world/shapes.h"
#include "content/open_world/static_batch.h"
#include "content/open_world/world_parts.h"
#include "content/prefabs/assets.h"
#include "content/prefabs/surfaces.h"
#include "content/prefabs/weather.h"
#include "engine/physics/components/colliders.h"
#include "engine/render/mesh_builder.h"
#include "engine/render/meshgen.h"

#include <glm/gtc/matrix_transform.hpp>

namespace content {
namespace pal = eng::palette;
namespace mg = eng::meshgen;
using eng::Vec3;

namespace {

constexpr float kRoadWidth = 9.f;

struct Segment {
  Vec3 from, to;
  float width = kRoadWidth;
};

struct Rect {  // axis-aligned, on the ground
  float x0, z0, x1, z1;
  // A positive margin grows the rectangle on all four sides. Points exactly on the border count as
  // outside, and x0 < x1 and z0 < z1 are assumed.
  bool Contains(Vec3 p, float margin = 0.f) const {
    return p.x > x0 - margin && p.x < x1 + margin && p.z > z0 - margin && p.z < z1 + margin;
  }
};

// Distance on the ground plane; height is ignored. The point is projected onto the line and t is
// clamped, so beyond an end the distance is to that end. For the lane from (0, 24) to (-26, 24)
// and the point (-30, 27), t is 780 / 676, clamped to 1, and the result is 5. The 1e-4 floor
// avoids a division by zero when both ends coincide.
float DistanceToSegment(Vec3 p, const Segment& s) {
  const glm::vec2 a(s.from.x, s.from.z), b(s.to.x, s.to.z), q(p.x, p.z);
  const glm::vec2 ab = b - a;
  const float t = glm::clamp(glm::dot(q - a, ab) / std::max(glm::dot(ab, ab), 1e-4f), 0.f, 1.f);
  return glm::length(q - (a + ab * t));
}

// Heading in degrees measured from +Z towards +X: a run along +Z gives 0, one along +X gives 90.
// Meshes and boxes turned by it must have their length along Z.
float YawAlong(Vec3 from, Vec3 to) { return glm::degrees(std::atan2(to.x - from.x, to.z - from.z)); }

// Collects the farm's parts. Solid creates its object at once, while Add and Surface gather pieces
// that take effect in Finish, so Finish comes after the last of them. Field also records its
// rectangle, which Clear reads later.
class Builder {
 public:
  Builder(eng::Engine& e, eng::GameObject* root, float half)
      : e_(e), root_(root), batch_("farm", 80.f), surfaces_("_Ground", half) {
    props_ = e.CreateObject("Props", root);
    colliders_ = e.CreateObject("Colliders", root);
  }

  // A static box collider on its own object, turned by `yaw`.
  void Solid(const char* name, Vec3 centre, Vec3 size, float yaw = 0.f) {
    eng::GameObject* go = e_.CreateObject(name, colliders_);
    Place(go, centre, yaw);
    go->AddComponent<eng::BoxCollider>()->size = size;
  }

  // Ground the wheels sense by its surface, over what was laid before (the
  // volumes are cut so none overlaps another: content/prefabs/surfaces.h).
  void Surface(const char* tag, Vec3 centre, Vec3 size, float yaw = 0.f) {
    // Only x and z of the size are passed on; the height that callers give has no effect here.
    surfaces_.Rect(tag, centre, {size.x, size.z}, yaw);
  }
  void SurfaceDisc(const char* tag, Vec3 centre, float radius) { surfaces_.Disc(tag, centre, radius); }

  void Add(const eng::MeshPtr& mesh, const glm::mat4& pose, const eng::MaterialPtr& material = shapes::PropMaterial(),
           glm::vec3 tint = glm::vec3(1.f)) {
    batch_.Add(mesh, pose, material, tint);
  }

  void Road(const Segment& s, const eng::MaterialPtr& material) {
    // In pieces of about 40 m, so the dirt texture keeps its scale and the
    // pieces fall into the squares they lie in.
    const Vec3 d = s.to - s.from;
    const float len = glm::length(d);
    // Rounding up keeps a piece at 40 m or less: the 460 m road through the centre becomes 12
    // pieces of about 38.3 m.
    const int pieces = std::max(1, static_cast<int>(std::ceil(len / 40.f)));
    const float yaw = YawAlong(s.from, s.to);
    static const eng::MeshPtr box = SharedMesh("box", [] { return mg::Box(glm::vec3(1.f)); });
    for (int i = 0; i < pieces; ++i) {
      const Vec3 mid = s.from + d * ((static_cast<float>(i) + 0.5f) / static_cast<float>(pieces));
      // The extra 0.2 m makes neighbours overlap, so no slit shows between them. The last piece
      // grows by half the road's width, shared between its two ends because it is centred on mid:
      // 2.25 m past the end for a 9 m road.
      const float pieceLen = len / static_cast<float>(pieces) + (i + 1 == pieces ? s.width * 0.5f : 0.2f);
      Add(box, Pose(Vec3(mid.x, 0.015f, mid.z), yaw, Vec3(s.width, 0.03f, pieceLen)), material);
    }
    // The sensed road is one rectangle, not pieces, and reaches half a width past both ends, so
    // that roads meeting at an angle leave no gap in the surface at the joint.
    Surface("_Road", (s.from + s.to) * 0.5f, Vec3(s.width, 1.f, len + s.width), yaw);
  }

  void FenceRun(Vec3 from, Vec3 to, bool solid) {
    static const eng::MeshPtr fence = SharedMesh("fence4", [] { return mg::Fence(4.f, 1.f); });
    const Vec3 d = to - from;
    const float len = glm::length(d);
    // Panels are 4 m long and are stretched or squeezed to fill the run exactly. A 14 m side takes
    // round(3.5) = 4 panels of 3.5 m, each scaled by 0.875 along X.
    const int n = std::max(1, static_cast<int>(std::round(len / 4.f)));
    const float yaw = YawAlong(from, to) - 90.f;  // the mesh runs along X
    for (int i = 0; i < n; ++i) {
      const Vec3 mid = from + d * ((static_cast<float>(i) + 0.5f) / static_cast<float>(n));
      Add(fence, Pose(mid, yaw, Vec3(len / static_cast<float>(n) / 4.f, 1.f, 1.f)));
    }
    // One box covers the whole run. Its length is along Z, unlike the panel's, so the 90 degrees
    // taken off above are added back.
    if (solid) Solid("Fence", (from + to) * 0.5f + Vec3(0.f, 0.6f, 0.f), Vec3(0.25f, 1.2f, len), yaw + 90.f);
  }

  // A fenced rectangle with an opening of `gap` metres in the middle of one side (0 none).
  void Paddock(const Rect& r, bool solid, char gapSide = 0, float gap = 0.f) {
    const Vec3 a(r.x0, 0.f, r.z0), b(r.x1, 0.f, r.z0), c(r.x1, 0.f, r.z1), d(r.x0, 0.f, r.z1);
    // S is the side at z0, E at x1, N at z1 and W at x0. An opening splits the side into two runs
    // about its middle, so it must be shorter than the side. For the rectangle (56, -134) to (144,
    // -46) with 12 m on N, the opening runs from x 94 to 106 at z -46.
    auto side = [&](Vec3 p, Vec3 q, char which) {
      if (gapSide == which && gap > 0.f) {
        const Vec3 mid = (p + q) * 0.5f, dir = glm::normalize(q - p);
        FenceRun(p, mid - dir * (gap * 0.5f), solid);
        FenceRun(mid + dir * (gap * 0.5f), q, solid);
      } else {
        FenceRun(p, q, solid);
      }
    };
    side(a, b, 'S');
    side(b, c, 'E');
    side(c, d, 'N');
    side(d, a, 'W');
  }

  void Field(const Rect& r, bool ploughed) {
    const float w = r.x1 - r.x0, dpt = r.z1 - r.z0;
    const Vec3 centre((r.x0 + r.x1) * 0.5f, 0.02f, (r.z0 + r.z1) * 0.5f);
    if (ploughed) {
      // One unit-sized mesh serves every ploughed field and is scaled to fit, so the furrow count
      // stays 14 and their width grows with the field: at 70 m wide they are 1.4 m wide and 5 m
      // apart. The Y scale stays 1, which keeps the heights in metres.
      static const eng::MeshPtr soil = SharedMesh("field_soil", [] {
        eng::MeshBuilder b;
        b.SetColor(pal::kFieldSoil);
        b.Append(mg::Box(glm::vec3(1.f)), glm::scale(glm::translate(glm::mat4(1.f), {0.f, 0.02f, 0.f}), {1.f, 0.04f, 1.f}));
        b.SetColor(pal::kMud);
        for (int i = 0; i < 14; ++i) {
          const float x = -0.5f + (static_cast<float>(i) + 0.5f) / 14.f;
          // The slab's top is at 0.04 and the strip spans 0.04 to 0.05, so it lies on the soil
          // without sharing a face height that would flicker.
          b.Append(mg::Box(glm::vec3(1.f)),
                   glm::scale(glm::translate(glm::mat4(1.f), {x, 0.045f, 0.f}), {0.02f, 0.01f, 0.98f}), pal::kMud);
        }
        return b.Build();
      });
      Add(soil, Pose(centre, 0.f, Vec3(w, 1.f, dpt)));
    } else {
      // Planted rows are built to size instead of scaled, at one row per 2.5 m of width (70 m
      // gives 28). The size is part of the key so that fields of different sizes do not share a
      // mesh.
      const eng::MeshPtr rows = SharedMesh(eng::Cat("field_rows_", w, "_", dpt),
                                           [&] { return mg::FieldRows(w, dpt, static_cast<int>(w / 2.5f)); });
      Add(rows, Pose(centre));
    }
    Surface("_Dirt", centre, Vec3(w, 1.f, dpt));
    fields_.push_back(r);
  }

  // Tells whether a scattered object may stand at p: at least 6 m from a road's edge (10.5 m from
  // the middle of a 9 m road), outside fields by 4 m, and outside the keepOut rectangles.
  // Paddocks, buildings and props are not known here, so a new one needs a keepOut entry if trees
  // must stay off it.
  bool Clear(Vec3 p, const std::vector<Segment>& roads, const std::vector<Rect>& keepOut) const {
    for (const Segment& s : roads) {
      if (DistanceToSegment(p, s) < s.width * 0.5f + 6.f) return false;
    }
    for (const Rect& r : fields_) {
      if (r.Contains(p, 4.f)) return false;
    }
    for (const Rect& r : keepOut) {
      if (r.Contains(p)) return false;
    }
    return true;
  }

  // Turns everything gathered into scene objects and returns the number of merged renderers, which
  // the caller logs.
  int Finish() {
    surfaces_.Build(e_, root_);
    return batch_.Build(props_);
  }

  eng::Engine& e_;
  eng::GameObject* root_;
  eng::GameObject* props_;
  eng::GameObject* colliders_;
  StaticBatch batch_;
  SurfaceMap surfaces_;  // grass unless laid otherwise
  std::vector<Rect> fields_;
};

}  // namespace

FarmMap BuildFarmMap(eng::Engine& engine, eng::GameObject* root) {
  FarmMap m;
  auto scope = engine.Build();
  const float H = m.halfSize;
  Builder b(engine, root, H);

  // --- Ground ------------------------------------------------------------------------------
  eng::GameObject* ground = engine.CreateObject("Ground", root);
  ground->SetTag("Ground");
  const float groundSize = 2.f * H + 260.f;  // past the fence, into the fog
  const eng::MeshPtr plane = SharedMesh(eng::Cat("ground_", groundSize), [&] { return mg::Plane(groundSize, groundSize, 12); });
  const auto grass = SharedMaterial("OpenWorldGrass", ToColor(pal::kGrass), "grass");
  // The tiling grows with the plane, so the grass keeps its scale if the farm's size changes.
  grass->textureScale = eng::Vec2(groundSize / 8.f);
  m.groundSize = groundSize;
  m.weather.ground.push_back(AddMesh(ground, "Surface", plane, grass));
  auto* groundBox = ground->AddComponent<eng::BoxCollider>();
  groundBox->size = Vec3(groundSize, 1.f, groundSize);
  // The box is 1 m thick and sunk by half of that, which puts its top at y 0, level with the drawn
  // ground.
  groundBox->center = Vec3(0.f, -0.5f, 0.f);

  // --- Roads -------------------------------------------------------------------------------
  const auto roadMat = SharedMaterial("OpenWorldRoad", ToColor(pal::kDirtRoad), "dirt");
  roadMat->textureScale = eng::Vec2(2.f, 5.f);
  const float R = 230.f, C = 40.f;
  // A square with its corners cut by C, listed in order as eight points. The modulo in the loop
  // below joins the last point to the first and closes the ring.
  const std::vector<Vec3> ring = {{-R + C, 0, -R}, {R - C, 0, -R}, {R, 0, -R + C}, {R, 0, R - C},
                                  {R - C, 0, R},   {-R + C, 0, R}, {-R, 0, R - C}, {-R, 0, -R + C}};
  std::vector<Segment> roads;
  for (std::size_t i = 0; i < ring.size(); ++i) roads.push_back({ring[i], ring[(i + 1) % ring.size()]});
  roads.push_back({{0, 0, -R}, {0, 0, R}});
  roads.push_back({{-R, 0, 0}, {R, 0, 0}});
  roads.push_back({{0, 0, 150}, {140, 0, 150}});            // to the north-east farm
  roads.push_back({{0, 0, 24}, {-26, 0, 24}, 7.f});         // the farmyard lane
  roads.push_back({{0, 0, -12}, {-30, 0, -12}, 7.f});       // to the trolley yard
  for (const Segment& s : roads) b.Road(s, roadMat);
  // The highway beyond the north fence, where the traffic passes.
  const float hwZ = 293.f;
  const Segment highway{{-H - 10.f, 0, hwZ}, {H + 10.f, 0, hwZ}, 11.f};
  b.Road(highway, roadMat);
  // The traffic line runs 2.5 m south of the highway's middle, at z 290.5, well inside the 11 m
  // wide road.
  m.highway = {{-H - 5.f, 0.f, hwZ - 2.5f}, {0.f, 0.f, hwZ - 2.5f}, {H + 5.f, 0.f, hwZ - 2.5f}};
  // Added after the loop that draws the roads, since the highway has been drawn already; the list
  // still needs it so that Clear keeps trees off it.
  roads.push_back(highway);

  // --- Fences ------------------------------------------------------------------------------
  const float F = H - 4.f;
  b.FenceRun({-F, 0, -F}, {F, 0, -F}, true);
  b.FenceRun({F, 0, -F}, {F, 0, F}, true);
  b.FenceRun({F, 0, F}, {-F, 0, F}, true);
  b.FenceRun({-F, 0, F}, {-F, 0, -F}, true);
  b.FenceRun({-F, 0, 284.f}, {F, 0, 284.f}, true);  // keeps the farm off the highway

  // --- The farmyard ------------------------------------------------------------------------
  const auto white = shapes::PropMaterial();
  eng::meshgen::BarnOptions big;
  big.width = 12.f;
  big.depth = 16.f;
  big.wallHeight = 5.f;
  big.roofHeight = 3.5f;
  const eng::MeshPtr barn = SharedMesh("barn_big", [&] { return mg::Barn(big); });
  const Vec3 barnAt(-36.f, 0.f, 30.f);
  b.Add(barn, Pose(barnAt, 90.f));
  // The size is in the barn's own axes and is turned by the same 90 degrees as the mesh. A centre
  // at 4 m with a height of 8 m rests the box on the ground.
  b.Solid("Barn", barnAt + Vec3(0.f, 4.f, 0.f), Vec3(12.f, 8.f, 16.f), 90.f);
  b.Add(shapes::Farmhouse(), Pose({-30.f, 0.f, 62.f}));
  b.Solid("Farmhouse", {-30.f, 3.f, 62.f}, {8.f, 6.f, 10.f});
  b.Add(shapes::Silo(), Pose({-50.f, 0.f, 14.f}));
  b.Solid("Silo", {-50.f, 6.f, 14.f}, {4.f, 12.f, 4.f});
  const eng::MeshPtr bale = SharedMesh("haybale_big", [] { return mg::HayBale(0.6f, 1.2f); });
  for (int i = 0; i < 8; ++i) {
    // Two rows of four: i = 5 is column 1 of row 1, at x -44.6 and z 45.5. The 1.4 m step leaves
    // 0.2 m between the 1.2 m colliders.
    const Vec3 p(-46.f + (i % 4) * 1.4f, 0.f, 44.f + (i / 4) * 1.5f);
    b.Add(bale, Pose(p, 90.f));
    b.Solid("Bale", p + Vec3(0.f, 0.6f, 0.f), Vec3(1.2f));
  }
  m.farmerSpawn = {-12.f, 0.05f, 8.f};
  m.farmerYaw = 0.f;
  m.parkedTractor = {-12.f, 0.3f, 22.f};
  m.parkedTractorYaw = 90.f;
  m.trolleyYard = {-24.f, 0.f, -16.f};
  m.cowPaddock = {-62.f, 0.f, 34.f};
  b.Paddock({-72.f, 25.f, -52.f, 43.f}, true);
  m.trough = {-50.3f, 0.f, 34.f};
  b.Add(shapes::Trough(), Pose(m.trough, 90.f));
  b.Solid("Trough", m.trough + Vec3(0.f, 0.3f, 0.f), {0.8f, 0.6f, 2.4f});
  b.Paddock({-58.f, 66.f, -44.f, 78.f}, true);  // the pig pen
  m.sheepPasture = {40.f, 0.f, 104.f};
  b.Paddock({24.f, 92.f, 56.f, 116.f}, true);
  b.Add(shapes::Sign(glm::vec3(0.2f, 0.5f, 0.2f)), Pose({-6.f, 0.f, 30.f}, 90.f));
  b.Add(shapes::Sign(glm::vec3(0.6f, 0.3f, 0.15f)), Pose({-6.f, 0.f, -18.f}, 90.f));

  // --- Fields ------------------------------------------------------------------------------
  b.Field({-135.f, 70.f, -65.f, 150.f}, false);
  b.Field({-125.f, -145.f, -55.f, -55.f}, true);
  m.aiFieldCentre = {100.f, 0.f, -90.f};
  b.Field({60.f, -130.f, 140.f, -50.f}, false);
  // This fence stands 4 m outside the field and is drawn without colliders. Its opening is centred
  // on aiFieldGate, so the two must move together.
  b.Paddock({56.f, -134.f, 144.f, -46.f}, false, 'N', 12.f);
  m.aiFieldGate = {100.f, 0.f, -46.f};
  // The round starts and ends at the same point outside the gate. It enters along x 100 and leaves
  // from (94, -58) towards (100, -40), crossing the fence line z -46 at x 98, inside the 94 to 106
  // opening. Moving the gate or the field means checking both crossings again.
  m.aiRound = {{100.f, 0.3f, -40.f}, {100.f, 0.3f, -60.f}, {130.f, 0.3f, -62.f}, {132.f, 0.3f, -120.f},
               {70.f, 0.3f, -122.f}, {68.f, 0.3f, -62.f}, {94.f, 0.3f, -58.f}, {100.f, 0.3f, -40.f}};
  b.Field({120.f, 30.f, 180.f, 90.f}, false);
  b.Field({-200.f, -200.f, -140.f, -140.f}, true);
  b.Field({150.f, -200.f, 200.f, -150.f}, false);

  // --- Pond --------------------------------------------------------------------------------
  m.pond = {62.f, 0.f, 52.f};
  m.pondRadius = 18.f;
  const auto waterMat = SharedMaterial("Water", ToColor(pal::kWater, 0.9f));
  waterMat->emissive = 0.15f;
  const auto mudMat = SharedMaterial("Mud", ToColor(pal::kMud));
  static const eng::MeshPtr disc = SharedMesh("pond_disc", [] { return mg::Cylinder(1.f, 1.f, 24); });
  eng::GameObject* pond = engine.CreateObject("Pond", root);
  AddMesh(pond, "Mud", disc, mudMat, m.pond + Vec3(0.f, 0.01f, 0.f), {}, {m.pondRadius + 6.f, 0.02f, m.pondRadius + 6.f});
  AddMesh(pond, "Water", disc, waterMat, m.pond + Vec3(0.f, 0.03f, 0.f), {}, {m.pondRadius, 0.02f, m.pondRadius});
  b.SurfaceDisc("_Mud", m.pond, m.pondRadius + 6.f);
  // Water must be laid after the mud: a later surface wins where they overlap, so the mud is left
  // as a ring 6 m wide. In the other order the mud would cover the whole pond.
  b.SurfaceDisc("Water", m.pond, m.pondRadius);
  for (int i = 0; i < 10; ++i) {
    // A step of 0.628 is about a tenth of a full turn in radians, so ten rocks go evenly round the
    // pond, 1.5 m beyond the edge of the mud. They get no colliders.
    const float a = static_cast<float>(i) * 0.628f + 0.2f;
    const Vec3 p = m.pond + Vec3(std::cos(a), 0.f, std::sin(a)) * (m.pondRadius + 7.5f);
    b.Add(SharedMesh(eng::Cat("rock_", i % 6), [i] { return mg::Rock(1.f, static_cast<uint32_t>(i % 6)); }),
          Pose(p, a * 50.f, Vec3(0.7f + 0.1f * static_cast<float>(i % 3))));
  }

  // --- Landmarks ---------------------------------------------------------------------------
  m.windmill = {18.f, 0.f, 192.f};
  b.Add(shapes::WindmillTower(), Pose(m.windmill, -90.f));
  b.Solid("Windmill", m.windmill + Vec3(0.f, 6.f, 0.f), {5.f, 12.f, 5.f});
  // The sails turn, so they are an object of their own and stay out of the static batch that holds
  // the tower.
  eng::GameObject* sails = engine.CreateObject("WindmillSails", root);
  Place(sails, m.windmill + Vec3(-2.9f, 9.f, 0.f), -90.f);
  AddMesh(sails, "Sails", shapes::WindmillSails(), white);
  sails->AddComponent<AxleSpin>()->degreesPerSecond = 40.f;

  m.market = {150.f, 0.f, 162.f};
  eng::meshgen::BarnOptions small;
  const eng::MeshPtr smallBarn = SharedMesh("barn_small", [&] { return mg::Barn(small); });
  b.Add(smallBarn, Pose(m.market + Vec3(10.f, 0.f, 8.f), 180.f));
  b.Solid("MarketBarn", m.market + Vec3(10.f, 2.5f, 8.f), {6.f, 5.f, 7.f});
  b.Add(shapes::Farmhouse(), Pose(m.market + Vec3(-12.f, 0.f, 14.f), 90.f));
  // The house is turned by 90 degrees but the box is not; instead its width and depth are swapped,
  // from 8 by 10 to 10 by 8.
  b.Solid("MarketHouse", m.market + Vec3(-12.f, 3.f, 14.f), {10.f, 6.f, 8.f});
  b.Paddock({m.market.x - 20.f, m.market.z - 14.f, m.market.x + 20.f, m.market.z + 20.f}, true, 'S', 14.f);

  m.fuelStation = {12.f, 0.f, -44.f};
  b.Add(shapes::FuelPump(), Pose(m.fuelStation + Vec3(2.f, 0.f, 0.f), -90.f));
  b.Add(shapes::FuelPump(), Pose(m.fuelStation + Vec3(2.f, 0.f, 4.f), -90.f));
  // One box covers both pumps, which stand 4 m apart: it reaches 0.5 m past each of them along Z.
  b.Solid("Pumps", m.fuelStation + Vec3(2.f, 0.9f, 2.f), {0.8f, 1.8f, 5.f});
  m.hayStore = {-120.f, 0.f, -16.f};
  b.Add(shapes::Sign(glm::vec3(0.85f, 0.65f, 0.2f)), Pose(m.hayStore + Vec3(8.f, 0.f, 6.f), 0.f));
  for (int i = 0; i < 6; ++i) {
    const Vec3 p = m.hayStore + Vec3(-9.f + static_cast<float>(i % 3) * 1.4f, 0.f, -4.f + static_cast<float>(i / 3) * 1.5f);
    b.Add(bale, Pose(p, 90.f));
    b.Solid("Bale", p + Vec3(0.f, 0.6f, 0.f), Vec3(1.2f));
  }

  // --- Footpaths ---------------------------------------------------------------------------
  {
    std::vector<Vec3> round;
    for (int i = 0; i < 10; ++i) {
      const float a = static_cast<float>(i) * 0.628f;
      // A radius of 27 m keeps the walkers 1.5 m outside the ring of rocks.
      round.push_back(m.pond + Vec3(std::cos(a), 0.f, std::sin(a)) * (m.pondRadius + 9.f));
    }
    m.footpaths.push_back(round);
  }
  m.footpaths.push_back({{6.f, 0.f, 40.f}, {6.f, 0.f, 130.f}, {9.f, 0.f, 134.f}, {11.f, 0.f, 130.f}, {11.f, 0.f, 40.f}, {8.f, 0.f, 36.f}});
  m.footpaths.push_back({{m.market.x - 14.f, 0.f, m.market.z - 8.f}, {m.market.x + 14.f, 0.f, m.market.z - 8.f},
                         {m.market.x + 14.f, 0.f, m.market.z + 2.f}, {m.market.x - 14.f, 0.f, m.market.z + 2.f}});
  m.footpaths.push_back({{-6.f, 0.f, -30.f}, {-6.f, 0.f, -90.f}, {-10.f, 0.f, -94.f}, {-14.f, 0.f, -90.f}, {-14.f, 0.f, -30.f}, {-10.f, 0.f, -26.f}});

  // --- Trees, rocks and bushes -------------------------------------------------------------
  const std::vector<Rect> keepOut = {
      {-80.f, -30.f, 4.f, 84.f},                                                          // the farmyard
      {m.pond.x - 34.f, m.pond.z - 34.f, m.pond.x + 34.f, m.pond.z + 34.f},                // the pond and its path
      {m.market.x - 26.f, m.market.z - 20.f, m.market.x + 26.f, m.market.z + 26.f},       // the north-east farm
      {m.windmill.x - 12.f, m.windmill.z - 12.f, m.windmill.x + 12.f, m.windmill.z + 12.f},
      {-H, 278.f, H, H},                                                                  // the highway
      {m.hayStore.x - 16.f, m.hayStore.z - 12.f, m.hayStore.x + 14.f, m.hayStore.z + 12.f},
      {0.f, -60.f, 30.f, -28.f},                                                          // the fuel station
      {20.f, 88.f, 60.f, 120.f},                                                          // the sheep
      {-8.f, 26.f, 28.f, 150.f},                                                          // the footpath and pick point
  };
  // The fixed seed repeats the same scatter on each run of a build. How many numbers an attempt
  // draws depends on its outcome, so moving a road, field or keepOut rectangle can shift
  // everything placed after the first changed result.
  std::mt19937 rng(20240611u);
  std::uniform_real_distribution<float> unit(0.f, 1.f);
  const auto trees = SharedMaterial("Prop", eng::Color(1.f, 1.f, 1.f, 1.f));
  const WeatherMaterials& looks = WeatherMaterialsFor(groundSize, false, roadMat->textureScale);
  const auto& rockMat = looks.rock[0];
  const OpenWorldFoliageMaterials& foliage = OpenWorldFoliage();
  int placed = 0;
  // The limit on attempts ends the loop even when too little free ground is left for 520 objects.
  for (int attempt = 0; attempt < 5000 && placed < 520; ++attempt) {
    const Vec3 p((unit(rng) * 2.f - 1.f) * (F - 3.f), 0.f, (unit(rng) * 2.f - 1.f) * (F - 3.f));
    // True in the belts more than 12 m outside the ring's straight sides. There the test below
    // skips the random draw and keeps the point; elsewhere about 45 in 100 go on.
    const bool edge = std::abs(p.x) > R + 12.f || std::abs(p.z) > R + 12.f;
    if (!edge && unit(rng) < 0.55f) continue;  // thinner inside the ring than in the belts round it
    if (!b.Clear(p, roads, keepOut)) continue;
    const uint32_t variant = static_cast<uint32_t>(attempt) % 8;
    const float kind = unit(rng);
    // Of the points that pass, about 10% become rocks, 15% bushes and 75% trees.
    if (kind < 0.1f) {
      const float s = 0.8f + unit(rng) * 1.2f;
      // Rocks, crowns and bushes in the weather's own materials (their batches
      // are apart from the other props), so a weather recolours them.
      b.Add(WeatherRockMesh(variant % 6), Pose(p, unit(rng) * 360.f, Vec3(s)), rockMat);
      // The box scales with the rock and sits slightly in the ground: for s = 2 it is 1.8 m high
      // and centred at 0.8 m.
      b.Solid("Rock", p + Vec3(0.f, s * 0.4f, 0.f), Vec3(s * 0.9f));
    } else if (kind < 0.25f) {
      b.Add(WhiteBushMesh(variant % 4), Pose(p, unit(rng) * 360.f), foliage.bushes);
    } else {
      // The height follows from the variant, so there are eight trunk and crown pairs at most and
      // the batch reuses them. Attempt 13 gives variant 5 and a height of 5.5 m.
      const float height = 4.5f + static_cast<float>(variant % 4);
      const glm::mat4 pose = Pose(p, unit(rng) * 360.f);
      b.Add(TreeTrunkMesh(variant, height), pose, trees);
      // The crown shares the trunk's pose so the two fit together, but has its own material. Only
      // the trunk is solid, so the crown blocks nothing.
      b.Add(TreeCrownMesh(variant, height), pose, foliage.tree);
      b.Solid("Tree", p + Vec3(0.f, 1.5f, 0.f), Vec3(0.7f, 3.f, 0.7f));
    }
    ++placed;
  }
  // Must come before the search below, because the merged renderers do not exist until the batch
  // is built.
  const int renderers = b.Finish();
  // The merged road and rock pieces, for the weather to recolour.
  for (eng::MeshRenderer* r : engine.FindObjectsOfType<eng::MeshRenderer>(/*includeInactive=*/true)) {
    // The search covers the whole scene, so renderers outside this farm are dropped. The rest are
    // told apart by their shared material, which brings in the highway too.
    if (!r->gameObject()->IsChildOf(root)) continue;
    if (r->sharedMaterial == roadMat) m.weather.road.push_back(r);
    else if (r->sharedMaterial == rockMat) m.weather.rock.push_back(r);
  }
  eng::LogInfo(eng::Cat("Open-world farm: ", placed, " trees, rocks and bushes; ", renderers, " merged renderers"));
  return m;
}

}  // namespace content
