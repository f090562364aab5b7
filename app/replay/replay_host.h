#pragma once
// `farmhaul --headless --replay FILE`, and what it shares with the offscreen
// host (app/frontend/replay_offscreen.cpp): reading the file (a refused file is
// named with its reason, exit status 2), the options the recording ran with,
// and a data folder that starts from the recording's saved state.
#include <filesystem>
#include <optional>

#include "app/options.h"
#include "app/replay/replay_format.h"

namespace app::replay {

struct ReplaySetup {
  Replay replay;
  Options options;                // the recording's seed and scene, this run's host and data folder
  std::filesystem::path tempDir;  // made for this run (no --data); removed by CleanUp
  ~ReplaySetup();
};

// Null when the file is refused or the data folder cannot be prepared (the
// reason printed).
std::unique_ptr<ReplaySetup> SetUpReplay(const Options& options);

// Exit status: 0 when the end state's digest is the recording's, 1 when it
// differs, 2 when the replay is refused.
int RunReplayHeadless(const Options& options);

}  // namespace app::replay
