#pragma once
// The frame's 3D draw list on the CPU: items sorted into instanced batches (opaque:
// one batch a texture and mesh, the batches nearest first; blended ones back to
// front) and billboards expanded into quads.
// The renderer only uploads what this produces.
#include <cstdint>
#include <span>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

namespace eng::gl {

// A view-space depth to sort by (more negative is farther). A NaN depth (a broken
// transform) would break a sort's ordering: it sorts as farthest.
float SortDepth(float z);

struct InstanceData {
  glm::mat4 model;
  glm::vec3 normal0, normal1, normal2;  // inverse-transpose of the model's 3×3
  glm::vec4 color;
  glm::vec4 params;  // x: emissive
  glm::vec4 uv;      // xy offset, zw scale
};

// One instance's data: the model, its normal matrix, colour, emissive and UV transform.
InstanceData MakeInstance(const glm::mat4& model, const glm::vec4& color, float emissive, const glm::vec2& uvOffset,
                          const glm::vec2& uvScale);

struct MeshBatch {
  uint32_t mesh = 0;
  uint32_t texture = 0;
  uint32_t firstInstance = 0;
  uint32_t instanceCount = 0;
  bool blended = false;
  float nearestDepth = 0.0f;  // view-space z of the nearest copy's origin (less negative is nearer)
};

struct BillboardVertex {
  glm::vec3 position;
  glm::vec2 corner;  // -1..1 across the quad
  glm::vec4 color;
};

class DrawList {
 public:
  void Clear();
  void Add(uint32_t mesh, uint32_t texture, const glm::mat4& model, const glm::vec4& color,
           float emissive, const glm::vec2& uvOffset, const glm::vec2& uvScale);
  // Sorts and batches; `view` orders the blended items far to near.
  void Build(const glm::mat4& view);

  std::span<const InstanceData> Instances() const { return instances_; }
  std::span<const MeshBatch> Batches() const { return batches_; }
  std::size_t Size() const { return items_.size(); }

 private:
  struct Item {
    uint32_t mesh, texture;
    InstanceData data;
  };
  std::vector<Item> items_;
  std::vector<InstanceData> instances_;
  std::vector<MeshBatch> batches_;
  // Sorting scratch, kept so a steady frame allocates nothing.
  std::vector<uint32_t> opaque_, blended_;
  std::vector<float> depth_;
};

// Camera-facing quads (two triangles each, six vertices) sorted far to near.
// `view` is the camera's view matrix.
struct BillboardInput {
  glm::vec3 position;
  float size;
  glm::vec4 color;
};
void ExpandBillboards(std::span<const BillboardInput> billboards, const glm::mat4& view,
                      std::vector<BillboardVertex>& out);
// The same with the sorting scratch kept by the caller, so a steady frame allocates nothing.
struct BillboardScratch {
  std::vector<uint32_t> order;
  std::vector<float> depth;
};
void ExpandBillboards(std::span<const BillboardInput> billboards, const glm::mat4& view,
                      std::vector<BillboardVertex>& out, BillboardScratch& scratch);

}  // namespace eng::gl
