#pragma once
// Wiring of the whole game onto an engine: engine modules, the service
// stand-ins, component types, scenes, and the scenario commands that need them.
#include "app/options.h"

namespace eng {
class Engine;
}

namespace app {

class ScriptRunner;

void SetUpGame(eng::Engine& engine, const Options& opt);
void AddGameCommands(ScriptRunner& runner, eng::Engine& engine);
// The window (or offscreen) front end; returns the process exit status.
int RunWindowed(const Options& opt);

}  // namespace app
