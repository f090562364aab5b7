/*
 * Translates SDL events into UI pointer calls, text editing, driving keys and pad navigation.
 * Handle takes one event at a time and mostly changes state: held keys, finger slots, the device
 * last used, request flags. Apply then runs after the frame's events and publishes that state to
 * the driving inputs, the on-screen controls, the focus ring and SDL's text input. A full-screen
 * advert stands in front of the game, so presses, keys and pad actions are checked against it
 * before they go further.
 */
#include "app/frontend/window_input.h"

#include <algorithm>
#include <cstdlib>

#include <SDL2/SDL.h>

#include "app/frontend/gamepad.h"
#include "app/frontend/pause_key.h"
#include "engine/core/engine.h"
#include "engine/ui/ui_system.h"
#include "services/ads/ad_overlay.h"
#include "services/vehicle/driving_input.h"

namespace app::frontend {
namespace {

// Works on scancodes, which name key positions, so WASD keeps its place whatever the layout. Count
// means the key does not drive; Handle passes it on to keys_.Set too, so Set has to accept it.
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

WindowInput::WindowInput(eng::Engine& engine, SDL_Window* window, Gamepads* pads)
    : engine_(engine), window_(window), pads_(pads), nav_(engine), onScreen_(engine) {
  // A panel's close button in its corner is a poor place for the focus to start.
  nav_.passOver = [](const eng::ui::Selectable& s) {
    const auto* b = dynamic_cast<const eng::ui::Button*>(&s);
    return b && ClosesAPanel(*b);
  };
  // SDL starts text input with the video system; keys should drive until a field is focused.
  SDL_StopTextInput();
}

// Each axis scales by drawable over window: in a 1280x720 window with a 2560x1440 drawable, (100,
// 50) becomes (200, 100). A zero window size gives a factor of 1 instead of a division by zero.
glm::vec2 WindowToDrawable(glm::vec2 p, glm::ivec2 windowSize, glm::ivec2 drawableSize) {
  const float sx = windowSize.x > 0 ? static_cast<float>(drawableSize.x) / static_cast<float>(windowSize.x) : 1.f;
  const float sy = windowSize.y > 0 ? static_cast<float>(drawableSize.y) / static_cast<float>(windowSize.y) : 1.f;
  return {p.x * sx, p.y * sy};
}

glm::vec2 WindowInput::PointerPosition(int windowX, int windowY) const {
  glm::ivec2 window(0), drawable(0);
  SDL_GetWindowSize(window_, &window.x, &window.y);
  SDL_GL_GetDrawableSize(window_, &drawable.x, &drawable.y);
  return WindowToDrawable({static_cast<float>(windowX), static_cast<float>(windowY)}, window, drawable);
}

// Pointer 0 is the mouse, so fingers count from 1 by slot. With fingers_ at {-1, 42}, finger 7
// takes the first slot and gets id 1, while 42 keeps id 2. Without `create` an unknown finger
// gives -1, so the rest of a touch that an advert took or LoseFocus forgot is dropped.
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

// The matching releases may not reach this window, so whatever is held is let go now; otherwise a
// drive key could stay down. A finger still touching afterwards is unknown and is ignored until it
// presses again.
void WindowInput::LoseFocus() {
  keys_.ReleaseAll();
  if (pads_) pads_->ReleaseAll();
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
          // RESTORED also arrives when a maximised window shrinks back; minimised_ keeps that from
          // resuming a game paused for another reason.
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
      if (e.type == SDL_MOUSEBUTTONDOWN) PointerUsed();
      // The advert gets the press before AdvertUp() is asked: a press that closes it could leave
      // AdvertUp() false, and the same click would then land on the game beneath.
      if (e.type == SDL_MOUSEBUTTONDOWN && PressAdvert(PointerPosition(e.button.x, e.button.y))) break;
      if (AdvertUp()) break;
      if (e.type == SDL_MOUSEBUTTONDOWN) ui.PointerDown(PointerPosition(e.button.x, e.button.y), 0);
      else ui.PointerUp(PointerPosition(e.button.x, e.button.y), 0);
      break;
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID) break;
      // A nudge of the desk is not use; a real move of the mouse is.
      if (std::abs(e.motion.xrel) + std::abs(e.motion.yrel) >= 6) PointerUsed();
      if (!AdvertUp()) ui.PointerMove(PointerPosition(e.motion.x, e.motion.y), 0);
      break;
    case SDL_MOUSEWHEEL: {
      if (e.wheel.which == SDL_TOUCH_MOUSEID) break;
      int x = 0, y = 0;
      // The wheel event's x and y are scroll amounts, so the place comes from the mouse state. A
      // flipped wheel reports opposite signs: y = -1 becomes 1 again.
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
      // SDL gives finger positions as fractions of the window, so they scale straight to drawable
      // pixels: 0.5 across 1920 is 960.
      const glm::vec2 p(e.tfinger.x * static_cast<float>(dw), e.tfinger.y * static_cast<float>(dh));
      if (e.type == SDL_FINGERDOWN) PointerUsed();
      if (e.type == SDL_FINGERDOWN && PressAdvert(p)) break;
      if (AdvertUp()) break;
      const int id = FingerPointer(e.tfinger.fingerId, e.type == SDL_FINGERDOWN);
      if (id < 0) break;
      if (e.type == SDL_FINGERDOWN) ui.PointerDown(p, id);
      else if (e.type == SDL_FINGERMOTION) ui.PointerMove(p, id);
      else {
        ui.PointerUp(p, id);
        // Freed only after PointerUp has used the id. The slot stays in the vector, since erasing
        // it would shift the ids of fingers still down.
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
      // Window keys work whatever has the keyboard.
      const bool enter = code == SDL_SCANCODE_RETURN || code == SDL_SCANCODE_KP_ENTER;
      // Comes before the text field's keys, or Alt+Enter would act as Enter in the field. Repeats
      // are swallowed without a new request, so holding the key does not flip the window back and
      // forth.
      if (down && (code == SDL_SCANCODE_F11 || (enter && (e.key.keysym.mod & KMOD_ALT) != 0))) {
        if (e.key.repeat == 0) fullscreenRequested_ = true;
        break;
      }
      if (down && code == SDL_SCANCODE_F3) {
        if (e.key.repeat == 0) readoutRequested_ = true;
        break;
      }
      // Only presses stop here. A release goes on towards keys_.Set, so a drive key held when the
      // field took the focus can still come up. Repeats are let in, which keeps a held Backspace
      // deleting.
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
        // AdvertUp() is true only with the SDK module present, so sdk is not null here.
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
      const DriveKey key = DriveKeyFor(code);
      // Only the press of a drive key hands driving back to the keyboard; F12, Esc or a release
      // leaves the pad in charge.
      if (down && key != DriveKey::Count) {
        device_ = DrivingDevice::Keyboard;
        ringVisible_ = false;
      }
      keys_.Set(key, down);
      break;
    }
    default:
      HandlePad(e);
      break;
  }
}

// Leaves device_ alone: a pad goes on driving while Apply brings the on-screen controls back.
void WindowInput::PointerUsed() {
  pointerSincePad_ = true;
  ringVisible_ = false;
}

// `handled` is enough to notice that no pad is left; only `used` makes the pad the driving device
// and lets Apply hide the on-screen controls again.
void WindowInput::HandlePad(const SDL_Event& e) {
  if (!pads_) return;
  const Gamepads::Result r = pads_->Handle(e);
  // The last pad unplugged: the keyboard drives again and the pedals come back.
  if (r.handled && pads_->count() == 0) device_ = DrivingDevice::Keyboard;
  if (!r.used) return;
  device_ = DrivingDevice::Gamepad;
  pointerSincePad_ = false;
  if (r.driving) ringVisible_ = false;
  if (r.action == PadAction::None) return;
  if (AdvertUp()) {
    // Back works as the close button once the advert allows it; nothing else reaches the game.
    auto* sdk = engine_.GetModule<svc::ads::MediationSdk>();
    if (r.action == PadAction::Back && sdk->CloseAllowed()) sdk->CloseFullscreen();
    return;
  }
  auto move = [this](eng::ui::NavDirection d) {
    if (!ringVisible_) {
      // The first press shows where the focus is; the next ones move it.
      nav_.Refresh();
      ringVisible_ = nav_.focused() || nav_.FocusFirst();
      return;
    }
    // A move that returns false hides the ring, and the next direction press starts by showing it
    // again.
    ringVisible_ = nav_.Move(d);
  };
  switch (r.action) {
    case PadAction::Up: move(eng::ui::NavDirection::Up); break;
    case PadAction::Down: move(eng::ui::NavDirection::Down); break;
    case PadAction::Left: move(eng::ui::NavDirection::Left); break;
    case PadAction::Right: move(eng::ui::NavDirection::Right); break;
    case PadAction::Press:
      if (ringVisible_ && nav_.Press()) break;
      // Nothing shown yet: show the focus rather than press something unseen.
      nav_.Refresh();
      ringVisible_ = nav_.focused() || nav_.FocusFirst();
      break;
    case PadAction::Back: PressBackButton(engine_); break;
    case PadAction::Pause: PressPauseKey(engine_); break;
    case PadAction::Horn: PressButtonFor(engine_, {"HornSound"}); break;
    case PadAction::Reset: PressButtonFor(engine_, {"ResetTracter_Position"}); break;
    case PadAction::None: break;
  }
}

std::optional<eng::ui::Rect> WindowInput::FocusRing() const {
  if (!ringVisible_) return std::nullopt;
  return nav_.FocusedRect();
}

void WindowInput::Apply() {
  // A full-screen advert coming up lets go of every key and pointer the game held.
  const bool advertUp = AdvertUp();
  if (advertUp && !advertWasUp_) LoseFocus();
  advertWasUp_ = advertUp;
  const bool pad = device_ == DrivingDevice::Gamepad && pads_;
  // Both sources are written each time and the idle one gets default axes, so switching devices in
  // mid-turn leaves no old steering behind. With the pad chosen but pads_ null, the keyboard
  // drives.
  svc::DrivingInput::Of(svc::InputSource::Keyboard) = pad ? svc::DriveAxes{} : keys_.Axes();
  svc::DrivingInput::Of(svc::InputSource::Gamepad) = pad ? pads_->Axes() : svc::DriveAxes{};
  onScreen_.SetHidden(pad && !pointerSincePad_);
  if (ringVisible_) {
    // The focus follows what is on screen: a panel that opens over it takes it.
    nav_.Refresh();
    if (!nav_.focused() && !nav_.FocusFirst()) ringVisible_ = false;
  }
  const bool wants = eng::ui::UiSystem::Of(engine_).wantsTextInput();
  // SDL is called only on a change. textInputOn_ starts false, which matches the SDL_StopTextInput
  // in the constructor.
  if (wants != textInputOn_) {
    textInputOn_ = wants;
    if (wants) SDL_StartTextInput();
    else SDL_StopTextInput();
  }
}

// A flag, not a count: two presses before one call give one screenshot.
bool WindowInput::TakeScreenshotRequest() {
  const bool r = screenshotRequested_;
  screenshotRequested_ = false;
  return r;
}

bool WindowInput::TakeFullscreenRequest() {
  const bool r = fullscreenRequested_;
  fullscreenRequested_ = false;
  return r;
}

bool WindowInput::TakeReadoutRequest() {
  const bool r = readoutRequested_;
  readoutRequested_ = false;
  return r;
}

}  // namespace app::frontend
