/*
 * Turns shape descriptions into Bullet collision shapes. The ShapeDesc factories only fill in
 * fields; checking is left to BuildShape, which picks a builder by type. Input that can't be used
 * doesn't fail the call: it logs a warning and yields a small box, so the caller still gets a
 * shape. A triangle mesh result also carries the vertex and index arrays, because the Bullet shape
 * only points at them.
 */
#include <algorithm>
#include <cmath>

#include <LinearMath/btConvexHullComputer.h>

#include "engine/core/log.h"
#include "engine/physics/internal/bullet_math.h"
#include "engine/physics/internal/world_impl.h"

namespace eng::phys {

ShapeDesc ShapeDesc::Box(glm::vec3 halfExtents) {
  ShapeDesc d;
  d.type = ShapeType::Box;
  d.halfExtents = halfExtents;
  return d;
}

ShapeDesc ShapeDesc::Sphere(float radius) {
  ShapeDesc d;
  d.type = ShapeType::Sphere;
  d.radius = radius;
  return d;
}

ShapeDesc ShapeDesc::Capsule(float radius, float cylinderHeight) {
  ShapeDesc d;
  d.type = ShapeType::Capsule;
  d.radius = radius;
  d.cylinderHeight = cylinderHeight;
  return d;
}

ShapeDesc ShapeDesc::ConvexHull(std::vector<glm::vec3> points) {
  ShapeDesc d;
  d.type = ShapeType::ConvexHull;
  d.vertices = std::move(points);
  return d;
}

ShapeDesc ShapeDesc::TriangleMesh(std::vector<glm::vec3> vertices, std::vector<uint32_t> indices) {
  ShapeDesc d;
  d.type = ShapeType::TriangleMesh;
  d.vertices = std::move(vertices);
  d.indices = std::move(indices);
  return d;
}

namespace internal {
namespace {

constexpr float kMinSize = 0.001f;
constexpr float kFallbackHalf = 0.05f;
constexpr float kHullMargin = 0.04f;  // Bullet's default collision margin

// Stands in for a shape that can't be built. The log shows the full edge, 2 * 0.05 = 0.1 m, while
// Bullet takes half extents.
BuiltShape FallbackBox(const char* why) {
  LogWarning(Cat("physics: bad collider shape (", why, "); using a ", 2 * kFallbackHalf, " m box"));
  BuiltShape out;
  out.shape = std::make_unique<btBoxShape>(btVector3(kFallbackHalf, kFallbackHalf, kFallbackHalf));
  return out;
}

// An empty list counts as finite, so callers have to check the point count or the indices
// themselves.
bool AllFinite(const std::vector<glm::vec3>& points) {
  return std::all_of(points.begin(), points.end(), [](glm::vec3 p) { return IsFinite(p); });
}

// Bullet wraps a hull in its collision margin, which would make a hull
// collider 4 cm fatter than its points; shrink the hull by the margin so the
// surface ends up exactly on them.
BuiltShape BuildHull(const std::vector<glm::vec3>& points) {
  if (points.size() < 4) return FallbackBox("a convex hull needs at least 4 points");
  if (!AllFinite(points)) return FallbackBox("non-finite hull point");
  btConvexHullComputer computer;
  // The last argument limits the shrinking to a quarter of the hull's inner radius, so small hulls
  // don't collapse. With an inner radius of 0.1 the faces move in by at most 0.025 instead of
  // 0.04. The return value is the distance they really moved, negative on failure.
  const btScalar margin = computer.compute(&points[0].x, static_cast<int>(sizeof(glm::vec3)),
                                           static_cast<int>(points.size()), kHullMargin, 0.25f);
  if (margin < 0 || computer.vertices.size() < 4) return FallbackBox("degenerate convex hull");
  auto hull = std::make_unique<btConvexHullShape>();
  // Passing false puts off the bounds update for each point, which is why recalcLocalAabb has to
  // follow the loop.
  for (int i = 0; i < computer.vertices.size(); ++i) hull->addPoint(computer.vertices[i], false);
  hull->recalcLocalAabb();
  // The margin is the distance actually shrunk, not kHullMargin; otherwise a hull whose shrinking
  // was limited would stick out past its points.
  hull->setMargin(std::max(margin, btScalar(1e-4)));
  btVector3 mn, mx;
  hull->getAabb(btTransform::getIdentity(), mn, mx);
  const btVector3 size = mx - mn;
  if (size.x() < kMinSize || size.y() < kMinSize || size.z() < kMinSize) {
    return FallbackBox("flat convex hull");
  }
  BuiltShape out;
  out.shape = std::move(hull);
  return out;
}

// Builds a static triangle mesh. The input is checked in full before anything is allocated.
BuiltShape BuildMesh(const ShapeDesc& d) {
  if (d.indices.size() < 3 || d.indices.size() % 3 != 0) {
    return FallbackBox("triangle mesh index count is not a positive multiple of 3");
  }
  if (!AllFinite(d.vertices)) return FallbackBox("non-finite mesh vertex");
  for (uint32_t i : d.indices) {
    // Bullet reads vertices through these indices without a bounds check, so a single bad index
    // rejects the whole mesh. This also catches an empty vertex list.
    if (i >= d.vertices.size()) return FallbackBox("triangle mesh index out of range");
  }
  auto mesh = std::make_unique<MeshData>();
  // The data is copied because btTriangleIndexVertexArray stores only raw pointers and strides.
  // Both arrays must be complete before it is created, since growing them later would move their
  // storage.
  mesh->vertices.reserve(d.vertices.size() * 3);
  for (glm::vec3 v : d.vertices) {
    mesh->vertices.insert(mesh->vertices.end(), {v.x, v.y, v.z});
  }
  mesh->indices.assign(d.indices.begin(), d.indices.end());
  mesh->array = std::make_unique<btTriangleIndexVertexArray>(
      static_cast<int>(mesh->indices.size() / 3), mesh->indices.data(),
      static_cast<int>(3 * sizeof(int)), static_cast<int>(d.vertices.size()),
      mesh->vertices.data(), static_cast<int>(3 * sizeof(btScalar)));
  BuiltShape out;
  out.shape = std::make_unique<btBvhTriangleMeshShape>(mesh->array.get(), true);
  // Moving the unique_ptr leaves MeshData at the same address, so the shape's pointers remain
  // valid. The mesh data has to outlive the shape.
  out.mesh = std::move(mesh);
  out.isMesh = true;
  return out;
}

}  // namespace

// Builds the Bullet shape for a description. With meshAsHull set, a triangle mesh is replaced by
// the convex hull of its vertices and its indices are ignored.
BuiltShape BuildShape(const ShapeDesc& d, bool meshAsHull) {
  switch (d.type) {
    case ShapeType::Box: {
      if (!IsFinite(d.halfExtents)) return FallbackBox("non-finite box size");
      // Zero and negative extents are raised to the minimum: (1, 0, 1) becomes (1, 0.001, 1) with
      // a warning. Only non-finite sizes fall back to the box.
      const glm::vec3 h = glm::max(d.halfExtents, glm::vec3(kMinSize));
      if (h != d.halfExtents) LogWarning("physics: box collider size clamped to a positive size");
      BuiltShape out;
      out.shape = std::make_unique<btBoxShape>(ToBt(h));
      return out;
    }
    case ShapeType::Sphere: {
      if (!std::isfinite(d.radius) || d.radius < kMinSize) return FallbackBox("sphere radius");
      BuiltShape out;
      out.shape = std::make_unique<btSphereShape>(d.radius);
      return out;
    }
    case ShapeType::Capsule: {
      if (!std::isfinite(d.radius) || d.radius < kMinSize || !std::isfinite(d.cylinderHeight)) {
        return FallbackBox("capsule radius");
      }
      BuiltShape out;
      // A negative cylinder height becomes 0, which leaves a sphere of the given radius.
      out.shape = std::make_unique<btCapsuleShape>(d.radius, std::max(d.cylinderHeight, 0.0f));
      return out;
    }
    case ShapeType::ConvexHull:
      return BuildHull(d.vertices);
    case ShapeType::TriangleMesh:
      if (meshAsHull) {
        LogWarning("physics: a triangle mesh cannot be dynamic; using its convex hull");
        return BuildHull(d.vertices);
      }
      return BuildMesh(d);
  }
  return FallbackBox("unknown shape type");
}

}  // namespace internal
}  // namespace eng::phys
