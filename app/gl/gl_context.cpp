/*
 * Starts SDL video, opens a visible or hidden window and makes an OpenGL context current on it.
 * DisplayAvailable can be asked first whether a real display starts, and may leave video running
 * for Create to pick up. SDL counts the starts of its video subsystem, so each InitVideo that
 * succeeds needs one SDL_QuitSubSystem: Create gives it back itself until a GlContext exists, and
 * after that the destructor does.
 */
#include "app/gl/gl_context.h"

#include <cstdlib>
#include <cstring>

#include <SDL2/SDL.h>
#include <epoxy/gl.h>

#include "engine/core/log.h"

namespace eng::gl {
namespace {

bool IsVirtualDriver(const char* name) {
  return name != nullptr && (std::strcmp(name, "offscreen") == 0 || std::strcmp(name, "dummy") == 0 ||
                             std::strcmp(name, "evdev") == 0);
}

// Drivers worth probing for a real screen. Wayland and X11 only when their sockets are
// named, so the probe prints no library noise on a bare server.
std::string RealDriverList() {
  // SDL tries the names in order; with both variables set the list is wayland,x11,KMSDRM.
  std::string list;
  auto add = [&](const char* name) {
    if (!list.empty()) list += ",";
    list += name;
  };
  if (std::getenv("WAYLAND_DISPLAY") != nullptr) add("wayland");
  if (std::getenv("DISPLAY") != nullptr) add("x11");
  add("KMSDRM");
  return list;
}

// An empty variable counts as not set. A driver the user names is accepted even if it is a virtual
// one.
bool UserChoseDriver() {
  const char* env = std::getenv("SDL_VIDEODRIVER");
  return env != nullptr && *env != '\0';
}

// Starts SDL video with `drivers` as the hint (null keeps SDL's own choice).
bool InitVideo(const char* drivers) {
  if (drivers != nullptr) SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers);
  const bool ok = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
  // Reset at once, so this list does not steer a later start of video.
  if (drivers != nullptr) SDL_ResetHint(SDL_HINT_VIDEODRIVER);
  return ok;
}

}  // namespace

bool DisplayAvailable(bool keepStarted) {
  // Video is already up, so only its driver is looked at and no start has to be given back.
  if (SDL_WasInit(SDL_INIT_VIDEO) != 0) {
    return UserChoseDriver() || !IsVirtualDriver(SDL_GetCurrentVideoDriver());
  }
  const std::string list = RealDriverList();
  if (!InitVideo(UserChoseDriver() ? nullptr : list.c_str())) return false;
  const bool real = UserChoseDriver() || !IsVirtualDriver(SDL_GetCurrentVideoDriver());
  // The start left standing for a real display is what makes Create see wasInit and use the
  // running driver.
  if (!real || !keepStarted) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  return real;
}

std::unique_ptr<GlContext> GlContext::Create(const ContextOptions& options) {
  const bool offscreen = options.mode == ContextMode::Offscreen;
  const bool wasInit = SDL_WasInit(SDL_INIT_VIDEO) != 0;
  bool ok = true;
  if (offscreen) {
    // Offscreen works with or without a display; if video already runs on a real
    // display a hidden window serves the same purpose.
    ok = InitVideo(wasInit || UserChoseDriver() ? nullptr : "offscreen");
  } else {
    ok = InitVideo(wasInit || UserChoseDriver() ? nullptr : RealDriverList().c_str());
    // Video may already have been running on a virtual driver, where InitVideo succeeds without
    // opening a display; that start is given back here.
    if (ok && !UserChoseDriver() && IsVirtualDriver(SDL_GetCurrentVideoDriver())) {
      SDL_QuitSubSystem(SDL_INIT_VIDEO);
      ok = false;
    }
    if (!ok) {
      LogError(kNoDisplayMessage);
      return nullptr;
    }
  }
  if (!ok) {
    LogError(Cat("gl: cannot start SDL video: ", SDL_GetError()));
    return nullptr;
  }

  const bool es = options.api == GlApi::Es30;
  // Attributes are global to SDL and are read when the window and context are made, so leftovers
  // go first and all are set before SDL_CreateWindow.
  SDL_GL_ResetAttributes();
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, es ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, es ? 0 : 3);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  // The renderer keeps its own depth buffer in its framebuffer.
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);

  // Each side falls back by itself: 0 x 600 becomes 1280 x 600.
  int width = options.width > 0 ? options.width : 1280;
  int height = options.height > 0 ? options.height : 720;
  if (width != options.width || height != options.height) {
    LogWarning(Cat("gl: window size ", options.width, "x", options.height, " is invalid; using ",
                   width, "x", height));
  }
  int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED;
  if (options.place) options.place(x, y, width, height);
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
  if (offscreen) flags |= SDL_WINDOW_HIDDEN;
  else if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;

  // make_unique cannot reach the private constructor. From here an early return runs the
  // destructor, which gives video back.
  std::unique_ptr<GlContext> out(new GlContext());
  out->offscreen_ = offscreen;
  out->es_ = es;
  out->driver_ = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
  out->window_ = SDL_CreateWindow(options.title.c_str(), x, y, width, height, flags);
  if (out->window_ == nullptr) {
    LogError(Cat("gl: cannot create a window (", out->driver_, "): ", SDL_GetError()));
    return nullptr;  // the destructor releases SDL video
  }
  out->context_ = SDL_GL_CreateContext(out->window_);
  if (out->context_ == nullptr) {
    LogError(Cat("gl: cannot create an OpenGL ", es ? "ES 3.0" : "3.3 core", " context (", out->driver_,
                 "): ", SDL_GetError()));
    return nullptr;
  }
  // The context must be current before the swap interval and the glGetString calls below, which
  // act on the current one.
  SDL_GL_MakeCurrent(out->window_, out->context_);
  if (!offscreen) SDL_GL_SetSwapInterval(options.vsync ? 1 : 0);
  const auto text = [](GLenum what) {
    const auto* s = reinterpret_cast<const char*>(glGetString(what));
    return std::string(s != nullptr ? s : "?");
  };
  out->version_ = text(GL_VERSION);
  out->renderer_ = text(GL_RENDERER);
  LogInfo(Cat("gl: ", out->version_, " on ", out->renderer_, " (", out->driver_,
              offscreen ? ", offscreen)" : ")"));
  return out;
}

// The context goes before its window, and video last. The quit runs even when the window was never
// made, as Create had started video by then.
GlContext::~GlContext() {
  if (context_ != nullptr) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
  if (window_ != nullptr) SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

glm::ivec2 GlContext::WindowSize() const {
  glm::ivec2 size(0);
  SDL_GetWindowSize(window_, &size.x, &size.y);
  return size;
}

glm::ivec2 GlContext::DrawableSize() const {
  glm::ivec2 size(0);
  SDL_GL_GetDrawableSize(window_, &size.x, &size.y);
  return size;
}

void GlContext::Swap() { SDL_GL_SwapWindow(window_); }

void GlContext::MakeCurrent() { SDL_GL_MakeCurrent(window_, static_cast<SDL_GLContext>(context_)); }

}  // namespace eng::gl
