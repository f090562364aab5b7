#pragma once
// Scenario commands that need the window front end (docs/scenarios.md has them all):
//   screenshot FILE.png           renders what the game holds now and saves it as a PNG
//                                 (a relative FILE is taken from the current folder; its
//                                 folder is made when missing)
//   key [alt+]NAME [down|up|tap]  a key event through SDL's queue (F11, F3, Escape, W...)
//   mouse click|move X Y          mouse events through SDL's queue (window units)
//   pad attach|detach             the script's pad: SDL's virtual game controller
//   pad axis NAME VALUE           e.g. righttrigger 0.5, leftx -0.3
//   pad button NAME [down|up|tap] e.g. a, b, x, start, dpdown
//   window size W H / move X Y / fullscreen on|off
//   graphics aa off|2|4 / scale N / vsync on|off   as the settings panel sets them
//   readout show|hide|log         the F3 frame readout; log writes its numbers to the log
//   expect window fullscreen|windowed / size|drawable|position X Y
//   expect graphics aa|scale|vsync VALUE
//   expect focus PATH|none        the pad's focus ring and what it is on
//   expect driver keyboard|gamepad
//   expect pedals hidden|shown    the on-screen driving controls
namespace app {
class ScriptRunner;
}

namespace app::frontend {

class Session;

void AddFrontEndCommands(ScriptRunner& runner, Session& session);

}  // namespace app::frontend
