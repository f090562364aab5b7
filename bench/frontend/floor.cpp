// frontend_floor: the floor of the machine for the front end's figures. A bare SDL2
// window with a GL 3.3 core context through libepoxy that compiles one shader pair
// and draws flat quads: what any program showing that many pixels in that many draw
// calls on this renderer pays, and nothing of the game.
//
//   frontend_floor startup [--offscreen]
//     Opens the window, compiles the pair, draws a first frame with content (a ground
//     quad and a panel), says so on stderr ("floor: first content frame"), then draws
//     until asked to quit (SIGTERM or the window's close), says "floor: quitting",
//     and tears down.
//   frontend_floor frames [--offscreen] [--frames N] [--width W] [--height H]
//                  [--mesh-draws D] [--ui-draws U] [--ui-quads Q] [--ui-pixels P]
//                  [--aa LIST]
//     Draws N frames per anti-aliasing mode in LIST (comma-separated: none, msaa4,
//     fxaa; default all three): D opaque draws that together cover every pixel once
//     (the ground), then Q blended quads covering P pixels in U draws (the UI).
//     Prints "FLOOR <mode> frame_ms <median> cpu_ms <median>" per mode.
//
// fxaa is the one mode with a second program: the game's own post pass, so that mode
// is the floor of a game that smooths its edges that way.
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include <SDL2/SDL.h>
#include <epoxy/gl.h>

#include "app/gl/shader_sources.h"
#include "bench/callgrind_marks.h"

namespace {

using Clock = std::chrono::steady_clock;

double CpuMs() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

const char* const kVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec4 aColor;
uniform vec2 uScreen;
out vec4 vColor;
void main() {
  vColor = aColor;
  vec2 ndc = aPosition.xy / uScreen * 2.0 - 1.0;
  gl_Position = vec4(ndc.x, -ndc.y, aPosition.z, 1.0);
}
)";

const char* const kFragment = R"(#version 330 core
in vec4 vColor;
out vec4 fragColor;
void main() { fragColor = vColor; }
)";

GLuint Stage(GLenum type, const std::string& src) {
  const GLuint s = glCreateShader(type);
  const char* text = src.c_str();
  glShaderSource(s, 1, &text, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[1024];
    glGetShaderInfoLog(s, sizeof log, nullptr, log);
    std::fprintf(stderr, "floor: shader: %s\n", log);
  }
  return s;
}

GLuint Program(const std::string& vs, const std::string& fs) {
  const GLuint p = glCreateProgram();
  const GLuint v = Stage(GL_VERTEX_SHADER, vs), f = Stage(GL_FRAGMENT_SHADER, fs);
  glAttachShader(p, v);
  glAttachShader(p, f);
  glLinkProgram(p);
  glDeleteShader(v);
  glDeleteShader(f);
  return p;
}

struct Vertex {
  float x, y, z;
  float r, g, b, a;
};

void Quad(std::vector<Vertex>& out, float x0, float y0, float x1, float y1, float z, const float (&c)[4]) {
  const Vertex a{x0, y0, z, c[0], c[1], c[2], c[3]}, b{x1, y0, z, c[0], c[1], c[2], c[3]},
      d{x1, y1, z, c[0], c[1], c[2], c[3]}, e{x0, y1, z, c[0], c[1], c[2], c[3]};
  out.insert(out.end(), {a, b, d, a, d, e});
}

struct Options {
  bool startup = false;
  bool offscreen = false;
  int frames = 120, width = 1280, height = 720;
  int meshDraws = 1, uiDraws = 1, uiQuads = 8;
  double uiPixels = 1280.0 * 720.0 * 0.1;
  std::vector<std::string> aa{"none", "msaa4", "fxaa"};
};

struct Window {
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  ~Window() {
    if (context) SDL_GL_DeleteContext(context);
    if (window) SDL_DestroyWindow(window);
    SDL_Quit();
  }
};

bool Open(const Options& o, Window& w) {
  if (o.offscreen && !std::getenv("SDL_VIDEODRIVER")) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "floor: SDL: %s\n", SDL_GetError());
    return false;
  }
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  w.window = SDL_CreateWindow("floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.width, o.height,
                              SDL_WINDOW_OPENGL | (o.offscreen ? SDL_WINDOW_HIDDEN : 0));
  if (!w.window) {
    std::fprintf(stderr, "floor: window: %s\n", SDL_GetError());
    return false;
  }
  w.context = SDL_GL_CreateContext(w.window);
  if (!w.context) {
    std::fprintf(stderr, "floor: context: %s\n", SDL_GetError());
    return false;
  }
  SDL_GL_MakeCurrent(w.window, w.context);
  if (!o.offscreen) SDL_GL_SetSwapInterval(1);
  return true;
}

bool QuitAsked() {
  SDL_Event e;
  bool quit = false;
  while (SDL_PollEvent(&e)) {
    if (e.type == SDL_QUIT) quit = true;
  }
  return quit;
}

