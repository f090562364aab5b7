#pragma once
// SDL events into the game: mouse and touch as UI pointers (in drawable pixels),
// text input for a focused field, arrows/WASD/space into the keyboard driving
// source, Esc as the pause button, focus and minimise as the application's focus
// and pause notifications, and the close button. Gamepads (gamepad.h) drive and
// move a focus ring through the menus; of the keyboard and the pads, whichever
// was used last drives, and the on-screen pedals hide while a pad does until
// touch or the mouse is used again. F11 / Alt+Enter and F3 are asked of the
// session (fullscreen, the frame readout).
#include <cstdint>
#include <optional>
#include <vector>

#include <glm/vec2.hpp>

#include "app/frontend/keyboard_driving.h"
#include "app/frontend/onscreen_controls.h"
#include "engine/ui/focus_navigation.h"

union SDL_Event;
struct SDL_Window;

namespace eng {
class Engine;
}

namespace app::frontend {

class Gamepads;

// Which of the two drives.
enum class DrivingDevice { Keyboard, Gamepad };

// A point in window units (what SDL's mouse events carry) in drawable pixels (what
// the renderer and the UI use): they differ on a scaled high-DPI display.
glm::vec2 WindowToDrawable(glm::vec2 p, glm::ivec2 windowSize, glm::ivec2 drawableSize);

class WindowInput {
 public:
  // `pads` may be null (no game-controller support); it outlives this.
  WindowInput(eng::Engine& engine, SDL_Window* window, Gamepads* pads = nullptr);

  void Handle(const SDL_Event& event);
  // After the frame's events: the keyboard's driving axes go to the game, and SDL's
  // text input follows whether a field has the focus.
  void Apply();
  bool closeRequested() const { return closeRequested_; }
  // Set when F12 asked for a screenshot; reading clears it.
  bool TakeScreenshotRequest();
  // F11 or Alt+Enter / F3 since the last call; reading clears it.
  bool TakeFullscreenRequest();
  bool TakeReadoutRequest();
  const KeyboardDriving& keyboard() const { return keys_; }
  void SetGamepads(Gamepads* pads) { pads_ = pads; }
  DrivingDevice drivingDevice() const { return device_; }
  bool onScreenControlsHidden() const { return onScreen_.hidden(); }
  // The focused widget's rectangle while the focus ring shows.
  std::optional<eng::ui::Rect> FocusRing() const;
  const eng::ui::FocusNavigator& focus() const { return nav_; }

 private:
  glm::vec2 PointerPosition(int windowX, int windowY) const;
  int FingerPointer(int64_t finger, bool create);
  void LoseFocus();
  // A press on an advert of the SDK stand-in; true when an advert took it.
  bool PressAdvert(glm::vec2 p);
  // A full-screen advert is up: the game hears no pointer or key.
  bool AdvertUp() const;
  void HandlePad(const SDL_Event& e);
  void PointerUsed();

  eng::Engine& engine_;
  SDL_Window* window_;
  Gamepads* pads_;
  KeyboardDriving keys_;
  eng::ui::FocusNavigator nav_;
  OnScreenControls onScreen_;
  DrivingDevice device_ = DrivingDevice::Keyboard;
  bool ringVisible_ = false;
  bool pointerSincePad_ = false;
  bool fullscreenRequested_ = false;
  bool readoutRequested_ = false;
  std::vector<int64_t> fingers_;  // index + 1 is the UI pointer id
  bool closeRequested_ = false;
  bool screenshotRequested_ = false;
  bool textInputOn_ = false;
  bool minimised_ = false;
  bool advertWasUp_ = false;
};

}  // namespace app::frontend
