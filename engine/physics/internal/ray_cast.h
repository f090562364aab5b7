#pragma once
// Closest-hit ray casts for wheels and queries. Internal.
//
// Bullet's default ray-versus-convex cast misses a large box (a 1000 m
// ground slab) by up to 13 cm, enough to shake a suspension; its GJK cast is
// exact but costs about a microsecond per wheel. Boxes and spheres, which
// make up most ground and props, are solved exactly here; other shapes go to
// Bullet's GJK cast and triangle-mesh callbacks.
#include <btBulletDynamicsCommon.h>

namespace eng::phys::internal {

struct RayFilter {
  virtual ~RayFilter() = default;
  virtual bool Accept(const btBroadphaseProxy& proxy) const = 0;
};

struct RayHitInfo {
  const btCollisionObject* object = nullptr;
  int child = -1;          // top-level compound child, -1 for a plain shape
  int part = -1;           // triangle-mesh part and triangle, when hit
  int triangle = -1;
  btScalar fraction = 1;   // along from -> to
  btVector3 point{0, 0, 0};
  btVector3 normal{0, 1, 0};
};

// A ray starting inside a shape does not hit that shape.
bool CastRay(btCollisionWorld& world, const btVector3& from, const btVector3& to,
             const RayFilter& filter, RayHitInfo& hit);
// The same against a list of objects gathered beforehand.
bool CastRayAgainst(const btCollisionObject* const* objects, int count, const btVector3& from,
                    const btVector3& to, RayHitInfo& hit);

}  // namespace eng::phys::internal
