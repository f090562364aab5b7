/*
 * Collects faces into one mesh, each face with vertices of its own so that its normal stays flat
 * across it. Triangles, quads and polygons pass through Emit, which applies the current transform
 * and colour, derives the normal from the transformed points and fans the face into triangles.
 * Append bypasses that path and carries over the normals and indices of a finished mesh. Transform
 * and colour are read as geometry is added, so changing them later leaves earlier faces alone.
 * Build hands the result out and computes its bounds, which are not kept up to date before then.
 */
#include "engine/render/mesh_builder.h"

#include <algorithm>
#include <array>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/matrix.hpp>

namespace eng {
namespace {

// Newell's method: robust for quads and fans that are only nearly planar.
glm::vec3 PolygonNormal(std::span<const glm::vec3> p) {
  glm::vec3 n(0.0f);
  for (std::size_t i = 0; i < p.size(); ++i) {
    const glm::vec3& a = p[i];
    const glm::vec3& b = p[(i + 1) % p.size()];
    n.x += (a.y - b.y) * (a.z + b.z);
    n.y += (a.z - b.z) * (a.x + b.x);
    n.z += (a.x - b.x) * (a.y + b.y);
  }
  // Left unnormalised: its length is twice the polygon's area (2 for a unit square), which lets
  // Emit detect degenerate faces. An empty span gives zero.
  return n;
}

}  // namespace

void MeshBuilder::SetTransform(const glm::mat4& transform) {
  transform_ = transform;
  // Only the 3x3 part decides handedness; translation has no say.
  mirrored_ = glm::determinant(glm::mat3(transform)) < 0.0f;
  identity_ = transform == glm::mat4(1.0f);
}

glm::vec3 MeshBuilder::Apply(const glm::vec3& p) const {
  if (identity_) return p;
  return glm::vec3(transform_ * glm::vec4(p, 1.0f));
}

// Takes at most kMax points, the same 64 at which Polygon switches to its centroid fan; raising
// only Polygon's limit would cut points off here.
void MeshBuilder::Emit(std::span<const glm::vec3> local, std::span<const glm::vec2> uvs) {
  constexpr std::size_t kMax = 64;
  const std::size_t n = std::min(local.size(), kMax);
  if (n < 3) return;
  std::array<glm::vec3, kMax> p;
  std::array<glm::vec2, kMax> uv;
  for (std::size_t i = 0; i < n; ++i) {
    // A mirrored transform turns the face inside out: walk it backwards.
    const std::size_t src = mirrored_ ? n - 1 - i : i;
    p[i] = Apply(local[src]);
    uv[i] = src < uvs.size() ? uvs[src] : glm::vec2(0.0f);
  }
  const glm::vec3 raw = PolygonNormal(std::span<const glm::vec3>(p.data(), n));
  const float len = glm::length(raw);
  // Tested before anything is pushed, so a dropped face leaves no stray vertices.
  if (!(len > 1e-12f)) return;  // degenerate (also catches NaN)
  const glm::vec3 normal = raw / len;
  const auto base = static_cast<uint32_t>(mesh_.vertices.size());
  for (std::size_t i = 0; i < n; ++i) {
    mesh_.vertices.push_back(Vertex{p[i], normal, color_, uv[i]});
  }
  // A quad with base 8 gives 8,9,10 and 8,10,11.
  for (std::size_t i = 1; i + 1 < n; ++i) {
    mesh_.indices.push_back(base);
    mesh_.indices.push_back(base + static_cast<uint32_t>(i));
    mesh_.indices.push_back(base + static_cast<uint32_t>(i + 1));
  }
}

void MeshBuilder::Triangle(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c,
                           const glm::vec2& uvA, const glm::vec2& uvB, const glm::vec2& uvC) {
  const std::array<glm::vec3, 3> p{a, b, c};
  const std::array<glm::vec2, 3> uv{uvA, uvB, uvC};
  Emit(p, uv);
}

void MeshBuilder::Quad(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c,
                       const glm::vec3& d, const glm::vec2& uvA, const glm::vec2& uvB,
                       const glm::vec2& uvC, const glm::vec2& uvD) {
  const std::array<glm::vec3, 4> p{a, b, c, d};
  const std::array<glm::vec2, 4> uv{uvA, uvB, uvC, uvD};
  Emit(p, uv);
}

void MeshBuilder::Polygon(std::span<const glm::vec3> points) {
  if (points.size() <= 64) {
    // Planar UVs from the polygon's own extent are good enough for caps.
    std::array<glm::vec2, 64> uv{};
    glm::vec3 lo = points.empty() ? glm::vec3(0.0f) : points[0], hi = lo;
    for (const glm::vec3& q : points) { lo = glm::min(lo, q); hi = glm::max(hi, q); }
    // The floor avoids dividing by zero along an axis where the polygon is flat.
    const glm::vec3 ext = glm::max(hi - lo, glm::vec3(1e-6f));
    const glm::vec3 n = glm::abs(PolygonNormal(points));
    for (std::size_t i = 0; i < points.size(); ++i) {
      const glm::vec3 t = (points[i] - lo) / ext;
      // Drops the axis the face points along most, so the projection cannot collapse to a line;
      // ties favour y.
      if (n.y >= n.x && n.y >= n.z) uv[i] = {t.x, t.z};
      else if (n.x >= n.z) uv[i] = {t.z, t.y};
      else uv[i] = {t.x, t.y};
    }
    Emit(points, std::span<const glm::vec2>(uv.data(), points.size()));
    return;
  }
  // Larger polygons: fan them as triangles around their centroid.
  glm::vec3 centre(0.0f);
  for (const glm::vec3& q : points) centre += q;
  centre /= static_cast<float>(points.size());
  for (std::size_t i = 0; i < points.size(); ++i) {
    Triangle(centre, points[i], points[(i + 1) % points.size()]);
  }
}

void MeshBuilder::Append(const MeshData& mesh, const glm::mat4& transform,
                         const glm::vec3& tint) {
  // The mesh's own transform applies first, then the builder's.
  const glm::mat4 full = transform_ * transform;
  // Inverse transpose keeps normals perpendicular under non-uniform scale. It also handles
  // mirroring, so flip below changes only the winding.
  const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(full)));
  const bool flip = glm::determinant(glm::mat3(full)) < 0.0f;
  const auto base = static_cast<uint32_t>(mesh_.vertices.size());
  for (const Vertex& v : mesh.vertices) {
    Vertex out = v;
    out.position = glm::vec3(full * glm::vec4(v.position, 1.0f));
    const glm::vec3 n = normalMatrix * v.normal;
    const float len = glm::length(n);
    out.normal = len > 1e-12f ? n / len : glm::vec3(0, 1, 0);
    out.color = v.color * tint * color_;
    mesh_.vertices.push_back(out);
  }
  // Ignores an incomplete last triangle: 8 indices are read as 6.
  const std::size_t count = mesh.indices.size() - mesh.indices.size() % 3;
  for (std::size_t i = 0; i < count; i += 3) {
    uint32_t a = mesh.indices[i], b = mesh.indices[i + 1], c = mesh.indices[i + 2];
    // Checked before base is added, since a bad index could otherwise land on another mesh's
    // vertices.
    if (a >= mesh.vertices.size() || b >= mesh.vertices.size() || c >= mesh.vertices.size()) {
      continue;
    }
    if (flip) std::swap(b, c);
    mesh_.indices.push_back(base + a);
    mesh_.indices.push_back(base + b);
    mesh_.indices.push_back(base + c);
  }
}

MeshData MeshBuilder::Build() {
  // Colour and transform survive and apply to the next mesh.
  MeshData out = std::move(mesh_);
  mesh_ = MeshData{};
  ComputeBounds(out);
  return out;
}

void ComputeBounds(MeshData& mesh) {
  if (mesh.vertices.empty()) {
    mesh.boundsMin = mesh.boundsMax = glm::vec3(0.0f);
    return;
  }
  // Starting from a real vertex rather than zero keeps the origin out of the bounds of a mesh that
  // lies away from it.
  glm::vec3 lo = mesh.vertices[0].position, hi = lo;
  for (const Vertex& v : mesh.vertices) {
    lo = glm::min(lo, v.position);
    hi = glm::max(hi, v.position);
  }
  mesh.boundsMin = lo;
  mesh.boundsMax = hi;
}

}  // namespace eng
