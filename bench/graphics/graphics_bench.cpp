// What each graphics choice of the settings panel costs: the forest level offscreen
// at 1280x720 while the tractor drives, at every anti-aliasing level and resolution
// scale, rendered and glFinish'ed (so a software renderer's work is counted), and
// the same frames' picture saved beside them when --shots DIR is given.
// Prints BENCH lines:  BENCH graphics.AA.SCALE.render_only.median value ms
//
//   graphics_bench [--frames N] [--shots DIR]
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
#include "services/vehicle/driving_input.h"

namespace {

using Clock = std::chrono::steady_clock;
double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

void Bench(const std::string& name, double value, const char* unit) {
  std::printf("BENCH %s %.3f %s\n", name.c_str(), value, unit);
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
  svc::DriveAxes& in = svc::DrivingInput::Of(svc::InputSource::Script);
  in.throttle = 0.6f;
  in.steer = 0.1f;
  const auto* offered = eng::GraphicsOptions::Find(engine);
  for (const auto& [aa, scale] : {std::pair{0, 100}, {2, 100}, {4, 100}, {0, 75}, {0, 50}, {4, 75}, {4, 50}}) {
    const bool drawn = !offered || offered->Offers(aa);
    s->SetGraphics(eng::GraphicsQuality{aa, scale, false});
    for (int i = 0; i < 10; ++i) s->Frame(1.0 / 60.0);  // new targets made and first used
    std::vector<double> total, render;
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
    const std::string name = eng::Cat("graphics.", eng::AntiAliasingName(aa), ".", scale, "pct");
    Bench(name + ".update_and_render.median", Median(total), "ms");
    Bench(name + ".render_only.median", Median(render), "ms");
    // A level the driver does not have is drawn at the next it has.
    Bench(name + ".samples_drawn", s->renderer().MsaaSamples(), "count");
    if (!drawn) std::printf("# %s anti-aliasing is not offered here; drawn with %d samples\n",
                            eng::AntiAliasingName(aa).c_str(), s->renderer().MsaaSamples());
    if (!shots.empty()) s->SaveScreenshot(shots / (name + ".png"));
  }
  in = svc::DriveAxes{};
  return 0;
}
