/*
 * Adds a throttle-driven push to a vehicle by changing its body's velocity in each physics step.
 * Both components pass their scene values and speed bands to the shared Boost, after Ready has
 * confirmed that the body and controller are set. Boost's result tells CustomControls whether to
 * add downforce; the off-road component ignores it.
 */
#include "game/vehicle/custom_controls.h"

namespace game {
namespace {

struct Accelerations {
  float high, med, low, reverse;
};

// One physics step of the boost; true when it pushed forward (the caller
// adds its downforce then).
bool Boost(eng::Component& self, eng::Rigidbody& rb, const svc::CarController& car, const BoostBands& bands,
           const Accelerations& a) {
  const float throttle = car.engineThrottle;
  // Written as a negated comparison so that a NaN throttle is refused too, before it can reach the
  // velocity.
  if (!(throttle > 0.f)) return false;
  const float dt = eng::Time::fixedDeltaTime();
  const eng::Vec3 forward = self.transform().forward();
  if (car.direction > 0) {
    const float v = car.speed;
    // Both limits are exclusive: with bands 19 and 12, a speed of exactly 19 takes the middle
    // value and exactly 12 the low one.
    const float accel = v > bands.upper ? a.high : (v > bands.lower ? a.med : a.low);
    // Scaling by the step time makes the gain independent of the physics rate: acceleration 5 at
    // half throttle with a 0.02 s step adds 0.05 m/s.
    rb.SetVelocity(rb.velocity() + forward * (accel * throttle * dt));
    return true;
  }
  if (car.direction < 0) {
    // The negative direction turns the push backwards, so the reverse acceleration is entered as a
    // positive number. Control then falls through to false, which means no downforce in reverse.
    rb.SetVelocity(rb.velocity() + forward * (a.reverse * static_cast<float>(car.direction) * throttle * dt));
  }
  return false;
}

// The body and controller the scene gave; a missing one is reported once
// (a physics step would otherwise log fifty times a second).
template <class T>
bool Ready(const T& c, bool& warned) {
  if (c.rb && c.rccCarController) return true;
  if (!warned) {
    // The flag belongs to the component and is not cleared again, so each component reports at
    // most once.
    warned = true;
    eng::LogError(eng::Cat(T::StaticType().name(), " on '", c.gameObject()->name(),
                           "' needs its rb and rccCarController; it adds no boost"));
  }
  return false;
}

}  // namespace

void CustomControls::Bind(eng::TypeBuilder<CustomControls>& t) {
  t.field("rb", &CustomControls::rb)
      .field("rccCarController", &CustomControls::rccCarController)
      .field("speed", &CustomControls::speed)
      .field("forwardAcceleration_High", &CustomControls::forwardAcceleration_High)
      .field("forwardAcceleration_Med", &CustomControls::forwardAcceleration_Med)
      .field("forwardAcceleration_Low", &CustomControls::forwardAcceleration_Low)
      .field("ReverseAcceleration", &CustomControls::ReverseAcceleration)
      .field("downforce", &CustomControls::downforce);
}

void CustomControls::Update() {
  // Only refreshes the displayed copy; Boost reads the controller itself.
  if (rccCarController) speed = rccCarController->speed;
}

void CustomControls::FixedUpdate() {
  if (!Ready(*this, warned_)) return;
  const Accelerations a{forwardAcceleration_High, forwardAcceleration_Med, forwardAcceleration_Low, ReverseAcceleration};
  if (Boost(*this, *rb, *rccCarController, kBands, a)) {
    // Presses it to the ground harder the faster it goes (none at a standstill).
    rb->AddForce(-transform().up() * (downforce * rccCarController->speed), eng::ForceMode::Force);
  }
}

void OffRoad_RT_CustomControls::Bind(eng::TypeBuilder<OffRoad_RT_CustomControls>& t) {
  t.field("rb", &OffRoad_RT_CustomControls::rb)
      .field("rccCarController", &OffRoad_RT_CustomControls::rccCarController)
      .field("speed", &OffRoad_RT_CustomControls::speed)
      .field("forwardAcceleration_High", &OffRoad_RT_CustomControls::forwardAcceleration_High)
      .field("forwardAcceleration_Med", &OffRoad_RT_CustomControls::forwardAcceleration_Med)
      .field("forwardAcceleration_Low", &OffRoad_RT_CustomControls::forwardAcceleration_Low)
      .field("ReverseAcceleration", &OffRoad_RT_CustomControls::ReverseAcceleration);
}

void OffRoad_RT_CustomControls::Update() {
  if (rccCarController) speed = rccCarController->speed;
}

void OffRoad_RT_CustomControls::FixedUpdate() {
  if (!Ready(*this, warned_)) return;
  Boost(*this, *rb, *rccCarController, kBands,
        {forwardAcceleration_High, forwardAcceleration_Med, forwardAcceleration_Low, ReverseAcceleration});
}

}  // namespace game
