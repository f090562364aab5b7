/*
 * Finds the nearest hit along a segment, either among the world's objects or in a given list. A
 * Collector visits each candidate, descends into compounds and tests boxes and spheres directly,
 * leaving other shapes to Bullet. Each test replaces the shared hit only when its fraction is
 * smaller, so candidates can come in any order. Fractions run from 0 at the start to 1 at the end
 * of the segment. Boxes and spheres that contain the start point are not reported.
 */
#include "engine/physics/internal/ray_cast.h"

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <algorithm>
#include <cmath>

namespace eng::phys::internal {
namespace {

class Collector : public btBroadphaseRayCallback {
 public:
  Collector(const btVector3& from, const btVector3& to, const RayFilter* filter)
      : from_(from), to_(to), filter_(filter) {
    btVector3 dir = to - from;
    const btScalar length = dir.length();
    // A zero-length ray has no direction, so any unit vector serves to keep the values below
    // finite.
    dir = length > 0 ? dir / length : btVector3(0, -1, 0);
    for (int i = 0; i < 3; ++i) {
      // A zero component would divide by zero, so a huge value stands for its inverse. The
      // broadphase uses these fields to test the ray against bounds.
      m_rayDirectionInverse[i] = dir[i] == 0 ? BT_LARGE_FLOAT : 1 / dir[i];
      m_signs[i] = m_rayDirectionInverse[i] < 0;
    }
    // The direction has unit length, so the broadphase limit is the real length of the ray.
    m_lambda_max = length;
  }

