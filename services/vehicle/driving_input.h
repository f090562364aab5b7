#pragma once
// The player's driving inputs. The window front end fills them from the
// on-screen buttons, the steering wheel or the keyboard; the scenario
// command `drive` holds them for a while. Car controllers that can be
// controlled read them every physics step.
namespace svc {

struct DrivingInput {
  float throttle = 0.f;  // 0..1
  float brake = 0.f;     // 0..1
  float steer = 0.f;     // -1 (left) .. 1 (right)
  bool handbrake = false;
  // Throttle below zero from a script or the keyboard means reverse.
  static DrivingInput& Current();
  static void Clear();
};

}  // namespace svc
