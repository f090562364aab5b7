#pragma once
// A raycast car over a dynamic chassis body: suspension and tyre friction per
// wheel, driven either by the engine model (throttle/brake/steering inputs) or
// directly (per-wheel force, brake and steer angle). Created and owned by a
// PhysicsWorld; the chassis faces +Z with +Y up.
#include <memory>
#include <vector>

#include "engine/physics/physics_types.h"
#include "engine/physics/vehicle_engine.h"

namespace eng::phys {

namespace internal {
struct WorldImpl;
}

struct WheelDesc {
  glm::vec3 connection{0.0f};                // chassis-space suspension top
  glm::vec3 direction{0.0f, -1.0f, 0.0f};    // chassis-space suspension direction
  glm::vec3 axle{-1.0f, 0.0f, 0.0f};         // chassis-space axle; (-1,0,0) rolls toward +Z
  float restLength = 0.3f;
  float radius = 0.5f;
  float suspensionStiffness = 50.0f;   // per kg of chassis mass
  float dampingCompression = 2.0f;     // per kg of chassis mass
  float dampingRelaxation = 3.0f;      // per kg of chassis mass
  float maxTravel = 0.3f;              // metres either side of the rest length
  float maxSuspensionForce = 20000.0f; // N
  float frictionSlip = 10.5f;          // tyre grip, scaled by VehicleTuning::tractionScale
  float rollInfluence = 0.1f;          // <1 lowers the roll torque of side forces
  bool steer = false;
  bool drive = false;
};

struct VehicleDesc {
  std::vector<WheelDesc> wheels;
  VehicleTuning tuning;
  bool directControl = false;
};

struct VehicleState {
  float speedKmh = 0.0f;      // chassis speed, never negative
  float forwardSpeed = 0.0f;  // m/s along the chassis' +Z, signed
  int direction = 0;          // +1 forward, -1 reversing, 0 still
  int gear = 1;               // 1..n forward, -1 reverse
  float steerAngle = 0.0f;    // rad, at the steering wheels
  float steerLock = 0.0f;     // rad, the angle full steer gives at this speed
  float engineRpm = 0.0f;     // smoothed, between idle and max
  float rawEngineRpm = 0.0f;  // wheel speed through the current gear, unclamped
  float brakeTorque = 0.0f;   // Nm per wheel this step
  float driveForce = 0.0f;    // N at the rims this step, + = forward
  int wheelsOnGround = 0;
};

struct WheelState {
  Pose pose;                   // world pose of the wheel, for drawing
  bool grounded = false;
  glm::vec3 contactPoint{0.0f};
  glm::vec3 contactNormal{0.0f, 1.0f, 0.0f};
  float suspensionLength = 0.0f;
  float suspensionForce = 0.0f;  // N
  float steering = 0.0f;         // rad
  float rotation = 0.0f;         // rad, rolling angle
  float grip = 1.0f;             // 1 = full grip, toward 0 when sliding
};

class Vehicle {
 public:
  ~Vehicle();
  Vehicle(const Vehicle&) = delete;
  Vehicle& operator=(const Vehicle&) = delete;

  BodyId Chassis() const;

  int AddWheel(const WheelDesc& wheel);  // returns the wheel index
  int WheelCount() const;
  const WheelDesc& GetWheelDesc(int wheel) const;
  WheelState GetWheel(int wheel) const;
  Pose GetWheelPose(int wheel) const;

  // Held until changed; applied at every step.
  void SetInputs(const VehicleInputs& inputs);
  const VehicleInputs& Inputs() const;
  // Takes effect at the next step (grip, steering, limits, forces).
  void SetTuning(const VehicleTuning& tuning);
  const VehicleTuning& Tuning() const;
  const VehicleState& State() const;

  // Direct control bypasses the engine model, rolling resistance and drag:
  // the per-wheel values below are used as they are.
  void SetDirectControl(bool direct);
  bool IsDirectControl() const;
  void SetWheelEngineForce(int wheel, float newtons);
  void SetWheelBrakeForce(int wheel, float newtons);
  void SetWheelSteering(int wheel, float radians);

  // Forget suspension, steering and gearbox state (after a teleport).
  void Reset();

 private:
  friend struct internal::WorldImpl;
  struct Impl;
  explicit Vehicle(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace eng::phys
