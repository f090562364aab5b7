/*
 * Carries the window's placement from one run to the next. LoadPlacement reads it from the store,
 * FitToDisplays pulls it onto a display that exists, and WindowState applies fullscreen or
 * maximised to the live window, then writes changes back through SavePlacement. placement_ holds
 * the windowed size and position even while the window is fullscreen or maximised, because that is
 * what it returns to, so those states do not overwrite them.
 */
#include "app/frontend/window_state.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include <SDL2/SDL.h>

#include "engine/core/log.h"

namespace app::frontend {
namespace {

constexpr const char* kX = "window.x";
constexpr const char* kY = "window.y";
constexpr const char* kWidth = "window.width";
constexpr const char* kHeight = "window.height";
constexpr const char* kDisplay = "window.display";
constexpr const char* kFullscreen = "window.fullscreen";
constexpr const char* kMaximized = "window.maximized";

// Far beyond any desktop: a stored value past it is damage, not a placement.
constexpr int kCoordinateLimit = 1 << 20;

void Note(std::string* out, const std::string& what) {
  if (!out) return;
  if (!out->empty()) *out += "; ";
  *out += what;
}

// A missing value is silent and a value of another type is noted; both give nullopt, and the
// caller keeps its default.
std::optional<int> ReadInt(const eng::PrefStore& store, const char* key, std::string* problems) {
  const std::optional<eng::PrefValue> v = store.Get(key);
  if (!v) return std::nullopt;
  if (const auto* i = std::get_if<int32_t>(&*v)) return *i;
  Note(problems, eng::Cat(key, " is not a whole number"));
  return std::nullopt;
}

// The right and bottom edges are outside: a display at 0, 1920 wide, ends at 1919, so x = 1920
// belongs to its neighbour.
bool Overlaps(const DisplayArea& d, int x, int y) { return x >= d.x && x < d.x + d.width && y >= d.y && y < d.y + d.height; }

}  // namespace

WindowPlacement LoadPlacement(const eng::PrefStore& store, int width, int height, std::string* problems) {
  WindowPlacement p;
  p.width = width;
  p.height = height;
  const auto w = ReadInt(store, kWidth, problems);
  const auto h = ReadInt(store, kHeight, problems);
  // Width and height count only as a pair, as do x and y below; half a pair is ignored. A stored
  // 300x200 is raised to 480x270.
  if (w && h) {
    if (*w > 0 && *h > 0 && *w < kCoordinateLimit && *h < kCoordinateLimit) {
      p.width = std::max(*w, kMinWindowWidth);
      p.height = std::max(*h, kMinWindowHeight);
    } else {
      Note(problems, eng::Cat("window size ", *w, "x", *h, " is not a size"));
    }
  }
  const auto x = ReadInt(store, kX, problems);
  const auto y = ReadInt(store, kY, problems);
  if (x && y) {
    // Negative coordinates are valid: a display left of the main one has them.
    if (std::abs(*x) < kCoordinateLimit && std::abs(*y) < kCoordinateLimit) {
      p.positioned = true;
      p.x = *x;
      p.y = *y;
    } else {
      Note(problems, eng::Cat("window position ", *x, ",", *y, " is off any desktop"));
    }
  }
  if (const auto d = ReadInt(store, kDisplay, problems)) p.display = std::max(0, *d);
  if (const auto f = ReadInt(store, kFullscreen, problems)) p.fullscreen = *f == 1;
  if (const auto m = ReadInt(store, kMaximized, problems)) p.maximized = *m == 1;
  return p;
}

void SavePlacement(eng::PrefStore& store, const WindowPlacement& p) {
  // An unknown position is not written as 0,0, which would come back as a real place.
  if (p.positioned) {
    store.SetInt(kX, p.x);
    store.SetInt(kY, p.y);
  }
  store.SetInt(kWidth, p.width);
  store.SetInt(kHeight, p.height);
  store.SetInt(kDisplay, p.display);
  store.SetInt(kFullscreen, p.fullscreen ? 1 : 0);
  store.SetInt(kMaximized, p.maximized ? 1 : 0);
}

WindowPlacement FitToDisplays(WindowPlacement p, const std::vector<DisplayArea>& displays, std::string* note) {
  if (note) note->clear();
  if (displays.empty()) return p;
  int index = -1;
  if (p.positioned) {
    for (std::size_t i = 0; i < displays.size(); ++i) {
      // The centre decides, not the corner: at x = 1800 and 1280 wide the centre is 2440, so with
      // two 1920-wide displays side by side the second is chosen.
      if (Overlaps(displays[i], p.x + p.width / 2, p.y + p.height / 2)) {
        index = static_cast<int>(i);
        break;
      }
    }
  }
  if (index < 0) {
    if (p.display >= 0 && p.display < static_cast<int>(displays.size())) {
      index = p.display;
    } else {
      Note(note, eng::Cat("display ", p.display, " is gone; using the first"));
      index = 0;
    }
  }
  const DisplayArea& d = displays[static_cast<std::size_t>(index)];
  p.display = index;
  // The lower bound shrinks with the display, since std::clamp needs low <= high: a 400-wide
  // display gives 400 to 400, not 480 to 400.
  const int w = std::clamp(p.width, std::min(kMinWindowWidth, d.width), std::max(d.width, 1));
  const int h = std::clamp(p.height, std::min(kMinWindowHeight, d.height), std::max(d.height, 1));
  if (w != p.width || h != p.height) Note(note, eng::Cat("size ", p.width, "x", p.height, " made ", w, "x", h));
  p.width = w;
  p.height = h;
  if (p.positioned) {
    // Runs after the size is fitted, so on a display with a real area the upper bound is not below
    // the lower. On a display from 0 to 1920, a window 1280 wide at 1800 moves to 640.
    const int x = std::clamp(p.x, d.x, d.x + d.width - w);
    const int y = std::clamp(p.y, d.y, d.y + d.height - h);
    if (x != p.x || y != p.y) Note(note, eng::Cat("position ", p.x, ",", p.y, " moved to ", x, ",", y));
    p.x = x;
    p.y = y;
  }
  return p;
}

std::vector<DisplayArea> CurrentDisplays() {
  std::vector<DisplayArea> out;
  const int n = SDL_GetNumVideoDisplays();
  for (int i = 0; i < n; ++i) {
    SDL_Rect r{};
    // The full bounds are asked for only if the usable ones fail; a display that gives neither is
    // left out.
    if (SDL_GetDisplayUsableBounds(i, &r) != 0 && SDL_GetDisplayBounds(i, &r) != 0) continue;
    if (r.w > 0 && r.h > 0) out.push_back(DisplayArea{r.x, r.y, r.w, r.h});
  }
  return out;
}

WindowState::WindowState(SDL_Window* window, eng::PrefStore& store, const WindowPlacement& placement)
    : window_(window), store_(store), placement_(placement) {
  // SDL's offscreen driver sizes a fullscreen window only once it is shown; it shows
  // nothing anyway, and its screenshots should see what a player would.
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver && std::strcmp(driver, "offscreen") == 0) SDL_ShowWindow(window_);
  if (placement_.maximized && !placement_.fullscreen) SDL_MaximizeWindow(window_);
  if (placement_.fullscreen) {
    // Cleared first, or SetFullscreen would see no change and return at once.
    placement_.fullscreen = false;
    SetFullscreen(true);
  }
  // Read last, so the changes made above belong to the baseline that RememberIfMoved compares
  // with.
  asPlaced_ = Read();
}

