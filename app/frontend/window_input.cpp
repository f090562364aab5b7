#include "app/frontend/window_input.h"

#include <algorithm>

#include <SDL2/SDL.h>

#include "app/frontend/pause_key.h"
#include "engine/core/engine.h"
#include "engine/ui/ui_system.h"
#include "services/ads/ad_overlay.h"
#include "services/vehicle/driving_input.h"

namespace app::frontend {
namespace {

DriveKey DriveKeyFor(SDL_Scancode code) {
  switch (code) {
    case SDL_SCANCODE_UP:
    case SDL_SCANCODE_W: return DriveKey::Ahead;
    case SDL_SCANCODE_DOWN:
    case SDL_SCANCODE_S: return DriveKey::Back;
    case SDL_SCANCODE_LEFT:
    case SDL_SCANCODE_A: return DriveKey::Left;
    case SDL_SCANCODE_RIGHT:
    case SDL_SCANCODE_D: return DriveKey::Right;
    case SDL_SCANCODE_SPACE: return DriveKey::Handbrake;
    default: return DriveKey::Count;
  }
}

}  // namespace

WindowInput::WindowInput(eng::Engine& engine, SDL_Window* window) : engine_(engine), window_(window) {
  // SDL starts text input with the video system; keys should drive until a field is focused.
  SDL_StopTextInput();
}

glm::vec2 WindowInput::PointerPosition(int windowX, int windowY) const {
  int ww = 0, wh = 0, dw = 0, dh = 0;
  SDL_GetWindowSize(window_, &ww, &wh);
  SDL_GL_GetDrawableSize(window_, &dw, &dh);
  const float sx = ww > 0 ? static_cast<float>(dw) / static_cast<float>(ww) : 1.f;
  const float sy = wh > 0 ? static_cast<float>(dh) / static_cast<float>(wh) : 1.f;
  return {static_cast<float>(windowX) * sx, static_cast<float>(windowY) * sy};
}

int WindowInput::FingerPointer(int64_t finger, bool create) {
  auto it = std::find(fingers_.begin(), fingers_.end(), finger);
  if (it != fingers_.end()) return static_cast<int>(it - fingers_.begin()) + 1;
  if (!create) return -1;
  // Reuse a free slot so ids stay small.
  it = std::find(fingers_.begin(), fingers_.end(), int64_t{-1});
  if (it != fingers_.end()) {
    *it = finger;
    return static_cast<int>(it - fingers_.begin()) + 1;
  }
  fingers_.push_back(finger);
  return static_cast<int>(fingers_.size());
}

void WindowInput::LoseFocus() {
  keys_.ReleaseAll();
  eng::ui::UiSystem::Of(engine_).CancelAllPointers();
  std::fill(fingers_.begin(), fingers_.end(), int64_t{-1});
}

bool WindowInput::AdvertUp() const {
  const auto* sdk = engine_.GetModule<svc::ads::MediationSdk>();
  return sdk && svc::ads::AdvertTakesPointer(*sdk);
}

bool WindowInput::PressAdvert(glm::vec2 p) {
  auto* sdk = engine_.GetModule<svc::ads::MediationSdk>();
  if (!sdk) return false;
  int dw = 0, dh = 0;
  SDL_GL_GetDrawableSize(window_, &dw, &dh);
  return svc::ads::PressAdvertAt(*sdk, p.x, p.y, static_cast<float>(dw), static_cast<float>(dh));
}

void WindowInput::Handle(const SDL_Event& e) {
  auto& ui = eng::ui::UiSystem::Of(engine_);
  switch (e.type) {
    case SDL_QUIT: closeRequested_ = true; break;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE: closeRequested_ = true; break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
          LoseFocus();
          if (engine_.app().focused()) engine_.app().NotifyFocus(false);
          break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
          if (!engine_.app().focused()) engine_.app().NotifyFocus(true);
          break;
        case SDL_WINDOWEVENT_MINIMIZED:
          minimised_ = true;
          LoseFocus();
          if (!engine_.app().paused()) engine_.app().NotifyPause(true);
          break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
          if (minimised_ && engine_.app().paused()) engine_.app().NotifyPause(false);
          minimised_ = false;
          break;
        default: break;
      }
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      // Touches arrive as finger events too; their mouse copies would tap twice.
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
      if (e.type == SDL_MOUSEBUTTONDOWN && PressAdvert(PointerPosition(e.button.x, e.button.y))) break;
      if (AdvertUp()) break;
      if (e.type == SDL_MOUSEBUTTONDOWN) ui.PointerDown(PointerPosition(e.button.x, e.button.y), 0);
      else ui.PointerUp(PointerPosition(e.button.x, e.button.y), 0);
      break;
    case SDL_MOUSEMOTION:
      if (e.motion.which != SDL_TOUCH_MOUSEID && !AdvertUp()) ui.PointerMove(PointerPosition(e.motion.x, e.motion.y), 0);
      break;
    case SDL_MOUSEWHEEL: {
      if (e.wheel.which == SDL_TOUCH_MOUSEID) break;
      int x = 0, y = 0;
      SDL_GetMouseState(&x, &y);
      const float flip = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.f : 1.f;
      ui.Scroll(PointerPosition(x, y), glm::vec2(static_cast<float>(e.wheel.x), static_cast<float>(e.wheel.y)) * flip);
      break;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      int dw = 0, dh = 0;
      SDL_GL_GetDrawableSize(window_, &dw, &dh);
      const glm::vec2 p(e.tfinger.x * static_cast<float>(dw), e.tfinger.y * static_cast<float>(dh));
      if (e.type == SDL_FINGERDOWN && PressAdvert(p)) break;
      if (AdvertUp()) break;
      const int id = FingerPointer(e.tfinger.fingerId, e.type == SDL_FINGERDOWN);
      if (id < 0) break;
      if (e.type == SDL_FINGERDOWN) ui.PointerDown(p, id);
      else if (e.type == SDL_FINGERMOTION) ui.PointerMove(p, id);
      else {
        ui.PointerUp(p, id);
        fingers_[static_cast<std::size_t>(id - 1)] = -1;
      }
      break;
    }
    case SDL_TEXTINPUT:
      if (ui.wantsTextInput()) ui.TextInput(e.text.text);
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      const bool down = e.type == SDL_KEYDOWN;
      const SDL_Scancode code = e.key.keysym.scancode;
      if (down && ui.wantsTextInput()) {
        if (code == SDL_SCANCODE_BACKSPACE) ui.Backspace();
        else if (code == SDL_SCANCODE_RETURN || code == SDL_SCANCODE_KP_ENTER) ui.Enter();
        else if (code == SDL_SCANCODE_ESCAPE) ui.ClearFocus();
        break;  // typing does not drive
      }
      if (down && e.key.repeat != 0) break;
      if (AdvertUp()) {
        // Esc works as the close button once the advert allows it.
        auto* sdk = engine_.GetModule<svc::ads::MediationSdk>();
        if (down && code == SDL_SCANCODE_ESCAPE && sdk->CloseAllowed()) sdk->CloseFullscreen();
        if (down && code == SDL_SCANCODE_F12) screenshotRequested_ = true;
        break;
      }
      if (down && code == SDL_SCANCODE_ESCAPE) {
        PressPauseKey(engine_);
        break;
      }
      if (down && code == SDL_SCANCODE_F12) {
        screenshotRequested_ = true;
        break;
      }
      keys_.Set(DriveKeyFor(code), down);
      break;
    }
    default: break;
  }
}

void WindowInput::Apply() {
  // A full-screen advert coming up lets go of every key and pointer the game held.
  const bool advertUp = AdvertUp();
  if (advertUp && !advertWasUp_) LoseFocus();
  advertWasUp_ = advertUp;
  svc::DrivingInput::Of(svc::InputSource::Keyboard) = keys_.Axes();
  const bool wants = eng::ui::UiSystem::Of(engine_).wantsTextInput();
  if (wants != textInputOn_) {
    textInputOn_ = wants;
    if (wants) SDL_StartTextInput();
    else SDL_StopTextInput();
  }
}

bool WindowInput::TakeScreenshotRequest() {
  const bool r = screenshotRequested_;
  screenshotRequested_ = false;
  return r;
}

}  // namespace app::frontend
