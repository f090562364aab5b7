/*
 * Decides whether an advert may be shown and passes the requests that clear the checks to the
 * mediation SDK by ad unit identifier. A request meets the master switch first, then, for banners,
 * the medium rectangle and interstitials, the interval settings; full-screen formats must also be
 * loaded. State changes only after the last check, so a refused interstitial leaves no trace.
 * Revenue notifications come the other way: ReportImpression drops repeats and hands the rest to a
 * reporter that is set from outside and may be null.
 */
#include "game/ads/max_ads_manager.h"

#include "engine/core/process_state.h"
#include "game/ads/ad_revenue.h"
#include "services/ads/mediation_sdk.h"

namespace game {
namespace {

// Not owned: nothing here deletes it, so whoever sets a reporter has to set null again before that
// object goes away.
AdRevenueReporter* g_reporter = nullptr;

}  // namespace

void SetAdRevenueReporter(AdRevenueReporter* reporter) { g_reporter = reporter; }
AdRevenueReporter* CurrentAdRevenueReporter() { return g_reporter; }

eng::Ref<MaxAdsManager> MaxAdsManager::instance;
bool MaxAdsManager::isMainmenu = false;
// Statics outlive the component, so they are put back by hand. A stale instance would make Awake
// take the next service for a duplicate.
FH_ON_PROCESS_RESET(MaxAdsManager) {
  MaxAdsManager::instance.reset();
  MaxAdsManager::isMainmenu = false;
}

// The strings are the names by which these members are reached. "LoadInterstitial" and
// "LoadRewardedAd" are also the strings the load retries hand to Invoke, so a rename has to change
// both places.
void MaxAdsManager::Bind(eng::TypeBuilder<MaxAdsManager>& t) {
  // SdkKey is left out on purpose: nothing reads or prints it by name.
  t.singleton(&MaxAdsManager::instance)
      .field("isAllAdsOFF", &MaxAdsManager::isAllAdsOFF)
      .field("bannerAdUnitId", &MaxAdsManager::bannerAdUnitId)
      .field("Sec_bannerAdUnitId", &MaxAdsManager::Sec_bannerAdUnitId)
      .field("mrecAdUnitId", &MaxAdsManager::mrecAdUnitId)
      .field("AppOpenAdUnitId", &MaxAdsManager::AppOpenAdUnitId)
      .field("Interstitial_id", &MaxAdsManager::Interstitial_id)
      .field("Interstitial_ActingAppOpen_id", &MaxAdsManager::Interstitial_ActingAppOpen_id)
      .field("ForcedInterstitial_id", &MaxAdsManager::ForcedInterstitial_id)
      .field("RewardedVideo_id", &MaxAdsManager::RewardedVideo_id)
      .field("isInit", &MaxAdsManager::isInit)
      .field("adloadingImage", &MaxAdsManager::adloadingImage)
      .field("noAd", &MaxAdsManager::noAd)
      .field("First_BannerPos", &MaxAdsManager::First_BannerPos)
      .field("Sec_BannerPos", &MaxAdsManager::Sec_BannerPos)
      .field("isFirstTime", &MaxAdsManager::isFirstTime)
      .field("counter", &MaxAdsManager::counter)
      .field("retryAttempt_inter", &MaxAdsManager::retryAttempt_inter)
      .field("retryAttempt_Rewarded", &MaxAdsManager::retryAttempt_Rewarded)
      .field("appOpenAdCounter", &MaxAdsManager::appOpenAdCounter)
      .op("ShowBanner", &MaxAdsManager::ShowBanner)
      .op("HideBanner", &MaxAdsManager::HideBanner)
      .op("ShowMediumRect", &MaxAdsManager::ShowMediumRect)
      .op("HideMediumRect", &MaxAdsManager::HideMediumRect)
      .op("ShowInterstitial", &MaxAdsManager::ShowInterstitial)
      .op("ShowActingAppOpen_Interstitial", &MaxAdsManager::ShowActingAppOpen_Interstitial)
      .op("ShowForced_Interstitial", &MaxAdsManager::ShowForced_Interstitial)
      .op("isRewardedVideoAvailable", &MaxAdsManager::isRewardedVideoAvailable)
      .op("ShowAppOpenAdIfReady", &MaxAdsManager::ShowAppOpenAdIfReady)
      .op("InitializeBannerAds", &MaxAdsManager::InitializeBannerAds)
      .op("Initialize_SecBannerAds", &MaxAdsManager::Initialize_SecBannerAds)
      .op("settingBannerCallbacks", &MaxAdsManager::settingBannerCallbacks)
      .op("InitializeMRecAds", &MaxAdsManager::InitializeMRecAds)
      .op("InitializeInterstitialAds", &MaxAdsManager::InitializeInterstitialAds)
      .op("LoadInterstitial", &MaxAdsManager::LoadInterstitial)
      .op("InitializeRewardedAds", &MaxAdsManager::InitializeRewardedAds)
      .op("LoadRewardedAd", &MaxAdsManager::LoadRewardedAd)
      .op("AppOpenImplementation", &MaxAdsManager::AppOpenImplementation)
      .op("loadAppOpen", &MaxAdsManager::loadAppOpen)
      .op("CheckAndLoadOnInternetRestore", &MaxAdsManager::CheckAndLoadOnInternetRestore);
}

// The first service to wake wins. A later one removes its whole game object, not just the
// component, and returns before it can replace the instance.
void MaxAdsManager::Awake() {
  if (instance && instance.get() != this) {
    engine().Destroy(gameObject());
    return;
  }
  instance = this;
  engine().DontDestroyOnLoad(gameObject());
}

svc::ads::MediationSdk& MaxAdsManager::Sdk() const { return svc::ads::MediationSdk::Of(engine()); }

// Looked up on each call, so settings that appear later are picked up. The warning flag is not
// cleared again, which keeps repeated requests from filling the log.
TimerChecker* MaxAdsManager::Settings() {
  if (TimerChecker* t = TimerChecker::Instance.get()) return t;
  if (!warnedNoSettings_) {
    warnedNoSettings_ = true;
    eng::LogWarning(
        "MaxAdsManager: no interval settings (TimerChecker) in this run; banners, the medium rectangle and "
        "interstitials are not shown");
  }
  return nullptr;
}

// Two adverts shown before the next focus gain still leave the mark at 1, so a single focus gain
// clears it.
void MaxAdsManager::SetOwnAdvertMark() {
  if (appOpenAdCounter == 0) appOpenAdCounter = 1;
}

void MaxAdsManager::ShowLoadingImage() {
  if (adloadingImage) adloadingImage->SetActive(true);
}

void MaxAdsManager::HideLoadingImage() {
  if (adloadingImage) adloadingImage->SetActive(false);
}

// --- Show, hide and query: every check passes before anything happens ----------------

void MaxAdsManager::ShowBanner() {
  if (isAllAdsOFF) return;
  TimerChecker* t = Settings();
  // The null test has to stay first, as the other terms read through the pointer. The menu switch
  // counts only on the menu: with CanHideMenuAds true and isMainmenu false, both banners are
  // shown.
  if (!t || t->CanHideAllAds || (t->CanHideMenuAds && isMainmenu)) return;
  Sdk().ShowBanner(bannerAdUnitId);
  Sdk().ShowBanner(Sec_bannerAdUnitId);
}

void MaxAdsManager::HideBanner() {
  if (isAllAdsOFF) return;
  TimerChecker* t = Settings();
  if (!t || t->CanHideAllAds) return;
  Sdk().HideBanner(bannerAdUnitId);
  Sdk().HideBanner(Sec_bannerAdUnitId);
}

void MaxAdsManager::ShowMediumRect() {
  if (isAllAdsOFF) return;
  TimerChecker* t = Settings();
  if (!t || t->CanHideAllAds) return;
  Sdk().ShowMRec(mrecAdUnitId);
  // The rectangle takes the place of the second banner only; the first stays as it is.
  // HideMediumRect swaps them back.
  Sdk().HideBanner(Sec_bannerAdUnitId);
}

void MaxAdsManager::HideMediumRect() {
  if (isAllAdsOFF) return;
  TimerChecker* t = Settings();
  if (!t || t->CanHideAllAds) return;
  Sdk().HideMRec(mrecAdUnitId);
  Sdk().ShowBanner(Sec_bannerAdUnitId);
}

void MaxAdsManager::ShowInterstitial() {
  if (isAllAdsOFF) return;
  TimerChecker* t = Settings();
  // canShowAd carries the pacing: ResetPacing turns it off when an interstitial or rewarded video
  // closes, and requests end here until it is on again.
  if (!t || (t->CanHideMenuAds && isMainmenu) || t->CanHideAllAds || !t->canShowAd) return;
  // Tested before the mark and the image are set. Otherwise an advert that is not loaded would
  // leave the mark at 1, and the image up with no closing notification to take it away.
  if (!Sdk().IsInterstitialReady(Interstitial_id)) return;
  SetOwnAdvertMark();
  ShowLoadingImage();
  Sdk().ShowInterstitial(Interstitial_id);
}

void MaxAdsManager::ShowActingAppOpen_Interstitial() {
  if (isAllAdsOFF) return;
  TimerChecker* t = Settings();
  // The menu switch hides this one in every scene.
  if (!t || t->CanHideAllAds || t->CanHideMenuAds) return;
  // canShowAd is not asked on this path, so the pacing does not hold this advert back.
  if (!Sdk().IsInterstitialReady(Interstitial_ActingAppOpen_id)) return;
  SetOwnAdvertMark();
  ShowLoadingImage();
  Sdk().ShowInterstitial(Interstitial_ActingAppOpen_id);
}

void MaxAdsManager::ShowForced_Interstitial() {
  if (isAllAdsOFF) return;
  TimerChecker* t = Settings();
  // The menu switch plays no part here, but the pacing does: canShowAd has to be true.
  if (!t || t->CanHideAllAds || !t->canShowAd) return;
  if (!Sdk().IsInterstitialReady(ForcedInterstitial_id)) return;
  SetOwnAdvertMark();
  ShowLoadingImage();
  Sdk().ShowInterstitial(ForcedInterstitial_id);
}

void MaxAdsManager::ShowRewardedVideo(std::function<void()> Fun) {
  // The interval settings are not asked, so a video the player requests can play while canShowAd
  // is false or no settings exist.
  if (isAllAdsOFF || !Sdk().IsRewardedAdReady(RewardedVideo_id)) {
    if (noAd) noAd->SetActive(true);
    return;
  }
  SetOwnAdvertMark();
  ShowLoadingImage();
  // Stored before the show call, so a reward notification finds it however early it comes. It
  // replaces an earlier action that was never paid out.
  RewardedFun = std::move(Fun);
  Sdk().ShowRewardedAd(RewardedVideo_id);
}

bool MaxAdsManager::isRewardedVideoAvailable() { return Sdk().IsRewardedAdReady(RewardedVideo_id); }

void MaxAdsManager::ShowAppOpenAdIfReady() {
  if (isAllAdsOFF) return;
  if (Sdk().IsAppOpenAdReady(AppOpenAdUnitId)) {
    ShowLoadingImage();
    Sdk().ShowAppOpenAd(AppOpenAdUnitId);
  } else {
    // Nothing is queued: this call shows no advert even if the load finishes soon, and the caller
    // has to ask again.
    loadAppOpen();
  }
}

// --- Revenue --------------------------------------------------------------------------

void MaxAdsManager::firebaseAd_ImpressionEvent(const svc::ads::AdInfo& adInfo) {
  if (AdRevenueReporter* r = CurrentAdRevenueReporter()) r->firebaseAd_ImpressionEvent(adInfo);
}

void MaxAdsManager::solarEvent(const svc::ads::AdInfo& adInfo, int AdType) {
  if (AdRevenueReporter* r = CurrentAdRevenueReporter()) r->solarEvent(adInfo, AdType);
}

// The set answers whether an identifier was seen; the deque keeps arrival order so the oldest can
// be forgotten. Both must hold the same identifiers.
bool MaxAdsManager::FirstOf(const std::string& creativeId, std::deque<std::string>& order, std::set<std::string>& seen) {
  if (creativeId.empty()) return true;  // nothing to tell impressions apart by
  if (!seen.insert(creativeId).second) return false;
  order.push_back(creativeId);
  // Long enough to catch a late repeat, short enough to stay small.
  if (order.size() > 256) {
    // The 257th new identifier brings the size to 257, so the oldest leaves both and 256 remain.
    // It goes from the set first, because front() refers into the deque and pop_front ends that
    // element.
    seen.erase(order.front());
    order.pop_front();
  }
  return true;
}

void MaxAdsManager::ReportImpression(const svc::ads::AdInfo& info, int adType) {
  // Kept apart from the rewarded_ pair: a video's reward and revenue notifications can carry the
  // same creative identifier, and with one shared record the first would suppress the second.
  if (!FirstOf(info.creativeId, reportedOrder_, reported_)) {
    eng::LogInfo(eng::Cat("MaxAdsManager: a repeated revenue notification of ", info.adUnitId, " was not reported again"));
    return;
  }
  ++impressionsReported_;
  firebaseAd_ImpressionEvent(info);
  solarEvent(info, adType);
}

}  // namespace game
