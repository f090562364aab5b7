#include "game/ads/max_ads_manager.h"
#include "engine/core/process_state.h"

namespace game {

eng::Ref<MaxAdsManager> MaxAdsManager::instance;
bool MaxAdsManager::isMainmenu = false;
eng::Ref<TimerChecker> TimerChecker::Instance;
FH_ON_PROCESS_RESET(MaxAdsManager) {
  MaxAdsManager::instance.reset();
  MaxAdsManager::isMainmenu = false;
  TimerChecker::Instance.reset();
}

void MaxAdsManager::Bind(eng::TypeBuilder<MaxAdsManager>& t) {
  t.singleton(&MaxAdsManager::instance)
      .op("ShowBanner", &MaxAdsManager::ShowBanner)
      .op("HideBanner", &MaxAdsManager::HideBanner)
      .op("ShowInterstitial", &MaxAdsManager::ShowInterstitial);
}

// No scene carries the service yet, so these are never reached in play.
void MaxAdsManager::ShowBanner() { eng::LogWarning("MaxAdsManager: adverts are not in this build"); }
void MaxAdsManager::HideBanner() {}
void MaxAdsManager::ShowInterstitial() { eng::LogWarning("MaxAdsManager: adverts are not in this build"); }
void MaxAdsManager::ShowRewardedVideo(std::function<void()> /*reward*/) {
  eng::LogWarning("MaxAdsManager: adverts are not in this build");
}

void TimerChecker::Bind(eng::TypeBuilder<TimerChecker>& t) {
  t.singleton(&TimerChecker::Instance)
      .field("AdsTimer", &TimerChecker::AdsTimer)
      .field("GamePlayAdInterval", &TimerChecker::GamePlayAdInterval)
      .field("CanHideAllAds", &TimerChecker::CanHideAllAds)
      .field("CanHideMenuAds", &TimerChecker::CanHideMenuAds);
}

}  // namespace game
