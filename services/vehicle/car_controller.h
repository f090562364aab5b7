#pragma once
// Stand-in for the vehicle-physics package's car controller: a raycast
// vehicle over the object's Rigidbody, with four (or more) wheel objects.
#include <vector>

#include "engine/core/engine.h"
#include "engine/physics/components/rigidbody.h"
#include "engine/physics/vehicle.h"
#include "engine/render/model/render_model.h"
#include "services/vehicle/driving_input.h"

namespace svc {

struct WheelSetup {
  eng::Ref<eng::GameObject> wheel;  // the wheel's own object (drawn, carries a small collider)
  bool steer = false;
  bool drive = false;
  float radius = 0.5f;
  // Ground particles: they emit while the wheel rolls on the ground, more
  // the faster it goes (their emissionRate is the rate at 25 km/h).
  std::vector<eng::Ref<eng::ParticleSystem>> dust;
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

  // Read-outs of the last physics step, refreshed at the start of every step
  // and every frame.
  float speed = 0.f;  // km/h, never negative
  int direction = 0;  // +1 forward, -1 reversing, 0 still
  // Throttle going to the engine this step, 0 to 1: the gas pedal, or the
  // reverse pedal while backing up (0 while the reverse pedal still brakes).
  float engineThrottle = 0.f;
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
  void RefreshReadouts(const eng::phys::VehicleState& s);
  // Ground effects sit at the wheel's contact patch, upright with the body,
  // not turning with the wheel.
  void PlaceGroundEffects();
  struct GroundEffect {
    std::size_t wheel;
    eng::Ref<eng::GameObject> object;
    eng::Vec3 rest{0.f};  // its place in the wheel's frame, as built
  };
  struct DustEmitter {
    std::size_t wheel;
    eng::Ref<eng::ParticleSystem> emitter;
    float rate = 0.f;  // its emissionRate as built
  };
  std::vector<GroundEffect> groundEffects_;
  std::vector<DustEmitter> dust_;
  // Each simulated wheel read once a frame: the wheel objects, ground effects and dust
  // all follow it (a read redoes Bullet's wheel transform).
  std::vector<eng::phys::WheelState> wheelStates_;
  eng::phys::VehicleId vehicle_;
  eng::Ref<eng::Rigidbody> body_;
  eng::phys::VehicleTuning baseTuning_;
  eng::Ref<eng::Component> driver_;
  CarDriver* driverSeat_ = nullptr;
};

}  // namespace svc
