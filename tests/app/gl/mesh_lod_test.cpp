#include "app/gl/mesh_lod.h"

#include <cmath>

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

#include "engine/render/meshgen.h"

namespace eng::gl {
namespace {

// Every face of the copy faces the way the original face it came from did, has an
// area and a unit normal, and stays within the mesh's bounds grown by a cell.
void ExpectSound(const MeshData& original, const MeshData& copy, float cell) {
  ASSERT_EQ(copy.indices.size() % 3, 0u);
  for (std::size_t t = 0; t < copy.indices.size(); t += 3) {
    const Vertex& a = copy.vertices[copy.indices[t]];
    const Vertex& b = copy.vertices[copy.indices[t + 1]];
    const Vertex& c = copy.vertices[copy.indices[t + 2]];
    const glm::vec3 n = glm::cross(b.position - a.position, c.position - a.position);
    EXPECT_GT(glm::length(n), 0.f);
    EXPECT_NEAR(glm::length(a.normal), 1.f, 1e-4f);
    EXPECT_GT(glm::dot(n, a.normal), 0.f) << "counter-clockwise about its normal";
    for (const Vertex* v : {&a, &b, &c}) {
      EXPECT_TRUE(glm::all(glm::greaterThanEqual(v->position, original.boundsMin - cell)));
      EXPECT_TRUE(glm::all(glm::lessThanEqual(v->position, original.boundsMax + cell)));
    }
  }
}

TEST(MeshLod, ClusteringKeepsShapeAndDropsWhatCollapses) {
  const MeshData sphere = meshgen::Sphere(1.0f, 12, 24);
  struct Case {
    float cell;
    bool fewer;  // fewer triangles than the original
    bool empty;
  };
  const Case cases[] = {
      {0.001f, false, false},  // finer than any edge: the same mesh
      {0.25f, true, false},
      {0.6f, true, false},
      {0.f, false, true},
      {std::nanf(""), false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cell);
    const MeshData copy = ClusterMesh(sphere, c.cell);
    EXPECT_EQ(copy.Empty(), c.empty);
    if (c.empty) continue;
    EXPECT_EQ(copy.TriangleCount() < sphere.TriangleCount(), c.fewer) << copy.TriangleCount();
    if (!c.fewer) {
      EXPECT_EQ(copy.TriangleCount(), sphere.TriangleCount());
    }
    ExpectSound(sphere, copy, c.cell);
  }
  // Cells far larger than the mesh: the eight octants about the origin at most, no
  // more faces than a box of them has.
  EXPECT_LE(ClusterMesh(sphere, 10.f).TriangleCount(), 12u);
  MeshData box = meshgen::Box(glm::vec3(1.f));
  for (Vertex& v : box.vertices) v.position += glm::vec3(5.f);
  EXPECT_TRUE(ClusterMesh(box, 100.f).Empty()) << "one cell holds it all: nothing left";
}

TEST(MeshLod, CornersKeepTheirColourAndUv) {
  MeshData tri;
  tri.vertices = {{{0, 0, 0}, {0, 0, 1}, {1, 0, 0}, {0, 0}},
                  {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}, {1, 0}},
                  {{0, 1, 0}, {0, 0, 1}, {0, 0, 1}, {0, 1}}};
  tri.indices = {0, 1, 2, 0, 1, 7};  // the second refers past the vertices: skipped
  const MeshData copy = ClusterMesh(tri, 0.01f);
  ASSERT_EQ(copy.TriangleCount(), 1u);
  EXPECT_EQ(copy.vertices[1].color, glm::vec3(0, 1, 0));
  EXPECT_EQ(copy.vertices[2].uv, glm::vec2(0, 1));
  EXPECT_NEAR(copy.vertices[0].normal.z, 1.f, 1e-6f);
}

TEST(MeshLod, LevelsCoarsenUntilTheySaveTooLittle) {
  const MeshData sphere = meshgen::Sphere(2.0f, 16, 32);
  const auto levels = BuildMeshLods(sphere, 0.5f, 4, 64, 0.7f);
  ASSERT_FALSE(levels.empty());
  std::size_t before = sphere.TriangleCount();
  float cell = 0.f;
  for (const MeshLodLevel& level : levels) {
    EXPECT_GT(level.cell, cell);
    EXPECT_EQ(std::exp2(std::round(std::log2(level.cell / 0.5f))), level.cell / 0.5f) << "doublings of the first cell";
    EXPECT_LE(static_cast<float>(level.data.TriangleCount()), 0.7f * static_cast<float>(before));
    before = level.data.TriangleCount();
    cell = level.cell;
  }
  EXPECT_LE(levels.size(), 4u);
  EXPECT_TRUE(BuildMeshLods(meshgen::Box(glm::vec3(1.f)), 0.25f, 4).empty()) << "a box has too few faces to bother";
  EXPECT_TRUE(BuildMeshLods(sphere, 0.f, 4).empty());
}

}  // namespace
}  // namespace eng::gl
