// A build without the SDL2/OpenGL front end (FH_BUILD_FRONTEND=OFF): the game still
// runs headless.
#include <cstdio>

#include "app/game_setup.h"

namespace app {

int RunWindowed(const Options& /*opt*/) {
  std::fprintf(stderr, "farmhaul: this build has no window front end; use --headless\n");
  return 2;
}

int RunReplayOffscreen(const Options& /*opt*/) {
  std::fprintf(stderr, "farmhaul: this build has no window front end; play replays with --headless\n");
  return 2;
}

}  // namespace app
