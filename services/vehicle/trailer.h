#pragma once
// Stand-in for the vehicle-physics package's trailer: the attach point on
// the towing vehicle and the trailer that hitches to it with a joint.
//
// A trailer rolls on wheels of its own (raycast wheels with tyre grip, like
// the car's), so it follows the path of its hitch instead of sliding after
// it; its brakes work with the towing vehicle's, and hold it while unhooked.
#include <vector>

#include "engine/core/engine.h"
#include "engine/physics/components/joint.h"
#include "engine/physics/physics_types.h"
#include "services/vehicle/car_controller.h"

namespace svc {

class TrailerAttachPoint : public eng::Component {
  FH_COMPONENT(TrailerAttachPoint, eng::Component)
 public:
  static void Bind(eng::TypeBuilder<TrailerAttachPoint>& t);
};

class Trailer : public eng::Component {
  FH_COMPONENT(Trailer, eng::Component)
 public:
  eng::Ref<TrailerAttachPoint> attachedTo;
  std::vector<WheelSetup> wheels;  // its axle(s); none: it slides on its collider
  float brakeForce = 1200.f;       // N per wheel when the towing vehicle brakes fully
  float rollingResistance = 0.02f; // share of its weight
  float frictionSlip = 10.5f;      // tyre grip, as the car's
  // Backing up, a trolley on a ball hitch folds by itself; its axle steers
  // against the fold (rad of wheel angle per rad of hitch angle), as a
  // player would counter-steer, so it backs up in line behind the tractor.
  float reverseSteerGain = 1.2f;

  // Hooks to the vehicle's attach point (the joint's anchors meet there).
  void AttachTo(TrailerAttachPoint* point);
  void Detach();
  bool attached() const { return static_cast<bool>(attachedTo); }

  // Seats the trailer behind its attach point (after the towing vehicle was
  // placed somewhere else); done by itself when the two end up far apart.
  void SnapBehind();

  // Degrees between the trailer's heading and the towing vehicle's, on the
  // ground; 0 when unhooked. Signed: + when the trailer points to the towing
  // vehicle's +X side.
  float HitchAngle() const;
  float SignedHitchAngle() const;
  const eng::phys::Vehicle* axle() const;

  void Start() override;
  void OnEnable() override;
  void OnDestroy() override;
  void FixedUpdate() override;
  void LateUpdate() override;
  static void Bind(eng::TypeBuilder<Trailer>& t);

 private:
  void CreateAxle();
  eng::phys::Vehicle* Axle() const;
  CarController* Towing() const;
  eng::phys::VehicleId axle_;
  float axleSteer_ = 0.f;
};

}  // namespace svc
