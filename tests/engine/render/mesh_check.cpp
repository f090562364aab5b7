/*
 * Inspects a finished mesh in three separate ways: local consistency, closed surface and enclosed
 * volume. The first two return text, empty on success, so a failing EXPECT_EQ against "" prints
 * the reason. ClosednessErrors and SignedVolume look vertices up directly by index, so they need
 * indices in range, which ValidationErrors is there to establish.
 */
#include "tests/engine/render/mesh_check.h"

#include <cmath>
#include <map>
#include <sstream>
#include <tuple>

#include <glm/geometric.hpp>

namespace eng::testing {
namespace {

using Key = std::tuple<long, long, long>;

// Snaps a position to a grid so that vertices which differ by rounding compare equal: 0.50003 and
// 0.5 both give 5000. Edges have to be matched by place, because faces with their own vertices
// share no indices.
Key Weld(const glm::vec3& p) {
  constexpr double kGrid = 1e4;  // 0.1 mm
  return {std::lround(p.x * kGrid), std::lround(p.y * kGrid), std::lround(p.z * kGrid)};
}

}  // namespace

std::string ValidationErrors(const MeshData& mesh) {
  std::ostringstream out;
  if (mesh.indices.size() % 3 != 0) out << "index count " << mesh.indices.size() << " not a multiple of 3; ";
  for (std::size_t i = 0; i < mesh.indices.size(); ++i) {
    if (mesh.indices[i] >= mesh.vertices.size()) {
      out << "index " << i << " out of range; ";
      // Stops here because the triangle loop below uses the indices to reach vertices.
      return out.str();
    }
  }
  int badNormals = 0, badWinding = 0;
  for (const Vertex& v : mesh.vertices) {
    if (std::abs(glm::length(v.normal) - 1.0f) > 1e-4f) ++badNormals;
  }
  for (std::size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
    const Vertex& a = mesh.vertices[mesh.indices[i]];
    const Vertex& b = mesh.vertices[mesh.indices[i + 1]];
    const Vertex& c = mesh.vertices[mesh.indices[i + 2]];
    const glm::vec3 n = glm::cross(b.position - a.position, c.position - a.position);
    const float len = glm::length(n);
    // A triangle with almost no area has no usable direction, and dividing by its length would
    // spoil the dot product.
    if (len < 1e-10f) continue;
    // Flat shading: the stored normal is the face normal of every corner.
    for (const Vertex* v : {&a, &b, &c}) {
      // 0.99 allows about 8 degrees. The break counts a triangle once, however many of its corners
      // disagree.
      if (glm::dot(n / len, v->normal) < 0.99f) { ++badWinding; break; }
    }
  }
  if (badNormals) out << badNormals << " normals not unit length; ";
  if (badWinding) out << badWinding << " triangles wound against their normal; ";
  if (!mesh.vertices.empty()) {
    glm::vec3 lo = mesh.vertices[0].position, hi = lo;
    for (const Vertex& v : mesh.vertices) { lo = glm::min(lo, v.position); hi = glm::max(hi, v.position); }
    if (glm::length(lo - mesh.boundsMin) > 1e-5f || glm::length(hi - mesh.boundsMax) > 1e-5f) {
      out << "bounds do not match the vertices; ";
    }
  }
  return out.str();
}

std::string ClosednessErrors(const MeshData& mesh) {
  // Counts directed edges, so a to b and b to a are separate entries.
  std::map<std::pair<Key, Key>, int> edges;
  for (std::size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
    for (int e = 0; e < 3; ++e) {
      const Key a = Weld(mesh.vertices[mesh.indices[i + e]].position);
      const Key b = Weld(mesh.vertices[mesh.indices[i + (e + 1) % 3]].position);
      // A side whose ends weld to one point is no edge and would find no partner.
      if (a != b) ++edges[{a, b}];
    }
  }
  int open = 0;
  for (const auto& [edge, count] : edges) {
    auto back = edges.find({edge.second, edge.first});
    // Counts must agree as well: an edge used twice one way and once the other is reported from
    // both directions.
    if (back == edges.end() || back->second != count) ++open;
  }
  return open == 0 ? std::string() : std::to_string(open) + " unmatched edges";
}

double SignedVolume(const MeshData& mesh) {
  double volume = 0.0;
  for (std::size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
    const glm::dvec3 a = mesh.vertices[mesh.indices[i]].position;
    const glm::dvec3 b = mesh.vertices[mesh.indices[i + 1]].position;
    const glm::dvec3 c = mesh.vertices[mesh.indices[i + 2]].position;
    // Signed volume of the tetrahedron between the origin and the triangle. Over a closed surface
    // the parts outside the solid cancel, so the origin need not lie inside it.
    volume += glm::dot(a, glm::cross(b, c)) / 6.0;
  }
  return volume;
}

}  // namespace eng::testing
