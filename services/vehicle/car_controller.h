#pragma once
// Stand-in for the vehicle-physics package's car controller: a raycast
// vehicle over the object's Rigidbody, with four (or more) wheel objects.
#include <vector>

#include "engine/core/engine.h"
#include "engine/physics/components/rigidbody.h"
#include "engine/physics/vehicle.h"
#include "services/vehicle/driving_input.h"

namespace svc {

struct WheelSetup {
  eng::Ref<eng::GameObject> wheel;  // the wheel's own object (drawn, carries a small collider)
  bool steer = false;
  bool drive = false;
  float radius = 0.5f;
};

class CarController;

// Something other than the player at a car's wheel (the reference path
// driver, an AI opponent): while one is attached and alive, the car takes its
// throttle, brake and steer instead of the player's.
class CarDriver {
 public:
  virtual ~CarDriver() = default;
  virtual DriveAxes Drive(const CarController& car) = 0;
};

class CarController : public eng::Component {
  FH_COMPONENT(CarController, eng::Component)
 public:
  std::vector<WheelSetup> wheels;
  eng::phys::VehicleTuning tuning;  // the active driving behaviour
  bool canControl = true;           // reads the player's inputs when true

  // Inputs of this step (from DrivingInput while canControl).
  float throttleInput = 0.f;
  float brakeInput = 0.f;
  float steerInput = 0.f;

  // Read-outs, refreshed every physics step.
  float speed = 0.f;  // km/h, never negative
  int direction = 0;  // +1 forward, -1 reversing, 0 still
  int currentGear = 0;
  float steerAngle = 0.f;  // degrees
  float engineRPM = 0.f;
  float rawEngineRPM = 0.f;
  float brakeTorque = 0.f;

  void SetCanControl(bool v);
  void SetTuning(const eng::phys::VehicleTuning& t);
  // The vehicle's own tuning, as built: driving behaviours start from it.
  const eng::phys::VehicleTuning& baseTuning() const { return baseTuning_; }
  const eng::phys::VehicleState* State() const;
  eng::phys::Vehicle* vehicle() const;
  // After a teleport: forget suspension, steering and gearbox state.
  void ResetVehicle();

  // `driver` is a component that is also a CarDriver; null hands the wheel
  // back to the player. ReleaseDriver(d) does that only while d holds it.
  void SetDriver(eng::Component* driver);
  void ReleaseDriver(const eng::Component* driver);
  bool HasDriver() const;
  // Wheel angle (rad) that full steer gives at the current speed.
  float SteerLock() const;

  void Awake() override;
  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void FixedUpdate() override;
  void LateUpdate() override;

  // Every controller alive, for the scene manager's behaviour presets.
  static const std::vector<CarController*>& All();
  static void Bind(eng::TypeBuilder<CarController>& t);

 private:
  void Create();
  eng::phys::VehicleId vehicle_;
  eng::Ref<eng::Rigidbody> body_;
  eng::phys::VehicleTuning baseTuning_;
  eng::Ref<eng::Component> driver_;
  CarDriver* driverSeat_ = nullptr;
};

}  // namespace svc
