#pragma once
// The player's driving inputs, from several sources at once: the keyboard and
// a gamepad (desktop conveniences; the window front end feeds whichever was
// used last and zeroes the other), the scenario command `drive`, and the
// on-screen controls (touch buttons or steering wheel). Values are analogue:
// half a trigger is half throttle. Car controllers that can be
// controlled read the combination every physics step.
namespace svc {

struct DriveAxes {
  float throttle = 0.f;  // -1 (reverse) .. 1
  float brake = 0.f;     // 0..1
  float steer = 0.f;     // -1 (left) .. 1 (right)
  bool handbrake = false;
};

enum class InputSource { Keyboard, Script, Gamepad, Count };

class DrivingInput {
 public:
  // A source's current values; it keeps them until it changes them.
  static DriveAxes& Of(InputSource source);
  // Every source together with the on-screen controls, clamped.
  static DriveAxes Combined();
  static void Clear();
};

}  // namespace svc
