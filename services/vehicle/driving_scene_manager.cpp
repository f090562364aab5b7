/*
 * Builds the preset table once and applies a chosen preset to the registered cars. SetBehavior
 * passes each car's base tuning through BehaviorFor, which carries over the preset's changes
 * relative to stock, and hands the result to the car.
 */
#include "services/vehicle/driving_scene_manager.h"
#include "engine/core/process_state.h"

#include "services/vehicle/car_controller.h"

namespace svc {

const std::vector<DrivingBehavior>& DrivingBehaviors() {
  static const std::vector<DrivingBehavior> presets = [] {
    std::vector<DrivingBehavior> v;
    eng::phys::VehicleTuning stock;
    v.push_back({"stock", stock});
    // Each preset starts as a copy of stock, so fields it does not set compare equal in
    // BehaviorFor and leave the car's own value alone.
    eng::phys::VehicleTuning offroad = stock;
    offroad.tractionScale = 1.35f;
    offroad.topSpeedKmh = 28.f;
    offroad.engineTorque = 300.f;
    offroad.maxSteerAngle = 0.55f;
    v.push_back({"offroad", offroad});
    eng::phys::VehicleTuning heavy = stock;
    heavy.topSpeedKmh = 22.f;
    heavy.engineTorque = 380.f;
    heavy.steerSpeed = 1.6f;
    heavy.brakeTorque = 2200.f;
    v.push_back({"heavy_load", heavy});
    eng::phys::VehicleTuning sport = stock;
    sport.topSpeedKmh = 45.f;
    sport.tractionScale = 0.9f;
    sport.steerSpeed = 3.5f;
    v.push_back({"sport", sport});
    return v;
  }();
  return presets;
}

eng::phys::VehicleTuning BehaviorFor(const eng::phys::VehicleTuning& base, const DrivingBehavior& behavior) {
  // Relies on stock being the first preset.
  const eng::phys::VehicleTuning& stock = DrivingBehaviors().front().tuning;
  eng::phys::VehicleTuning out = base;
  auto scale = [&](float eng::phys::VehicleTuning::*f) {
    const float s = stock.*f, p = behavior.tuning.*f;
    if (s == p) return;
    // With stock 20, preset 30 and base 40 the result is 40 * (30 / 20) = 60. A stock value of
    // zero has no ratio, so the preset's value is taken as it is.
    out.*f = s != 0.f ? base.*f * (p / s) : p;
  };
  // Tuning fields missing from this list keep their base value under every preset.
  for (auto f : {&eng::phys::VehicleTuning::tractionScale, &eng::phys::VehicleTuning::maxSteerAngle,
                 &eng::phys::VehicleTuning::steerSpeed, &eng::phys::VehicleTuning::cornerAccel,
                 &eng::phys::VehicleTuning::topSpeedKmh, &eng::phys::VehicleTuning::reverseTopSpeedKmh,
                 &eng::phys::VehicleTuning::engineTorque, &eng::phys::VehicleTuning::brakeTorque,
                 &eng::phys::VehicleTuning::downforce, &eng::phys::VehicleTuning::rollingResistance,
                 &eng::phys::VehicleTuning::aeroDrag, &eng::phys::VehicleTuning::idleRpm, &eng::phys::VehicleTuning::maxRpm}) {
    scale(f);
  }
  return out;
}

eng::Ref<DrivingSceneManager> DrivingSceneManager::Instance;
FH_ON_PROCESS_RESET(DrivingSceneManager) { DrivingSceneManager::Instance.reset(); }

void DrivingSceneManager::Bind(eng::TypeBuilder<DrivingSceneManager>& t) {
  t.singleton(&DrivingSceneManager::Instance)
      .field("behaviorIndex", &DrivingSceneManager::behaviorIndex)
      .op("SetBehavior", &DrivingSceneManager::SetBehavior);
}

void DrivingSceneManager::Awake() {
  // The first manager to wake keeps the slot; later ones do not replace it.
  if (!Instance) Instance = this;
}

void DrivingSceneManager::SetBehavior(int index) {
  const auto& presets = DrivingBehaviors();
  if (index < 0 || index >= static_cast<int>(presets.size())) {
    eng::LogWarning(eng::Cat("Driving behaviour ", index, " does not exist (0 to ", presets.size() - 1, ")"));
    return;
  }
  behaviorIndex = index;
  // Scaling starts from baseTuning(), not the active tuning, so repeated switches do not compound.
  // Cars that register later are not reached by this call.
  for (CarController* c : CarController::All()) {
    c->SetTuning(BehaviorFor(c->baseTuning(), presets[static_cast<std::size_t>(index)]));
  }
}

}  // namespace svc
