// Finds the fixed steering angle that keeps the peer scene's vehicle on its
// circle, and prints what the scene does with it.
//   physics_peer_calibrate            search and report
//   physics_peer_calibrate ANGLE      report one angle
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "bench/physics/peer_scene.h"
#include "engine/core/log.h"

using eng::phys::bench::PeerScene;
using eng::phys::bench::PeerVariant;

namespace {

struct Run {
  float maxError = 0.0f;
  float signedEnd = 0.0f;  // final radius minus the circle's
  float speed = 0.0f;
  uint64_t enters = 0, exits = 0;
};

Run Drive(float angle, int steps, PeerVariant variant) {
  PeerScene scene(variant, angle);
  Run run;
  for (int i = 0; i < steps; ++i) {
    scene.Step();
    if (i > 250) run.maxError = std::max(run.maxError, scene.RadialError());
  }
  const glm::vec3 p = scene.VehiclePosition();
  run.signedEnd = std::sqrt(p.x * p.x + p.z * p.z) - eng::phys::bench::kPeerRadius;
  run.speed = scene.SpeedKmh();
  run.enters = scene.enters;
  run.exits = scene.exits;
  return run;
}

void Report(float angle) {
  const Run run = Drive(angle, 3000, PeerVariant::Full);
  std::printf("angle=%.6f max_radial_error_m=%.3f end_radial_offset_m=%.3f speed_kmh=%.2f "
              "trigger_enters=%llu trigger_exits=%llu\n",
              angle, run.maxError, run.signedEnd, run.speed,
              static_cast<unsigned long long>(run.enters), static_cast<unsigned long long>(run.exits));
}

}  // namespace

int main(int argc, char** argv) {
  eng::log::SetStderrLevel(eng::LogLevel::Warning);
  if (argc > 1) {
    Report(static_cast<float>(std::atof(argv[1])));
    return 0;
  }
  // Too little steering ends outside the circle, too much inside: bisect on
  // the end offset of a 3000-step drive, then report the best angle.
  float outside = -0.006f, inside = -0.016f;
  for (int i = 0; i < 18; ++i) {
    const float mid = 0.5f * (outside + inside);
    const Run run = Drive(mid, 3000, PeerVariant::VehicleOnly);
    (run.signedEnd > 0.0f ? outside : inside) = mid;
  }
  Report(0.5f * (outside + inside));
  return 0;
}
