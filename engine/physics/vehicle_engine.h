#pragma once
// The drive train of a raycast vehicle: throttle, brake, steering and reverse
// in; wheel force, brake torque, steer angle, gear and engine revs out. Pure
// arithmetic with no physics world, so presets and the gearbox can be tested
// on their own.
#include <vector>

namespace eng::phys {

// Live-tunable; a driving-behaviour preset is one of these.
struct VehicleTuning {
  float tractionScale = 1.0f;        // multiplies every wheel's friction slip
  float maxSteerAngle = 0.6f;        // rad, full lock at a crawl
  float steerSpeed = 2.5f;           // rad/s the wheels turn toward the input
  // Sideways acceleration (m/s²) full steer asks for at speed: the lock falls
  // with speed so a full-lock turn stays a turn the tyres and the trolley
  // hold. 0 keeps full lock at every speed.
  float cornerAccel = 5.0f;
  float topSpeedKmh = 35.0f;
  float reverseTopSpeedKmh = 12.0f;
  float engineTorque = 180.0f;       // Nm at the engine
  float brakeTorque = 1500.0f;       // Nm per wheel at full brake
  float downforce = 50.0f;           // N per m/s of speed, pressing the chassis down
  float rollingResistance = 0.03f;   // share of each grounded wheel's load
  float aeroDrag = 1.5f;             // N per (m/s)^2
  // Forward gears, as multiples of the top gear (last entry should be 1).
  // Reverse uses the first gear's ratio.
  std::vector<float> gearRatios{2.5f, 1.7f, 1.25f, 1.0f};
  float idleRpm = 800.0f;
  float maxRpm = 2200.0f;            // reached at top speed in top gear
};

struct VehicleInputs {
  float throttle = 0.0f;  // 0..1
  float brake = 0.0f;     // 0..1
  float steering = 0.0f;  // -1..1; +1 turns the nose toward the chassis' +X side
  bool reverse = false;   // throttle drives backwards
};

struct DriveOutput {
  float driveForce = 0.0f;   // N at the wheel rims, total over the drive wheels, + = forward
  float brakeTorque = 0.0f;  // Nm per wheel
  float steerAngle = 0.0f;   // rad, same sign as VehicleInputs::steering
};

// The wheel angle (rad) full steer gives at `forwardSpeed` (m/s) for a car
// with this wheelbase (m; 0: unknown, full lock).
float SteerLock(const VehicleTuning& tuning, float forwardSpeed, float wheelbase);

class VehicleEngine {
 public:
  // `forwardSpeed` is signed m/s along the chassis; `wheelRadius` is the drive
  // wheels' radius in metres; `wheelbase` the distance between the axles.
  DriveOutput Update(const VehicleInputs& inputs, const VehicleTuning& tuning, float forwardSpeed,
                     float wheelRadius, float dt, float wheelbase = 0.0f);
  void Reset();

  int Gear() const { return gear_; }  // 1..n forward, -1 in reverse
  float Rpm() const { return rpm_; }
  float RawRpm() const { return rawRpm_; }
  float SteerAngle() const { return steerAngle_; }

 private:
  int gearIndex_ = 0;
  int gear_ = 1;
  float shiftCooldown_ = 0.0f;
  float rpm_ = 0.0f;
  float rawRpm_ = 0.0f;
  float steerAngle_ = 0.0f;
};

}  // namespace eng::phys
