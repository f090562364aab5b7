/*
 * Answers whether two boxes or spheres intersect, without working out contact points.
 * IsSimpleShape is the gate: SimpleShapesOverlap casts by shape type and must only get shapes that
 * passed it. It then picks box-box, sphere-sphere or sphere-box, and shapes that just touch count
 * as overlapping.
 */
#include "engine/physics/internal/overlap.h"

#include <algorithm>
#include <cmath>

namespace eng::phys::internal {
namespace {

// Separating-axis test of two oriented boxes (the 15 axes of Ericson's
// Real-Time Collision Detection, 4.4.1).
bool BoxBox(const btVector3& ea, const btTransform& ta, const btVector3& eb, const btTransform& tb) {
  const btMatrix3x3& A = ta.getBasis();
  const btMatrix3x3 R = A.transposeTimes(tb.getBasis());  // R[i][j] = Ai . Bj
  const btVector3 d = tb.getOrigin() - ta.getOrigin();
  // The offset between the centres is expressed in A's frame, so A's own axes become plain x, y
  // and z in the tests below.
  const btScalar t[3] = {A.tdotx(d), A.tdoty(d), A.tdotz(d)};
  btScalar abs[3][3];
  for (int i = 0; i < 3; ++i) {
    // Nearly parallel edges give a cross product close to zero, where rounding could show a false
    // gap. The small addition widens the projected extents and leans towards overlap.
    for (int j = 0; j < 3; ++j) abs[i][j] = std::abs(R[i][j]) + 1e-6f;
  }
  for (int i = 0; i < 3; ++i) {
    const btScalar rb = eb[0] * abs[i][0] + eb[1] * abs[i][1] + eb[2] * abs[i][2];
    // Separated when the centre distance exceeds both projected extents. Two aligned unit
    // half-extent boxes 2.5 apart on x give 2.5 against about 2, so the test ends here.
    if (std::abs(t[i]) > ea[i] + rb) return false;
  }
  for (int j = 0; j < 3; ++j) {
    const btScalar ra = ea[0] * abs[0][j] + ea[1] * abs[1][j] + ea[2] * abs[2][j];
    if (std::abs(t[0] * R[0][j] + t[1] * R[1][j] + t[2] * R[2][j]) > ra + eb[j]) return false;
  }
  // Ai x Bj for the three axes of each box.
  for (int i = 0; i < 3; ++i) {
    const int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
    for (int j = 0; j < 3; ++j) {
      const int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
      const btScalar ra = ea[i1] * abs[i2][j] + ea[i2] * abs[i1][j];
      const btScalar rb = eb[j1] * abs[i][j2] + eb[j2] * abs[i][j1];
      if (std::abs(t[i2] * R[i1][j] - t[i1] * R[i2][j]) > ra + rb) return false;
    }
  }
  return true;
}

// Clamping the centre in the box's frame gives the nearest point of the box. A centre inside
// clamps to itself, so the distance is 0 and the shapes overlap.
bool SphereBox(const btVector3& centre, btScalar radius, const btVector3& e, const btTransform& tb) {
  const btVector3 p = tb.invXform(centre);
  const btVector3 q(std::clamp(p.x(), -e.x(), e.x()), std::clamp(p.y(), -e.y(), e.y()),
                    std::clamp(p.z(), -e.z(), e.z()));
  return (p - q).length2() <= radius * radius;
}

}  // namespace

bool IsSimpleShape(const btCollisionShape* shape) {
  const int type = shape->getShapeType();
  return type == BOX_SHAPE_PROXYTYPE || type == SPHERE_SHAPE_PROXYTYPE;
}

bool SimpleShapesOverlap(const btCollisionShape* a, const btTransform& ta, const btCollisionShape* b,
                         const btTransform& tb) {
  const bool aBox = a->getShapeType() == BOX_SHAPE_PROXYTYPE;
  const bool bBox = b->getShapeType() == BOX_SHAPE_PROXYTYPE;
  if (aBox && bBox) {
    return BoxBox(static_cast<const btBoxShape*>(a)->getHalfExtentsWithMargin(), ta,
                  static_cast<const btBoxShape*>(b)->getHalfExtentsWithMargin(), tb);
  }
  if (!aBox && !bBox) {
    const btScalar r = static_cast<const btSphereShape*>(a)->getRadius() +
                       static_cast<const btSphereShape*>(b)->getRadius();
    // Comparing squares avoids a square root.
    return (ta.getOrigin() - tb.getOrigin()).length2() <= r * r;
  }
  // The mixed case can arrive in either order, so shape and pose are picked together.
  const btCollisionShape* box = aBox ? a : b;
  const btTransform& boxPose = aBox ? ta : tb;
  const btCollisionShape* sphere = aBox ? b : a;
  const btTransform& spherePose = aBox ? tb : ta;
  return SphereBox(spherePose.getOrigin(), static_cast<const btSphereShape*>(sphere)->getRadius(),
                   static_cast<const btBoxShape*>(box)->getHalfExtentsWithMargin(), boxPose);
}

}  // namespace eng::phys::internal
