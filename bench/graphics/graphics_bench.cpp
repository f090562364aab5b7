// What each graphics choice of the settings panel costs: the forest level offscreen
// at 1280x720 as it opens (the objective card up, the HUD over the world), at every
// anti-aliasing level and resolution scale, rendered and glFinish'ed (so a software
// renderer's work is counted), and a picture of each saved when --shots DIR is given.
// Prints BENCH lines:  BENCH graphics.AA.SCALE.render_only.median value ms
// ("off_fxaa": no multisampling, the FXAA pass instead.)
// (wall time; .cpu_median is the CPU time of all the renderer's threads, which a busy
// machine disturbs less).
//
//   graphics_bench [--frames N] [--shots DIR]
#include <time.h>

#include <algorithm>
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
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/render/model/graphics_options.h"

namespace {

using Clock = std::chrono::steady_clock;
double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

void Bench(const std::string& name, double value, const char* unit) {
  std::printf("BENCH %s %.3f %s\n", name.c_str(), value, unit);
}

// The whole process's CPU time: the software renderer's threads' work, whatever else
// the machine is busy with.
double CpuMs() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_nsec) / 1e6;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0.0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  int frames = 120;
  std::filesystem::path shots;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string_view a = argv[i];
    if (a == "--frames") frames = std::max(10, std::atoi(argv[i + 1]));
    else if (a == "--shots") shots = argv[i + 1];
  }
  app::Options opt;
  opt.offscreen = true;
  opt.quiet = true;
  opt.seed = 1;
  opt.dataDir = std::filesystem::temp_directory_path() / "fh_graphics_bench";
  std::filesystem::remove_all(opt.dataDir);
  auto s = app::frontend::Session::Create(opt, {.offscreen = true, .vsync = false, .sound = false});
  if (!s) {
    std::fprintf(stderr, "no offscreen GL context: nothing measured\n");
    return 1;
  }
  eng::Engine& engine = s->engine();
  engine.prefs().SetInt("SceneValue", 0);
  engine.prefs().SetInt("Mode3UnlockLevels", 1);
  if (!engine.scenes().Load("FarmingForest")) return 1;
  for (int i = 0; i < 90; ++i) s->Frame(1.0 / 60.0);  // level shown, meshes uploaded
  const auto* offered = eng::GraphicsOptions::Find(engine);
  struct Step {
    int aa, scale;
    bool fxaa = false;
  };
  // The last two rows: "off" with the renderer's FXAA pass, what that pass would cost.
  const Step steps[] = {{0, 100}, {2, 100}, {4, 100}, {0, 75}, {0, 50}, {4, 75}, {4, 50}, {0, 100, true}, {0, 50, true}};
  for (const auto& [aa, scale, fxaa] : steps) {
    const bool drawn = !offered || offered->Offers(aa);
    s->SetGraphics(eng::GraphicsQuality{aa, scale, false});
    s->renderer().SetFxaa(fxaa);
    for (int i = 0; i < 10; ++i) s->Frame(1.0 / 60.0);  // new targets made and first used
    std::vector<double> total, render, cpu;
    for (int i = 0; i < frames; ++i) {
      const auto t0 = Clock::now();
      s->Frame(1.0 / 60.0);
      glFinish();
      total.push_back(Ms(Clock::now() - t0));
      const auto r0 = Clock::now();
      const double c0 = CpuMs();
      s->Redraw();
      glFinish();
      render.push_back(Ms(Clock::now() - r0));
      cpu.push_back(CpuMs() - c0);
    }
    const std::string name = eng::Cat("graphics.", eng::AntiAliasingName(aa), fxaa ? "_fxaa" : "", ".", scale, "pct");
    Bench(name + ".update_and_render.median", Median(total), "ms");
    Bench(name + ".render_only.median", Median(render), "ms");
    Bench(name + ".render_only.cpu_median", Median(cpu), "ms");
    // A level the driver does not have is drawn at the next it has (llvmpipe: 2x as 4x).
    if (!drawn) std::printf("# %s anti-aliasing is not offered here: drawn as the next the driver has\n",
                            eng::AntiAliasingName(aa).c_str());
    if (!shots.empty()) s->SaveScreenshot(shots / (name + ".png"));
  }
  return 0;
}
