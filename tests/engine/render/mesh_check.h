#pragma once
// Geometry checks shared by the mesh tests.
#include <string>

#include "engine/render/mesh_data.h"

namespace eng::testing {

// Empty when the mesh is well formed: whole triangles, indices in range, unit normals
// that agree with each triangle's winding, bounds that match the vertices.
std::string ValidationErrors(const MeshData& mesh);
// Empty when every edge (positions welded) is matched by one running the other way,
// i.e. the surface is closed and consistently wound.
std::string ClosednessErrors(const MeshData& mesh);
// Positive for a closed mesh whose faces point outward.
double SignedVolume(const MeshData& mesh);

}  // namespace eng::testing
