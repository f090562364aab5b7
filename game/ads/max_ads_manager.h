#pragma once
// The ad service: the one component through which the game asks for adverts.
// It registers itself as a singleton and survives every later scene load. It
// drives the mediation SDK (services/ads) by ad unit identifier and decides,
// for every request, whether an advert may be shown at all.
//
// max_ads_manager.cpp: the record, the singleton and every show, hide and
// query operation with its gating. max_ads_manager_loading.cpp: start-up, the
// timed set-up of the formats, loading and retry, the SDK notifications, the
// start-up app-open advert and the focus handling.
//
// The gating reads the interval settings (TimerChecker). Without them the
// operations they gate show nothing, and say so once in the log.
#include <cstdint>
#include <deque>
#include <functional>
#include <set>
#include <string>

#include "engine/core/engine.h"
#include "game/ads/timer_checker.h"
#include "services/ads/ad_types.h"

namespace svc::ads {
class MediationSdk;
}

namespace game {

class MaxAdsManager : public eng::Component {
  FH_COMPONENT(MaxAdsManager, eng::Component)
 public:
  static eng::Ref<MaxAdsManager> instance;
  // Master switch: the SDK is never started, every show and hide does
  // nothing, and a rewarded request only shows the no-advert panel.
  bool isAllAdsOFF = false;
  // Handed to the SDK at start-up; a setting, never logged or shown.
  std::string SdkKey = "YOUR_SDK_KEY_HERE";
  std::string bannerAdUnitId = "YOUR_ANDROID_BANNER_AD_UNIT_ID";
  std::string Sec_bannerAdUnitId = "YOUR_ANDROID_BANNER_AD_UNIT_ID";
  std::string mrecAdUnitId = "YOUR_ANDROID_AD_UNIT_ID";
  std::string AppOpenAdUnitId = "App Open Id";
  std::string Interstitial_id = "YOUR_ANDROID_AD_UNIT_ID";
  std::string Interstitial_ActingAppOpen_id = "YOUR_ANDROID_AD_UNIT_ID";
  std::string ForcedInterstitial_id = "YOUR_ANDROID_AD_UNIT_ID";
  std::string RewardedVideo_id = "YOUR_ANDROID_AD_UNIT_ID";
  bool isInit = false;
  eng::Ref<eng::GameObject> adloadingImage;  // on just before an advert shows
  eng::Ref<eng::GameObject> noAd;            // the no-advert panel
  // Screen anchors 0-8: top-left, top-centre, top-right, centred,
  // centre-left, centre-right, bottom-left, bottom-centre, bottom-right.
  int First_BannerPos = 7;
  int Sec_BannerPos = 1;
  // True while the main menu is the running screen.
  static bool isMainmenu;
  bool isFirstTime = false;
  int counter = 0;
  eng::Color Bg_Color{0.f, 0.f, 0.f, 0.2f};
  int retryAttempt_inter = 0;
  int retryAttempt_Rewarded = 0;
  std::function<void()> RewardedFun;
  // The own-advert mark: 1 from just before the game shows an advert until
  // the next focus gain, so the focus change it causes is not taken for the
  // player coming back to the app.
  int appOpenAdCounter = 0;

  void Awake() override;
  void Start() override;
  void OnApplicationFocus(bool focus) override;

  // --- Show, hide and query (max_ads_manager.cpp) ---------------------------
  void ShowBanner();
  void HideBanner();
  void ShowMediumRect();
  void HideMediumRect();
  void ShowInterstitial();
  void ShowActingAppOpen_Interstitial();
  void ShowForced_Interstitial();
  // Shows the video and keeps `Fun` to run once the player has earned the
  // reward; shows the no-advert panel (dropping `Fun`) when none can play.
  void ShowRewardedVideo(std::function<void()> Fun);
  bool isRewardedVideoAvailable();
  void ShowAppOpenAdIfReady();

  // --- Start-up and loading (max_ads_manager_loading.cpp) -------------------
  eng::Routine InitializeAdsAsync();
  eng::Routine loadAllAdsAsync();
  eng::Routine FirstTime();
  void InitializeBannerAds();
  void Initialize_SecBannerAds();
  void settingBannerCallbacks();
  void InitializeMRecAds();
  void InitializeInterstitialAds();
  void LoadInterstitial();
  void InitializeRewardedAds();
  void LoadRewardedAd();
  void AppOpenImplementation();
  void loadAppOpen();
  void CheckAndLoadOnInternetRestore();