  bool process(const btBroadphaseProxy* proxy) override {
    // Without a filter nothing is accepted on this path; the list version passes none and calls
    // TestObject directly.
    if (!filter_ || !filter_->Accept(*proxy)) return true;
    TestObject(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    return true;
  }

  void TestObject(const btCollisionObject* obj) {
    Test(obj, obj->getCollisionShape(), obj->getWorldTransform(), -1);
  }

  RayHitInfo hit;

 private:
  void Keep(const btCollisionObject* obj, int child, btScalar t, const btVector3& normal) {
    hit.object = obj;
    hit.child = child;
    // Clears what an earlier mesh hit may have left. TestOther therefore fills in part and
    // triangle after calling this.
    hit.part = hit.triangle = -1;
    hit.fraction = t;
    hit.point = from_.lerp(to_, t);
    hit.normal = normal;
  }

  void Test(const btCollisionObject* obj, const btCollisionShape* shape, const btTransform& xf, int child) {
    switch (shape->getShapeType()) {
      case BOX_SHAPE_PROXYTYPE: TestBox(obj, static_cast<const btBoxShape*>(shape), xf, child); return;
      case SPHERE_SHAPE_PROXYTYPE:
        TestSphere(obj, static_cast<const btSphereShape*>(shape)->getRadius(), xf.getOrigin(), child);
        return;
      case COMPOUND_SHAPE_PROXYTYPE: {
        const auto* compound = static_cast<const btCompoundShape*>(shape);
        for (int i = 0; i < compound->getNumChildShapes(); ++i) {
          // Only the outermost child index is kept, so a hit inside a nested compound reports the
          // top-level child that contains it.
          Test(obj, compound->getChildShape(i), xf * compound->getChildTransform(i), child < 0 ? i : child);
        }
        return;
      }
      case EMPTY_SHAPE_PROXYTYPE: return;
      default: TestOther(obj, shape, xf, child); return;
    }
  }

  // Clips the segment against three pairs of planes in the box's frame. Because d spans the whole
  // segment, the values are fractions of it. For half extent 1 and a ray from x = -5 to 5, it
  // enters at 0.4 and leaves at 0.6, with the normal on -x.
  void TestBox(const btCollisionObject* obj, const btBoxShape* box, const btTransform& xf, int child) {
    const btTransform inv = xf.inverse();
    const btVector3 a = inv(from_);
    const btVector3 d = inv(to_) - a;
    const btVector3 half = box->getHalfExtentsWithMargin();
    btScalar enter = -BT_LARGE_FLOAT, leave = BT_LARGE_FLOAT;
    int axis = -1;
    btScalar sign = 0;
    for (int i = 0; i < 3; ++i) {
      // The ray runs parallel to these faces: it either misses the box outright or this axis sets
      // no limit.
      if (std::abs(d[i]) < 1e-12f) {
        if (a[i] < -half[i] || a[i] > half[i]) return;
        continue;
      }
      btScalar t0 = (-half[i] - a[i]) / d[i];
      btScalar t1 = (half[i] - a[i]) / d[i];
      btScalar s = -1;  // entering through the face on the negative side
      if (t0 > t1) {
        std::swap(t0, t1);
        s = 1;
      }
      if (t0 > enter) {
        enter = t0;
        axis = i;
        sign = s;
      }
      leave = std::min(leave, t1);
      if (enter > leave) return;
    }
    // A negative entry means the ray starts inside the box or past it. The axis stays -1 for a
    // zero-length ray, which so never hits.
    if (axis < 0 || enter < 0 || enter >= hit.fraction) return;
    btVector3 n(0, 0, 0);
    n[axis] = sign;
    // The normal is a direction, so only the rotation applies and not the position.
    Keep(obj, child, enter, xf.getBasis() * n);
  }

  void TestSphere(const btCollisionObject* obj, btScalar radius, const btVector3& centre, int child) {
    const btVector3 d = to_ - from_;
    const btVector3 m = from_ - centre;
    const btScalar a = d.dot(d);
    if (a <= 0) return;
    const btScalar b = m.dot(d);
    const btScalar c = m.dot(m) - radius * radius;
    if (c < 0) return;  // starts inside
    const btScalar disc = b * b - a * c;
    if (disc < 0) return;
    // The smaller root is the entry point. A ray of length 10 aimed at a sphere of radius 1 whose
    // centre is 5 away gives a = 100, b = -50, c = 24, and so t = (50 - 10) / 100 = 0.4.
    const btScalar t = (-b - std::sqrt(disc)) / a;
    if (t < 0 || t >= hit.fraction) return;
    Keep(obj, child, t, (from_ + d * t - centre).normalized());
  }

  void TestOther(const btCollisionObject* obj, const btCollisionShape* shape, const btTransform& xf, int child) {
    struct One : btCollisionWorld::ClosestRayResultCallback {
      using ClosestRayResultCallback::ClosestRayResultCallback;
      int part = -1, triangle = -1;
      btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
        // Bullet passes no shape info for shapes without parts or triangles, so the pointer may be
        // null and -1 marks that case.
        part = r.m_localShapeInfo ? r.m_localShapeInfo->m_shapePart : -1;
        triangle = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        return ClosestRayResultCallback::addSingleResult(r, normalInWorld);
      }
    };
    One one(from_, to_);
    one.m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
    // Starting from the best hit so far lets Bullet skip anything farther away.
    one.m_closestHitFraction = hit.fraction;
    btTransform rayFrom = btTransform::getIdentity(), rayTo = btTransform::getIdentity();
    rayFrom.setOrigin(from_);
    rayTo.setOrigin(to_);
    btCollisionWorld::rayTestSingle(rayFrom, rayTo, const_cast<btCollisionObject*>(obj), shape, xf, one);
    if (!one.hasHit() || one.m_closestHitFraction >= hit.fraction) return;
    Keep(obj, child, one.m_closestHitFraction, one.m_hitNormalWorld.normalized());
    hit.part = one.part;
    hit.triangle = one.triangle;
  }

  btVector3 from_, to_;
  const RayFilter* filter_;
};

}  // namespace

// The broadphase offers only objects whose bounds the ray may cross, and the filter rejects
// unwanted ones before any shape is tested.
bool CastRay(btCollisionWorld& world, const btVector3& from, const btVector3& to,
             const RayFilter& filter, RayHitInfo& hit) {
  Collector collector(from, to, &filter);
  world.getBroadphase()->rayTest(from, to, collector);
  hit = collector.hit;
  return hit.object != nullptr;
}

// Tests every listed object, with neither filter nor broadphase, so the pointers must be valid. At
// equal fractions the earlier object wins.
bool CastRayAgainst(const btCollisionObject* const* objects, int count, const btVector3& from,
                    const btVector3& to, RayHitInfo& hit) {
  Collector collector(from, to, nullptr);
  for (int i = 0; i < count; ++i) collector.TestObject(objects[i]);
  hit = collector.hit;
  return hit.object != nullptr;
}

}  // namespace eng::phys::internal
