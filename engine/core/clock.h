#pragma once
// Game time. Scaled frame time = real frame time (clamped to the maximum
// step) x time scale; fixed physics steps of `fixedDeltaTime` of scaled time.
#include <cstdint>

namespace eng {

struct Clock {
  double time = 0;              // scaled seconds since start
  double unscaledTime = 0;      // real seconds since start
  double fixedTime = 0;         // scaled time of the last physics step
  float deltaTime = 0;          // scaled time of this frame
  float unscaledDeltaTime = 0;  // real time of this frame
  float timeScale = 1;
  float fixedDeltaTime = 0.02f;
  float maximumDeltaTime = 1.f / 3.f;
  uint64_t frameCount = 0;
  uint64_t physicsSteps = 0;
  bool inFixedStep = false;
  double fixedAccumulator = 0;
  // Wall-clock milliseconds the last frame's physics steps took (their per-step
  // calls and the simulation), for the front end's frame readout.
  double physicsMilliseconds = 0;
};

// Static access for game code, on the current engine.
class Time {
 public:
  // Scaled frame time; the fixed step while physics callbacks run.
  static float deltaTime();
  static float unscaledDeltaTime();
  static float fixedDeltaTime();
  static double time();
  static double unscaledTime();
  static float timeScale();
  static void SetTimeScale(float scale);
  static uint64_t frameCount();
};

}  // namespace eng