// The ground: `draws` full-width strips covering the screen once, opaque.
// The UI: `quads` squares covering `pixels` in all, in `draws` runs, blended.
struct Scene {
  std::vector<Vertex> vertices;
  std::vector<std::pair<int, int>> ground, ui;  // first vertex, count
};

Scene Build(int width, int height, int meshDraws, int uiDraws, int uiQuads, double uiPixels) {
  Scene s;
  const float grass[4] = {0.49f, 0.70f, 0.26f, 1.f};
  const float panel[4] = {0.15f, 0.20f, 0.22f, 0.6f};
  meshDraws = std::max(1, meshDraws);
  for (int i = 0; i < meshDraws; ++i) {
    const float y0 = static_cast<float>(height) * static_cast<float>(i) / static_cast<float>(meshDraws);
    const float y1 = static_cast<float>(height) * static_cast<float>(i + 1) / static_cast<float>(meshDraws);
    const int first = static_cast<int>(s.vertices.size());
    Quad(s.vertices, 0.f, y0, static_cast<float>(width), y1, 0.5f, grass);
    s.ground.emplace_back(first, 6);
  }
  uiQuads = std::max(0, uiQuads);
  uiDraws = std::clamp(uiDraws, uiQuads > 0 ? 1 : 0, std::max(1, uiQuads));
  if (uiQuads == 0) return s;
  const float side = static_cast<float>(std::sqrt(std::max(1.0, uiPixels / uiQuads)));
  const int columns = std::max(1, static_cast<int>(static_cast<float>(width) / side));
  const int perDraw = (uiQuads + uiDraws - 1) / uiDraws;
  for (int q = 0; q < uiQuads; ++q) {
    if (q % perDraw == 0) s.ui.emplace_back(static_cast<int>(s.vertices.size()), 0);
    // Squares on a grid that wraps over the screen, as UI piles up over the world.
    const float x = std::fmod(static_cast<float>(q % columns) * side, static_cast<float>(width) - side);
    const float y = std::fmod(static_cast<float>(q / columns) * side, std::max(1.f, static_cast<float>(height) - side));
    Quad(s.vertices, x, y, x + side, y + side, 0.f, panel);
    s.ui.back().second += 6;
  }
  return s;
}

struct Targets {
  GLuint msaaFbo = 0, msaaColor = 0, msaaDepth = 0;
  GLuint sceneFbo = 0, sceneColor = 0, sceneDepth = 0;
};

void MakeTargets(Targets& t, int w, int h) {
  glGenFramebuffers(1, &t.msaaFbo);
  glGenRenderbuffers(1, &t.msaaColor);
  glGenRenderbuffers(1, &t.msaaDepth);
  glBindRenderbuffer(GL_RENDERBUFFER, t.msaaColor);
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, 4, GL_RGBA8, w, h);
  glBindRenderbuffer(GL_RENDERBUFFER, t.msaaDepth);
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, 4, GL_DEPTH_COMPONENT24, w, h);
  glBindFramebuffer(GL_FRAMEBUFFER, t.msaaFbo);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, t.msaaColor);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, t.msaaDepth);
  glGenFramebuffers(1, &t.sceneFbo);
  glGenTextures(1, &t.sceneColor);
  glBindTexture(GL_TEXTURE_2D, t.sceneColor);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glGenRenderbuffers(1, &t.sceneDepth);
  glBindRenderbuffer(GL_RENDERBUFFER, t.sceneDepth);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
  glBindFramebuffer(GL_FRAMEBUFFER, t.sceneFbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.sceneColor, 0);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, t.sceneDepth);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

