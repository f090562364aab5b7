#pragma once
// Where the window was and how big, whether it was fullscreen: remembered in the
// front end's settings file (desktop_settings.h) and restored at the next start,
// kept on a display that exists. F11 and Alt+Enter toggle borderless fullscreen
// on the display the window is on; leaving it puts the window back where it was.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/prefs/pref_store.h"

struct SDL_Window;
union SDL_Event;

namespace app::frontend {

struct WindowPlacement {
  bool positioned = false;  // x and y are known (else the window is centred)
  int x = 0, y = 0;         // window units, SDL's global desktop coordinates
  int width = 1280, height = 720;
  int display = 0;
  bool fullscreen = false;
  bool maximized = false;
  friend bool operator==(const WindowPlacement&, const WindowPlacement&) = default;
};

struct DisplayArea {
  int x = 0, y = 0, width = 0, height = 0;  // the usable part (no task bar)
};

// The smallest windowed size restored; a stored size below it is raised.
inline constexpr int kMinWindowWidth = 480;
inline constexpr int kMinWindowHeight = 270;

// The stored placement, or one of `width` x `height`, centred, for a first start.
// Values of the wrong type or out of range are noted in `problems`.
WindowPlacement LoadPlacement(const eng::PrefStore& store, int width, int height, std::string* problems = nullptr);
void SavePlacement(eng::PrefStore& store, const WindowPlacement& p);

// Keeps a placement on one of `displays`: the display its centre lies on, else the
// one it names, else the first. It is made no larger than that display and moved
// wholly onto it. `note` says what changed, empty when nothing did. With no
// displays it is returned as it is.
WindowPlacement FitToDisplays(WindowPlacement p, const std::vector<DisplayArea>& displays, std::string* note = nullptr);
// The usable bounds of every display SDL sees (video must be running).
std::vector<DisplayArea> CurrentDisplays();

class WindowState {
 public:
  // Applies the fullscreen and maximised choice of `placement` (its position and
  // size were given at window creation).
  WindowState(SDL_Window* window, eng::PrefStore& store, const WindowPlacement& placement);

  // Window moves and resizes while windowed are remembered.
  void Handle(const SDL_Event& event);
  void SetFullscreen(bool on);
  void ToggleFullscreen() { SetFullscreen(!placement_.fullscreen); }
  bool fullscreen() const { return placement_.fullscreen; }
  // Takes the window's size and place now, while windowed (not every driver
  // reports a move).
  void Remember();
  // At the end of a run: Remember(), unless the window is still exactly as this start
  // placed it (the next start places it the same way). An untouched first run then
  // writes no settings file on its way out, which costs an fsync.
  void RememberIfMoved();
  const WindowPlacement& placement() const { return placement_; }

 private:
  struct Geometry {
    int x = 0, y = 0, width = 0, height = 0, display = 0;
    uint32_t flags = 0;  // the fullscreen, maximised and minimised ones
    bool operator==(const Geometry&) const = default;
  };
  Geometry Read() const;

  SDL_Window* window_;
  eng::PrefStore& store_;
  WindowPlacement placement_;
  Geometry asPlaced_;
};

}  // namespace app::frontend
