#pragma once
// Incremental flat-shaded mesh assembly used by the generators (and by anyone who
// needs a one-off shape): every face gets its own vertices and its face normal.
#include <span>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/render/mesh_data.h"

namespace eng {

class MeshBuilder {
 public:
  // Tint for the faces added from now on (white: paintable by the draw colour).
  void SetColor(const glm::vec3& color) { color_ = color; }
  const glm::vec3& Color() const { return color_; }

  // Transform applied to positions added from now on. A mirroring transform
  // reverses the winding so faces stay outward.
  void SetTransform(const glm::mat4& transform);
  const glm::mat4& Transform() const { return transform_; }

  // Counter-clockwise seen from outside. Degenerate faces are dropped.
  void Triangle(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c,
                const glm::vec2& uvA = {0, 0}, const glm::vec2& uvB = {1, 0},
                const glm::vec2& uvC = {0, 1});
  // A planar quad a-b-c-d, counter-clockwise seen from outside.
  void Quad(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c, const glm::vec3& d,
            const glm::vec2& uvA = {0, 0}, const glm::vec2& uvB = {1, 0},
            const glm::vec2& uvC = {1, 1}, const glm::vec2& uvD = {0, 1});
  // A planar convex polygon, counter-clockwise seen from outside, as a fan.
  void Polygon(std::span<const glm::vec3> points);

  // Copies a finished mesh in through `transform` (normals follow), tinted.
  void Append(const MeshData& mesh, const glm::mat4& transform = glm::mat4(1.0f),
              const glm::vec3& tint = glm::vec3(1.0f));

  // Finishes the mesh (bounds computed) and leaves the builder empty.
  MeshData Build();

  std::size_t VertexCount() const { return mesh_.vertices.size(); }

 private:
  glm::vec3 Apply(const glm::vec3& p) const;
  void Emit(std::span<const glm::vec3> world, std::span<const glm::vec2> uvs);

  MeshData mesh_;
  glm::vec3 color_{1.0f};
  glm::mat4 transform_{1.0f};
  bool mirrored_ = false;
  bool identity_ = true;
};

// Recomputes boundsMin/boundsMax from the vertices (zero for an empty mesh).
void ComputeBounds(MeshData& mesh);

}  // namespace eng
