#pragma once
// Stand-in for the AI-driven vehicle package: opponents are ordinary physics
// vehicles (a CarController) with one of its drivers at the wheel, following a
// path of waypoints at a cruise speed set per level, slowing for corners by
// the waypoint driver's speed plan and stopping at the path's end.
//
// The drift driver carries more speed into a corner and turns in earlier; the
// race driver brakes sooner and holds its line. Both wait, disabled, until the
// race starts (StartDriving, once), and leave the car idle and braked when
// disabled: a disabled opponent never takes the player's inputs.
#include <vector>

#include "services/vehicle/path_driver.h"

namespace svc {

class AiDriver : public PathDriver {
  FH_COMPONENT(AiDriver, PathDriver)
 public:
  std::vector<eng::Vec3> waypoints;  // the route, in order
  float speedKmh = 22.f;             // cruise speed, set per level
  bool driving = false;              // read-out: at the wheel now

  // The first call enables the driver on its route; later calls (a second
  // "go", or after a stop) do nothing.
  void StartDriving();
  bool started() const { return started_; }

  void OnEnable() override;
  void OnDisable() override;
  static void Bind(eng::TypeBuilder<AiDriver>& t);

 protected:
  // The waypoint driver's settings for this driver's style.
  virtual PathDriverSettings Style(float cruiseKmh) const = 0;

 private:
  void TakeWheel();
  bool started_ = false;
};

class DriftAiDriver : public AiDriver {
  FH_COMPONENT(DriftAiDriver, AiDriver)
 protected:
  PathDriverSettings Style(float cruiseKmh) const override;
};

class RaceAiDriver : public AiDriver {
  FH_COMPONENT(RaceAiDriver, AiDriver)
 protected:
  PathDriverSettings Style(float cruiseKmh) const override;
};

}  // namespace svc
