#pragma once
// The player's driving inputs, from several sources at once: the keyboard
// (desktop convenience), the scenario command `drive`, and the on-screen
// controls (touch buttons or steering wheel). Car controllers that can be
// controlled read the combination every physics step.
namespace svc {

struct DriveAxes {
  float throttle = 0.f;  // -1 (reverse) .. 1
  float brake = 0.f;     // 0..1
  float steer = 0.f;     // -1 (left) .. 1 (right)
  bool handbrake = false;
};

enum class InputSource { Keyboard, Script, Count };

class DrivingInput {
 public:
  // A source's current values; it keeps them until it changes them.
  static DriveAxes& Of(InputSource source);
  // Every source together with the on-screen controls, clamped.
  static DriveAxes Combined();
  static void Clear();
};

}  // namespace svc
