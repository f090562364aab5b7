#pragma once
// Gamepads through SDL's game-controller API: every pad SDL has a mapping for
// (the community database built into SDL, plus a "gamecontrollerdb.txt" in the
// data folder and SDL_GAMECONTROLLERCONFIG when present), plugged in before the
// start or at any time. The pad used last is the one that drives:
//
//   right trigger  throttle (analogue: half a trigger is half throttle)
//   left trigger   brake (analogue)
//   left stick     steering, with a small dead zone
//   X (west)       reverse while held      right shoulder  handbrake while held
//   Y (north)      horn                    Back / Select   reset the vehicle
//   Start          pause / resume
//   D-pad          move the menu focus     A / B           press / back
//
// The pad's events arrive in SDL's queue like any other; Handle() reads them
// and says what they asked for, the window input acts on it.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "services/vehicle/driving_input.h"

union SDL_Event;
struct _SDL_GameController;

namespace app::frontend {

// Readings below these mean nothing: a stick at rest is rarely at 0, a trigger
// rarely quite up.
inline constexpr float kStickDeadZone = 0.12f;
inline constexpr float kTriggerDeadZone = 0.03f;

// 0 inside the dead zone; outside it rescaled so steering starts from 0 at its
// edge and still reaches full lock.
float StickWithDeadZone(float value);
// 0 below the dead zone, the reading itself above it (so half a trigger is 0.5).
float TriggerWithDeadZone(float value);
// SDL's axis reading as -1..1 (sticks) or 0..1 (triggers).
float NormalisedAxis(int16_t raw);

enum class PadAction { None, Horn, Reset, Pause, Up, Down, Left, Right, Press, Back };

// The controls of one pad that drive, as last read.
struct PadState {
  float leftX = 0.f;         // -1..1, raw
  float leftTrigger = 0.f;   // 0..1, raw
  float rightTrigger = 0.f;  // 0..1, raw
  bool reverse = false;
  bool handbrake = false;
};

// What the pad asks of the car: reverse backs up at full (as the on-screen
// pedal does), the handbrake brakes fully.
svc::DriveAxes PadDriveAxes(const PadState& s);
// The action of a pressed button (an SDL_GameControllerButton); None for the
// held ones and the unused.
PadAction ActionOfButton(int button);

class Gamepads {
 public:
  // Starts SDL's game-controller subsystem (video must already run) and reads
  // the extra mappings in `dataDir`, if any. A window nobody can focus (offscreen)
  // hears its pads in the background; a real window only while it has the focus.
  Gamepads(const std::filesystem::path& dataDir, bool background);
  ~Gamepads();
  Gamepads(const Gamepads&) = delete;
  Gamepads& operator=(const Gamepads&) = delete;

  struct Result {
    bool handled = false;   // a controller event
    bool used = false;      // a player did something with a pad
    bool driving = false;   // ... with a driving control (trigger, stick, reverse, handbrake)
    PadAction action = PadAction::None;  // a button went down that asks for this
  };
  Result Handle(const SDL_Event& event);

  // The driving inputs of the pad used last (nothing when there is none).
  svc::DriveAxes Axes() const;
  // Lets go of everything the pads hold (the window lost the focus).
  void ReleaseAll();

  int count() const { return static_cast<int>(pads_.size()); }
  bool available() const { return started_; }
  // The pad used last, or the first one; empty when none is connected.
  std::string currentName() const;

 private:
  struct Pad {
    _SDL_GameController* controller = nullptr;
    int32_t id = -1;  // SDL_JoystickID
    std::string name;
    PadState state;
    // Readings at the pad's last counted use, so that a trigger resting half down
    // (or a noisy stick) does not count as use again and again.
    float usedX = 0.f, usedLeft = 0.f, usedRight = 0.f;
  };
  Pad* Find(int32_t id);
  void Open(int deviceIndex);
  void Close(int32_t id);

  std::vector<Pad> pads_;
  int32_t current_ = -1;
  bool started_ = false;
};

}  // namespace app::frontend
