#pragma once
// The window front end's own settings, in "desktop_settings.json" in the data
// folder beside the game's preference store (same format and the same safe
// writes: a temporary file renamed over the old one, a corrupt file kept aside),
// but a file of its own, so none of the game's keys is touched. Keys:
//
//   window.x, window.y, window.width, window.height  the windowed placement (window units)
//   window.display                                  the display it was on
//   window.fullscreen, window.maximized             0 or 1
//   graphics.antiAliasing                           0 (off), 1 (FXAA), 2 or 4 samples
//   graphics.resolutionScale                        50..100 (percent)
//   graphics.vsync                                  0 or 1
//
// Changes reach the file half a second after the last one (a window dragged
// across the screen is written once) and at the end of the session.
#include <filesystem>
#include <memory>

#include "engine/prefs/pref_store.h"

namespace app::frontend {

inline constexpr const char* kDesktopSettingsFile = "desktop_settings.json";

// Loaded from `dataDir` (kept in memory only when it is empty), writing behind.
std::unique_ptr<eng::PrefStore> OpenDesktopSettings(const std::filesystem::path& dataDir);

}  // namespace app::frontend
