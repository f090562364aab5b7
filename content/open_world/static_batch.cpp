/*
 * Gathers placed meshes and turns them into merged renderers. Add files a part under its material
 * name and the square that its origin falls in, even if the mesh reaches past the edge. Build then
 * walks these groups and makes one renderer from each.
 */
#include "content/open_world/static_batch.h"

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "content/prefabs/assets.h"
#include "engine/render/meshgen.h"

namespace content {

// Scale applies first, then yaw, then the move: with scale 2 and yaw 90 the point (1, 0, 0) lands
// at position + (0, 0, -2).
glm::mat4 Pose(eng::Vec3 position, float yawDegrees, eng::Vec3 scale) {
  glm::mat4 m = glm::translate(glm::mat4(1.f), position);
  m = glm::rotate(m, glm::radians(yawDegrees), glm::vec3(0.f, 1.f, 0.f));
  return glm::scale(m, scale);
}

void StaticBatch::Add(const eng::MeshPtr& mesh, const glm::mat4& transform, const eng::MaterialPtr& material,
                      glm::vec3 tint) {
  if (!mesh || !material) return;
  // Floor keeps the squares on either side of zero apart: with 80 m squares, x = -10 gives -1,
  // where a bare cast would give 0.
  const int cx = static_cast<int>(std::floor(transform[3].x / cell_));
  const int cz = static_cast<int>(std::floor(transform[3].z / cell_));
  auto& [mat, items] = cells_[{material->name, cx, cz}];
  mat = material;
  items.push_back(Item{mesh, transform, tint});
}

int StaticBatch::Build(eng::GameObject* parent) {
  int made = 0;
  for (const auto& [key, entry] : cells_) {
    const auto& [materialName, cx, cz] = key;
    const auto& [material, items] = entry;
    // The square's parts are placed relative to its first part, so the
    // renderer's origin (and its bounds for culling) sits in the square.
    const glm::mat4 origin = glm::translate(glm::mat4(1.f), glm::vec3(items.front().transform[3]));
    const glm::mat4 toLocal = glm::inverse(origin);
    // The mesh is shared by this name, so batches with different contents need different names.
    const eng::MeshPtr merged = SharedMesh(eng::Cat("batch_", name_, "_", materialName, "_", cx, "_", cz), [&] {
      std::vector<eng::meshgen::MeshPart> parts;
      parts.reserve(items.size());
      for (const Item& it : items) parts.push_back({&it.mesh->data, toLocal * it.transform, it.tint});
      return eng::meshgen::Merge(std::span<const eng::meshgen::MeshPart>(parts.data(), parts.size()));
    });
    eng::MeshRenderer* r = AddMesh(parent, eng::Cat(name_, "_", materialName, "_", cx, "_", cz), merged, material,
                                   eng::Vec3(origin[3]));
    (void)r;
    ++made;
  }
  return made;
}

}  // namespace content
