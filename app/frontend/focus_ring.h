#pragma once
// The ring around the widget a pad's D-pad has focused: a bright outline a few
// pixels outside the button, gently pulsing, over everything the UI drew.
#include "engine/ui/widgets.h"

namespace eng::gl {
class Renderer;
}

namespace app::frontend {

// `rect` in window pixels; `scale` is the UI's window pixels per reference pixel.
void DrawFocusRing(eng::gl::Renderer& renderer, const eng::ui::Rect& rect, float scale, double time);

}  // namespace app::frontend
