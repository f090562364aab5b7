#include "app/frontend/indicator_layout.h"

#include <algorithm>
#include <cmath>

namespace app::frontend {

IndicatorPlacement PlaceIndicator(const glm::mat4& view, const glm::mat4& projection, eng::Vec3 world, glm::vec2 size,
                                  const EdgeInsets& insets) {
  IndicatorPlacement out;
  const glm::vec2 centre = size * 0.5f;
  const glm::vec4 eye = view * glm::vec4(world, 1.f);
  const glm::vec4 clip = projection * eye;
  // Screen direction from the centre, y up; x mirrored as the renderer draws.
  glm::vec2 dir(0.f);
  if (clip.w > 1e-5f) {
    const glm::vec2 ndc(-clip.x / clip.w, clip.y / clip.w);
    const glm::vec2 px(ndc.x * centre.x, ndc.y * centre.y);
    if (std::abs(px.x) <= centre.x && std::abs(px.y) <= centre.y) {
      out.onScreen = true;
      out.position = glm::vec2(centre.x + px.x, centre.y - px.y);
      return out;
    }
    dir = px;
  } else {
    // Behind the camera the projection flips; the eye-space side still says
    // left or right, and "behind" reads as down.
    dir = glm::vec2(-eye.x, std::min(eye.y, 0.f) - std::abs(eye.z) * 0.25f);
  }
  if (glm::length(dir) < 1e-4f) dir = glm::vec2(0.f, -1.f);
  // Out along the direction to the inset frame (y up here: top is +y).
  const float reachX = dir.x > 0.f ? centre.x - insets.right : centre.x - insets.left;
  const float reachY = dir.y > 0.f ? centre.y - insets.top : centre.y - insets.bottom;
  const float t = std::min(dir.x != 0.f ? std::max(reachX, 1.f) / std::abs(dir.x) : 1e9f,
                           dir.y != 0.f ? std::max(reachY, 1.f) / std::abs(dir.y) : 1e9f);
  out.position = glm::vec2(centre.x + dir.x * t, centre.y - dir.y * t);
  out.heading = std::atan2(dir.x, dir.y);
  return out;
}

}  // namespace app::frontend