  // Notification handlers.
  void OnBannerAdLoadedEvent(const std::string& unit, const svc::ads::AdInfo& info);
  void OnBannerAdLoadFailedEvent(const std::string& unit, const svc::ads::AdError& error);
  void OnBannerAdClickedEvent(const std::string& unit, const svc::ads::AdInfo& info);
  void OnBannerAdRevenuePaidEvent(const std::string& unit, const svc::ads::AdInfo& info);
  void OnBannerAdExpandedEvent(const std::string& unit, const svc::ads::AdInfo& info);
  void OnBannerAdCollapsedEvent(const std::string& unit, const svc::ads::AdInfo& info);
  void OnMRecAdLoadedEvent(const std::string& unit, const svc::ads::AdInfo& info);
  void OnMRecAdLoadFailedEvent(const std::string& unit, const svc::ads::AdError& error);
  void OnMRecAdClickedEvent(const std::string& unit, const svc::ads::AdInfo& info);
  void OnMRecAdRevenuePaidEvent(const std::string& unit, const svc::ads::AdInfo& info);
  void OnMRecAdExpandedEvent(const std::string& unit, const svc::ads::AdInfo& info);
  void OnMRecAdCollapsedEvent(const std::string& unit, const svc::ads::AdInfo& info);
  void OnInterstitialLoadedEvent(const std::string& unit, const svc::ads::AdInfo& info);
  void OnInterstitialLoadFailedEvent(const std::string& unit, const svc::ads::AdError& error);
  void OnInterstitialDisplayedEvent(const std::string& unit, const svc::ads::AdInfo& info);
  void OnInterstitialClickedEvent(const std::string& unit, const svc::ads::AdInfo& info);
  void OnInterstitialHiddenEvent(const std::string& unit, const svc::ads::AdInfo& info);
  void OnInterstitialAdFailedToDisplayEvent(const std::string& unit, const svc::ads::AdError& error,
                                            const svc::ads::AdInfo& info);
  void OnInterstitialRevenuePaidEvent(const std::string& unit, const svc::ads::AdInfo& info);
  void OnRewardedAdLoadedEvent(const std::string& unit, const svc::ads::AdInfo& info);
  void OnRewardedAdLoadFailedEvent(const std::string& unit, const svc::ads::AdError& error);
  void OnRewardedAdDisplayedEvent(const std::string& unit, const svc::ads::AdInfo& info);
  void OnRewardedAdClickedEvent(const std::string& unit, const svc::ads::AdInfo& info);
  void OnRewardedAdRevenuePaidEvent(const std::string& unit, const svc::ads::AdInfo& info);
  void OnRewardedAdHiddenEvent(const std::string& unit, const svc::ads::AdInfo& info);
  void OnRewardedAdFailedToDisplayEvent(const std::string& unit, const svc::ads::AdError& error,
                                        const svc::ads::AdInfo& info);
  void OnRewardedAdReceivedRewardEvent(const std::string& unit, const svc::ads::AdReward& reward,
                                       const svc::ads::AdInfo& info);
  void OnAppOpenLoadedEvent(const std::string& unit, const svc::ads::AdInfo& info);
  void OnAppOpenLoadFailedEvent(const std::string& unit, const svc::ads::AdError& error);
  void OnAppOpenDisplayedEvent(const std::string& unit, const svc::ads::AdInfo& info);
  void OnAppOpenFailedToDisplayEvent(const std::string& unit, const svc::ads::AdError& error,
                                     const svc::ads::AdInfo& info);
  void OnAppOpenClickedEvent(const std::string& unit, const svc::ads::AdInfo& info);
  void OnAppOpenRevenuePaidEvent(const std::string& unit, const svc::ads::AdInfo& info);
  void OnAppOpenDismissedEvent(const std::string& unit, const svc::ads::AdInfo& info);

  // --- Revenue (handed to the reporter of ad_revenue.h) ---------------------
  void firebaseAd_ImpressionEvent(const svc::ads::AdInfo& adInfo);
  void solarEvent(const svc::ads::AdInfo& adInfo, int AdType);
  // Impressions reported so far (each at most once).
  int impressionsReported() const { return impressionsReported_; }

  static void Bind(eng::TypeBuilder<MaxAdsManager>& t);

 private:
  svc::ads::MediationSdk& Sdk() const;
  // The interval settings, or null with a warning the first time.
  TimerChecker* Settings();
  void SetOwnAdvertMark();
  void ShowLoadingImage();
  void HideLoadingImage();
  // The anchor of a banner position, bottom-centre (with a warning) for one outside 0-8.
  static int AnchorOf(int position, const char* field);
  void ResetPacing();
  // Reports an impression once, however often its notification comes.
  void ReportImpression(const svc::ads::AdInfo& info, int adType);
  bool FirstOf(const std::string& creativeId, std::deque<std::string>& order, std::set<std::string>& seen);
  bool RegisterOnce(bool& done, const char* what);

  bool warnedNoSettings_ = false;
  bool sdkHandler_ = false, bannerHandlers_ = false, mrecHandlers_ = false, interstitialHandlers_ = false,
       rewardedHandlers_ = false, appOpenHandlers_ = false;
  int impressionsReported_ = 0;
  std::deque<std::string> reportedOrder_, rewardedOrder_;
  std::set<std::string> reported_, rewarded_;
};

}  // namespace game
