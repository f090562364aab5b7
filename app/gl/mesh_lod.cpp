/*
 * Reduces a mesh by merging the vertices that share a grid cell. ClusterMesh works in two passes:
 * the first numbers the occupied cells and sums their positions, the second rebuilds the triangles
 * whose corners lie in three different cells. BuildMeshLods runs it with growing cells, each time
 * on the full mesh, so rounding from one level does not carry into the next.
 */
#include "app/gl/mesh_lod.h"

#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <unordered_set>

#include <glm/geometric.hpp>

namespace eng::gl {
namespace {

struct CellKey {
  int64_t x, y, z;
  bool operator==(const CellKey&) const = default;
};
struct CellHash {
  std::size_t operator()(const CellKey& k) const {
    return static_cast<std::size_t>((k.x * 73856093) ^ (k.y * 19349663) ^ (k.z * 83492791));
  }
};
struct TriKey {
  uint32_t a, b, c;
  bool operator==(const TriKey&) const = default;
};
struct TriHash {
  std::size_t operator()(const TriKey& k) const {
    return (static_cast<std::size_t>(k.a) * 2654435761u) ^ (static_cast<std::size_t>(k.b) * 40503u) ^ k.c;
  }
};

}  // namespace

MeshData ClusterMesh(const MeshData& mesh, float cell) {
  MeshData out;
  // The negated comparison also refuses a NaN cell.
  if (!(cell > 0.f) || !std::isfinite(cell) || mesh.indices.size() < 3) return out;
  // Every cell's representative is the mean of the positions in it.
  std::unordered_map<CellKey, uint32_t, CellHash> cellOf;
  std::vector<uint32_t> clusterOf(mesh.vertices.size());
  std::vector<glm::vec3> sum;
  std::vector<float> count;
  for (std::size_t i = 0; i < mesh.vertices.size(); ++i) {
    const glm::vec3 p = mesh.vertices[i].position;
    // floor rather than a plain cast, which would put -0.5 and 0.5 into the same cell 0 and make
    // it twice as wide.
    const CellKey key{static_cast<int64_t>(std::floor(p.x / cell)), static_cast<int64_t>(std::floor(p.y / cell)),
                      static_cast<int64_t>(std::floor(p.z / cell))};
    // A new cell takes the next free number, the current length of sum, so sum and count stay
    // indexed by cluster.
    auto [it, added] = cellOf.try_emplace(key, static_cast<uint32_t>(sum.size()));
    if (added) {
      sum.push_back(glm::vec3(0.f));
      count.push_back(0.f);
    }
    sum[it->second] += p;
    count[it->second] += 1.f;
    clusterOf[i] = it->second;
  }
  std::unordered_set<TriKey, TriHash> seen;
  const std::size_t vertexCount = mesh.vertices.size();
  for (std::size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
    const uint32_t i0 = mesh.indices[t], i1 = mesh.indices[t + 1], i2 = mesh.indices[t + 2];
    if (i0 >= vertexCount || i1 >= vertexCount || i2 >= vertexCount) continue;
    const uint32_t c0 = clusterOf[i0], c1 = clusterOf[i1], c2 = clusterOf[i2];
    if (c0 == c1 || c1 == c2 || c0 == c2) continue;
    // The same face twice (two faces collapsed onto one) is drawn once; the rotation
    // with the smallest cluster first names it.
    TriKey key{c0, c1, c2};
    // Rotating keeps the winding: (5, 2, 9) becomes (2, 9, 5), while its reverse (5, 9, 2) becomes
    // (2, 5, 9) and counts as another face.
    if (key.b < key.a && key.b < key.c) key = {c1, c2, c0};
    else if (key.c < key.a && key.c < key.b) key = {c2, c0, c1};
    if (!seen.insert(key).second) continue;
    const glm::vec3 p0 = sum[c0] / count[c0], p1 = sum[c1] / count[c1], p2 = sum[c2] / count[c2];
    const glm::vec3 n = glm::cross(p1 - p0, p2 - p0);
    const float area = glm::length(n);
    // Corners in a line give no normal; leaving here also avoids dividing by zero.
    if (!(area > 1e-12f)) continue;
    const glm::vec3 normal = n / area;
    // A sliver turned over by the snapping would show its back: left out.
    if (glm::dot(normal, mesh.vertices[i0].normal) < 0.f) continue;
    const auto base = static_cast<uint32_t>(out.vertices.size());
    for (const auto& [index, position] : {std::pair{i0, p0}, std::pair{i1, p1}, std::pair{i2, p2}}) {
      Vertex v = mesh.vertices[index];
      v.position = position;
      v.normal = normal;
      out.vertices.push_back(v);
    }
    out.indices.insert(out.indices.end(), {base, base + 1, base + 2});
  }
  if (out.indices.empty()) return MeshData{};
  out.boundsMin = out.boundsMax = out.vertices.front().position;
  for (const Vertex& v : out.vertices) {
    out.boundsMin = glm::min(out.boundsMin, v.position);
    out.boundsMax = glm::max(out.boundsMax, v.position);
  }
  return out;
}

std::vector<MeshLodLevel> BuildMeshLods(const MeshData& mesh, float firstCell, int maxLevels, std::size_t minTriangles,
                                        float keepShare) {
  std::vector<MeshLodLevel> levels;
  if (mesh.TriangleCount() < minTriangles || !(firstCell > 0.f)) return levels;
  std::size_t before = mesh.TriangleCount();
  float cell = firstCell;
  for (int i = 0; i < maxLevels; ++i, cell *= 2.f) {
    MeshData coarse = ClusterMesh(mesh, cell);
    if (coarse.Empty()) break;  // nothing left: coarser grids leave nothing either
    // Too little saved for a draw of its own: a coarser grid may save more.
    if (static_cast<float>(coarse.TriangleCount()) > keepShare * static_cast<float>(before)) continue;
    // Read before the move below empties coarse.
    before = coarse.TriangleCount();
    levels.push_back(MeshLodLevel{cell, std::move(coarse)});
  }
  return levels;
}

}  // namespace eng::gl
