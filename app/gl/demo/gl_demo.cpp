// Renders the farm demo scene with its HUD and saves it as a PNG; with --frames it
// also times the renderer.
//
//   gl_demo [--out FILE.png] [--panel FILE.png] [--width W] [--height H] [--es]
//           [--msaa N] [--frames N] [--objects N] [--only-objects] [--window]
//           [--closeup] [--no-hud]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include <epoxy/gl.h>

#include "app/gl/demo/demo_scene.h"
#include "app/gl/gl_context.h"
#include "app/gl/renderer.h"
#include "engine/core/log.h"

namespace {

using Clock = std::chrono::steady_clock;

// The double-based duration keeps fractions of a millisecond, which an integer cast would drop.
double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// The defaults double as switches: an empty panel name skips the second picture, 0 frames skips
// the timing run and 0 objects adds no boxes.
struct Args {
  std::string out = "gl_demo.png";
  std::string panel;
  int width = 1280, height = 720, msaa = 4, frames = 0, objects = 0;
  bool es = false, onlyObjects = false, window = false, closeup = false, noHud = false;
};

// Accepts a whole decimal number within lo..hi. Text without digits leaves end at the start, and
// "12x" leaves it on the x, so both are refused. strtol clamps an overflow to the limits of long,
// which the range check then rejects. On failure value keeps its old content.
bool ParseInt(std::string_view flag, const char* text, int lo, int hi, int& value) {
  char* end = nullptr;
  const long v = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || v < lo || v > hi) {
    eng::LogError(eng::Cat("gl_demo: ", flag, " wants a number in ", lo, "..", hi, ", got '", text, "'"));
    return false;
  }
  value = static_cast<int>(v);
  return true;
}

// Options with a value consume the next argument through ++i, so it is not read as an option
// itself. If the value is missing at the end of the line, hasValue is false and the option falls
// through to the error branch.
bool Parse(int argc, char** argv, Args& a) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view f = argv[i];
    const bool hasValue = i + 1 < argc;
    if (f == "--es") a.es = true;
    else if (f == "--only-objects") a.onlyObjects = true;
    else if (f == "--window") a.window = true;
    else if (f == "--closeup") a.closeup = true;
    else if (f == "--no-hud") a.noHud = true;
    else if (f == "--out" && hasValue) a.out = argv[++i];
    else if (f == "--panel" && hasValue) a.panel = argv[++i];
    else if (f == "--width" && hasValue) { if (!ParseInt(f, argv[++i], 16, 8192, a.width)) return false; }
    else if (f == "--height" && hasValue) { if (!ParseInt(f, argv[++i], 16, 8192, a.height)) return false; }
    else if (f == "--msaa" && hasValue) { if (!ParseInt(f, argv[++i], 0, 16, a.msaa)) return false; }
    else if (f == "--frames" && hasValue) { if (!ParseInt(f, argv[++i], 0, 100000, a.frames)) return false; }
    else if (f == "--objects" && hasValue) { if (!ParseInt(f, argv[++i], 0, 1000000, a.objects)) return false; }
    else {
      eng::LogError(eng::Cat("gl_demo: unknown or incomplete option '", f, "'"));
      return false;
    }
  }
  return true;
}

}  // namespace

