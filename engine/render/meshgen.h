#pragma once
// Procedural low-poly meshes, flat shaded. Metres, +Y up, objects face +Z.
//
// Primitives (Box, Plane, Cylinder, Sphere, Icosphere, Capsule, Torus) are centred on
// the origin and white, so the draw colour paints them. Cone, Ring, Tube, Ramp and
// every prop stand on y = 0 with the origin at their base centre. Props carry the
// palette colours in their vertex tints; draw them with a white colour.
#include <cstdint>
#include <initializer_list>
#include <span>

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include "engine/render/mesh_data.h"
#include "engine/render/palette.h"

namespace eng::meshgen {

// --- Primitives ---------------------------------------------------------------
MeshData Box(const glm::vec3& size = glm::vec3(1.0f));
// Lies in XZ facing +Y; UVs run 0..1 over the whole plane.
MeshData Plane(float width = 10.0f, float depth = 10.0f, int subdivisions = 1);
// Axis along Y.
MeshData Cylinder(float radius = 0.5f, float height = 1.0f, int segments = 12);
// Latitude/longitude sphere: `rings` bands from pole to pole.
MeshData Sphere(float radius = 0.5f, int rings = 6, int segments = 10);
// Subdivided icosahedron (0: 20 faces, 1: 80, 2: 320).
MeshData Icosphere(float radius = 0.5f, int subdivisions = 1);
// `height` is the full height including both caps (at least 2 × radius).
MeshData Capsule(float radius = 0.5f, float height = 2.0f, int segments = 10, int capRings = 3);
// Base on y = 0, apex at `height`.
MeshData Cone(float radius = 0.5f, float height = 1.0f, int segments = 10);
// Round tube around the Y axis, centred.
MeshData Torus(float majorRadius = 1.0f, float minorRadius = 0.1f, int majorSegments = 24,
               int minorSegments = 6);
// Flat band on the ground (the goal circle): rectangular cross-section
// `width` × `height`, centred on `radius`, bottom on y = 0.
MeshData Ring(float radius = 2.0f, float width = 0.3f, float height = 0.05f, int segments = 32);
// Open-ended wall of a cylinder (no caps), from y = 0 to `height`, UV v from 0 at the
// bottom to 1 at the top: for translucent glow columns. Both sides are faces (outer
// and inner layer), so it shows from inside and out with back faces culled.
MeshData Tube(float radius = 1.0f, float height = 1.0f, int segments = 24);

// --- Pickups and vehicle parts --------------------------------------------------
// Short thick disc with a raised rim, faces towards ±Z, centred, gold.
MeshData Coin(float radius = 0.5f, float thickness = 0.12f, int segments = 16);

struct WheelOptions {
  float radius = 0.6f;
  float width = 0.4f;
  int segments = 16;         // tyre facets, one tread block each
  float rimFraction = 0.62f;  // rim radius / tyre radius
  glm::vec3 tyreColor = palette::kTyre;
  glm::vec3 rimColor = palette::kRimYellow;
  bool treads = true;
};
// Axle along X, centred. Tyre and rim have their own vertex tints.
MeshData Wheel(const WheelOptions& options = {});

// Wedge rising towards +Z: low edge at z = -depth/2, high edge `height` at +depth/2.
// White (paintable); slope UVs run 0..1.
MeshData Ramp(float width = 3.0f, float height = 1.0f, float depth = 4.0f);

// --- Props (origin at the base centre, palette colours) ------------------------
enum class TreeStyle { Auto, Pine, Round };
// Which parts of the tree to build: the crown alone lets a material tint the
// leaves (a weather) without touching the trunk. Both parts of one seed fit.
enum class TreePart { Whole, Trunk, Crown };
struct TreeOptions {
  float height = 4.0f;
  uint32_t seed = 0;
  TreeStyle style = TreeStyle::Auto;  // Auto picks from the seed
  glm::vec3 leaves = palette::kLeaves;
  glm::vec3 leavesDark = palette::kLeavesDark;
  glm::vec3 trunk = palette::kTrunk;
  TreePart part = TreePart::Whole;
};
MeshData Tree(const TreeOptions& options = {});
MeshData Cactus(float height = 2.5f, uint32_t seed = 0);
// Jittered icosphere, a little sunk into the ground.
MeshData Rock(float size = 1.0f, uint32_t seed = 0);
MeshData Bush(float radius = 0.8f, uint32_t seed = 0, const glm::vec3& color = palette::kLeaves);
// Straight section along X: posts at most 2 m apart and two rails on the +Z side.
MeshData Fence(float length = 4.0f, float height = 1.0f);

struct BarnOptions {
  float width = 6.0f;       // along X (the door wall faces +Z)
  float depth = 7.0f;
  float wallHeight = 3.2f;
  float roofHeight = 2.0f;  // ridge above the eaves
};
MeshData Barn(const BarnOptions& options = {});
// Round bale lying on its side, axis along X.
MeshData HayBale(float radius = 0.6f, float width = 1.2f);
// Soil patch with `rows` raised crop rows running along Z.
MeshData FieldRows(float width = 12.0f, float depth = 16.0f, int rows = 8);

// --- Assembly -------------------------------------------------------------------
struct MeshPart {
  const MeshData* mesh = nullptr;
  glm::mat4 transform{1.0f};
  glm::vec3 tint{1.0f};
};
// One mesh from several, each through its transform (normals follow, mirroring keeps
// faces outward) and multiplied by its tint. Null parts are skipped with a warning.
MeshData Merge(std::span<const MeshPart> parts);
MeshData Merge(std::initializer_list<MeshPart> parts);

}  // namespace eng::meshgen
