/*
 * Adds up unscaled frame time and raises a flag at the minimum interval; ResetTimer clears both.
 */
#include "game/ads/timer_checker.h"

#include "engine/core/process_state.h"

namespace game {

eng::Ref<TimerChecker> TimerChecker::Instance;
FH_ON_PROCESS_RESET(TimerChecker) { TimerChecker::Instance.reset(); }

void TimerChecker::Bind(eng::TypeBuilder<TimerChecker>& t) {
  t.singleton(&TimerChecker::Instance)
      .field("AdsTimer", &TimerChecker::AdsTimer)
      .field("GamePlayAdInterval", &TimerChecker::GamePlayAdInterval)
      .field("elapsedTime", &TimerChecker::elapsedTime)
      .field("canShowAd", &TimerChecker::canShowAd)
      .field("CanHideAllAds", &TimerChecker::CanHideAllAds)
      .field("CanHideMenuAds", &TimerChecker::CanHideMenuAds)
      .op("ResetTimer", &TimerChecker::ResetTimer);
}

void TimerChecker::Awake() {
  // A later copy stays in its scene, unregistered.
  if (Instance) return;
  // Registering and surviving scene loads go together, so a copy in a later scene finds this one
  // and leaves it in place.
  Instance = this;
  engine().DontDestroyOnLoad(gameObject());
}

void TimerChecker::Update() {
  elapsedTime += eng::Time::unscaledDeltaTime();
  // Stays raised until ResetTimer: with AdsTimer at 30, reaching 30 seconds is enough.
  if (AdsTimer <= elapsedTime) canShowAd = true;
}

void TimerChecker::ResetTimer() {
  elapsedTime = 0.f;
  canShowAd = false;
}

}  // namespace game
