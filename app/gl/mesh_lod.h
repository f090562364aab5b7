#pragma once
// Coarser copies of a mesh for when it is small on screen. A software renderer pays
// for every vertex and triangle whatever its size, and the farm's far squares hold
// thousands of triangles that cover a few pixels each.
//
// Vertex clustering: positions snap to a grid of `cell` (mesh units), triangles whose
// corners share a cell vanish, and the rest keep their corners' colours and UVs with
// the normal of their new face (the meshes are flat-shaded: every face has its own
// vertices). Drawn where a cell spans at most about a pixel, the copy covers the same
// pixels as the mesh give or take its edge pixels.
#include <vector>

#include "engine/render/mesh_data.h"

namespace eng::gl {

// The clustered copy; empty when nothing would be left.
MeshData ClusterMesh(const MeshData& mesh, float cell);

struct MeshLodLevel {
  float cell = 0.f;  // mesh units
  MeshData data;
};

// The coarser levels worth drawing, finest first: up to `maxLevels` grids from
// `firstCell`, doubling, each kept only when it has at most `keepShare` of the
// triangles of the last level kept (or the mesh): a level that saves little is not
// worth a draw of its own. Meshes with fewer than `minTriangles` get none.
std::vector<MeshLodLevel> BuildMeshLods(const MeshData& mesh, float firstCell, int maxLevels,
                                        std::size_t minTriangles = 64, float keepShare = 0.7f);

}  // namespace eng::gl
