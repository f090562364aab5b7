// Ray queries.
#include <cmath>

#include "engine/core/log.h"
#include "engine/physics/internal/bullet_math.h"
#include "engine/physics/internal/ray_cast.h"
#include "engine/physics/internal/world_impl.h"
#include "engine/physics/physics_world.h"

namespace eng::phys {

// Casts one ray and turns the Bullet object it hits back into ids. The filter decides which
// objects count, CastRay finds the hit, and the user indices stored on the object lead to the body
// and collider records. Bad input and a miss both return nullopt, but only bad input logs a
// warning.
std::optional<RaycastHit> PhysicsWorld::Raycast(glm::vec3 origin, glm::vec3 direction,
                                                float maxDistance, uint32_t layerMask,
                                                bool hitTriggers) const {
  internal::WorldImpl& w = *impl_;
  const float length = glm::length(direction);
  // The negated comparison also rejects a NaN length, which a plain `length <= 1e-6f` would let
  // through.
  if (!internal::IsFinite(origin) || !internal::IsFinite(direction) || !(length > 1e-6f) ||
      !std::isfinite(maxDistance) || maxDistance <= 0.0f) {
    LogWarning("physics: Raycast: needs a finite origin, a non-zero direction and a positive distance");
    return std::nullopt;
  }
  // Bounds of moving objects are refreshed by the next step only; a query
  // between steps refreshes them first so it sees the current poses.
  if (w.boundsStale) {
    w.world->updateAabbs();
    w.boundsStale = false;
  }

  struct Filter : internal::RayFilter {
    uint32_t layers = kAllLayers;
    bool triggers = false;
    bool Accept(const btBroadphaseProxy& proxy) const override {
      if ((static_cast<uint32_t>(proxy.m_collisionFilterGroup) & layers) == 0) return false;
      const auto* obj = static_cast<const btCollisionObject*>(proxy.m_clientObject);
      // A negative user index means the object has no body slot, so there would be no id to
      // report.
      if (obj->getUserIndex() < 0) return false;
      if (obj->getUserIndex2() >= 0) return triggers;  // a trigger's sensor
      return obj->hasContactResponse();                // not a body without solid colliders
    }
  };
  Filter filter;
  filter.layers = layerMask;
  filter.triggers = hitTriggers;
  internal::RayHitInfo found;
  const btVector3 from = internal::ToBt(origin);
  // Dividing by the length makes maxDistance a true distance: direction (0, 0, 2) with maxDistance
  // 10 ends the ray 10 units away, not 20.
  const btVector3 to = internal::ToBt(origin + direction / length * maxDistance);
  if (!internal::CastRay(*w.world, from, to, filter, found)) return std::nullopt;

  const btCollisionObject* obj = found.object;
  const uint32_t body = static_cast<uint32_t>(obj->getUserIndex());
  const int sensor = obj->getUserIndex2();
  const std::vector<uint32_t>& solids = w.bodies[body].solidChildren;
  uint32_t collider = internal::kNoSlot;
  if (sensor >= 0) {
    collider = static_cast<uint32_t>(sensor);
  } else if (found.child >= 0 && static_cast<size_t>(found.child) < solids.size()) {
    // The hit child's position in the compound shape is also its position in solidChildren. If the
    // child index doesn't fit the list, the first solid collider stands for the body.
    collider = solids[static_cast<size_t>(found.child)];
  } else if (!solids.empty()) {
    collider = solids[0];
  }
  RaycastHit hit;
  hit.body = w.IdOfBody(body);
  if (collider != internal::kNoSlot) {
    hit.collider = w.IdOfCollider(collider);
    hit.colliderUserData = w.colliders[collider].userData;
  }
  hit.point = internal::ToGlm(found.point);
  hit.normal = glm::normalize(internal::ToGlm(found.normal));
  // The fraction runs from 0 to 1 along the ray, so 0.25 of a 40 unit ray is a distance of 10.
  hit.distance = found.fraction * maxDistance;
  return hit;
}

}  // namespace eng::phys
