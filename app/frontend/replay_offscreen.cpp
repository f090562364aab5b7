// `farmhaul --offscreen --replay FILE [--screenshot-every S DIR]`: the replay
// played as the headless host plays it, rendered offscreen at the recording's
// screen size; with --screenshot-every a picture every S seconds of the
// recording's time (DIR/replay-0001.png, ...) and one of the end.
#include <cstdio>
#include <memory>

#include "app/frontend/session.h"
#include "app/game_setup.h"
#include "app/replay/player.h"
#include "app/replay/replay_host.h"
#include "engine/core/engine.h"

namespace app {

// Returns 2 when the replay cannot be set up or its start scene does not load, 1 when the session
// fails, a picture cannot be saved or the result does not match, else 0.
int RunReplayOffscreen(const Options& options) {
  std::unique_ptr<replay::ReplaySetup> setup = replay::SetUpReplay(options);
  if (!setup) return 2;
  frontend::SessionConfig config;
  config.offscreen = true;
  config.vsync = false;
  config.sound = false;
  // With this off, Session::Frame skips HandleEvents, so no window or pad event mixes with the
  // recorded input.
  config.playerInput = false;
  // Only the first Screen record sets the size; with none, the SessionConfig defaults stand.
  for (const replay::Record& r : setup->replay.records) {
    if (r.kind != replay::RecordKind::Screen) continue;
    config.width = static_cast<int>(r.width);
    config.height = static_cast<int>(r.height);
    break;
  }
  auto session = frontend::Session::Create(setup->options, config);
  if (!session) return 1;

  const double every = options.screenshotEvery;
  double elapsed = 0, nextShot = every;
  int shots = 0;
  bool shotFailed = false;
  auto shoot = [&] {
    char name[32];
    std::snprintf(name, sizeof name, "replay-%04d.png", ++shots);
    if (!session->SaveScreenshot(options.screenshotDir / name)) shotFailed = true;
  };

  replay::PlayHost host;
  // Asks the session each time, since RelaunchGame destroys the engine and a kept reference would
  // dangle.
  host.engine = [&]() -> eng::Engine& { return session->engine(); };
  host.frame = [&](double dt) {
    session->Frame(dt);
    session->engine().prefs().WaitForWrites();
    elapsed += dt;
    // The small tolerance absorbs rounding in the summed steps. One long frame takes a single
    // picture: with S = 1, a step from 0.9 to 3.2 shoots once and moves nextShot from 1 to 4.
    if (every > 0 && elapsed + 1e-9 >= nextShot) {
      shoot();
      while (nextShot <= elapsed + 1e-9) nextShot += every;
    }
  };
  host.relaunch = [&]() -> eng::Engine& { return session->RelaunchGame(); };
  replay::Player player(setup->replay, host);
  player.Prepare(session->engine());
  if (!player.LoadStart(session->engine())) {
    std::fprintf(stderr, "farmhaul: the replay starts in scene '%s', which this build does not have\n",
                 setup->replay.header.startScene.c_str());
    return 2;
  }
  const replay::PlayResult result = player.Play();
  if (every > 0) {
    // Draws the end state without advancing the engine, so the last picture adds no game time.
    session->Redraw();
    shoot();
    std::fprintf(stderr, "replay: %d pictures in %s\n", shots, options.screenshotDir.string().c_str());
  }
  replay::PrintResult(result, setup->replay);
  eng::log::Flush();
  // A lost picture fails the run even if the replay matched.
  if (shotFailed) return 1;
  return result.matches ? 0 : 1;
}

}  // namespace app
