#include "engine/physics/vehicle_engine.h"

#include <algorithm>
#include <cmath>

namespace eng::phys {
namespace {

constexpr float kRpmPerRadPerSecond = 60.0f / (2.0f * 3.14159265358979f);
constexpr float kUpshiftRevs = 0.9f;    // share of max revs
constexpr float kDownshiftRevs = 0.7f;  // revs the lower gear would have
constexpr float kShiftPause = 0.4f;     // s between upshifts
constexpr float kLimiterBand = 0.04f;   // share of top speed over which drive fades out

float Clamp01(float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f; }

}  // namespace

void VehicleEngine::Reset() { *this = VehicleEngine{}; }

float SteerLock(const VehicleTuning& t, float forwardSpeed, float wheelbase) {
  const float full = std::isfinite(t.maxSteerAngle) ? std::max(t.maxSteerAngle, 0.0f) : 0.0f;
  const float v = std::isfinite(forwardSpeed) ? std::abs(forwardSpeed) : 0.0f;
  if (!(t.cornerAccel > 0.0f) || !std::isfinite(t.cornerAccel) || !(wheelbase > 0.0f) || v < 0.1f) return full;
  // A turn of radius R = wheelbase / tan(angle) at speed v asks for v² / R.
  return std::min(full, std::atan(t.cornerAccel * wheelbase / (v * v)));
}

DriveOutput VehicleEngine::Update(const VehicleInputs& in, const VehicleTuning& t,
                                  float forwardSpeed, float wheelRadius, float dt, float wheelbase) {
  const float throttle = Clamp01(in.throttle);
  const float brake = Clamp01(in.brake);
  const float steering = std::isfinite(in.steering) ? std::clamp(in.steering, -1.0f, 1.0f) : 0.0f;
  if (!std::isfinite(forwardSpeed)) forwardSpeed = 0.0f;
  const float radius = std::isfinite(wheelRadius) ? std::max(wheelRadius, 0.05f) : 0.5f;
  dt = std::isfinite(dt) ? std::max(dt, 0.0f) : 0.0f;

  static const std::vector<float> fallback{1.0f};
  const std::vector<float>& ratios = t.gearRatios.empty() ? fallback : t.gearRatios;
  const int gears = static_cast<int>(ratios.size());
  const float top = std::max(ratios.back(), 1e-3f);
  auto ratio = [&](int g) { return std::max(ratios[static_cast<size_t>(g)], 1e-3f) / top; };

  const float topSpeed = std::max(t.topSpeedKmh, 1.0f) / 3.6f;
  const float reverseSpeed = std::max(t.reverseTopSpeedKmh, 0.5f) / 3.6f;
  const float maxRpm = std::max(t.maxRpm, 100.0f);
  const float idleRpm = std::clamp(t.idleRpm, 0.0f, maxRpm);
  // Overall top-gear ratio: max revs exactly at top speed.
  const float finalDrive = maxRpm / kRpmPerRadPerSecond * radius / topSpeed;
  auto revsIn = [&](int g) {
    return std::abs(forwardSpeed) / radius * finalDrive * ratio(g) * kRpmPerRadPerSecond;
  };

  shiftCooldown_ = std::max(shiftCooldown_ - dt, 0.0f);
  gearIndex_ = std::clamp(gearIndex_, 0, gears - 1);
  if (in.reverse) {
    gearIndex_ = 0;
    gear_ = -1;
  } else {
    // Down as far as needed at once (a hard stop lands in first); up one gear
    // at a time.
    while (gearIndex_ > 0 && revsIn(gearIndex_ - 1) < kDownshiftRevs * maxRpm) --gearIndex_;
    if (shiftCooldown_ <= 0.0f && gearIndex_ < gears - 1 &&
        revsIn(gearIndex_) > kUpshiftRevs * maxRpm) {
      ++gearIndex_;
      shiftCooldown_ = kShiftPause;
    }
    gear_ = gearIndex_ + 1;
  }
  rawRpm_ = revsIn(gearIndex_);

  DriveOutput out;
  const float limit = in.reverse ? reverseSpeed : topSpeed;
  const float along = in.reverse ? -forwardSpeed : forwardSpeed;
  const float limiter = std::clamp((limit - along) / (kLimiterBand * limit), 0.0f, 1.0f);
  float drive = throttle * std::max(t.engineTorque, 0.0f) * finalDrive * ratio(gearIndex_) / radius;
  drive *= limiter;
  if (brake > 0.05f) drive = 0.0f;  // the brake pedal wins over the throttle
  out.driveForce = in.reverse ? -drive : drive;
  out.brakeTorque = brake * std::max(t.brakeTorque, 0.0f);

  const float target = steering * SteerLock(t, forwardSpeed, wheelbase);
  if (t.steerSpeed > 0.0f && std::isfinite(t.steerSpeed)) {
    const float step = t.steerSpeed * dt;
    steerAngle_ += std::clamp(target - steerAngle_, -step, step);
  } else {
    steerAngle_ = target;
  }
  out.steerAngle = steerAngle_;

  // Revs for sound and gauges: the wheels' revs, or a throttle blip off idle.
  const float freeRev = idleRpm + throttle * 0.35f * (maxRpm - idleRpm);
  const float targetRpm = std::clamp(std::max(rawRpm_, freeRev), idleRpm, maxRpm);
  if (rpm_ <= 0.0f) rpm_ = idleRpm;
  rpm_ += (targetRpm - rpm_) * std::min(1.0f, 6.0f * dt);
  return out;
}

}  // namespace eng::phys
