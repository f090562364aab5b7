#pragma once
// SDL events into the game: mouse and touch as UI pointers (in drawable pixels),
// text input for a focused field, arrows/WASD/space into the keyboard driving
// source, Esc as the pause button, focus and minimise as the application's focus
// and pause notifications, and the close button.
#include <cstdint>
#include <vector>

#include <glm/vec2.hpp>

#include "app/frontend/keyboard_driving.h"

union SDL_Event;
struct SDL_Window;

namespace eng {
class Engine;
}

namespace app::frontend {

class WindowInput {
 public:
  WindowInput(eng::Engine& engine, SDL_Window* window);

  void Handle(const SDL_Event& event);
  // After the frame's events: the keyboard's driving axes go to the game, and SDL's
  // text input follows whether a field has the focus.
  void Apply();
  bool closeRequested() const { return closeRequested_; }
  // Set when F12 asked for a screenshot; reading clears it.
  bool TakeScreenshotRequest();
  const KeyboardDriving& keyboard() const { return keys_; }

 private:
  glm::vec2 PointerPosition(int windowX, int windowY) const;
  int FingerPointer(int64_t finger, bool create);
  void LoseFocus();
  // A press on an advert of the SDK stand-in; true when an advert took it.
  bool PressAdvert(glm::vec2 p);
  // A full-screen advert is up: the game hears no pointer or key.
  bool AdvertUp() const;

  eng::Engine& engine_;
  SDL_Window* window_;
  KeyboardDriving keys_;
  std::vector<int64_t> fingers_;  // index + 1 is the UI pointer id
  bool closeRequested_ = false;
  bool screenshotRequested_ = false;
  bool textInputOn_ = false;
  bool minimised_ = false;
  bool advertWasUp_ = false;
};

}  // namespace app::frontend
