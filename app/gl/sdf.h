#pragma once
// Signed distances for the textures drawn in code (negative inside), and the
// coverage of a pixel at a distance: the shapes every sprite and decal is made of.
#include <algorithm>
#include <cmath>
#include <span>

#include <glm/common.hpp>
#include <glm/geometric.hpp>
#include <glm/vec2.hpp>

namespace eng::gl::sdf {

using V2 = glm::vec2;

inline float Circle(V2 p, V2 c, float r) { return glm::length(p - c) - r; }

inline float Box(V2 p, V2 c, V2 half, float radius) {
  const V2 q = glm::abs(p - c) - half + V2(radius);
  return glm::length(glm::max(q, V2(0.0f))) + std::min(std::max(q.x, q.y), 0.0f) - radius;
}

inline float Ring(V2 p, V2 c, float r, float halfWidth) { return std::abs(glm::length(p - c) - r) - halfWidth; }

// A thick line from a to b.
inline float Segment(V2 p, V2 a, V2 b, float halfWidth) {
  const V2 pa = p - a, ba = b - a;
  const float h = std::clamp(glm::dot(pa, ba) / glm::dot(ba, ba), 0.0f, 1.0f);
  return glm::length(pa - ba * h) - halfWidth;
}

// Exact distance to a closed polygon; the sign comes from the crossing count.
inline float Polygon(V2 p, std::span<const V2> v) {
  float d = glm::dot(p - v[0], p - v[0]);
  float s = 1.0f;
  for (std::size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i) {
    const V2 e = v[j] - v[i];
    const V2 w = p - v[i];
    const V2 b = w - e * std::clamp(glm::dot(w, e) / glm::dot(e, e), 0.0f, 1.0f);
    d = std::min(d, glm::dot(b, b));
    const bool c1 = p.y >= v[i].y, c2 = p.y < v[j].y, c3 = e.x * w.y > e.y * w.x;
    if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
  }
  return s * std::sqrt(d);
}

// Coverage of a shape at distance d for a pixel of `pixel` units.
inline float Cover(float d, float pixel) { return std::clamp(0.5f - d / pixel, 0.0f, 1.0f); }

}  // namespace eng::gl::sdf
