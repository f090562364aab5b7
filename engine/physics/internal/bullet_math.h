/*
 * Converts vectors, quaternions and poses between glm and Bullet, and checks or repairs values
 * before Bullet uses them. The pose versions are built from the vector and quaternion ones.
 */
#pragma once
// glm <-> Bullet conversions. Internal: only physics sources include Bullet.
#include <cmath>

#include <LinearMath/btTransform.h>

#include "engine/physics/physics_types.h"

namespace eng::phys::internal {

inline btVector3 ToBt(glm::vec3 v) { return {v.x, v.y, v.z}; }
inline glm::vec3 ToGlm(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
// Bullet's quaternion constructor takes w last while glm's takes it first, so the order differs
// between the two directions.
inline btQuaternion ToBt(const glm::quat& q) { return {q.x, q.y, q.z, q.w}; }
inline glm::quat ToGlm(const btQuaternion& q) { return {q.w(), q.x(), q.y(), q.z()}; }
inline btTransform ToBt(const Pose& p) { return btTransform(ToBt(p.rotation), ToBt(p.position)); }
inline Pose ToPose(const btTransform& t) { return {ToGlm(t.getOrigin()), ToGlm(t.getRotation())}; }

inline bool IsFinite(glm::vec3 v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
inline bool IsFinite(const glm::quat& q) {
  return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}
inline bool IsFinite(const Pose& p) { return IsFinite(p.position) && IsFinite(p.rotation); }

// Unit quaternion for Bullet; a zero or broken one becomes identity.
inline Pose Normalized(const Pose& p) {
  Pose out = p;
  const float len2 = glm::dot(p.rotation, p.rotation);
  // The threshold applies to the squared length, so a rotation shorter than about 1e-6 becomes
  // identity. NaN does too, since its comparison is false.
  out.rotation = len2 > 1e-12f ? p.rotation / std::sqrt(len2) : glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
  return out;
}

}  // namespace eng::phys::internal
