/*
 * Converts colours and rotations. Euler angles are composed into a quaternion in one fixed order,
 * and the way back reads the matrix of that same order, so the two functions must change together.
 */
#include "engine/core/math.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace eng {

Color Color::Hex(const char* hex) {
  if (!hex || hex[0] != '#') return Color(1, 0, 1);
  const std::size_t n = std::strlen(hex + 1);
  if (n != 6 && n != 8) return Color(1, 0, 1);
  char* end = nullptr;
  unsigned long v = std::strtoul(hex + 1, &end, 16);
  // Parsing stops at the first character that is not a hex digit, so "#12345G" ends early and
  // gives magenta.
  if (end != hex + 1 + n) return Color(1, 0, 1);
  // "#FF8000" becomes 0xFF8000FF: opaque, with green 128/255.
  if (n == 6) v = (v << 8) | 0xFF;
  return Color(((v >> 24) & 0xFF) / 255.f, ((v >> 16) & 0xFF) / 255.f, ((v >> 8) & 0xFF) / 255.f, (v & 0xFF) / 255.f);
}

Quat QuatIdentity() { return Quat(1, 0, 0, 0); }

Quat QuatFromEuler(Vec3 d) {
  const Vec3 r = glm::radians(d);
  const Quat qx = glm::angleAxis(r.x, Vec3(1, 0, 0));
  const Quat qy = glm::angleAxis(r.y, Vec3(0, 1, 0));
  const Quat qz = glm::angleAxis(r.z, Vec3(0, 0, 1));
  return glm::normalize(qy * qx * qz);
}

namespace {
float Wrap360(float a) {
  a = std::fmod(a, 360.f);
  if (a < 0) a += 360.f;
  // Rounding noise just below a full turn snaps to zero: -0.0001 becomes 359.9999, then 0.
  if (a >= 359.9995f) a = 0.f;
  return a;
}
}  // namespace

Vec3 EulerFromQuat(Quat q) {
  // Inverse of Y*X*Z: read the rotation matrix of q.
  const glm::mat3 m = glm::mat3_cast(glm::normalize(q));
  // m[col][row]; R = Ry * Rx * Rz, element (row 1, col 2) = -sin(x).
  const float sx = -m[2][1];
  float x, y, z;
  if (std::abs(sx) < 0.99999f) {
    x = std::asin(glm::clamp(sx, -1.f, 1.f));
    y = std::atan2(m[2][0], m[2][2]);
    z = std::atan2(m[0][1], m[1][1]);
  } else {  // gimbal lock: fold z into y
    // At x = ±90 degrees y and z turn about the same axis, so only their combination can be
    // recovered.
    x = sx > 0 ? glm::half_pi<float>() : -glm::half_pi<float>();
    y = std::atan2(-m[0][2], m[0][0]);
    z = 0;
  }
  return Vec3(Wrap360(glm::degrees(x)), Wrap360(glm::degrees(y)), Wrap360(glm::degrees(z)));
}

Quat LookRotation(Vec3 forward, Vec3 up) {
  if (glm::length(forward) < 1e-6f) return QuatIdentity();
  const Vec3 f = glm::normalize(forward);
  Vec3 r = glm::cross(up, f);
  // When up is parallel to forward the cross product vanishes, so the X axis stands in.
  if (glm::length(r) < 1e-6f) r = glm::cross(Vec3(1, 0, 0), f);
  r = glm::normalize(r);
  const Vec3 u = glm::cross(f, r);
  glm::mat3 m(r, u, f);
  return glm::normalize(glm::quat_cast(m));
}

}  // namespace eng
