#pragma once
// Scenario commands that need the renderer:
//   screenshot FILE.png   renders what the game holds now and saves it as a PNG
//                         (a relative FILE is taken from the current folder; its
//                         folder is made when missing).
namespace app {
class ScriptRunner;
}

namespace app::frontend {

class Session;

void AddFrontEndCommands(ScriptRunner& runner, Session& session);

}  // namespace app::frontend
