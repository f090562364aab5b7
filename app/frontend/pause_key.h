#pragma once
// Esc as a desktop shortcut: it taps the on-screen button that resumes (when the
// pause panel is up) or pauses the game, exactly as a tap at its centre would, so
// the game decides what happens and the app needs none of its classes. Nothing
// happens when no such button can be reached (a result panel covers the HUD, a
// menu scene has none).
namespace eng {
class Engine;
}

namespace app::frontend {

// Returns the operation of the button it tapped ("Resume" or "Pause"), or null.
const char* PressPauseKey(eng::Engine& engine);

}  // namespace app::frontend
