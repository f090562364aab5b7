#pragma once
// Tyre forces for the raycast vehicle. Internal: only physics sources include this.
//
// Bullet's btRaycastVehicle removes a fifth of each wheel's sideways velocity
// per step, outside the constraint solver. A hitched load pulling on the
// chassis then wins against the tyres every step: a car towing a 600 kg
// trailer turned at less than half its geometric radius. Here the sideways
// grip is a set of solver rows instead (one per grounded wheel, bounded by the
// tyre's friction circle), so tyres, joints and contacts are solved together.
// Drive, brake and rolling resistance stay impulses along the wheel's heading,
// as in Bullet.
#include <btBulletDynamicsCommon.h>

#include <vector>

namespace eng::phys::internal {

class TyreVehicle : public btRaycastVehicle {
 public:
  using btRaycastVehicle::btRaycastVehicle;

  struct Grip {
    bool active = false;
    btVector3 axle{1, 0, 0};      // world, in the ground plane
    btVector3 arm{0, 0, 0};       // contact point from the chassis centre, roll-adjusted
    btScalar sideLimit = 0;       // largest sideways impulse this step
  };

  void updateFriction(btScalar timeStep) override;
  const std::vector<Grip>& Grips() const { return grips_; }

 private:
  std::vector<Grip> grips_;
};

// The sideways rows; lives in the world as a constraint between the chassis
// and the fixed body.
class TyreConstraint : public btTypedConstraint {
 public:
  TyreConstraint(btRigidBody& chassis, const TyreVehicle& vehicle);
  void getInfo1(btConstraintInfo1* info) override;
  void getInfo2(btConstraintInfo2* info) override;
  void setParam(int, btScalar, int) override {}
  btScalar getParam(int, int) const override { return 0; }

 private:
  const TyreVehicle& vehicle_;
};

}  // namespace eng::phys::internal
