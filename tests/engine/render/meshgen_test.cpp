/*
 * Runs the shape generators through tables of cases and checks the meshes they return. Shapes()
 * feeds one suite that holds for all shapes, and its closed rows feed a second that also asks for
 * a watertight surface and positive volume. Plain tests then cover what is particular to volumes,
 * colours, seeds, tubes, fences and merging. The last table passes bad arguments and expects a
 * usable mesh together with a logged warning. Tests that read the log clear it first, since it is
 * shared state.
 */
#include "engine/render/meshgen.h"

#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "tests/engine/render/mesh_check.h"

namespace eng::meshgen {
namespace {

using eng::testing::ClosednessErrors;
using eng::testing::SignedVolume;
using eng::testing::ValidationErrors;

constexpr float kNan = std::numeric_limits<float>::quiet_NaN();

// One row of the shape table, holding a recipe for the mesh instead of the mesh itself, so a test
// can build the shape twice and compare the results.
struct ShapeCase {
  std::string name;
  std::function<MeshData()> make;
  // True puts the row into ClosedShapes() as well, where edges and volume are checked.
  bool closed;
  glm::vec3 min, max;  // expected bounds
  // Allowed difference on each axis, in both directions. The exact shapes use 1e-5, the seeded
  // props far more because their outline varies.
  float tolerance;
};

// GoogleTest finds this by argument-dependent lookup and prints the name in failures in place of
// the raw bytes of the struct.
void PrintTo(const ShapeCase& c, std::ostream* os) { *os << c.name; }

std::vector<ShapeCase> Shapes() {
  // Holds sin(60°), about 0.866. The torus tube has six sides with a corner at angle 0, so its
  // highest corner is at 60° and the shape reaches 0.2 * 0.866 = 0.173 in Y, not the full 0.2.
  const float cos60 = std::sin(std::numbers::pi_v<float> / 3.0f);
  return {
      {"Box", [] { return Box({2, 3, 4}); }, true, {-1, -1.5f, -2}, {1, 1.5f, 2}, 1e-5f},
      {"Plane", [] { return Plane(10, 6, 3); }, false, {-5, 0, -3}, {5, 0, 3}, 1e-5f},
      {"Cylinder", [] { return Cylinder(0.5f, 2, 12); }, true, {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}, 1e-5f},
      {"Sphere", [] { return Sphere(1, 6, 8); }, true, {-1, -1, -1}, {1, 1, 1}, 1e-5f},
      {"Icosphere", [] { return Icosphere(1, 2); }, true, {-1, -1, -1}, {1, 1, 1}, 0.02f},
      {"Capsule", [] { return Capsule(0.5f, 2, 8, 3); }, true, {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}, 1e-5f},
      {"Cone", [] { return Cone(0.5f, 1.5f, 8); }, true, {-0.5f, 0, -0.5f}, {0.5f, 1.5f, 0.5f}, 1e-5f},
      {"Torus", [] { return Torus(1, 0.2f, 24, 6); }, true, {-1.2f, -0.2f * cos60, -1.2f},
       {1.2f, 0.2f * cos60, 1.2f}, 1e-5f},
      {"Ring", [] { return Ring(2, 0.3f, 0.05f, 32); }, true, {-2.15f, 0, -2.15f}, {2.15f, 0.05f, 2.15f}, 1e-5f},
      {"Tube", [] { return Tube(1, 3, 16); }, false, {-1, 0, -1}, {1, 3, 1}, 1e-5f},
      {"Coin", [] { return Coin(0.5f, 0.12f, 16); }, true, {-0.5f, -0.5f, -0.06f}, {0.5f, 0.5f, 0.06f}, 1e-5f},
      // Tread lugs stand proud of the tyre; the axle stays along X.
      {"Wheel", [] { return Wheel({}); }, true, {-0.2f, -0.64f, -0.64f}, {0.2f, 0.64f, 0.64f}, 0.03f},
      {"WheelNoTreads", [] { WheelOptions o; o.treads = false; return Wheel(o); }, true,
       {-0.2f, -0.6f, -0.6f}, {0.2f, 0.6f, 0.6f}, 1e-5f},
      {"Ramp", [] { return Ramp(3, 1, 4); }, true, {-1.5f, 0, -2}, {1.5f, 1, 2}, 1e-5f},
      {"PineTree", [] { return Tree({.height = 4, .seed = 3, .style = TreeStyle::Pine}); }, true,
       {-1.5f, 0, -1.5f}, {1.5f, 4, 1.5f}, 0.5f},
      {"RoundTree", [] { return Tree({.height = 4, .seed = 3, .style = TreeStyle::Round}); }, true,
       {-1.8f, 0, -1.8f}, {1.8f, 4, 1.8f}, 0.8f},
      {"Cactus", [] { return Cactus(2.5f, 1); }, true, {-0.9f, 0, -0.3f}, {0.9f, 2.5f, 0.3f}, 0.35f},
      {"Rock", [] { return Rock(1, 7); }, true, {-0.55f, -0.1f, -0.55f}, {0.55f, 0.55f, 0.55f}, 0.2f},
      {"Bush", [] { return Bush(0.8f, 2); }, true, {-0.8f, 0, -0.8f}, {0.8f, 0.9f, 0.8f}, 0.3f},
      {"Fence", [] { return Fence(5, 1); }, true, {-2.5f, 0, -0.06f}, {2.5f, 1, 0.12f}, 0.02f},
      {"Barn", [] { return Barn({}); }, true, {-3.4f, 0, -3.9f}, {3.4f, 5.4f, 3.9f}, 0.25f},
      {"HayBale", [] { return HayBale(0.6f, 1.2f); }, true, {-0.6f, 0, -0.6f}, {0.6f, 1.2f, 0.6f}, 0.02f},
      {"FieldRows", [] { return FieldRows(12, 16, 8); }, true, {-6, 0, -8}, {6, 0.2f, 8}, 0.05f},
  };
}

class ShapeTest : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(ShapeTest, IsWellFormed) {
  const MeshData mesh = GetParam().make();
  // Needed on its own, because ValidationErrors finds nothing to object to in an empty mesh.
  ASSERT_FALSE(mesh.Empty());
  EXPECT_EQ(ValidationErrors(mesh), "");
}


TEST_P(ShapeTest, BoundsMatchTheSize) {
  const ShapeCase& c = GetParam();
  const MeshData mesh = c.make();
  for (int axis = 0; axis < 3; ++axis) {
    // Compares in both directions: the mesh has to reach its stated size, not merely fit inside
    // it.
    EXPECT_NEAR(mesh.boundsMin[axis], c.min[axis], c.tolerance) << "min axis " << axis;
    EXPECT_NEAR(mesh.boundsMax[axis], c.max[axis], c.tolerance) << "max axis " << axis;
  }
}

TEST_P(ShapeTest, IsDeterministic) {
  const MeshData a = GetParam().make();
  const MeshData b = GetParam().make();
  // Must be an ASSERT: the loop indexes b by the size of a.
  ASSERT_EQ(a.vertices.size(), b.vertices.size());
  for (std::size_t i = 0; i < a.vertices.size(); ++i) {
    // Compared exactly, without a tolerance, as two builds from the same arguments should take the
    // same steps.
    ASSERT_EQ(a.vertices[i].position, b.vertices[i].position) << i;
    ASSERT_EQ(a.vertices[i].color, b.vertices[i].color) << i;
  }
  EXPECT_EQ(a.indices, b.indices);
}

// The lambda supplies the last part of the test name, as in Mesh/ShapeTest.IsWellFormed/Box. Row
// names therefore have to be unique and made of letters and digits, without spaces or dashes.
INSTANTIATE_TEST_SUITE_P(Mesh, ShapeTest, ::testing::ValuesIn(Shapes()),
                         [](const auto& info) { return info.param.name; });

// A fixture of its own, since a TEST_P runs for every row its fixture is instantiated with and the
// open shapes would fail here.
class ClosedShapeTest : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(ClosedShapeTest, Watertight) {
  const MeshData mesh = GetParam().make();
  EXPECT_EQ(ClosednessErrors(mesh), "");
  // The sign tells outward from inward faces, but it means something only once the surface is
  // known to be closed, hence the check above.
  EXPECT_GT(SignedVolume(mesh), 0.0);
}

std::vector<ShapeCase> ClosedShapes() {
  std::vector<ShapeCase> out;
  // The temporary vector lives until the loop ends and is used by nobody else, so its rows can be
  // moved out.
  for (ShapeCase& c : Shapes()) {
    if (c.closed) out.push_back(std::move(c));
  }
  return out;
}

INSTANTIATE_TEST_SUITE_P(Mesh, ClosedShapeTest, ::testing::ValuesIn(ClosedShapes()),
                         [](const auto& info) { return info.param.name; });

TEST(MeshgenVolume, MatchesTheSolidItApproximates) {
  // 2 * 3 * 4 = 24 for the box. The ramp below is half of its 3 * 1 * 4 box, so 6.
  EXPECT_NEAR(SignedVolume(Box({2, 3, 4})), 24.0, 1e-4);
  EXPECT_NEAR(SignedVolume(Ramp(3, 1, 4)), 6.0, 1e-4);
  // A 12-sided prism: 12 triangles of r²·sin(30°)/2 times the height.
  EXPECT_NEAR(SignedVolume(Cylinder(0.5f, 2, 12)), 12 * 0.25 * 0.5 / 2 * 2, 1e-4);
  const double sphere = 4.0 / 3.0 * std::numbers::pi * 1.0;
  // Flat triangles with corners on the sphere stay inside it, so the volume must come close to
  // 4.19 from below: above 95 percent, yet short of the whole.
  EXPECT_GT(SignedVolume(Icosphere(1, 3)), 0.95 * sphere);
  EXPECT_LT(SignedVolume(Icosphere(1, 3)), sphere);
}

// Collects colours in the order they first appear, treating those closer than 1e-4 as one. Each
// vertex is compared with the whole list so far, which is fine for the handful of colours a mesh
// has.
std::vector<glm::vec3> DistinctColors(const MeshData& mesh) {
  std::vector<glm::vec3> out;
  for (const Vertex& v : mesh.vertices) {
    bool seen = false;
    for (const glm::vec3& c : out) seen = seen || glm::length(c - v.color) < 1e-4f;
    if (!seen) out.push_back(v.color);
  }
  return out;
}

// One matching vertex is enough; this says nothing about how much of the mesh has the colour.
bool HasColor(const MeshData& mesh, const glm::vec3& color) {
  for (const Vertex& v : mesh.vertices) {
    if (glm::length(v.color - color) < 1e-4f) return true;
  }
  return false;
}

TEST(MeshgenColors, PrimitivesAreWhiteForTheDrawColour) {
  for (const MeshData& m : {Box(), Cylinder(), Sphere(), Capsule(), Torus(), Ramp(), Plane()}) {
    // Stops before [0] is read from a list that might be empty.
    ASSERT_EQ(DistinctColors(m).size(), 1u);
    // White is the neutral factor, so a colour multiplied in later comes out unchanged.
    EXPECT_EQ(DistinctColors(m)[0], glm::vec3(1.0f));
  }
}

TEST(MeshgenColors, WheelTintsTyreAndRimSeparately) {
  WheelOptions options;
  options.rimColor = {1, 0, 0};
  const MeshData wheel = Wheel(options);
  EXPECT_TRUE(HasColor(wheel, palette::kTyre));
  EXPECT_TRUE(HasColor(wheel, {1, 0, 0}));
  // The rim is on the sides, the tyre carries the outermost points.
  for (const Vertex& v : wheel.vertices) {
    // The axle runs along X, so the distance from it comes from Y and Z alone.
    const float radial = std::hypot(v.position.y, v.position.z);
    // With a radius of 0.6 this looks at points beyond 0.54, lugs included.
    if (radial > options.radius * 0.9f) {
      EXPECT_EQ(v.color, palette::kTyre);
    }
  }
}

TEST(MeshgenColors, PropsCarryTheirPaletteColours) {
  const MeshData tree = Tree({.seed = 1, .style = TreeStyle::Pine});
  EXPECT_TRUE(HasColor(tree, palette::kTrunk));
  EXPECT_TRUE(HasColor(tree, palette::kLeaves));
  EXPECT_TRUE(HasColor(tree, palette::kLeavesDark));
  // Same seed and style as the tree above, so the leaf colour is the one input that differs.
  const MeshData snowy = Tree({.seed = 1, .style = TreeStyle::Pine, .leaves = palette::kSnowLeaves});
  EXPECT_TRUE(HasColor(snowy, palette::kSnowLeaves));
  const MeshData barn = Barn();
  EXPECT_TRUE(HasColor(barn, palette::kBarnRed));
  EXPECT_TRUE(HasColor(barn, palette::kBarnRoof));
  EXPECT_TRUE(HasColor(barn, palette::kTrim));
  const MeshData field = FieldRows();
  EXPECT_TRUE(HasColor(field, palette::kFieldCrop));
  EXPECT_TRUE(HasColor(field, palette::kFieldSoil));
  EXPECT_TRUE(HasColor(Fence(), palette::kWood));
  EXPECT_TRUE(HasColor(Coin(), palette::kCoinGold));
}

TEST(MeshgenSeeds, DifferentSeedsGiveDifferentProps) {
  const std::vector<std::function<MeshData(uint32_t)>> makers = {
      [](uint32_t s) { return Tree({.seed = s}); },
      [](uint32_t s) { return Rock(1, s); },
      [](uint32_t s) { return Cactus(2.5f, s); },
      [](uint32_t s) { return Bush(0.8f, s); },
  };
  for (std::size_t i = 0; i < makers.size(); ++i) {
    // Neighbouring seeds, so that a generator which barely mixes its seed would show up.
    const MeshData a = makers[i](11), b = makers[i](12);
    bool differ = a.vertices.size() != b.vertices.size();
    // Runs only while no difference is known, which also means the vertex counts are equal and b
    // can be indexed by k.
    for (std::size_t k = 0; !differ && k < a.vertices.size(); ++k) {
      differ = a.vertices[k].position != b.vertices[k].position;
    }
    EXPECT_TRUE(differ) << "maker " << i;
  }
}

TEST(MeshgenSeeds, AutoTreeStyleUsesBothShapes) {
  // The vertex count serves as the mark of a pine: a tree with as many vertices as this one counts
  // as pine, the others do not. Should pine counts come to depend on the seed, this would no
  // longer tell the styles apart.
  std::size_t pine = Tree({.seed = 0, .style = TreeStyle::Pine}).vertices.size();
  bool sawPine = false, sawOther = false;
  // Sixteen seeds give the automatic choice room to pick both styles; one of each is enough to
  // pass.
  for (uint32_t s = 0; s < 16; ++s) {
    const bool isPine = Tree({.seed = s}).vertices.size() == pine;
    sawPine = sawPine || isPine;
    sawOther = sawOther || !isPine;
  }
  EXPECT_TRUE(sawPine);
  EXPECT_TRUE(sawOther);
}

TEST(MeshgenTube, HasAnInnerLayerAndUvsThatRiseWithHeight) {
  const MeshData tube = Tube(1, 2, 12);
  int inward = 0;
  for (const Vertex& v : tube.vertices) {
    // Adds 1 when the normal points towards the axis, that is, against the vertex's own direction
    // from it.
    inward += glm::dot(v.normal, glm::vec3(v.position.x, 0, v.position.z)) < 0.0f;
    // The tube is 2 high, so a vertex at height 1 must have v = 0.5.
    EXPECT_NEAR(v.uv.y, v.position.y / 2.0f, 1e-6f);
  }
  // Exactly half the vertices face inward, so the inner layer mirrors the outer one in number.
  EXPECT_EQ(inward * 2, static_cast<int>(tube.vertices.size()));
}

TEST(MeshgenFence, PostsAreAtMostTwoMetresApart) {
  const MeshData fence = Fence(7, 1);
  // Count post tops: vertices at full height away from the rails' ends.
  std::vector<float> posts;
  for (const Vertex& v : fence.vertices) {
    // Keeps vertices on upward faces at the full height of 1.
    if (std::abs(v.position.y - 1.0f) > 1e-4f || v.normal.y < 0.99f) continue;
    bool seen = false;
    // Corners of one post lie within 0.2 of each other in X, while neighbouring posts are 1.75
    // apart, so each post is counted once.
    for (float x : posts) seen = seen || std::abs(x - v.position.x) < 0.2f;
    if (!seen) posts.push_back(v.position.x);
  }
  EXPECT_EQ(posts.size(), 5u);  // 4 spans of 1.75 m
}

TEST(MeshgenMerge, AppliesTransformsAndTints) {
  const MeshData box = Box();
  const glm::mat4 right = glm::translate(glm::mat4(1.0f), {5, 0, 0});
  // Scaling by -2 both mirrors and doubles the width. If the winding were left reversed, this box
  // would count as -2 and the total would be 1 - 2 = -1 instead of 3.
  const glm::mat4 mirrored = glm::scale(glm::mat4(1.0f), {-2, 1, 1});
  const MeshData merged = Merge({{&box, right, {1, 0, 0}}, {&box, mirrored, {1, 1, 1}}});
  EXPECT_EQ(ValidationErrors(merged), "");
  EXPECT_EQ(ClosednessErrors(merged), "");
  // Mirroring must not turn the second box inside out.
  EXPECT_NEAR(SignedVolume(merged), 1.0 + 2.0, 1e-4);
  // The stretched box spans -1 to 1 and the moved one 4.5 to 5.5, so each supplies one of the
  // outer bounds.
  EXPECT_NEAR(merged.boundsMin.x, -1.0f, 1e-5f);
  EXPECT_NEAR(merged.boundsMax.x, 5.5f, 1e-5f);
  EXPECT_TRUE(HasColor(merged, {1, 0, 0}));
  EXPECT_TRUE(HasColor(merged, {1, 1, 1}));
}

TEST(MeshgenMerge, SkipsMissingPartsWithAWarning) {
  // Without this, a message left by an earlier test could satisfy the Contains check below.
  log::Clear();
  const LogLevel saved = log::StderrLevel();
  // Silences stderr for the expected warning. The message must still be recorded, as Contains
  // looks for it afterwards.
  log::SetStderrLevel(LogLevel::Off);
  const MeshData box = Box();
  // The missing part comes first, so the warning has to name part 0 and the valid part after it
  // must still be merged.
  const MeshData merged = Merge({{nullptr, glm::mat4(1.0f), glm::vec3(1.0f)}, {&box}});
  log::SetStderrLevel(saved);
  EXPECT_EQ(merged.vertices.size(), box.vertices.size());
  EXPECT_TRUE(log::Contains("merge part 0 has no mesh"));
  EXPECT_TRUE(Merge(std::span<const MeshPart>()).Empty());
}

// One bad call, and the text its warning has to contain.
struct BadInputCase {
  std::string name;
  std::function<MeshData()> make;
  std::string warning;
};

void PrintTo(const BadInputCase& c, std::ostream* os) { *os << c.name; }

class BadInputTest : public ::testing::TestWithParam<BadInputCase> {};

TEST_P(BadInputTest, Builds) {
  log::Clear();
  const LogLevel saved = log::StderrLevel();
  log::SetStderrLevel(LogLevel::Off);
  const MeshData mesh = GetParam().make();
  // Restored before the expectations, so a failure cannot leave the level changed for other tests.
  log::SetStderrLevel(saved);
  // Bad input is to be replaced by something usable, not answered with an empty mesh.
  EXPECT_FALSE(mesh.Empty());
  EXPECT_EQ(ValidationErrors(mesh), "");
  EXPECT_TRUE(log::Contains(GetParam().warning)) << "expected a warning about " << GetParam().warning;
}

// Each row has one thing wrong. Some values are bad in themselves, such as NaN or zero; others
// clash with a second argument: a capsule of radius 1 needs a height of 2 for its caps, and a ring
// of radius 1 and width 3 would have its inner edge at 1 - 1.5 = -0.5.
INSTANTIATE_TEST_SUITE_P(
    Mesh, BadInputTest,
    ::testing::Values(
        BadInputCase{"NegativeBox", [] { return Box({-1, 1, 1}); }, "box width"},
        BadInputCase{"NanBox", [] { return Box({1, kNan, 1}); }, "box height"},
        BadInputCase{"ZeroPlaneSubdivisions", [] { return Plane(1, 1, 0); }, "plane subdivisions"},
        BadInputCase{"TwoSegmentCylinder", [] { return Cylinder(1, 1, 2); }, "cylinder segments"},
        BadInputCase{"HugeSphere", [] { return Sphere(1, 100000, 8); }, "sphere rings"},
        BadInputCase{"ShortCapsule", [] { return Capsule(1, 0.5f, 8, 2); }, "capsule height"},
        BadInputCase{"FatTorus", [] { return Torus(1, 2); }, "torus minor radius"},
        BadInputCase{"WideRing", [] { return Ring(1, 3); }, "ring width"},
        BadInputCase{"BadRim", [] { return Wheel({.rimFraction = 2.0f}); }, "rim fraction"},
        BadInputCase{"InfiniteTree", [] { return Tree({.height = std::numeric_limits<float>::infinity()}); },
                     "tree height"},
        BadInputCase{"ZeroFence", [] { return Fence(0); }, "fence length"},
        BadInputCase{"NoRows", [] { return FieldRows(4, 4, 0); }, "field rows"}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace eng::meshgen
