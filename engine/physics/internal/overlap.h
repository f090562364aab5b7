#pragma once
// Yes/no overlap of simple convex shapes, for trigger pairs. Internal.
//
// A trigger only needs to know whether two shapes intersect; Bullet's
// box-box contact generator builds a full manifold and was the largest cost
// of trigger volumes. Boxes and spheres (also as compound children) are tested
// here exactly; anything else goes through Bullet's contact manifolds.
#include <btBulletDynamicsCommon.h>

namespace eng::phys::internal {

bool IsSimpleShape(const btCollisionShape* shape);
// Both shapes must be simple.
bool SimpleShapesOverlap(const btCollisionShape* a, const btTransform& ta, const btCollisionShape* b,
                         const btTransform& tb);

}  // namespace eng::phys::internal
