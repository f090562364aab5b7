#pragma once
// The interval settings of the ad pacing: the minimum time between
// interstitials, the forced-advert interval of gameplay scenes, and the two
// hide switches. Counts real time since the last interstitial or rewarded
// advert closed and raises `canShowAd` once the minimum has passed. One per
// run: the first registers and survives scene loads; remote configuration
// overwrites the settings once its values are active.
#include "engine/core/engine.h"

namespace game {

class TimerChecker : public eng::Component {
  FH_COMPONENT(TimerChecker, eng::Component)
 public:
  float AdsTimer = 30.f;            // seconds; remote "Min_Ads_Interval"
  float GamePlayAdInterval = 30.f;  // seconds; remote "Forced_Ads_Interval"
  float elapsedTime = 0.f;          // real seconds since the last reset
  bool canShowAd = false;
  static eng::Ref<TimerChecker> Instance;
  bool CanHideAllAds = false;   // remote "Hide_Ads"
  bool CanHideMenuAds = false;  // remote "Hide_Menu_Ads"

  void Awake() override;
  void Update() override;
  void ResetTimer();
  static void Bind(eng::TypeBuilder<TimerChecker>& t);
};

}  // namespace game