class Renderer {
 public:
  Renderer(const Scene& scene, int w, int h) : scene_(scene), w_(w), h_(h) {
    program_ = Program(kVertex, kFragment);
    screen_ = glGetUniformLocation(program_, "uScreen");
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(scene.vertices.size() * sizeof(Vertex)),
                 scene.vertices.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<const void*>(3 * sizeof(float)));
    glBindVertexArray(0);
  }

  // Everything of one frame in `mode`, ending in the window's framebuffer.
  void Frame(std::string_view mode) {
    const bool msaa = mode == "msaa4", fxaa = mode == "fxaa";
    if ((msaa || fxaa) && targets_.msaaFbo == 0) MakeTargets(targets_, w_, h_);
    if (fxaa && fxaaProgram_ == 0) {
      fxaaProgram_ = Program(eng::gl::ShaderSource(eng::gl::ShaderDialect::Glsl330, eng::gl::shaders::kPostVertex),
                             eng::gl::ShaderSource(eng::gl::ShaderDialect::Glsl330, eng::gl::shaders::kFxaaFragment));
      glGenVertexArrays(1, &postVao_);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, msaa ? targets_.msaaFbo : fxaa ? targets_.sceneFbo : 0);
    glViewport(0, 0, w_, h_);
    glClearColor(0.53f, 0.81f, 0.92f, 1.f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glUseProgram(program_);
    glUniform2f(screen_, static_cast<float>(w_), static_cast<float>(h_));
    glBindVertexArray(vao_);
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    for (auto [first, count] : scene_.ground) glDrawArrays(GL_TRIANGLES, first, count);
    if (fxaa) {
      // The smoothed world goes to the window; the UI is drawn over it there.
      glBindFramebuffer(GL_FRAMEBUFFER, 0);
      glDisable(GL_DEPTH_TEST);
      glUseProgram(fxaaProgram_);
      glBindTexture(GL_TEXTURE_2D, targets_.sceneColor);
      glUniform1i(glGetUniformLocation(fxaaProgram_, "uScene"), 0);
      glUniform2f(glGetUniformLocation(fxaaProgram_, "uTexel"), 1.f / static_cast<float>(w_), 1.f / static_cast<float>(h_));
      glBindVertexArray(postVao_);
      glDrawArrays(GL_TRIANGLES, 0, 3);
      glUseProgram(program_);
      glBindVertexArray(vao_);
    }
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    for (auto [first, count] : scene_.ui) glDrawArrays(GL_TRIANGLES, first, count);
    if (msaa) {
      glBindFramebuffer(GL_READ_FRAMEBUFFER, targets_.msaaFbo);
      glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
      glBlitFramebuffer(0, 0, w_, h_, 0, 0, w_, h_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
      glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
  }

 private:
  const Scene& scene_;
  int w_, h_;
  GLuint program_ = 0, fxaaProgram_ = 0, vao_ = 0, vbo_ = 0, postVao_ = 0;
  GLint screen_ = -1;
  Targets targets_;
};

int Startup(const Options& o) {
  Window w;
  if (!Open(o, w)) return 1;
  int width = 0, height = 0;
  SDL_GL_GetDrawableSize(w.window, &width, &height);
  // A ground and a panel: the first frame shows something.
  const Scene scene = Build(width, height, 1, 1, 1, width * height * 0.05);
  Renderer r(scene, width, height);
  r.Frame("none");
  if (o.offscreen) glFinish();
  else SDL_GL_SwapWindow(w.window);
  std::fprintf(stderr, "floor: first content frame\n");
  while (!QuitAsked()) {
    r.Frame("none");
    if (o.offscreen) glFinish();
    else SDL_GL_SwapWindow(w.window);
  }
  std::fprintf(stderr, "floor: quitting\n");
  return 0;
}

int Frames(const Options& o) {
  Window w;
  if (!Open(o, w)) return 1;
  int width = 0, height = 0;
  SDL_GL_GetDrawableSize(w.window, &width, &height);
  const Scene scene = Build(width, height, o.meshDraws, o.uiDraws, o.uiQuads, o.uiPixels);
  Renderer r(scene, width, height);
  for (const std::string& mode : o.aa) {
    for (int i = 0; i < 10; ++i) r.Frame(mode);  // shader variants made, buffers touched
    glFinish();
    std::vector<double> wall, cpu;
    // Under callgrind (--instr-atstart=no) each mode's frames get a dump of their own:
    // instruction counts that do not move with the machine's load.
    CALLGRIND_START_INSTRUMENTATION;
    for (int i = 0; i < o.frames; ++i) {
      const auto t0 = Clock::now();
      const double c0 = CpuMs();
      r.Frame(mode);
      if (!o.offscreen) SDL_GL_SwapWindow(w.window);
      glFinish();
      cpu.push_back(CpuMs() - c0);
      wall.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    }
    CALLGRIND_STOP_INSTRUMENTATION;
    CALLGRIND_DUMP_STATS_AT(mode.c_str());
    std::printf("FLOOR %s frame_ms %.3f cpu_ms %.3f\n", mode.c_str(), Median(wall), Median(cpu));
    std::fflush(stdout);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  int i = 1;
  if (argc > 1 && std::strcmp(argv[1], "startup") == 0) {
    o.startup = true;
    i = 2;
  } else if (argc > 1 && std::strcmp(argv[1], "frames") == 0) {
    i = 2;
  }
  for (; i < argc; ++i) {
    const std::string_view a = argv[i];
    const char* v = i + 1 < argc ? argv[i + 1] : "";
    if (a == "--offscreen") {
      o.offscreen = true;
      continue;
    }
    if (a == "--frames") o.frames = std::max(5, std::atoi(v));
    else if (a == "--width") o.width = std::max(16, std::atoi(v));
    else if (a == "--height") o.height = std::max(16, std::atoi(v));
    else if (a == "--mesh-draws") o.meshDraws = std::atoi(v);
    else if (a == "--ui-draws") o.uiDraws = std::atoi(v);
    else if (a == "--ui-quads") o.uiQuads = std::atoi(v);
    else if (a == "--ui-pixels") o.uiPixels = std::atof(v);
    else if (a == "--aa") {
      o.aa.clear();
      std::string_view list = v;
      while (!list.empty()) {
        const std::size_t comma = list.find(',');
        o.aa.emplace_back(list.substr(0, comma));
        list = comma == std::string_view::npos ? std::string_view{} : list.substr(comma + 1);
      }
    } else {
      std::fprintf(stderr, "floor: unknown option %s\n", argv[i]);
      return 2;
    }
    ++i;
  }
  return o.startup ? Startup(o) : Frames(o);
}
