/*
 * Turns a replay file into a ready set of options plus a data folder, then plays it in an engine
 * without a window. SetUpReplay does the reading and preparing, and RunReplayHeadless hands the
 * result to a Player through a PlayHost of callbacks. The setup object outlives the engine, since
 * locals are destroyed in reverse order, so a temporary folder goes only after the engine has.
 */
#include "app/replay/replay_host.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/game_setup.h"
#include "app/replay/player.h"
#include "app/replay/recorder.h"
#include "engine/core/engine.h"

namespace app::replay {

// tempDir is set only for a folder SetUpReplay made itself, so one given by the user is left
// alone. The error code keeps a failed removal from throwing out of a destructor.
ReplaySetup::~ReplaySetup() {
  if (tempDir.empty()) return;
  std::error_code ec;
  std::filesystem::remove_all(tempDir, ec);
}

std::unique_ptr<ReplaySetup> SetUpReplay(const Options& options) {
  std::string why;
  std::optional<Replay> replay = ReadReplayFile(options.replay, &why);
  if (!replay) {
    std::fprintf(stderr, "farmhaul: the replay %s is refused: %s\n", options.replay.string().c_str(), why.c_str());
    return nullptr;
  }
  auto setup = std::make_unique<ReplaySetup>();
  setup->replay = std::move(*replay);
  const Header& h = setup->replay.header;
  Options& o = setup->options;
  // The copy comes first; the recording's values then overwrite this run's.
  o = options;
  o.seed = h.seed;
  o.scene = h.scene;
  o.script.clear();
  o.record.clear();
  if (o.dataDir.empty()) {
    // mkdtemp replaces the six X characters in place, so the path has to be a writable string.
    std::string pattern = (std::filesystem::temp_directory_path() / "farmhaul-replay-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
      std::fprintf(stderr, "farmhaul: no temporary folder for the replay's saves\n");
      return nullptr;
    }
    setup->tempDir = o.dataDir = pattern;
  }
  if (!PrepareReplayData(o.dataDir, h, &why)) {
    std::fprintf(stderr, "farmhaul: the replay cannot start: %s\n", why.c_str());
    return nullptr;
  }
  if (!h.assets.empty() && h.assets != AssetsFingerprint()) {
    std::fprintf(stderr, "farmhaul: the replay was recorded with other game data (levels, advert units); "
                         "it may not reach the same end\n");
  }
  return setup;
}

int RunReplayHeadless(const Options& options) {
  std::unique_ptr<ReplaySetup> setup = SetUpReplay(options);
  if (!setup) return 2;
  const Options& o = setup->options;
  auto engine = std::make_unique<eng::Engine>(MakeEngineConfig(o));
  SetUpGame(*engine, o);
  PlayHost host;
  // Looks through the pointer at each call, because a relaunch may put another engine there.
  host.engine = [&]() -> eng::Engine& { return *engine; };
  host.frame = [&](double dt) {
    engine->Frame(dt);
    engine->prefs().WaitForWrites();  // as the recording did before each frame
  };
  host.relaunch = [&]() -> eng::Engine& { return RelaunchGame(engine, o); };
  Player player(setup->replay, host);
  player.Prepare(*engine);
  if (!player.LoadStart(*engine)) {
    std::fprintf(stderr, "farmhaul: the replay starts in scene '%s', which this build does not have\n",
                 setup->replay.header.startScene.c_str());
    return 2;
  }
  const PlayResult result = player.Play();
  PrintResult(result, setup->replay);
  eng::log::Flush();
  return result.matches ? 0 : 1;
}

}  // namespace app::replay
