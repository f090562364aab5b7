#pragma once
// The settings panel's "Graphics" row and the screen it opens (anti-aliasing,
// resolution, vsync), bound to game::GraphicsSettingsPanel. The row hides itself
// where there is no renderer to set (headless).
#include "engine/core/engine.h"

namespace content {

// `body` is the settings panel's body: the row goes at `rowY` in it. The screen
// goes on `holder`, over the settings panel.
void BuildGraphicsSettings(eng::GameObject* holder, eng::GameObject* body, float rowY);

}  // namespace content
