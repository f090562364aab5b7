// Headless play of every gameplay scene while the tractor drives: the cost of a game
// frame with no window (update, physics, routines, UI layout), as a multiple of real
// time, and the heap allocations of a steady frame. Targets (kept here, not in tests):
//   at least 3,000x real time in every scene while the vehicle drives
//   0 heap allocations per steady frame in every scene (allocating_frames: only
//   frames where something happens once, a sound first played, a call queued)
// The tractor drives forward and back along the level's road once its objective card
// is closed; mean_speed and moving_frames show that it did. The open world is played
// twice: on foot (the farmer walks with the same inputs) and, as
// "OpenWorldFarmingForest.driving", after the farmer has climbed into the tractor.
// The splash and the main menu are timed standing ("Splash", "MainMenu").
// Prints BENCH lines:  BENCH name value unit
//
//   headless_play_bench [--seconds S] [--rounds N] [--only SCENE,...] [--trace-allocations]
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <execinfo.h>
#include <unistd.h>
#include <filesystem>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "app/game_setup.h"
#include "app/options.h"
#include "bench/callgrind_marks.h"
#include "engine/core/engine.h"
#include "engine/core/scene_event.h"
#include "engine/ui/widgets.h"
#include "game/foundation/pref_keys.h"
#include "game/level/game_manager.h"
#include "services/vehicle/car_controller.h"
#include "services/vehicle/driving_input.h"

namespace {
// The game thread's allocations only: a preference save on the writer thread is
// not a cost of the frame.
std::atomic<long long> gAllocations{0};
thread_local bool tGameThread = false;
// --trace-allocations: each allocation of a timed frame prints its call stack
// (raw addresses; `addr2line -Cfpe headless_play_bench` names them).
bool gTrace = false;
bool gTiming = false;
thread_local bool tTracing = false;
}  // namespace
void* operator new(std::size_t n) {
  if (tGameThread) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (gTrace && gTiming && !tTracing) {
      tTracing = true;
      void* frames[24];
      const int depth = backtrace(frames, 24);
      std::fprintf(stderr, "ALLOC %zu bytes\n", n);
      backtrace_symbols_fd(frames, depth, 2);
      tTracing = false;
    }
  }
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

using Clock = std::chrono::steady_clock;
constexpr double kFrame = 1.0 / 60.0;
constexpr int kLegFrames = 4 * 60;  // each way of the drive

void Bench(const std::string& name, double value, const char* unit) {
  std::printf("BENCH %s %.3f %s\n", name.c_str(), value, unit);
}

struct Scene {
  const char* name;
  int sceneValue;
  const char* label = nullptr;  // the BENCH name, when not the scene's
  bool boardTractor = false;    // the open world: walk to the parked tractor and climb in
};

struct Run {
  double usPerFrame = 0;
  double allocationsPerFrame = 0;
  double allocatingFrames = 0;  // share of the frames that allocated at all
  double speedKmh = 0;       // mean over the timed frames
  double movingFrames = 0;   // share of them with the vehicle above 5 km/h
};

// The player's vehicle: the controllable car that is active.
const svc::CarController* PlayerCar() {
  for (const svc::CarController* c : svc::CarController::All()) {
    if (c->canControl && c->isActiveAndEnabled()) return c;
  }
  return nullptr;
}

// A game set up headless as the front end does, in a data folder of its own that
// goes with it. One folder per process: runs side by side (under callgrind, say)
// must not share it.
struct BenchGame {
  app::Options opt;
  std::unique_ptr<eng::Engine> engine;

  BenchGame() {
    opt.headless = true;
    opt.quiet = true;
    opt.seed = 1;
    opt.dataDir = std::filesystem::temp_directory_path() / ("fh_bench_headless." + std::to_string(getpid()));
    std::filesystem::remove_all(opt.dataDir);
    std::filesystem::create_directories(opt.dataDir);
    engine = std::make_unique<eng::Engine>(app::MakeEngineConfig(opt));
    app::SetUpGame(*engine, opt);
  }
  ~BenchGame() {
    engine->app().NotifyQuit();
    engine.reset();
    std::error_code ignored;
    std::filesystem::remove_all(opt.dataDir, ignored);
  }
  BenchGame(const BenchGame&) = delete;
  BenchGame& operator=(const BenchGame&) = delete;
};

