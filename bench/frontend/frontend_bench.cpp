// Front-end costs on the software renderer (Mesa llvmpipe), offscreen at 1280x720:
//   - start-up: Session::Create (window, GL context, renderer, mixer, engine and game
//     set-up) to the first rendered frame of the splash, step by step; and the whole
//     `farmhaul --offscreen --seconds 0` process, start to exit;
//   - frame time of each timed level while the tractor drives, split into the game's
//     update and the rendering (glFinish'ed, so the GPU work is counted).
// Prints BENCH lines:  BENCH name value unit
//
//   frontend_bench [--frames N] [--farmhaul PATH] [--msaa SAMPLES]
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <new>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <epoxy/gl.h>

#include "app/frontend/session.h"
#include "app/gl/renderer.h"
#include "engine/audio/game_clips.h"
#include "engine/core/engine.h"
#include "engine/ui/ui_system.h"
#include "services/vehicle/driving_input.h"

extern char** environ;

// Counts allocations, so a steady frame's share can be reported.
namespace {
std::atomic<long long> gAllocations{0};
}
void* operator new(std::size_t n) {
  ++gAllocations;
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

using Clock = std::chrono::steady_clock;
double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

void Bench(const char* name, double value, const char* unit) { std::printf("BENCH %s %.3f %s\n", name, value, unit); }

std::filesystem::path TempData(const char* name) {
  std::filesystem::path p = std::filesystem::temp_directory_path() / name;
  std::filesystem::remove_all(p);
  std::filesystem::create_directories(p);
  return p;
}

int gMsaa = 4;
int gWidth = 1280, gHeight = 720;

void Startup() {
  const auto t0 = Clock::now();
  app::Options opt;
  opt.offscreen = true;
  opt.quiet = true;
  opt.dataDir = TempData("fh_bench_startup");
  auto s = app::frontend::Session::Create(opt, {.offscreen = true, .msaaSamples = gMsaa});
  if (!s) {
    std::fprintf(stderr, "no offscreen GL context: start-up not measured\n");
    return;
  }
  // The scene is built at the end of the frame that loads it and shows in the next.
  s->engine().scenes().Load(0);
  const auto l0 = Clock::now();
  s->Frame(1.0 / 60.0);
  glFinish();
  const auto l1 = Clock::now();
  s->Frame(1.0 / 60.0);
  glFinish();
  const double total = Ms(Clock::now() - t0);
  Bench("startup.frame_that_builds_the_splash", Ms(l1 - l0), "ms");
  Bench("startup.first_splash_frame", Ms(Clock::now() - l1), "ms");
  const app::frontend::StartupTimes& t = s->startup();
  Bench("startup.context", t.context, "ms");
  Bench("startup.renderer_init", t.renderer - t.context, "ms");
  Bench("startup.sound_device", t.sound - t.renderer, "ms");
  Bench("startup.engine_and_game_setup", t.game - t.sound, "ms");
  Bench("startup.first_frame_rendered", t.firstFrame - t.game, "ms");
  Bench("startup.engine_construction_to_first_end_frame", t.firstFrame - t.sound, "ms");
  Bench("startup.create_to_first_splash_frame", total, "ms");
  // A second frame shows what is one-off in the first.
  const auto f0 = Clock::now();
  s->Frame(1.0 / 60.0);
  glFinish();
  Bench("startup.second_frame", Ms(Clock::now() - f0), "ms");
}

// What the splash scene's sound manager costs when it first asks for a clip.
void ClipSynthesis() {
  const auto t0 = Clock::now();
  const eng::audio::ClipMap clips = eng::audio::BuildGameClips();
  Bench("startup.sound_synthesis_all_clips", Ms(Clock::now() - t0), "ms");
}

void WholeProcess(const std::string& farmhaul) {
  if (farmhaul.empty() || !std::filesystem::exists(farmhaul)) return;
  const std::string data = TempData("fh_bench_process").string();
  std::vector<std::string> args = {farmhaul, "--offscreen", "--quiet", "--seconds", "0", "--data", data};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const auto t0 = Clock::now();
  pid_t pid = 0;
  if (posix_spawn(&pid, farmhaul.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return;
  int status = 0;
  waitpid(pid, &status, 0);
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) Bench("startup.process_start_to_exit_one_frame", Ms(Clock::now() - t0), "ms");
}

// `weather`: 0 forest, 1 snow (its falling snow is the most the weathers draw), 2 desert.
void LevelFrames(const char* scene, int frames, int weather = 0) {
  app::Options opt;
  opt.offscreen = true;
  opt.quiet = true;
  opt.seed = 1;
  opt.dataDir = TempData("fh_bench_level");
  auto s = app::frontend::Session::Create(opt, {.offscreen = true, .width = gWidth, .height = gHeight, .msaaSamples = gMsaa, .sound = false});
  if (!s) return;
  eng::Engine& engine = s->engine();
  const std::string_view sceneName(scene);
  engine.prefs().SetInt("SceneValue", sceneName == "FarmingForest" ? 0 : (sceneName == "OpenWorldFarmingForest" ? 1 : 2));
  engine.prefs().SetInt("ChangeWeather", weather);
  if (!engine.scenes().Load(scene)) return;
  const std::string name = weather == 1 ? std::string(scene) + ".snow" : std::string(scene);
  for (int i = 0; i < 90; ++i) s->Frame(1.0 / 60.0);  // level shown, meshes uploaded
  svc::DriveAxes& in = svc::DrivingInput::Of(svc::InputSource::Script);
  in.throttle = 1.f;
  in.steer = 0.15f;
  std::vector<double> total, render;
  total.reserve(static_cast<std::size_t>(frames));
  render.reserve(static_cast<std::size_t>(frames));
  const long long allocationsBefore = gAllocations.load();
  for (int i = 0; i < frames; ++i) {
    const auto t0 = Clock::now();
    s->Frame(1.0 / 60.0);
    glFinish();
    total.push_back(Ms(Clock::now() - t0));
    const auto r0 = Clock::now();
    s->Redraw();
    glFinish();
    render.push_back(Ms(Clock::now() - r0));
  }
  in = svc::DriveAxes{};
  // Both the frame and the redraw of each iteration.
  Bench((std::string("frame.") + name + ".allocations_per_frame_and_redraw").c_str(),
        static_cast<double>(gAllocations.load() - allocationsBefore) / frames, "count");
  auto report = [&](std::vector<double>& v, const std::string& what) {
    std::sort(v.begin(), v.end());
    double sum = 0;
    for (double x : v) sum += x;
    Bench((std::string("frame.") + name + "." + what + ".median").c_str(), v[v.size() / 2], "ms");
    Bench((std::string("frame.") + name + "." + what + ".mean").c_str(), sum / static_cast<double>(v.size()), "ms");
    Bench((std::string("frame.") + name + "." + what + ".p95").c_str(), v[v.size() * 95 / 100], "ms");
  };
  report(total, "update_and_render");
  report(render, "render_only");
  const eng::gl::FrameStats& st = s->renderer().LastFrameStats();
  Bench((std::string("frame.") + name + ".mesh_instances").c_str(), st.meshInstances, "count");
  Bench((std::string("frame.") + name + ".mesh_draw_calls").c_str(), st.meshDrawCalls, "count");
  Bench((std::string("frame.") + name + ".ui_quads").c_str(), st.uiQuads, "count");
  Bench((std::string("frame.") + name + ".ui_draw_calls").c_str(), st.uiDrawCalls, "count");
  Bench((std::string("frame.") + name + ".billboards").c_str(), st.billboards, "count");
}

}  // namespace

int main(int argc, char** argv) {
  int frames = 300;
  std::string farmhaul = FARMHAUL_PATH;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string_view a = argv[i];
    if (a == "--frames") frames = std::max(10, std::atoi(argv[i + 1]));
    else if (a == "--farmhaul") farmhaul = argv[i + 1];
    else if (a == "--msaa") gMsaa = std::atoi(argv[i + 1]);
    else if (a == "--width") gWidth = std::atoi(argv[i + 1]);
    else if (a == "--height") gHeight = std::atoi(argv[i + 1]);
  }
  Startup();
  ClipSynthesis();
  WholeProcess(farmhaul);
  // The open world starts on foot: the farmer walks (the same inputs) under his own camera.
  for (const char* scene : {"FarmingForest", "DesertOpenWorldFarmingForest", "OpenWorldFarmingForest", "MainMenu"}) {
    LevelFrames(scene, frames);
  }
  LevelFrames("FarmingForest", frames, 1);
  return 0;
}
