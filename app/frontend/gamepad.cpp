/*
 * Keeps one record per open controller and turns SDL's controller events into driving state and
 * one-off actions. Handle() opens and closes pads, stores readings before any dead zone is
 * applied, and makes a pad current when it is used. Axes() later converts the current pad's stored
 * state through PadDriveAxes(), where the dead zones apply. pads_ owns the SDL handles, and
 * current_ holds an SDL instance id, or -1 when no pad has been used or the current one was
 * unplugged.
 */
#include "app/frontend/gamepad.h"

#include <algorithm>
#include <cmath>
#include <system_error>

#include <SDL2/SDL.h>

#include "engine/core/log.h"

namespace app::frontend {
namespace {

// A reading must move this far from where it was at the last counted use to count
// as use again.
constexpr float kUseChange = 0.05f;

}  // namespace

float StickWithDeadZone(float value) {
  // std::clamp would let a NaN through, so it has to be caught before.
  if (!std::isfinite(value)) return 0.f;
  const float v = std::clamp(value, -1.f, 1.f);
  const float a = std::abs(v);
  if (a <= kStickDeadZone) return 0.f;
  // Rescaled from the edge of the dead zone: 0.56 gives (0.56 - 0.12) / 0.88 = 0.5, and 1 still
  // gives 1. copysign puts the side back, since the sum works on the magnitude.
  return std::copysign((a - kStickDeadZone) / (1.f - kStickDeadZone), v);
}

float TriggerWithDeadZone(float value) {
  if (!std::isfinite(value)) return 0.f;
  const float v = std::clamp(value, 0.f, 1.f);
  return v < kTriggerDeadZone ? 0.f : v;
}

// The raw range is lopsided: -32768 / 32767 falls just below -1, hence the clamp.
float NormalisedAxis(int16_t raw) { return std::clamp(static_cast<float>(raw) / 32767.f, -1.f, 1.f); }

svc::DriveAxes PadDriveAxes(const PadState& s) {
  svc::DriveAxes a;
  // Reverse wins over the right trigger, however far that is pulled.
  a.throttle = s.reverse ? -1.f : TriggerWithDeadZone(s.rightTrigger);
  a.brake = TriggerWithDeadZone(s.leftTrigger);
  a.steer = StickWithDeadZone(s.leftX);
  a.handbrake = s.handbrake;
  // Comes after the left trigger is read, so the handbrake overrides a partial brake.
  if (a.handbrake) a.brake = 1.f;
  return a;
}

PadAction ActionOfButton(int button) {
  switch (button) {
    case SDL_CONTROLLER_BUTTON_A: return PadAction::Press;
    case SDL_CONTROLLER_BUTTON_B: return PadAction::Back;
    case SDL_CONTROLLER_BUTTON_Y: return PadAction::Horn;
    case SDL_CONTROLLER_BUTTON_BACK: return PadAction::Reset;
    case SDL_CONTROLLER_BUTTON_START: return PadAction::Pause;
    case SDL_CONTROLLER_BUTTON_DPAD_UP: return PadAction::Up;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return PadAction::Down;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return PadAction::Left;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return PadAction::Right;
    default: return PadAction::None;
  }
}

Gamepads::Gamepads(const std::filesystem::path& dataDir, bool background) {
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, background ? "1" : "0");
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
    eng::LogWarning(eng::Cat("gamepad: SDL's game-controller support did not start (", SDL_GetError(),
                             "); playing without pads"));
    // started_ stays false, so the destructor does not quit a subsystem that never started.
    return;
  }
  started_ = true;
  // Mappings a player adds for a pad SDL does not know, in SDL's own format.
  std::error_code ec;
  const std::filesystem::path extra = dataDir / "gamecontrollerdb.txt";
  // An empty dataDir would make the path relative to the current folder, so it is ruled out first.
  // The error code keeps a failed file check from throwing.
  if (!dataDir.empty() && std::filesystem::is_regular_file(extra, ec)) {
    const int added = SDL_GameControllerAddMappingsFromFile(extra.string().c_str());
    if (added < 0) {
      eng::LogWarning(eng::Cat("gamepad: cannot read the mappings in ", extra.string(), ": ", SDL_GetError()));
    } else {
      eng::LogInfo(eng::Cat("gamepad: ", added, " mappings added from ", extra.string()));
    }
  }
  // Pads plugged in before the start arrive as SDL_CONTROLLERDEVICEADDED events too.
}