// Times `frames` frames of `engine` into `out`: `before(i)` runs ahead of frame i and
// `after()` after it, both inside the timed stretch.
template <class Before, class After>
void TimeFrames(eng::Engine& engine, int frames, Run& out, Before before, After after) {
  const long long allocationsBefore = gAllocations.load();
  int allocating = 0;
  const auto t0 = Clock::now();
  // Under callgrind (--instr-atstart=no) only the measured frames are counted.
  CALLGRIND_START_INSTRUMENTATION;
  gTiming = true;
  for (int i = 0; i < frames; ++i) {
    before(i);
    const long long was = gAllocations.load(std::memory_order_relaxed);
    engine.Frame(kFrame);
    if (gAllocations.load(std::memory_order_relaxed) != was) ++allocating;
    after();
  }
  gTiming = false;
  CALLGRIND_STOP_INSTRUMENTATION;
  const double us = std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
  out.allocationsPerFrame = static_cast<double>(gAllocations.load() - allocationsBefore) / frames;
  out.allocatingFrames = static_cast<double>(allocating) / frames;
  out.usPerFrame = us / frames;
}

Run Play(const Scene& scene, double seconds) {
  BenchGame game;
  eng::Engine* engine = game.engine.get();
  Run out;
  engine->prefs().SetInt(game::keys::kSceneValue, scene.sceneValue);
  engine->prefs().SetInt("Tutorial", 1);  // played before: no first-play tutorial
  if (!engine->scenes().Load(scene.name)) return out;
  // A timed level's vehicle is held until its objective card is closed, and the card
  // comes up only once the level's opening is over (about 5 s in): closing it
  // before then closes nothing. The bench waits for its OK button, as a player does.
  // (The open world starts on foot, with no card.)
  int waited = 0;
  for (const int most = 20 * 60; waited < most; ++waited) {
    const game::GameManager* gm = game::GameManager::Instance.get();
    const eng::GameObject* ok = gm ? gm->OkBtn.get() : nullptr;
    if (ok && ok->activeInHierarchy()) break;
    engine->Frame(kFrame);
  }
  if (game::GameManager* gm = game::GameManager::Instance.get(); gm && gm->OkBtn && gm->OkBtn->activeInHierarchy()) {
    std::string error;
    if (!eng::CallOperation(gm, "ObjectiveClose", eng::Value(), &error)) {
      std::printf("NOTE %s: ObjectiveClose: %s\n", scene.name, error.c_str());
    }
  } else if (scene.sceneValue != game::scene_value::kOpenWorld) {
    std::printf("NOTE %s: no objective card after %d s\n", scene.name, waited / 60);
  }
  for (int i = 0; i < 90; ++i) engine->Frame(kFrame);  // the card gone, the hold released
  svc::DriveAxes& in = svc::DrivingInput::Of(svc::InputSource::Script);
  if (scene.boardTractor) {
    // The farmer starts a few steps from the parked tractor: walk up to it, stop,
    // and take the door it offers (as tests/scenarios/open_world/exit_vehicle.fhs).
    in.throttle = 1.f;
    for (int i = 0; i < 192; ++i) engine->Frame(kFrame);
    in = svc::DriveAxes{};
    for (int i = 0; i < 12; ++i) engine->Frame(kFrame);
    game::GameManager* gm = game::GameManager::Instance.get();
    eng::GameObject* door = gm ? gm->Enter_Door.get() : nullptr;
    eng::ui::Button* button = door && door->activeInHierarchy() ? door->GetComponent<eng::ui::Button>() : nullptr;
    if (button) {
      button->Press();
    } else {
      std::printf("NOTE %s: the tractor's door was not offered\n", scene.name);
    }
    for (int i = 0; i < 30; ++i) engine->Frame(kFrame);
  }
  // Forward and back along the level's road, a few seconds each way: held full
  // throttle one way, a timed level's tractor reaches the goal or a fence within a
  // few seconds and the rest would time a standing level.
  auto drive = [&in](int frame) {
    in.throttle = (frame / kLegFrames) % 2 == 0 ? 1.f : -1.f;
    in.steer = 0.f;
  };
  int frame = 0;
  // Up to speed first: the first seconds allocate what a drive needs once.
  for (; frame < 180; ++frame) {
    drive(frame);
    engine->Frame(kFrame);
  }
  const int frames = std::max(60, static_cast<int>(seconds * 60.0));
  int moving = 0;
  double speedSum = 0;
  TimeFrames(*engine, frames, out, [&](int i) { drive(frame + i); },
             [&] {
               if (const svc::CarController* car = PlayerCar()) {
                 speedSum += car->speed;
                 if (std::abs(car->speed) > 5.f) ++moving;
               }
             });
  out.speedKmh = speedSum / frames;
  out.movingFrames = static_cast<double>(moving) / frames;
  in = svc::DriveAxes{};
  return out;
}

