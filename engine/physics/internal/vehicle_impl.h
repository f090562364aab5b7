#pragma once
// The insides of Vehicle. Internal: only physics sources include this.
#include <btBulletDynamicsCommon.h>

#include <memory>
#include <vector>

#include "engine/physics/internal/tyre_model.h"
#include "engine/physics/vehicle.h"

namespace eng::phys::internal {

struct WorldImpl;

// Wheel rays see only solid objects on the chassis' layers, never the chassis
// itself and never trigger volumes (those would hold the wheels up).
//
// One broadphase query per step gathers what lies around all the wheels'
// rays (Gather); each wheel's ray is then tested against that short list.
class WheelRaycaster : public btVehicleRaycaster {
 public:
  WheelRaycaster(WorldImpl& world, uint32_t chassisSlot) : world_(world), slot_(chassisSlot) {}
  void Gather(const btVector3& aabbMin, const btVector3& aabbMax);
  void* castRay(const btVector3& from, const btVector3& to,
                btVehicleRaycasterResult& result) override;

 private:
  WorldImpl& world_;
  uint32_t slot_;
  std::vector<const btCollisionObject*> candidates_;
  std::vector<uint32_t> hitched_;  // body slots jointed to the chassis
};

}  // namespace eng::phys::internal

namespace eng::phys {

struct Vehicle::Impl {
  internal::WorldImpl* world = nullptr;
  uint32_t body = 0;
  BodyId chassis;
  std::unique_ptr<internal::WheelRaycaster> raycaster;
  std::unique_ptr<internal::TyreVehicle> bt;
  std::unique_ptr<internal::TyreConstraint> tyres;
  std::vector<WheelDesc> wheels;
  VehicleTuning tuning;
  VehicleInputs inputs;
  VehicleState state;
  VehicleEngine engine;
  bool direct = false;
  float commandedSteer = 0.0f;
  std::vector<float> directForce;
  std::vector<float> directBrake;
  std::vector<float> directSteer;

  bool CheckWheel(int wheel, const char* what) const;
  void ApplyGrip();
  void GatherRayCandidates();
  void PreStep(float dt);
  void PostStep();
};

}  // namespace eng::phys