// Sets up context, renderer and scene in that order, since each needs the one before, and locals
// are destroyed in reverse. Returns 2 for a bad command line and 1 when a later step fails.
int main(int argc, char** argv) {
  using namespace eng::gl;
  Args args;
  if (!Parse(argc, argv, args)) return 2;

  const auto start = Clock::now();
  ContextOptions options;
  options.mode = args.window ? ContextMode::Window : ContextMode::Offscreen;
  options.api = args.es ? GlApi::Es30 : GlApi::Core33;
  options.width = args.width;
  options.height = args.height;
  // Waiting for the display would hide the real cost of a frame in the timings.
  options.vsync = false;
  if (args.window && !DisplayAvailable()) {
    std::fprintf(stderr, "%s\n", std::string(kNoDisplayMessage).c_str());
    return 1;
  }
  auto context = GlContext::Create(options);
  if (!context) return 1;
  const auto contextReady = Clock::now();

  Renderer renderer;
  if (!renderer.Init(RendererOptions{.msaaSamples = args.msaa})) return 1;
  const auto rendererReady = Clock::now();

  demo::FarmDemo scene;
  if (!scene.Build(renderer)) return 1;
  // Must follow Build, which sets its own camera.
  if (args.closeup) scene.SetCamera({5.5f, 3.2f, 4.5f}, {0.0f, 1.0f, -1.5f});
  const auto sceneReady = Clock::now();

  // The size is read once and used for every frame below. It is taken from the context because the
  // drawable may differ from the size requested.
  const glm::ivec2 size = context->DrawableSize();
  auto frame = [&](float time, bool hud) {
    FrameParams params = scene.Params(size.x, size.y);
    renderer.BeginFrame(size.x, size.y, params);
    if (!args.onlyObjects) scene.DrawWorld(renderer, time);
    if (args.objects > 0) scene.DrawManyObjects(renderer, args.objects);
    if (hud) scene.DrawHud(renderer, size.x, size.y, time);
    renderer.EndFrame();
    glFinish();  // offscreen swaps do not wait: make the timing honest
  };
  // A fixed time gives the same poses on each run, so saved pictures can be compared.
  const float shotTime = 0.35f;
  const bool hud = !args.onlyObjects && !args.noHud;
  frame(shotTime, hud);
  const auto firstFrame = Clock::now();
  std::printf("first frame: %.1f ms total (context %.1f, renderer init %.1f, scene build %.1f, first draw %.1f)\n",
              Ms(firstFrame - start), Ms(contextReady - start), Ms(rendererReady - contextReady),
              Ms(sceneReady - rendererReady), Ms(firstFrame - sceneReady));
  std::printf("context: %s | %s | %s | %dx%d msaa %d\n", context->GlVersion().c_str(), context->GlRenderer().c_str(),
              context->VideoDriver().c_str(), size.x, size.y, args.msaa);

  // Saves the first frame before the panel pass draws over it.
  if (!args.out.empty() && !renderer.SaveScreenshotPng(args.out)) return 1;
  if (!args.panel.empty()) {
    FrameParams params = scene.Params(size.x, size.y);
    renderer.BeginFrame(size.x, size.y, params);
    scene.DrawWorld(renderer, shotTime);
    scene.DrawWinPanel(renderer, size.x, size.y);
    renderer.EndFrame();
    if (!renderer.SaveScreenshotPng(args.panel)) return 1;
  }

  if (args.frames > 0) {
    std::vector<double> times;
    for (int i = 0; i < args.frames; ++i) {
      const auto t0 = Clock::now();
      // Scene time advances by 1/60 s per frame regardless of how long drawing took, so a slow and
      // a fast machine render the same sequence.
      frame(shotTime + static_cast<float>(i) / 60.0f, hud);
      if (context->IsOffscreen()) {
      } else {
        context->Swap();
      }
      times.push_back(Ms(Clock::now() - t0));
    }
    // Sorting lets the median and p95 be read by index: with 100 frames these are entries 50 and
    // 95. There is at least one entry because frames is above 0.
    std::sort(times.begin(), times.end());
    double sum = 0;
    for (double t : times) sum += t;
    // The draw counts describe the last frame alone, while the times cover the whole run.
    const FrameStats& st = renderer.LastFrameStats();
    std::printf("steady: %d frames, median %.2f ms, mean %.2f ms, p95 %.2f ms | %d mesh calls, %d instances, "
                "%d billboards, %d ui calls, %d ui quads\n",
                args.frames, times[times.size() / 2], sum / static_cast<double>(times.size()),
                times[std::min(times.size() - 1, times.size() * 95 / 100)], st.meshDrawCalls, st.meshInstances,
                st.billboards, st.uiDrawCalls, st.uiQuads);
  }
  return 0;
}
