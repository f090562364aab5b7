#pragma once
// The ad service as the rest of the game calls it. Its gating, loading and
// the SDK stand-in arrive with the advertising work; until a scene carries
// the service, `instance` is absent and every caller skips its request.
#include <functional>

#include "engine/core/engine.h"

namespace game {

class MaxAdsManager : public eng::Component {
  FH_COMPONENT(MaxAdsManager, eng::Component)
 public:
  static eng::Ref<MaxAdsManager> instance;
  // True while the main menu is the running screen.
  static bool isMainmenu;

  void ShowBanner();
  void HideBanner();
  void ShowInterstitial();
  void ShowRewardedVideo(std::function<void()> reward);

  static void Bind(eng::TypeBuilder<MaxAdsManager>& t);
};

// The interval settings that the ad gating reads.
class TimerChecker : public eng::Component {
  FH_COMPONENT(TimerChecker, eng::Component)
 public:
  float AdsTimer = 30.f;            // seconds; remote "Min_Ads_Interval"
  float GamePlayAdInterval = 30.f;  // seconds; remote "Forced_Ads_Interval"
  static eng::Ref<TimerChecker> Instance;
  bool CanHideAllAds = false;
  bool CanHideMenuAds = false;
  static void Bind(eng::TypeBuilder<TimerChecker>& t);
};

}  // namespace game
