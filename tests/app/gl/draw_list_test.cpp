#include "app/gl/draw_list.h"

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

namespace eng::gl {
namespace {

glm::mat4 At(float x, float y, float z) { return glm::translate(glm::mat4(1.0f), {x, y, z}); }

void AddItem(DrawList& list, uint32_t mesh, uint32_t texture, const glm::mat4& model, float alpha = 1.0f) {
  list.Add(mesh, texture, model, {1, 1, 1, alpha}, 0.0f, {0, 0}, {1, 1});
}

// Items at one depth: one batch a texture and mesh, by texture then mesh.
TEST(DrawList, BatchesOpaqueItemsByTextureThenMesh) {
  DrawList list;
  for (int i = 0; i < 1000; ++i) AddItem(list, 1 + i % 2, 0, At(static_cast<float>(i), 0, 0));
  AddItem(list, 1, 9, At(0, 0, 0));
  list.Build(glm::mat4(1.0f));
  ASSERT_EQ(list.Batches().size(), 3u);
  EXPECT_EQ(list.Batches()[0].mesh, 1u);
  EXPECT_EQ(list.Batches()[0].instanceCount, 500u);
  EXPECT_EQ(list.Batches()[1].mesh, 2u);
  EXPECT_EQ(list.Batches()[1].firstInstance, 500u);
  EXPECT_EQ(list.Batches()[2].texture, 9u);
  EXPECT_EQ(list.Instances().size(), 1001u);
}

// Opaque batches go nearest first, each at its nearest copy, while copies keep their
// queue order inside a batch (copies at one depth overlap as they were queued); a
// batch with a broken (NaN) copy still sorts by its others.
TEST(DrawList, OpaqueBatchesGoNearestFirst) {
  DrawList list;
  const glm::mat4 view = glm::lookAt(glm::vec3(0, 0, 0), glm::vec3(0, 0, -1), glm::vec3(0, 1, 0));
  const float nan = std::nanf("");
  AddItem(list, 1, 3, At(0, 0, -60));  // the ground, placed at the level's middle
  AddItem(list, 2, 4, At(0, 0, -30));  // a road piece ...
  AddItem(list, 2, 4, At(0, 0, -8));   // ... and a nearer one
  AddItem(list, 3, 0, At(1, 0, -12));  // a fence post
  AddItem(list, 4, 0, At(nan, nan, nan));
  AddItem(list, 4, 0, At(0, 0, -20));
  AddItem(list, 5, 0, At(0, 0, -2), 0.5f);  // see-through: last whatever its depth
  list.Build(view);
  ASSERT_EQ(list.Batches().size(), 5u);
  const uint32_t meshes[] = {2, 3, 4, 1, 5};
  for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(list.Batches()[i].mesh, meshes[i]) << i;
  EXPECT_TRUE(list.Batches()[4].blended);
  const auto inst = list.Instances();
  const MeshBatch& road = list.Batches()[0];
  ASSERT_EQ(road.instanceCount, 2u);
  EXPECT_EQ(inst[road.firstInstance].model[3].z, -30.0f) << "copies stay in queue order";
  EXPECT_EQ(inst[road.firstInstance + 1].model[3].z, -8.0f);
}

TEST(DrawList, BlendedItemsComeLastFarthestFirst) {
  DrawList list;
  const glm::mat4 view = glm::lookAt(glm::vec3(0, 0, 0), glm::vec3(0, 0, -1), glm::vec3(0, 1, 0));
  AddItem(list, 1, 0, At(0, 0, -2), 0.5f);
  AddItem(list, 1, 0, At(0, 0, -9), 0.5f);
  AddItem(list, 2, 0, At(0, 0, -5));
  AddItem(list, 1, 0, At(0, 0, -5), 0.5f);
  list.Build(view);
  ASSERT_EQ(list.Batches().size(), 2u);
  EXPECT_FALSE(list.Batches()[0].blended);
  EXPECT_TRUE(list.Batches()[1].blended);
  const auto inst = list.Instances();
  EXPECT_EQ(inst[1].model[3].z, -9.0f);
  EXPECT_EQ(inst[2].model[3].z, -5.0f);
  EXPECT_EQ(inst[3].model[3].z, -2.0f);
}

// Equal sort keys keep the order the items were queued in: copies of one mesh stay in
// queue order within their batch, and blended items at one depth blend in queue order.
// A broken (NaN) position sorts as farthest rather than upsetting the sort.
TEST(DrawList, TiesKeepQueueOrderAndNanSortsFarthest) {
  DrawList list;
  const glm::mat4 view = glm::lookAt(glm::vec3(0, 0, 0), glm::vec3(0, 0, -1), glm::vec3(0, 1, 0));
  for (int i = 0; i < 40; ++i) AddItem(list, 1 + i % 2, 0, At(static_cast<float>(i), 0, -3));
  for (int i = 0; i < 40; ++i) AddItem(list, 1, 0, At(static_cast<float>(i), 0, -4), 0.5f);
  const float nan = std::nanf("");
  AddItem(list, 1, 0, At(nan, nan, nan), 0.5f);
  list.Build(view);
  ASSERT_EQ(list.Batches().size(), 3u);
  const auto inst = list.Instances();
  ASSERT_EQ(inst.size(), 81u);
  for (int i = 0; i < 20; ++i) {
    EXPECT_EQ(inst[static_cast<std::size_t>(i)].model[3].x, static_cast<float>(2 * i));
    EXPECT_EQ(inst[static_cast<std::size_t>(20 + i)].model[3].x, static_cast<float>(2 * i + 1));
  }
  EXPECT_TRUE(std::isnan(inst[40].model[3].x)) << "the broken item is drawn first of the blended ones";
  for (int i = 0; i < 40; ++i) EXPECT_EQ(inst[static_cast<std::size_t>(41 + i)].model[3].x, static_cast<float>(i));
}

TEST(DrawList, NormalsFollowNonUniformScale) {
  DrawList list;
  list.Add(1, 0, glm::scale(glm::mat4(1.0f), {4, 1, 1}), {1, 1, 1, 1}, 0.5f, {0.25f, 0.5f}, {2, 3});
  list.Add(1, 0, glm::scale(glm::mat4(1.0f), {0, 1, 1}), {1, 1, 1, 1}, 0.0f, {0, 0}, {1, 1});
  list.Build(glm::mat4(1.0f));
  const InstanceData& d = list.Instances()[0];
  const glm::mat3 n(d.normal0, d.normal1, d.normal2);
  // A slope normal (1,1,0) on a mesh stretched 4× in X leans towards Y.
  const glm::vec3 slope = glm::normalize(n * glm::vec3(1, 1, 0));
  EXPECT_NEAR(slope.y, 4.0f / std::sqrt(17.0f), 1e-5f);
  EXPECT_EQ(d.params.x, 0.5f);
  EXPECT_EQ(d.uv, glm::vec4(0.25f, 0.5f, 2, 3));
  // A collapsed scale keeps finite normals.
  const InstanceData& flat = list.Instances()[1];
  EXPECT_TRUE(std::isfinite(flat.normal0.x) && std::isfinite(flat.normal1.y));
}

TEST(Billboards, FaceTheCameraAndSortFarToNear) {
  const glm::mat4 view = glm::lookAt(glm::vec3(0, 0, 0), glm::vec3(1, 0, 0), glm::vec3(0, 1, 0));
  const BillboardInput input[] = {{{3, 0, 0}, 2.0f, {1, 0, 0, 1}},
                                  {{8, 0, 0}, 1.0f, {0, 1, 0, 1}},
                                  {{5, 0, 0}, 0.0f, {0, 0, 1, 1}}};  // zero size: skipped
  std::vector<BillboardVertex> out;
  ExpandBillboards(input, view, out);
  ASSERT_EQ(out.size(), 12u);
  EXPECT_EQ(out[0].color, glm::vec4(0, 1, 0, 1));  // the far one first
  // The camera looks along +X, so the quad spans Y and Z at constant X.
  for (int i = 6; i < 12; ++i) {
    EXPECT_NEAR(out[static_cast<std::size_t>(i)].position.x, 3.0f, 1e-5f);
    EXPECT_NEAR(std::abs(out[static_cast<std::size_t>(i)].position.y), 1.0f, 1e-5f);
  }
}

// With the caller's scratch, kept from frame to frame: the same quads as without,
// equal depths in input order, a NaN position first, and a shorter second list leaves
// nothing of the first behind.
TEST(Billboards, ScratchReusedAcrossFramesGivesTheSameQuads) {
  const glm::mat4 view = glm::lookAt(glm::vec3(0, 0, 0), glm::vec3(1, 0, 0), glm::vec3(0, 1, 0));
  const float nan = std::nanf("");
  const BillboardInput many[] = {{{4, 0, 0}, 1.0f, {1, 0, 0, 1}},
                                 {{4, 1, 0}, 1.0f, {0, 1, 0, 1}},
                                 {{nan, 0, 0}, 1.0f, {0, 0, 1, 1}},
                                 {{4, 2, 0}, 1.0f, {1, 1, 0, 1}}};
  std::vector<BillboardVertex> plain, reused;
  BillboardScratch scratch;
  ExpandBillboards(many, view, plain);
  ExpandBillboards(many, view, reused, scratch);
  ASSERT_EQ(reused.size(), 24u);
  for (std::size_t i = 0; i < reused.size(); ++i) EXPECT_EQ(reused[i].color, plain[i].color) << i;
  EXPECT_EQ(reused[0].color, glm::vec4(0, 0, 1, 1));
  EXPECT_EQ(reused[6].color, glm::vec4(1, 0, 0, 1));
  EXPECT_EQ(reused[12].color, glm::vec4(0, 1, 0, 1));
  EXPECT_EQ(reused[18].color, glm::vec4(1, 1, 0, 1));
  reused.clear();
  ExpandBillboards(std::span<const BillboardInput>(many).first(1), view, reused, scratch);
  ASSERT_EQ(reused.size(), 6u);
  EXPECT_EQ(reused[0].color, glm::vec4(1, 0, 0, 1));
}

}  // namespace
}  // namespace eng::gl
