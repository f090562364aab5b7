/*
 * Hands a car to a path-following driver and takes it back. StartDriving sets a one-way latch; it
 * and OnEnable both lead to TakeWheel, which gives the base driver its settings and route before
 * enabling it, and OnDisable reverses that. The subclasses differ in the numbers their Style
 * returns.
 */
#include "services/ai/ai_drivers.h"

#include <algorithm>

namespace svc {

void AiDriver::Bind(eng::TypeBuilder<AiDriver>& t) {
  t.field("speedKmh", &AiDriver::speedKmh)
      .field("driving", &AiDriver::driving)
      .field("waypoints", &AiDriver::waypoints)
      .op("StartDriving", &AiDriver::StartDriving);
}

void AiDriver::StartDriving() {
  if (started_) return;
  started_ = true;
  if (isActiveAndEnabled()) {
    TakeWheel();
  } else {
    SetEnabled(true);  // its OnEnable takes the wheel once the object is active
  }
}

// Enabling before StartDriving ends here without reaching PathDriver::OnEnable, so the route is
// not taken up early.
void AiDriver::OnEnable() {
  if (started_) TakeWheel();
}

void AiDriver::TakeWheel() {
  // The floor keeps the cruise speed positive: a speedKmh of 0 or -5 reaches Style as 1.
  settings = Style(std::max(speedKmh, 1.f));
  SetPathPoints(waypoints);
  PathDriver::OnEnable();
  if (car) car->SetCanControl(true);
  driving = car && car->HasDriver();
}

void AiDriver::OnDisable() {
  driving = false;
  if (car) {
    // Off the wheel: no player inputs, brakes on.
    car->SetCanControl(false);
    car->throttleInput = 0.f;
    car->steerInput = 0.f;
    car->brakeInput = 1.f;
  }
  PathDriver::OnDisable();
}

PathDriverSettings DriftAiDriver::Style(float cruiseKmh) const {
  PathDriverSettings s;
  s.cruiseKmh = cruiseKmh;
  s.cornerAccel = 3.4f;
  s.brakeDecel = 3.6f;
  s.cornerRoundMetres = 7.f;
  s.lookAheadMin = 5.f;
  return s;
}

PathDriverSettings RaceAiDriver::Style(float cruiseKmh) const {
  PathDriverSettings s;
  s.cruiseKmh = cruiseKmh;
  s.cornerAccel = 2.4f;
  s.brakeDecel = 2.6f;
  s.cornerRoundMetres = 5.f;
  s.lookAheadMin = 4.f;
  return s;
}

}  // namespace svc
