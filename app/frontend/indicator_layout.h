#pragma once
// Where a target indicator goes on the screen: over the target while it is in
// view, else at the screen edge on the line from the centre towards it, as an
// arrow turned to point there. Window pixels, origin top left, y down.
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>

#include "engine/core/math.h"

namespace app::frontend {

struct IndicatorPlacement {
  bool onScreen = false;
  glm::vec2 position{0.f};  // over the target, or the edge arrow's centre
  float heading = 0.f;      // the edge arrow's direction: 0 up the screen, + clockwise (radians)
};

// How far inside the window edge arrows stay (clear of the HUD's button
// columns), in pixels; a target counts as in view inside the window itself.
struct EdgeInsets {
  float left = 0.f, top = 0.f, right = 0.f, bottom = 0.f;
};

// Behind the camera counts as off screen, towards the bottom.
IndicatorPlacement PlaceIndicator(const glm::mat4& view, const glm::mat4& projection, eng::Vec3 world, glm::vec2 size,
                                  const EdgeInsets& insets);

}  // namespace app::frontend
