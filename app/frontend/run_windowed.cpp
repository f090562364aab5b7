// app::RunWindowed: the game in a window, or offscreen. Frames take real time in a
// window (clamped, so a stall does not become one huge step) and exactly 1/60 s when
// a script plays or nothing is shown, so those runs are deterministic.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include <SDL2/SDL.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "app/frontend/frontend_commands.h"
#include "app/frontend/session.h"
#include "app/game_setup.h"
#include "app/replay/recorder.h"
#include "app/gl/gl_context.h"
#include "app/runner/script_runner.h"
#include "engine/core/engine.h"

namespace app {
namespace {

constexpr double kFixedStep = 1.0 / 60.0;
constexpr double kLongestStep = 0.1;

// Sanitizer builds take everything down on the way out, so leak and thread checks
// see the whole teardown.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kQuickExit = false;
#else
constexpr bool kQuickExit = true;
#endif

// glibc gives each thread that allocates an arena of its own, and memory freed in
// one is not reused by the others: the clip synthesis and conversion workers and
// the renderer's threads each left megabytes behind (about 9 MiB of the peak after
// a drive). One arena for the process: none of those threads allocates per frame.
void ShareOneMallocArena() {
#if defined(__GLIBC__)
  if (!std::getenv("MALLOC_ARENA_MAX")) mallopt(M_ARENA_MAX, 1);
#endif
}

struct ScreenshotPlan {
  std::filesystem::path file;
  double after = 0;
  bool done = false;
  int waited = 0;  // frames past its time spent waiting for content
};

// Frames a shot waits past its time for something to be drawn (a scene that draws
// nothing at all still gets its shot).
constexpr int kContentWaitFrames = 60;

// Takes the --screenshot shot once `elapsed` has reached its time and a frame with
// content has been drawn (so `--after 0` shows the first such frame, never the bare
// sky); false when saving failed.
bool MaybeShoot(frontend::Session& s, ScreenshotPlan& plan, double elapsed) {
  if (plan.file.empty() || plan.done || elapsed + 1e-9 < plan.after) return true;
  if (s.contentFramesRendered() == 0 && plan.waited++ < kContentWaitFrames) return true;
  if (s.contentFramesRendered() == 0) eng::LogWarning("frontend: nothing drawn yet; the screenshot shows the sky");
  plan.done = true;
  return s.SaveScreenshot(plan.file);
}

void ShootOnRequest(frontend::Session& s, eng::Engine& engine) {
  if (!s.TakeScreenshotRequest()) return;
  const std::filesystem::path dir = engine.dataDir().empty() ? std::filesystem::current_path() : engine.dataDir();
  s.SaveScreenshot(dir / eng::Cat("screenshot-", engine.clock().frameCount, ".png"));
}

}  // namespace

int RunWindowed(const Options& opt) {
  ShareOneMallocArena();
  if (!opt.replay.empty()) return RunReplayOffscreen(opt);
  // A display found stays open for the window: X11 is started once, not twice.
  if (!opt.offscreen && !eng::gl::DisplayAvailable(/*keepStarted=*/true)) {
    std::fprintf(stderr, "farmhaul: %.*s\n", static_cast<int>(eng::gl::kNoDisplayMessage.size()),
                 eng::gl::kNoDisplayMessage.data());
    return 1;
  }
  frontend::SessionConfig config;
  config.offscreen = opt.offscreen;
  config.vsync = !opt.offscreen;
  // A person at the window: the first start measures what quality keeps it smooth.
  config.tuneGraphics = !opt.offscreen && opt.script.empty() && opt.screenshot.empty();
  auto session = frontend::Session::Create(opt, config);
  if (!session) return 1;
  eng::Engine& engine = session->engine();  // until an `app restart` replaces it
  const bool fixedSteps = opt.offscreen || !opt.script.empty();
  ScreenshotPlan plan{opt.screenshot, opt.screenshotAfter, false};
  bool shotFailed = false;
  double elapsed = 0;

  auto step = [&](double dt) {
    session->Frame(dt);
    elapsed += dt;
    if (!MaybeShoot(*session, plan, elapsed)) shotFailed = true;
    ShootOnRequest(*session, session->engine());
  };
  ScriptRunner runner(engine, [&](double dt) {
    // A script cannot be stopped between its own frames: closing the window ends
    // the command that is running, and with it the script.
    if (session->closeRequested()) throw std::runtime_error("the window was closed");
    step(dt);
  });
  AddScriptCommands(runner, engine);
  frontend::AddFrontEndCommands(runner, *session);
  runner.SetRelaunch([&]() -> eng::Engine& {
    eng::Engine& fresh = session->RelaunchGame();
    if (!opt.scene.empty()) step(kFixedStep);
    return fresh;
  });

  if (!opt.scene.empty()) {
    if (!session->engine().scenes().Load(opt.scene)) return 2;
  } else if (opt.script.empty()) {
    session->engine().scenes().Load(0);
  }
  if (!opt.scene.empty() || opt.script.empty()) runner.StepFrames(1);

  int status = 0;
  if (!opt.script.empty()) {
    status = runner.RunFile(opt.script) ? 0 : 1;
  } else if (fixedSteps) {
    // Offscreen: --screenshot ends the run once taken, else --seconds does. A close
    // request (SIGTERM, SIGINT) ends it too.
    auto running = [&] {
      if (session->closeRequested() || session->engine().app().quitRequested()) return false;
      return plan.file.empty() ? elapsed + 1e-9 < opt.seconds : !plan.done;
    };
    while (running()) runner.StepFrames(1);
    std::fprintf(stderr, "offscreen run ended after %lld frames in scene '%s'\n",
                 static_cast<long long>(runner.framesRun()), session->engine().scenes().active().name.c_str());
  } else {
    uint64_t last = SDL_GetPerformanceCounter();
    const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
    while (!session->closeRequested() && !session->engine().app().quitRequested()) {
      // No vsync (the player can switch it off): keep to about 60 frames a second.
      const bool paced = SDL_GL_GetSwapInterval() == 0;
      const uint64_t now = SDL_GetPerformanceCounter();
      // Whole microseconds: a recording of the run writes them in a few digits.
      const double dt = std::round(std::clamp(static_cast<double>(now - last) / frequency, 0.0, kLongestStep) * 1e6) / 1e6;
      last = now;
      step(dt);
      if (plan.done) break;
      if (paced) {
        const double spent = static_cast<double>(SDL_GetPerformanceCounter() - now) / frequency;
        if (spent < kFixedStep) SDL_Delay(static_cast<Uint32>((kFixedStep - spent) * 1000.0));
      }
    }
  }
  if (!plan.file.empty() && !plan.done) {
    // The run ended first (a script, the window closed): take it now.
    plan.done = true;
    shotFailed = !session->SaveScreenshot(plan.file);
  }
  session->engine().app().NotifyQuit();
  if (!replay::Recorder::Finish(session->engine()) && status == 0) status = 1;
  session->SaveDesktopSettings();
  eng::log::Flush();
  if (shotFailed && status == 0) status = 1;
  if (kQuickExit) {
    // What is worth keeping is on disk by now: the preferences are saved on quit,
    // the recording and the desktop settings just above, the log is flushed and
    // analytics events are flushed one by one. Closing the audio device waits out the
    // mixer thread's buffer (about 60 ms) and deleting a software GL context joins its
    // render threads (30 ms to far more under load); the system reclaims both at
    // once, so the process ends here.
    std::fflush(nullptr);
    std::_Exit(status);
  }
  return status;
}

}  // namespace app
