#pragma once
// Stand-in for the vehicle-physics package's scene manager: driving
// behaviour presets (traction, steering and speed tunables) chosen by index.
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/physics/vehicle_engine.h"

namespace svc {

struct DrivingBehavior {
  std::string name;
  eng::phys::VehicleTuning tuning;
};

// 0 stock, 1 off-road, 2 heavy load, 3 sport. Each is given for a vehicle
// tuned as stock (the tractor's engine); see BehaviorFor.
const std::vector<DrivingBehavior>& DrivingBehaviors();

// A behaviour on a vehicle of its own tuning: every value the behaviour
// changes from stock changes by the same factor on `base`, so the pickup
// truck keeps its own top speed and engine under every behaviour.
eng::phys::VehicleTuning BehaviorFor(const eng::phys::VehicleTuning& base, const DrivingBehavior& behavior);

class DrivingSceneManager : public eng::Component {
  FH_COMPONENT(DrivingSceneManager, eng::Component)
 public:
  static eng::Ref<DrivingSceneManager> Instance;
  int behaviorIndex = 0;

  // Applies preset `index` to every car controller; an unknown index is
  // refused with a warning.
  void SetBehavior(int index);

  void Awake() override;
  static void Bind(eng::TypeBuilder<DrivingSceneManager>& t);
};

}  // namespace svc
