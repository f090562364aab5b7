// frontend_probe: the game's side of the front-end figures, in the real session
// (window or offscreen context, renderer, mixer, engine and the whole game).
//
//   frontend_probe frames --scene NAME[.snow] [--frames N] [--width W] [--height H] [--aa LIST] [--screenshot FILE]
//     Loads the scene, lets it settle (a timed level: its objective card closed, as a
//     player does), then (gameplay scenes) holds the throttle with a
//     little steer and times N frames per anti-aliasing mode in LIST (none, fxaa,
//     msaa4; default "fxaa,none"): the engine frame, its rendering and glFinish, i.e.
//     what a player waits for. Prints per mode
//       PROBE <mode> frame_ms <median> cpu_ms <median> p95_ms <p95>
//     and what the frame held, so a floor can be given the same work:
//       PROBE stats mesh_draws D ui_draws U ui_quads Q ui_pixels P triangles T
//                   allocations_per_frame A
//     With --screenshot FILE.png, the last mode's last frame is saved there (the same
//     moment of the same drive in every run, to compare pictures before and after a
//     change to the renderer).
//
// Under `valgrind --tool=callgrind --instr-atstart=no` only the timed frames are
// counted, one dump per mode: instruction counts that do not move with the load.
#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include <epoxy/gl.h>

#include "app/frontend/session.h"
#include "app/gl/renderer.h"
#include "bench/callgrind_marks.h"
#include "engine/core/engine.h"
#include "game/foundation/pref_keys.h"
#include "game/level/game_manager.h"
#include "services/vehicle/driving_input.h"

namespace {
std::atomic<long long> gAllocations{0};
}
void* operator new(std::size_t n) {
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

using Clock = std::chrono::steady_clock;

double CpuMs() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

double Quantile(std::vector<double> v, double q) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<std::size_t>(static_cast<double>(v.size()) * q))];
}

int SceneValueOf(std::string_view scene) {
  if (scene == "OpenWorldFarmingForest") return game::scene_value::kOpenWorld;
  if (scene == "DesertOpenWorldFarmingForest") return game::scene_value::kDesert;
  return game::scene_value::kFarmingForest;
}

void SetMode(eng::gl::Renderer& r, std::string_view mode) {
  r.SetMsaaSamples(mode == "msaa4" ? 4 : 0);
  r.SetFxaa(mode == "fxaa");
}

