/*
 * Feeds a few hand-made faces to a MeshBuilder and compares the MeshData returned by Build with
 * values worked out on paper. Colour and transform are set before the faces they are to affect.
 * Two of the tests also pass the result to ValidationErrors, which recomputes winding and bounds
 * from the finished mesh.
 */
#include "engine/render/mesh_builder.h"

#include <array>

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include "tests/engine/render/mesh_check.h"

namespace eng {
namespace {

TEST(MeshBuilder, GivesEachFaceItsOwnVerticesAndNormal) {
  MeshBuilder b;
  b.SetColor({1, 0, 0});
  b.Quad({0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0});
  // Shares two corners with the quad, yet 4 + 3 = 7 vertices are expected, since a shared vertex
  // could hold one normal only. Here (0,0,-1) x (0,1,0) = (1,0,0).
  b.Triangle({0, 0, 0}, {0, 0, -1}, {0, 1, 0});
  const MeshData m = b.Build();
  ASSERT_EQ(m.vertices.size(), 7u);
  EXPECT_EQ(m.indices.size(), 9u);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(m.vertices[i].normal, glm::vec3(0, 0, 1));
  for (int i = 4; i < 7; ++i) EXPECT_EQ(m.vertices[i].normal, glm::vec3(1, 0, 0));
  EXPECT_EQ(m.vertices[0].color, glm::vec3(1, 0, 0));
  EXPECT_EQ(m.boundsMin, glm::vec3(0, 0, -1));
  EXPECT_EQ(m.boundsMax, glm::vec3(1, 1, 0));
  EXPECT_EQ(b.VertexCount(), 0u) << "Build leaves the builder empty";
}

TEST(MeshBuilder, DropsDegenerateFaces) {
  MeshBuilder b;
  b.Triangle({0, 0, 0}, {1, 1, 1}, {2, 2, 2});                  // collinear
  b.Triangle({0, 0, 0}, {0, 0, 0}, {0, 0, 0});                  // a point
  // Ordered comparisons with NaN are false, so a plain "area < limit" test would let this face
  // through.
  b.Triangle({0, 0, 0}, {std::nanf(""), 0, 0}, {0, 1, 0});      // NaN
  EXPECT_TRUE(b.Build().Empty());
}

TEST(MeshBuilder, MirroringTransformKeepsFacesOutward) {
  MeshBuilder b;
  // A negative determinant reverses the winding: the mirrored corners taken in their old order
  // would face -Z.
  b.SetTransform(glm::scale(glm::mat4(1.0f), {-1, 1, 1}));
  b.Quad({0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0});  // faces +Z before and after mirroring in X
  const MeshData m = b.Build();
  ASSERT_FALSE(m.Empty());
  EXPECT_EQ(m.vertices[0].normal, glm::vec3(0, 0, 1));
  EXPECT_EQ(testing::ValidationErrors(m), "");
}

TEST(MeshBuilder, PolygonFansAConvexOutline) {
  MeshBuilder b;
  const std::array<glm::vec3, 6> hexagon{{{1, 0, 0}, {0.5f, 0, -0.87f}, {-0.5f, 0, -0.87f},
                                          {-1, 0, 0}, {-0.5f, 0, 0.87f}, {0.5f, 0, 0.87f}}};
  // A fan over 6 corners gives 6 - 2 = 4 triangles.
  b.Polygon(hexagon);
  const MeshData m = b.Build();
  EXPECT_EQ(m.TriangleCount(), 4u);
  EXPECT_EQ(m.vertices[0].normal, glm::vec3(0, 1, 0));
  EXPECT_EQ(testing::ValidationErrors(m), "");
}

TEST(MeshBuilder, AppendIgnoresIndicesOutOfRange) {
  MeshData bad;
  bad.vertices.resize(3);
  bad.vertices[1].position = {1, 0, 0};
  bad.vertices[2].position = {0, 0, -1};
  // Index 7 has no vertex, so the second triangle must go as a whole while the first stays.
  bad.indices = {0, 1, 2, 0, 1, 7};
  MeshBuilder b;
  b.Append(bad, glm::translate(glm::mat4(1.0f), {0, 2, 0}), {0.5f, 0.5f, 0.5f});
  const MeshData m = b.Build();
  EXPECT_EQ(m.indices.size(), 3u);
  EXPECT_EQ(m.vertices[1].position, glm::vec3(1, 2, 0));
  EXPECT_EQ(m.vertices[0].color, glm::vec3(0.5f));
}

}  // namespace
}  // namespace eng
