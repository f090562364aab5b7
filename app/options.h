#pragma once
#include <cstdint>
#include <filesystem>
#include <string>

#include "engine/core/engine.h"

namespace app {

struct Options {
  bool headless = false;
  bool offscreen = false;
  bool help = false;
  bool quiet = false;
  bool realtime = false;  // headless frames paced at 60 a second of wall time
  std::filesystem::path script;
  std::filesystem::path dataDir;  // empty: the user's data folder
  uint64_t seed = 0;
  std::string scene;
  double seconds = 10;  // length of a headless or offscreen run without a script
  std::filesystem::path screenshot;
  double screenshotAfter = 3;
  std::filesystem::path record;  // --record: the replay file this run writes
  std::filesystem::path replay;  // --replay: the replay file this run plays
  double screenshotEvery = 0;    // --screenshot-every S DIR (offscreen replays)
  std::filesystem::path screenshotDir;
};

bool ParseOptions(int argc, char** argv, Options& out, std::string* error);
const char* Usage();
// The engine settings for these options; creates the data folder.
eng::EngineConfig MakeEngineConfig(const Options& opt);
std::filesystem::path DefaultDataDir();

}  // namespace app
