#pragma once
// CPU-side mesh: what the procedural generators produce and the renderer uploads.
#include <cstdint>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace eng {

// Flat-shaded meshes give every face its own vertices, so `normal` is the face normal.
// `color` is a tint that the renderer multiplies by the draw colour: white leaves a
// part paintable, a palette colour fixes it (a tree's trunk and leaves in one mesh).
struct Vertex {
  glm::vec3 position{0.0f};
  glm::vec3 normal{0.0f, 1.0f, 0.0f};
  glm::vec3 color{1.0f};
  glm::vec2 uv{0.0f};
};

// Triangles are counter-clockwise seen from the side the normal points to.
struct MeshData {
  std::vector<Vertex> vertices;
  std::vector<uint32_t> indices;
  glm::vec3 boundsMin{0.0f};
  glm::vec3 boundsMax{0.0f};

  bool Empty() const { return indices.empty(); }
  std::size_t TriangleCount() const { return indices.size() / 3; }
};

}  // namespace eng