Gamepads::~Gamepads() {
  // The handles must be closed while the subsystem still runs.
  for (Pad& p : pads_) SDL_GameControllerClose(p.controller);
  pads_.clear();
  if (started_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

Gamepads::Pad* Gamepads::Find(int32_t id) {
  for (Pad& p : pads_) {
    if (p.id == id) return &p;
  }
  return nullptr;
}

// Takes a device index, which only the added event carries; the other events name a pad by its
// instance id, so that is what gets stored.
void Gamepads::Open(int deviceIndex) {
  if (!SDL_IsGameController(deviceIndex)) return;
  SDL_GameController* c = SDL_GameControllerOpen(deviceIndex);
  if (!c) {
    eng::LogWarning(eng::Cat("gamepad: cannot open pad ", deviceIndex, ": ", SDL_GetError()));
    return;
  }
  const int32_t id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
  if (Find(id)) {  // SDL can announce a pad twice (present at start and added)
    // Opening the same device again only raises SDL's reference count, so this close drops the
    // extra reference and the stored handle stays valid.
    SDL_GameControllerClose(c);
    return;
  }
  const char* name = SDL_GameControllerName(c);
  // current_ is left alone: a new pad drives only once it is used.
  pads_.push_back(Pad{c, id, name ? name : "pad", {}, 0.f, 0.f, 0.f});
  eng::LogInfo(eng::Cat("gamepad: '", pads_.back().name, "' connected (", pads_.size(), " in all)"));
}

void Gamepads::Close(int32_t id) {
  auto it = std::find_if(pads_.begin(), pads_.end(), [id](const Pad& p) { return p.id == id; });
  if (it == pads_.end()) return;
  eng::LogInfo(eng::Cat("gamepad: '", it->name, "' disconnected"));
  SDL_GameControllerClose(it->controller);
  pads_.erase(it);
  // No other pad takes over here; Axes() returns default axes until a pad is used again.
  if (current_ == id) current_ = -1;
}

Gamepads::Result Gamepads::Handle(const SDL_Event& e) {
  Result r;
  switch (e.type) {
    case SDL_CONTROLLERDEVICEADDED:
      r.handled = true;
      Open(e.cdevice.which);
      break;
    case SDL_CONTROLLERDEVICEREMOVED:
      r.handled = true;
      Close(e.cdevice.which);
      break;
    case SDL_CONTROLLERAXISMOTION: {
      r.handled = true;
      Pad* p = Find(e.caxis.which);
      // An event from a pad that is not open still counts as handled but changes nothing.
      if (!p) break;
      const float v = NormalisedAxis(e.caxis.value);
      float* used = nullptr;
      bool beyond = false;
      switch (e.caxis.axis) {
        case SDL_CONTROLLER_AXIS_LEFTX:
          p->state.leftX = v;
          used = &p->usedX;
          beyond = StickWithDeadZone(v) != 0.f;
          break;
        case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
          p->state.leftTrigger = v;
          used = &p->usedLeft;
          beyond = TriggerWithDeadZone(v) != 0.f;
          break;
        case SDL_CONTROLLER_AXIS_TRIGGERRIGHT:
          p->state.rightTrigger = v;
          used = &p->usedRight;
          beyond = TriggerWithDeadZone(v) != 0.f;
          break;
        default: break;  // the right stick and the left stick's y do nothing
      }
      // The reading is compared with the last counted one, not the last event, so a slow push adds
      // up. After a use counted at 0.50, 0.52 is ignored and 0.56 counts. A trigger going from 0
      // to 0.04 is past its dead zone yet not a use, though its state is stored. Falling back into
      // the dead zone resets the mark to 0, so the next push is measured from rest.
      if (used && beyond && std::abs(v - *used) >= kUseChange) {
        *used = v;
        r.used = r.driving = true;
        current_ = p->id;
      } else if (used && !beyond) {
        *used = 0.f;
      }
      break;
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
      r.handled = true;
      Pad* p = Find(e.cbutton.which);
      if (!p) break;
      const bool down = e.type == SDL_CONTROLLERBUTTONDOWN;
      // Held controls follow both press and release, or reverse would stay on after the button is
      // let go. They leave the action at None.
      if (e.cbutton.button == SDL_CONTROLLER_BUTTON_X) {
        p->state.reverse = down;
        r.driving = down;
      } else if (e.cbutton.button == SDL_CONTROLLER_BUTTON_RIGHTSHOULDER) {
        p->state.handbrake = down;
        r.driving = down;
      } else if (down) {
        // Only the press asks for an action, so a button press and its release trigger it once.
        r.action = ActionOfButton(e.cbutton.button);
      }
      // A release does not make a pad current, so letting go of a button on one pad cannot take
      // driving away from another.
      if (down) {
        r.used = true;
        current_ = p->id;
      }
      break;
    }
    default: break;
  }
  return r;
}

svc::DriveAxes Gamepads::Axes() const {
  for (const Pad& p : pads_) {
    if (p.id == current_) return PadDriveAxes(p.state);
  }
  return {};
}

// current_ survives, so the same pad goes on driving. A control still held counts as released
// until its next event arrives.
void Gamepads::ReleaseAll() {
  for (Pad& p : pads_) {
    p.state = PadState{};
    p.usedX = p.usedLeft = p.usedRight = 0.f;
  }
}

std::string Gamepads::currentName() const {
  for (const Pad& p : pads_) {
    if (p.id == current_) return p.name;
  }
  return pads_.empty() ? std::string() : pads_.front().name;
}

}  // namespace app::frontend