int Frames(const std::string& scene, int frames, int width, int height, const std::vector<std::string>& modes,
           const std::string& screenshot) {
  app::Options opt;
  opt.offscreen = true;
  opt.quiet = true;
  opt.seed = 1;
  opt.dataDir = std::filesystem::temp_directory_path() / ("fh_probe_" + std::to_string(::getpid()));
  std::filesystem::remove_all(opt.dataDir);
  std::filesystem::create_directories(opt.dataDir);
  // Anti-aliasing is set per mode below; the session's own rule would switch it on
  // at the first 3D frame.
  auto s = app::frontend::Session::Create(
      opt, {.offscreen = true, .width = width, .height = height, .msaaSamples = 0});
  if (!s) return 1;
  eng::Engine& engine = s->engine();
  // "LEVEL.snow": the level in the snow weather (its falling snow draws the most).
  std::string level = scene;
  const bool snow = level.size() > 5 && level.ends_with(".snow");
  if (snow) level.resize(level.size() - 5);
  const bool gameplay = level != "Splash" && level != "MainMenu";
  if (gameplay) engine.prefs().SetInt(game::keys::kSceneValue, SceneValueOf(level));
  if (snow) engine.prefs().SetInt(game::keys::kChangeWeather, 1);
  if (!engine.scenes().Load(level)) return 1;
  // The level shown and its start-up routines done; the splash changes scene after
  // four seconds, so it is timed from its first frames.
  for (int i = 0, settle = gameplay ? 90 : 10; i < settle; ++i) s->Frame(1.0 / 60.0);
  // A timed level holds the tractor under its objective card (about 5 s in): closed
  // as a player closes it, so the frames are of the level being driven. The open
  // world has no card before a mission.
  if (gameplay && SceneValueOf(level) != game::scene_value::kOpenWorld) {
    auto card = [] {
      const game::GameManager* gm = game::GameManager::Instance.get();
      return gm && gm->OkBtn && gm->OkBtn->activeInHierarchy() ? game::GameManager::Instance.get() : nullptr;
    };
    for (int i = 0; i < 20 * 60 && !card(); ++i) s->Frame(1.0 / 60.0);
    std::string error;
    if (game::GameManager* gm = card(); !gm || !eng::CallOperation(gm, "ObjectiveClose", eng::Value(), &error)) {
      std::fprintf(stderr, "frontend_probe: no objective card to close in %s %s\n", scene.c_str(), error.c_str());
    }
    for (int i = 0; i < 30; ++i) s->Frame(1.0 / 60.0);
  }
  svc::DriveAxes& in = svc::DrivingInput::Of(svc::InputSource::Script);
  if (gameplay) {
    in.throttle = 1.f;
    in.steer = 0.15f;
  }
  double meshDraws = 0, uiDraws = 0, uiQuads = 0, uiPixels = 0, triangles = 0;
  long long allocations = 0;
  int counted = 0;
  for (const std::string& mode : modes) {
    SetMode(s->renderer(), mode);
    for (int i = 0; i < 5; ++i) s->Frame(1.0 / 60.0);  // targets made, shader variants compiled
    glFinish();
    std::vector<double> wall, cpu;
    // Reserved: the probe's own records are not the game's allocations.
    wall.reserve(static_cast<std::size_t>(frames));
    cpu.reserve(static_cast<std::size_t>(frames));
    const long long before = gAllocations.load();
    CALLGRIND_START_INSTRUMENTATION;
    for (int i = 0; i < frames; ++i) {
      const auto t0 = Clock::now();
      const double c0 = CpuMs();
      s->Frame(1.0 / 60.0);
      glFinish();
      cpu.push_back(CpuMs() - c0);
      wall.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
      const eng::gl::FrameStats& st = s->renderer().LastFrameStats();
      meshDraws += st.meshDrawCalls + (st.billboards > 0 ? 1 : 0);
      uiDraws += st.uiDrawCalls;
      uiQuads += st.uiQuads;
      uiPixels += st.uiPixels;
      triangles += static_cast<double>(st.meshTriangles);
      ++counted;
    }
    CALLGRIND_STOP_INSTRUMENTATION;
    CALLGRIND_DUMP_STATS_AT(mode.c_str());  // one dump per mode
    allocations += gAllocations.load() - before;
    std::printf("PROBE %s frame_ms %.3f cpu_ms %.3f p95_ms %.3f\n", mode.c_str(), Quantile(wall, 0.5),
                Quantile(cpu, 0.5), Quantile(wall, 0.95));
    std::fflush(stdout);
  }
  in = svc::DriveAxes{};
  if (!screenshot.empty() && !s->renderer().SaveScreenshotPng(screenshot)) return 1;
  const double n = std::max(1, counted);
  std::printf("PROBE stats mesh_draws %.0f ui_draws %.0f ui_quads %.0f ui_pixels %.0f triangles %.0f "
              "allocations_per_frame %.2f\n",
              meshDraws / n, uiDraws / n, uiQuads / n, uiPixels / n, triangles / n, static_cast<double>(allocations) / n);
  std::filesystem::remove_all(opt.dataDir);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || std::strcmp(argv[1], "frames") != 0) {
    std::fprintf(stderr, "usage: frontend_probe frames --scene NAME [--frames N] [--width W] [--height H] [--aa LIST] [--screenshot FILE]\n");
    return 2;
  }
  std::string scene = "FarmingForest";
  int frames = 120, width = 1280, height = 720;
  std::vector<std::string> modes{"fxaa", "none"};
  std::string screenshot;
  for (int i = 2; i + 1 < argc; i += 2) {
    const std::string_view a = argv[i];
    const char* v = argv[i + 1];
    if (a == "--scene") scene = v;
    else if (a == "--frames") frames = std::max(5, std::atoi(v));
    else if (a == "--width") width = std::max(16, std::atoi(v));
    else if (a == "--screenshot") screenshot = v;
    else if (a == "--height") height = std::max(16, std::atoi(v));
    else if (a == "--aa") {
      modes.clear();
      std::string_view list = v;
      while (!list.empty()) {
        const std::size_t comma = list.find(',');
        modes.emplace_back(list.substr(0, comma));
        list = comma == std::string_view::npos ? std::string_view{} : list.substr(comma + 1);
      }
    }
  }
  return Frames(scene, frames, width, height, modes, screenshot);
}