WindowState::Geometry WindowState::Read() const {
  Geometry g;
  SDL_GetWindowPosition(window_, &g.x, &g.y);
  SDL_GetWindowSize(window_, &g.width, &g.height);
  g.display = SDL_GetWindowDisplayIndex(window_);
  // Other flags, such as input focus, change without the window moving and would make
  // RememberIfMoved see a difference.
  g.flags = SDL_GetWindowFlags(window_) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_MAXIMIZED |
                                           SDL_WINDOW_MINIMIZED);
  return g;
}

void WindowState::RememberIfMoved() {
  if (Read() != asPlaced_) Remember();
}

void WindowState::SetFullscreen(bool on) {
  if (on == placement_.fullscreen) return;
  if (on) {
    Remember();  // the windowed placement to come back to
    // Set only after Remember, which returns early once this is true. It goes back to false if SDL
    // refuses.
    placement_.fullscreen = true;
    if (SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
      eng::LogWarning(eng::Cat("frontend: cannot go fullscreen: ", SDL_GetError()));
      placement_.fullscreen = false;
    } else {
      eng::LogInfo(eng::Cat("frontend: fullscreen on display ", SDL_GetWindowDisplayIndex(window_)));
    }
  } else {
    placement_.fullscreen = false;
    SDL_SetWindowFullscreen(window_, 0);
    // Back where it was: not every driver restores the windowed size by itself.
    if (!placement_.maximized) {
      SDL_SetWindowSize(window_, placement_.width, placement_.height);
      if (placement_.positioned) SDL_SetWindowPosition(window_, placement_.x, placement_.y);
    }
    eng::LogInfo(eng::Cat("frontend: windowed, ", placement_.width, "x", placement_.height));
  }
  SavePlacement(store_, placement_);
}

void WindowState::Remember() {
  const Uint32 flags = SDL_GetWindowFlags(window_);
  const bool maximized = (flags & SDL_WINDOW_MAXIMIZED) != 0;
  // SDL_WINDOW_FULLSCREEN_DESKTOP contains this bit, so the test covers both kinds of fullscreen.
  if (placement_.fullscreen || (flags & SDL_WINDOW_FULLSCREEN) != 0) return;
  placement_.maximized = maximized;
  // While maximised or minimised, the last ordinary size and position stay stored, ready for when
  // the window is restored.
  if (!maximized && (flags & SDL_WINDOW_MINIMIZED) == 0) {
    int w = 0, h = 0, x = 0, y = 0;
    SDL_GetWindowSize(window_, &w, &h);
    SDL_GetWindowPosition(window_, &x, &y);
    if (w > 0 && h > 0) {
      placement_.width = w;
      placement_.height = h;
    }
    placement_.x = x;
    placement_.y = y;
    placement_.positioned = true;
  }
  const int display = SDL_GetWindowDisplayIndex(window_);
  if (display >= 0) placement_.display = display;
  SavePlacement(store_, placement_);
}

void WindowState::Handle(const SDL_Event& e) {
  if (e.type != SDL_WINDOWEVENT || e.window.windowID != SDL_GetWindowID(window_)) return;
  switch (e.window.event) {
    case SDL_WINDOWEVENT_MOVED:
    // SDL sends SIZE_CHANGED for resizes by the user and by code alike.
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_MAXIMIZED:
    case SDL_WINDOWEVENT_RESTORED: Remember(); break;
    default: break;
  }
}

}  // namespace app::frontend
