#pragma once
// The "Reset" hint on the reset button. It watches the vehicle the player
// drives (the follow camera's target unless one is set): once that vehicle
// has lain on its side or roof, or stood stuck against something while the
// player holds the throttle, for `delay` seconds, the hint shows and pulses
// until the vehicle is upright and moving again. It never resets anything:
// that stays the player's tap on the button.
#include "engine/core/engine.h"

namespace svc {

class ResetHint : public eng::Component {
  FH_COMPONENT(ResetHint, eng::Component)
 public:
  eng::Ref<eng::GameObject> hint;     // shown while the vehicle is in trouble
  eng::Ref<eng::GameObject> vehicle;  // none: the follow camera's target
  float delay = 3.f;                  // seconds of trouble before it shows
  float period = 0.8f;                // seconds a pulse takes

  // Read-outs.
  bool showing = false;
  float troubleTime = 0.f;

  // On its side or roof (its up axis more than about 60 degrees from the sky).
  static bool Flipped(const eng::GameObject& vehicle);

  void OnDisable() override;
  void Update() override;
  static void Bind(eng::TypeBuilder<ResetHint>& t);

 private:
  void Show(bool on);
  eng::Vec2 baseMin_{0.f}, baseMax_{0.f};
  bool haveBase_ = false;
  float phase_ = 0.f;
};

}  // namespace svc