// A scene with no vehicle (the splash, the main menu) as it stands: the frames
// from `skip` on, for `frames` frames.
Run PlayStill(const char* name, int skip, int frames) {
  BenchGame game;
  eng::Engine* engine = game.engine.get();
  Run out;
  engine->prefs().SetInt("Tutorial", 1);
  if (!engine->scenes().Load(name)) return out;
  for (int i = 0; i < skip; ++i) engine->Frame(kFrame);
  TimeFrames(*engine, frames, out, [](int) {}, [] {});
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  tGameThread = true;
  double seconds = 20;
  int rounds = 5;
  std::string only;
  for (int i = 1; i < argc; ++i) {
    const std::string_view a = argv[i];
    if (a == "--trace-allocations") {
      gTrace = true;
      continue;
    }
    if (i + 1 >= argc) break;
    if (a == "--seconds") seconds = std::atof(argv[++i]);
    else if (a == "--rounds") rounds = std::max(1, std::atoi(argv[++i]));
    else if (a == "--only") only = argv[++i];
  }
  const Scene scenes[] = {{"FarmingForest", game::scene_value::kFarmingForest},
                          {"OpenWorldFarmingForest", game::scene_value::kOpenWorld},
                          {"OpenWorldFarmingForest", game::scene_value::kOpenWorld, "OpenWorldFarmingForest.driving", true},
                          {"DesertOpenWorldFarmingForest", game::scene_value::kDesert}};
  // The splash (its first 2 s, before it moves on to the menu) and the main menu
  // standing: no vehicle, so only the frame's cost and its allocations.
  struct Still {
    const char* name;
    int skip, frames;
  };
  const Still stills[] = {{"Splash", 30, 90}, {"MainMenu", 60, std::max(60, static_cast<int>(seconds * 60.0))}};
  for (const Still& still : stills) {
    if (!only.empty() && ("," + only + ",").find("," + std::string(still.name) + ",") == std::string::npos) continue;
    std::vector<Run> runs;
    for (int r = 0; r < rounds; ++r) runs.push_back(PlayStill(still.name, still.skip, still.frames));
    std::sort(runs.begin(), runs.end(), [](const Run& a, const Run& b) { return a.usPerFrame < b.usPerFrame; });
    const Run& median = runs[runs.size() / 2];
    const std::string base = std::string("headless.") + still.name;
    Bench(base + ".us_per_frame", median.usPerFrame, "us");
    Bench(base + ".times_real_time", 1e6 / 60.0 / median.usPerFrame, "x");
    Bench(base + ".allocations_per_frame", median.allocationsPerFrame, "count");
    Bench(base + ".allocating_frames", 100.0 * median.allocatingFrames, "%");
  }
  for (const Scene& scene : scenes) {
    const std::string label = scene.label ? scene.label : scene.name;
    if (!only.empty() && ("," + only + ",").find("," + label + ",") == std::string::npos) continue;
    std::vector<Run> runs;
    for (int r = 0; r < rounds; ++r) runs.push_back(Play(scene, seconds));
    std::sort(runs.begin(), runs.end(), [](const Run& a, const Run& b) { return a.usPerFrame < b.usPerFrame; });
    const Run& median = runs[runs.size() / 2];
    long long worstAllocations = 0;
    for (const Run& r : runs) worstAllocations = std::max(worstAllocations, static_cast<long long>(r.allocationsPerFrame * 1000));
    const std::string base = std::string("headless.") + (scene.label ? scene.label : scene.name);
    Bench(base + ".us_per_frame", median.usPerFrame, "us");
    Bench(base + ".times_real_time", 1e6 / 60.0 / median.usPerFrame, "x");
    Bench(base + ".allocations_per_frame", median.allocationsPerFrame, "count");
    // Frames that allocate at all: a sound's first play, a delayed call queued; a
    // steady frame allocates nothing.
    Bench(base + ".allocating_frames", 100.0 * median.allocatingFrames, "%");
    Bench(base + ".mean_speed", median.speedKmh, "km/h");
    Bench(base + ".moving_frames", 100.0 * median.movingFrames, "%");
    // About a fifth of the frames are the turns between the legs. The open world
    // starts on foot: no vehicle there, the farmer walks.
    if (median.movingFrames < 0.6) {
      std::printf("NOTE %s: a vehicle moved in only %.0f%% of the frames\n", scene.label ? scene.label : scene.name,
                  100.0 * median.movingFrames);
    }
  }
  return 0;
}
