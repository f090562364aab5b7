// A recording made through the window's own input path (SDL events: mouse,
// keys, Esc, focus and minimise; frames of uneven length, as the wall clock
// gives them; adverts waiting for a player) plays back headless to the digest
// the window run ended with.
#include <SDL2/SDL.h>
#include <unistd.h>

#include <filesystem>
#include <memory>

#include <gtest/gtest.h>

#include "app/frontend/session.h"
#include "app/game_setup.h"
#include "app/replay/digest.h"
#include "app/replay/player.h"
#include "app/replay/recorder.h"
#include "app/replay/replay_format.h"
#include "engine/core/engine.h"
#include "engine/core/process_state.h"
#include "engine/prefs/pref_store.h"
#include "engine/ui/ui_system.h"
#include "game/level/game_manager.h"

namespace app::frontend {
namespace {

// SDL copies the event into its queue, so a local is enough. A result of 0 (filtered out) fails
// just as an error does, but the assertion returns from this helper only and the caller carries
// on.
void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }

// Nothing is handled here: the event waits in SDL's queue until it is polled, so a key goes down
// or up in the frames run after this call.
void Key(Uint32 type, SDL_Scancode code) {
  SDL_Event e{};
  e.type = type;
  e.key.keysym.scancode = code;
  e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
  Push(e);
}

void WindowEvent(Uint8 what) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = what;
  Push(e);
}

// Press and release are queued together at one point, with no frame between them; fractions of a
// pixel are cut off.
void Click(float x, float y) {
  for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
    SDL_Event e{};
    e.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = static_cast<Sint32>(x);
    e.button.y = static_cast<Sint32>(y);
    Push(e);
  }
}

TEST(WindowReplay, WindowRunReplaysToItsDigest) {
  // The process id keeps runs side by side in separate directories, and remove_all clears what an
  // earlier run with the same id left behind.
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("fh_window_replay_" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  Options opt;  // neither headless nor offscreen: the window's host, a player at it
  opt.quiet = true;
  opt.seed = 31;
  opt.scene = "FarmingForest";
  opt.dataDir = dir / "data";
  opt.record = dir / "window.fhr";
  {
    // The player's saves: the forest mode's second level (the first opens with a
    // fly-over), the tutorial played.
    std::filesystem::create_directories(opt.dataDir);
    eng::PrefStore saves(opt.dataDir / "prefs.json");
    saves.SetInt("SceneValue", 0);
    saves.SetInt("Tutorial", 1);
    saves.SetInt("Mode3UnlockLevels", 1);
    // Must be on disk before the session is created on the same data directory.
    ASSERT_TRUE(saves.Save());
  }
  eng::ResetProcessState();
  uint64_t recorded = 0;
  {
    // Offscreen is asked for here and not in the options, so no window is opened while the
    // recording still names its host "window", as checked below.
    auto session = Session::Create(opt, SessionConfig{.offscreen = true, .vsync = false, .sound = false});
    if (!session) GTEST_SKIP() << "no GL context can be created here";
    eng::Engine& engine = session->engine();
    ASSERT_TRUE(engine.scenes().Load(opt.scene));
    // Frames as a window's clock gives them: uneven, in whole microseconds.
    int n = 0;
    auto frames = [&](int count) {
      // n runs on across calls, so lengths keep varying: n = 0 gives 13000 microseconds, n = 1
      // gives 20919, and n = 2 gives 13000 + 15838 % 9000 = 19838. Every frame lasts at least 13
      // ms and less than 22 ms.
      for (int i = 0; i < count; ++i, ++n) session->Frame((13000 + (n * 7919) % 9000) / 1e6);
    };
    game::GameManager* gm = nullptr;
    // Gives up after 600 frames, roughly 8 to 13 seconds of game time, so a button that never
    // shows fails the assertion below instead of hanging.
    for (int i = 0; i < 600 && !(gm && gm->OkBtn && gm->OkBtn->activeInHierarchy()); ++i) {
      frames(1);  // the objective types itself out
      gm = game::GameManager::Instance.get();
    }
    ASSERT_TRUE(gm && gm->OkBtn && gm->OkBtn->activeInHierarchy());
    const auto ok = eng::ui::UiSystem::Of(engine).ComputeLayout().RectOf(gm->OkBtn.get());
    ASSERT_TRUE(ok);
    Click(ok->center().x, ok->center().y);
    frames(3);
    // W stays down from here through the steering, the pause and the loss of focus, until its
    // key-up near the end.
    Key(SDL_KEYDOWN, SDL_SCANCODE_W);
    frames(80);
    Key(SDL_KEYDOWN, SDL_SCANCODE_D);
    frames(25);
    Key(SDL_KEYUP, SDL_SCANCODE_D);
    frames(30);
    Key(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE);  // pause
    Key(SDL_KEYUP, SDL_SCANCODE_ESCAPE);
    frames(15);
    Key(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE);  // resume
    Key(SDL_KEYUP, SDL_SCANCODE_ESCAPE);
    frames(40);
    WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    frames(10);
    WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    frames(60);
    Key(SDL_KEYUP, SDL_SCANCODE_W);
    frames(20);
    // Order matters: the digest is taken once quit has been notified and pending preference writes
    // are done, and just before Finish closes the recording, so it describes the state the file
    // must end with.
    session->engine().app().NotifyQuit();
    session->engine().prefs().WaitForWrites();
    recorded = replay::ComputeDigest(session->engine()).hash;
    ASSERT_TRUE(replay::Recorder::Finish(session->engine()));
  }
  // The session went with the block above, so playback starts from reset process-wide state.
  eng::ResetProcessState();

  std::string why;
  const auto file = replay::ReadReplayFile(opt.record, &why);
  ASSERT_TRUE(file) << why;
  EXPECT_EQ(file->header.host, "window");
  EXPECT_TRUE(file->header.interactive);
  EXPECT_EQ(file->digest, recorded);

  Options play;
  play.headless = true;
  play.quiet = true;
  play.seed = file->header.seed;
  play.scene = file->header.scene;
  // A directory of its own: playback gets its data from the recording's header, not from the saves
  // the first run left in "data".
  play.dataDir = dir / "play";
  ASSERT_TRUE(replay::PrepareReplayData(play.dataDir, file->header, &why)) << why;
  auto engine = std::make_unique<eng::Engine>(MakeEngineConfig(play));
  SetUpGame(*engine, play);
  replay::PlayHost host;
  // Looks the engine up through the unique_ptr on each call, because relaunch is handed that
  // pointer and may put another engine in it.
  host.engine = [&]() -> eng::Engine& { return *engine; };
  host.frame = [&](double dt) {
    engine->Frame(dt);
    engine->prefs().WaitForWrites();
  };
  host.relaunch = [&]() -> eng::Engine& { return RelaunchGame(engine, play); };
  replay::PlayResult result;
  {
    // The inner block ends the player before the engine is destroyed below.
    replay::Player player(*file, host);
    player.Prepare(*engine);
    ASSERT_TRUE(player.LoadStart(*engine));
    result = player.Play();
  }
  EXPECT_TRUE(result.matches) << result.digest.text;
  // The message is evaluated only when the check fails, so front() is called only on a list that
  // has an entry.
  EXPECT_TRUE(result.divergences.empty()) << result.divergences.front();
  // Two runs could also agree on a game that never got going; this makes sure the timer was
  // running at the end.
  EXPECT_NE(result.digest.text.find("timer running"), std::string::npos) << result.digest.text;
  engine.reset();
  eng::ResetProcessState();
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}

}  // namespace
}  // namespace app::frontend
