/*
 * Refuses windowed runs and points the user to headless mode.
 */
#include <cstdio>

#include "app/game_setup.h"

namespace app {

// Fails alike whatever the options hold.
int RunWindowed(const Options& /*opt*/) {
  std::fprintf(stderr, "farmhaul: the window front end is not in this build; use --headless\n");
  return 2;
}

}  // namespace app
