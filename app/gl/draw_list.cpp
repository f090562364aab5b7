#include "app/gl/draw_list.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

#include <glm/matrix.hpp>

namespace eng::gl {

float SortDepth(float z) { return std::isnan(z) ? std::numeric_limits<float>::lowest() : z; }

void DrawList::Clear() {
  items_.clear();
  instances_.clear();
  batches_.clear();
}

InstanceData MakeInstance(const glm::mat4& model, const glm::vec4& color, float emissive, const glm::vec2& uvOffset,
                          const glm::vec2& uvScale) {
  const glm::mat3 linear(model);
  const float det = glm::determinant(linear);
  // A collapsed scale has no inverse: keep the normals as they are rather than NaN.
  const glm::mat3 normal = std::abs(det) > 1e-12f && std::isfinite(det)
                               ? glm::transpose(glm::inverse(linear))
                               : glm::mat3(1.0f);
  return InstanceData{model, normal[0], normal[1], normal[2], color, glm::vec4(emissive, 0.0f, 0.0f, 0.0f),
                      glm::vec4(uvOffset.x, uvOffset.y, uvScale.x, uvScale.y)};
}

void DrawList::Add(uint32_t mesh, uint32_t texture, const glm::mat4& model, const glm::vec4& color,
                   float emissive, const glm::vec2& uvOffset, const glm::vec2& uvScale) {
  items_.push_back(Item{mesh, texture, MakeInstance(model, color, emissive, uvOffset, uvScale)});
}

void DrawList::Build(const glm::mat4& view) {
  instances_.clear();
  batches_.clear();
  std::vector<uint32_t>& opaque = opaque_;
  std::vector<uint32_t>& blended = blended_;
  std::vector<float>& depth = depth_;
  opaque.clear();
  blended.clear();
  depth.resize(items_.size());
  for (uint32_t i = 0; i < items_.size(); ++i) {
    depth[i] = SortDepth((view * items_[i].data.model[3]).z);  // more negative is farther
    (items_[i].data.color.a < 0.999f ? blended : opaque).push_back(i);
  }
  // Ties go by queue order (the index), as a stable sort would keep them, without the
  // scratch buffer std::stable_sort allocates every call. Copies of a mesh keep their
  // queue order: overlapping copies at one depth (road pieces) draw as they did.
  std::sort(opaque.begin(), opaque.end(), [&](uint32_t a, uint32_t b) {
    const Item& x = items_[a];
    const Item& y = items_[b];
    if (x.texture != y.texture) return x.texture < y.texture;
    return x.mesh != y.mesh ? x.mesh < y.mesh : a < b;
  });
  std::sort(blended.begin(), blended.end(), [&](uint32_t a, uint32_t b) { return depth[a] != depth[b] ? depth[a] < depth[b] : a < b; });
  auto emit = [&](const std::vector<uint32_t>& order, bool isBlended) {
    for (uint32_t index : order) {
      const Item& item = items_[index];
      MeshBatch* last = batches_.empty() ? nullptr : &batches_.back();
      if (last == nullptr || last->mesh != item.mesh || last->texture != item.texture ||
          last->blended != isBlended) {
        batches_.push_back(MeshBatch{item.mesh, item.texture, static_cast<uint32_t>(instances_.size()), 0,
                                     isBlended, depth[index]});
        last = &batches_.back();
      }
      instances_.push_back(item.data);
      ++last->instanceCount;
      last->nearestDepth = std::max(last->nearestDepth, depth[index]);
    }
  };
  emit(opaque, false);
  // The opaque batches nearest first, by their nearest copy's origin: a software
  // renderer shades only what passes the depth test, so what stands in front should
  // go in before what it hides (a level's ground, placed at its middle, comes after
  // the road and the props on it). The picture is the same but where two surfaces
  // lie at exactly one depth.
  const std::size_t opaqueBatches = batches_.size();
  std::sort(batches_.begin(), batches_.begin() + static_cast<std::ptrdiff_t>(opaqueBatches),
            [](const MeshBatch& a, const MeshBatch& b) {
              return a.nearestDepth != b.nearestDepth ? a.nearestDepth > b.nearestDepth
                                                      : a.firstInstance < b.firstInstance;
            });
  emit(blended, true);
}

void ExpandBillboards(std::span<const BillboardInput> billboards, const glm::mat4& view,
                      std::vector<BillboardVertex>& out) {
  BillboardScratch scratch;
  ExpandBillboards(billboards, view, out, scratch);
}

void ExpandBillboards(std::span<const BillboardInput> billboards, const glm::mat4& view,
                      std::vector<BillboardVertex>& out, BillboardScratch& scratch) {
  const glm::vec3 right(view[0][0], view[1][0], view[2][0]);
  const glm::vec3 up(view[0][1], view[1][1], view[2][1]);
  std::vector<uint32_t>& order = scratch.order;
  order.resize(billboards.size());
  std::iota(order.begin(), order.end(), 0u);
  std::vector<float>& depth = scratch.depth;
  depth.resize(billboards.size());
  for (std::size_t i = 0; i < billboards.size(); ++i) {
    depth[i] = SortDepth((view * glm::vec4(billboards[i].position, 1.0f)).z);
  }
  // Equal depths keep their order (by index), with no scratch allocated for a stable sort.
  std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) { return depth[a] != depth[b] ? depth[a] < depth[b] : a < b; });
  // Doubling, so a particle count that creeps up does not reallocate every frame.
  const std::size_t need = out.size() + billboards.size() * 6;
  if (need > out.capacity()) out.reserve(std::max(need, out.capacity() * 2));
  for (uint32_t i : order) {
    const BillboardInput& b = billboards[i];
    if (!(b.size > 0.0f) || !std::isfinite(b.size)) continue;
    const glm::vec3 r = right * (b.size * 0.5f), u = up * (b.size * 0.5f);
    const BillboardVertex v00{b.position - r - u, {-1, -1}, b.color};
    const BillboardVertex v10{b.position + r - u, {1, -1}, b.color};
    const BillboardVertex v11{b.position + r + u, {1, 1}, b.color};
    const BillboardVertex v01{b.position - r + u, {-1, 1}, b.color};
    out.insert(out.end(), {v00, v10, v11, v00, v11, v01});
  }
}

}  // namespace eng::gl
