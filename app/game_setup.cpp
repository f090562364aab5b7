#include "app/game_setup.h"

#include <cstdio>

#include "app/runner/script_runner.h"
#include "content/register.h"
#include "engine/core/engine.h"

namespace app {

void SetUpGame(eng::Engine& engine, const Options& /*opt*/) { content::RegisterScenes(engine); }

void AddGameCommands(ScriptRunner& /*runner*/, eng::Engine& /*engine*/) {}

int RunWindowed(const Options& /*opt*/) {
  std::fprintf(stderr, "farmhaul: the window front end is not in this build; use --headless\n");
  return 2;
}

}  // namespace app
