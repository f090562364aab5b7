#pragma once
// The SDL2 window and its OpenGL context, or an offscreen one for screenshots,
// tests and servers without a display.
//
// Offscreen uses SDL's "offscreen" video driver (EGL pbuffer on Mesa): the same SDL
// program, no X server needed, and the pixels match a real window's. The renderer
// draws into its own framebuffer either way, so reading pixels back works in both.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include <glm/vec2.hpp>

struct SDL_Window;

namespace eng::gl {

enum class ContextMode { Window, Offscreen };
enum class GlApi { Core33, Es30 };

struct ContextOptions {
  ContextMode mode = ContextMode::Window;
  GlApi api = GlApi::Core33;
  int width = 1280;
  int height = 720;
  std::string title = "Farm Haul";
  bool resizable = true;
  bool vsync = true;
  // Runs once SDL video is up, before the window is made: may move and resize it
  // (x and y come in as SDL_WINDOWPOS_CENTERED).
  std::function<void(int& x, int& y, int& width, int& height)> place = nullptr;
};

// What the game prints when a window was asked for and there is no display.
inline constexpr std::string_view kNoDisplayMessage = "no display: use --headless or --offscreen";

// True when a visible window can be opened: a real display driver (X11, Wayland,
// KMS) starts, or SDL_VIDEODRIVER names one the user chose. Quick, never hangs, and
// leaves SDL's video subsystem as it found it, unless `keepStarted` and the answer
// is yes: then the video subsystem stays started for the window about to open
// (GlContext::Create takes it as it is; starting X11 costs 10-30 ms) and is shut
// with SDL_Quit.
bool DisplayAvailable(bool keepStarted = false);

class GlContext {
 public:
  // Null (with the reason logged) when no window or context can be made. A Window
  // request without a display fails with kNoDisplayMessage instead of falling back.
  static std::unique_ptr<GlContext> Create(const ContextOptions& options = {});
  ~GlContext();
  GlContext(const GlContext&) = delete;
  GlContext& operator=(const GlContext&) = delete;

  SDL_Window* Window() const { return window_; }
  glm::ivec2 WindowSize() const;
  // Size in pixels of what GL draws into (differs from WindowSize on high-DPI screens).
  glm::ivec2 DrawableSize() const;
  void Swap();
  void MakeCurrent();

  bool IsEs() const { return es_; }
  bool IsOffscreen() const { return offscreen_; }
  const std::string& VideoDriver() const { return driver_; }
  const std::string& GlVersion() const { return version_; }
  const std::string& GlRenderer() const { return renderer_; }

 private:
  GlContext() = default;

  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;
  bool es_ = false;
  bool offscreen_ = false;
  std::string driver_, version_, renderer_;
};

}  // namespace eng::gl
