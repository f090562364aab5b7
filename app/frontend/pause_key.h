#pragma once
// Esc and the pad's buttons as desktop shortcuts: they tap an on-screen button
// (resume when the pause panel is up, else pause; the horn; the reset) exactly as
// a tap at its centre would, so the game decides what happens and the app needs
// none of its classes. Nothing happens when no such button can be reached (a
// result panel covers the HUD, a menu scene has none).
#include <initializer_list>
#include <string_view>

namespace eng {
class Engine;
namespace ui {
class Button;
}
}  // namespace eng

namespace app::frontend {

// Returns the operation of the button it tapped ("Resume" or "Pause"), or null.
const char* PressPauseKey(eng::Engine& engine);

// Taps the first reachable button bound to one of `operations`, tried in order;
// returns the operation it found, or an empty view.
std::string_view PressButtonFor(eng::Engine& engine, std::initializer_list<std::string_view> operations);

// The pad's Back: resumes a paused game, else taps the reachable button that
// closes the topmost panel (named Close or Back, or bound only to calls with a
// false argument, as the menus' panel operations are). False when there is none.
bool PressBackButton(eng::Engine& engine);
// Named Close or Back, or bound only to calls with a false argument.
bool ClosesAPanel(const eng::ui::Button& button);

}  // namespace app::frontend
