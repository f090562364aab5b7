#pragma once
// Math types shared by the engine and the game. Coordinates: +Y up, +Z
// forward, +X right (left-handed, as the game's scenes were laid out).
// Euler angles are degrees, applied Z, then X, then Y.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace eng {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  constexpr Color() = default;
  constexpr Color(float r_, float g_, float b_, float a_ = 1.f) : r(r_), g(g_), b(b_), a(a_) {}
  // "#RRGGBB" or "#RRGGBBAA" in sRGB; anything unreadable gives magenta so it shows.
  static Color Hex(const char* hex);
  friend bool operator==(const Color&, const Color&) = default;
};

Quat QuatFromEuler(Vec3 degrees);
Vec3 EulerFromQuat(Quat q);  // each angle in [0, 360)
Quat QuatIdentity();
Quat LookRotation(Vec3 forward, Vec3 up = Vec3(0, 1, 0));

inline Vec3 Forward(Quat q) { return q * Vec3(0, 0, 1); }
inline Vec3 Right(Quat q) { return q * Vec3(1, 0, 0); }
inline Vec3 Up(Quat q) { return q * Vec3(0, 1, 0); }

}  // namespace eng
