#include "app/frontend/focus_ring.h"

#include <cmath>

#include "app/gl/renderer.h"
#include "engine/ui/ui_builder.h"

namespace app::frontend {

void DrawFocusRing(eng::gl::Renderer& renderer, const eng::ui::Rect& rect, float scale, double time) {
  if (rect.empty()) return;
  const float pulse = 0.5f + 0.5f * static_cast<float>(std::sin(time * 5.0));
  const float gap = (5.f + 2.f * pulse) * scale;
  const eng::gl::Rect ring{rect.x - gap, rect.y - gap, rect.width + 2.f * gap, rect.height + 2.f * gap};
  const float radius = eng::ui::style::kButtonRadius * scale + gap;
  // A dark edge under the bright one keeps it visible on a light panel.
  renderer.DrawRectOutline(ring, glm::vec4(0.08f, 0.06f, 0.04f, 0.55f), 7.f * scale, radius);
  renderer.DrawRectOutline(ring, glm::vec4(1.f, 0.86f, 0.30f, 0.85f + 0.15f * pulse), 4.f * scale, radius);
}

}  // namespace app::frontend
