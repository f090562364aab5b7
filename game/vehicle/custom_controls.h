#pragma once
// The game's own pull on top of the vehicle package: while the player gives
// throttle, each physics step adds an acceleration along the vehicle's
// heading chosen by speed band (or a fixed one backwards while reversing).
// CustomControls also presses the vehicle down with a force that grows with
// speed; OffRoad_RT_CustomControls has higher bands and no downforce.
//
// Accelerations are scene values in m/s² of velocity change (independent of
// mass); the bands compare the controller's speed in km/h.
#include "engine/core/engine.h"
#include "engine/physics/components/rigidbody.h"
#include "services/vehicle/car_controller.h"

namespace game {

// Speed limits of the three bands: above `upper` the high band, above
// `lower` the middle one, else the low one.
struct BoostBands {
  float upper;
  float lower;
};

class CustomControls : public eng::Component {
  FH_COMPONENT(CustomControls, eng::Component)
 public:
  static constexpr BoostBands kBands{19.f, 12.f};

  eng::Ref<eng::Rigidbody> rb;
  eng::Ref<svc::CarController> rccCarController;
  float speed = 0.f;  // the controller's speed, for looking at; the boost reads the controller
  float forwardAcceleration_High = 0.f;
  float forwardAcceleration_Med = 0.f;
  float forwardAcceleration_Low = 0.f;
  float ReverseAcceleration = 0.f;
  float downforce = 100.f;  // N per km/h of speed

  void Update() override;
  void FixedUpdate() override;
  static void Bind(eng::TypeBuilder<CustomControls>& t);

 private:
  bool warned_ = false;
};

class OffRoad_RT_CustomControls : public eng::Component {
  FH_COMPONENT(OffRoad_RT_CustomControls, eng::Component)
 public:
  static constexpr BoostBands kBands{45.f, 28.f};

  eng::Ref<eng::Rigidbody> rb;
  eng::Ref<svc::CarController> rccCarController;
  float speed = 0.f;
  float forwardAcceleration_High = 0.f;
  float forwardAcceleration_Med = 0.f;
  float forwardAcceleration_Low = 0.f;
  float ReverseAcceleration = 0.f;

  void Update() override;
  void FixedUpdate() override;
  static void Bind(eng::TypeBuilder<OffRoad_RT_CustomControls>& t);

 private:
  bool warned_ = false;
};

}  // namespace game
