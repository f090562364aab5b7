/*
 * Stores one set of axes per input source and merges them with the on-screen controls on request.
 * Stored values persist between reads, so a source must zero its own axes when released.
 */
#include "services/vehicle/driving_input.h"
#include "engine/core/process_state.h"

#include <algorithm>
#include <array>

#include "services/vehicle/mobile_controls.h"

namespace svc {
namespace {
std::array<DriveAxes, static_cast<std::size_t>(InputSource::Count)>& sources() {
  static std::array<DriveAxes, static_cast<std::size_t>(InputSource::Count)> s{};
  return s;
}
}  // namespace

DriveAxes& DrivingInput::Of(InputSource source) { return sources()[static_cast<std::size_t>(source)]; }

DriveAxes DrivingInput::Combined() {
  DriveAxes out;
  auto add = [&](const DriveAxes& a) {
    out.throttle += a.throttle;
    out.brake = std::max(out.brake, a.brake);
    out.steer += a.steer;
    out.handbrake = out.handbrake || a.handbrake;
  };
  for (const DriveAxes& a : sources()) add(a);
  add(MobileControls::Axes());
  // Clamped after the whole sum, so the order of sources cannot matter: throttles 1, 1 and -1 give
  // 1, not 0.
  out.throttle = std::clamp(out.throttle, -1.f, 1.f);
  out.brake = std::clamp(out.brake, 0.f, 1.f);
  out.steer = std::clamp(out.steer, -1.f, 1.f);
  return out;
}

void DrivingInput::Clear() { sources().fill(DriveAxes{}); }

FH_ON_PROCESS_RESET(DrivingInput) { DrivingInput::Clear(); }

}  // namespace svc
