// The inside of the ad service: start-up of the SDK, the timed set-up of the
// formats, loading and retry, the SDK notifications, the start-up app-open
// advert and the focus handling.
#include <algorithm>
#include <cmath>
#include <exception>

#include "game/ads/ad_revenue.h"
#include "game/ads/max_ads_manager.h"
#include "game/ads/timer_ad_forced_ad.h"
#include "services/ads/mediation_sdk.h"

namespace game {
namespace {

using svc::ads::AdError;
using svc::ads::AdInfo;
using svc::ads::AdReward;

// Handlers hold the service by reference, so one that outlives it does nothing.
template <class... A>
auto Handler(MaxAdsManager* m, void (MaxAdsManager::*fn)(const A&...)) {
  // The argument types are deduced from the member function, so one template serves the
  // notifications with two and with three arguments. A handler that takes a parameter by value or
  // by non-const reference would not match.
  return [self = eng::Ref<MaxAdsManager>(m), fn](const A&... args) {
    if (MaxAdsManager* s = self.get()) (s->*fn)(args...);
  };
}

// Runs one step of the set-up; false (the sequence ends, silently) when it threw.
template <class F>
bool Step(F&& f) {
  // The result tells loadAllAdsAsync whether to go on, so a failing format also stops those after
  // it: if AppOpenImplementation throws, that sequence sets up no banners, medium rectangle or
  // interstitials.
  try {
    f();
    return true;
  } catch (...) {
    return false;
  }
}

// Doubles with each failure up to a ceiling: attempt 1 gives 2 seconds, attempt 3 gives 8, and
// attempt 6 or later gives 64. Callers raise their counter first, so the shortest wait is 2
// seconds, not 1.
float RetryDelay(int attempt) { return std::pow(2.f, static_cast<float>(std::min(6, attempt))); }

}  // namespace

// The range is tested on the plain integer, before callers cast the result to the Anchor enum. A
// position of 9 or -1 is logged with the field's name and becomes bottom-centre; 7 comes back
// unchanged.
int MaxAdsManager::AnchorOf(int position, const char* field) {
  if (position >= 0 && position < svc::ads::kAnchorCount) return position;
  eng::LogWarning(eng::Cat("MaxAdsManager: ", field, " ", position, " is not one of the anchors 0-8; the banner goes bottom-centre"));
  return static_cast<int>(svc::ads::Anchor::BottomCenter);
}

bool MaxAdsManager::RegisterOnce(bool& done, const char* what) {
  // Registering again would make every notification run twice (two revenue
  // reports for one impression): the handlers go on once per run.
  if (done) {
    eng::LogInfo(eng::Cat("MaxAdsManager: the ", what, " handlers are registered already; not again"));
    return false;
  }
  // Written through the reference into the caller's own flag, one for each group of handlers.
  // Nothing clears it, so a later set-up call repeats only the creating and loading.
  done = true;
  return true;
}

// --- Start-up -------------------------------------------------------------------------

void MaxAdsManager::Start() {
  // Only a warning: the code that shows these panels tests the references first, so the service
  // works without them.
  if (!adloadingImage || !noAd) {
    eng::LogWarning("MaxAdsManager: the scene gives no loading image or no-advert panel; they are not shown");
  }
  if (isAllAdsOFF) return;
  if (engine().app().internetReachable()) StartCoroutine(InitializeAdsAsync());
}

eng::Routine MaxAdsManager::InitializeAdsAsync() {
  try {
    svc::ads::MediationSdk& sdk = Sdk();
    if (RegisterOnce(sdkHandler_, "SDK-initialised")) {
      // Added before InitializeSdk is called, so a notification that comes straight away is not
      // missed. If it were, isInit would stay false and the loop below would not end.
      sdk.initialized.Add([self = eng::Ref<MaxAdsManager>(this)](const bool&) {
        if (MaxAdsManager* s = self.get()) s->isInit = true;
      });
    }
    sdk.SetSdkKey(SdkKey);
    sdk.InitializeSdk();
  } catch (const std::exception& e) {
    eng::LogError(eng::Cat("Failed to initialize ads: ", e.what()));
    // Ends the routine here, since after a failed start the notification the loop waits for may
    // never come.
    co_return;
  }
  // The first test comes before any wait; there is no time limit.
  while (!isInit) co_await eng::WaitForSecondsRealtime(1.0);
  // One more second passes even if the SDK was ready at once. If it becomes ready after about 2.5
  // seconds, the loop sees it at the 3-second test and loading starts at about 4.
  co_await eng::WaitForSecondsRealtime(1.0);
  try {
    StartCoroutine(loadAllAdsAsync());
  } catch (const std::exception& e) {
    eng::LogError(eng::Cat("Failed to initialize ads: ", e.what()));
  }
}

eng::Routine MaxAdsManager::loadAllAdsAsync() {
  // The pause spreads the set-up out. Counted from the start of the routine, rewarded begins at
  // about 0 seconds, app-open at 2, the start-up advert at 4, the second banner at 6, the medium
  // rectangle at 8, interstitials at 10 and the first banner at 12.
  constexpr double kPause = 2.0;
  if (!Step([&] { InitializeRewardedAds(); })) co_return;
  co_await eng::WaitForSecondsRealtime(kPause);
  if (!Step([&] { AppOpenImplementation(); })) co_return;
  co_await eng::WaitForSecondsRealtime(kPause);
  if (!Step([&] {
        // Comes after AppOpenImplementation, which asked for the advert that FirstTime polls for.
        // FirstTime then runs beside this sequence, which does not wait for it.
        if (isInit) StartCoroutine(FirstTime());
      })) {
    co_return;
  }
  co_await eng::WaitForSecondsRealtime(kPause);
  if (!Step([&] { Initialize_SecBannerAds(); })) co_return;
  co_await eng::WaitForSecondsRealtime(kPause);
  if (!Step([&] { InitializeMRecAds(); })) co_return;
  co_await eng::WaitForSecondsRealtime(kPause);
  if (!Step([&] { InitializeInterstitialAds(); })) co_return;
  co_await eng::WaitForSecondsRealtime(kPause);
  // The last step, so its result has nothing left to stop.
  Step([&] { InitializeBannerAds(); });
}

eng::Routine MaxAdsManager::FirstTime() {
  // About one test a second, 60 at most. The count is a member, so a second run goes on from the
  // tests already used instead of getting 60 new ones.
  while (!isFirstTime && counter < 60) {
    TimerChecker* t = Settings();
    // Missing settings or CanHideAllAds use up a test but do not end the loop, so the advert can
    // still come if that changes in time. Settings warns only once, however often it is polled
    // here.
    if (Sdk().IsAppOpenAdReady(AppOpenAdUnitId) && t && !t->CanHideAllAds) {
      SetOwnAdvertMark();
      // Outside the splash no advert follows, and an image over the menu would
      // only block its buttons until the guard takes it away.
      if (eng::SceneManager::GetActiveScene().buildIndex == 0) {
        ShowLoadingImage();
        Sdk().ShowAppOpenAd(AppOpenAdUnitId);
      }
      // Set in whichever scene the advert became ready: the chance is then used up, and the loop
      // ends after one more wait. If it is ready on the third test, counter is 2 at that point and
      // ends at 3.
      isFirstTime = true;
    }
    co_await eng::WaitForSeconds(1.0);
    ++counter;
  }
}

// --- Banners and the MREC -------------------------------------------------------------

void MaxAdsManager::InitializeBannerAds() {
  svc::ads::MediationSdk& sdk = Sdk();
  // Removes the banner of an earlier call first, so CheckAndLoadOnInternetRestore replaces it
  // instead of creating a second one for the same unit.
  sdk.DestroyBanner(bannerAdUnitId);
  sdk.CreateBanner(bannerAdUnitId, static_cast<svc::ads::Anchor>(AnchorOf(First_BannerPos, "First_BannerPos")));
  sdk.SetBannerBackgroundColor(bannerAdUnitId, Bg_Color);
  settingBannerCallbacks();
}

void MaxAdsManager::Initialize_SecBannerAds() {
  svc::ads::MediationSdk& sdk = Sdk();
  sdk.DestroyBanner(Sec_bannerAdUnitId);
  sdk.CreateBanner(Sec_bannerAdUnitId, static_cast<svc::ads::Anchor>(AnchorOf(Sec_BannerPos, "Sec_BannerPos")));
  sdk.SetBannerBackgroundColor(Sec_bannerAdUnitId, Bg_Color);
}

void MaxAdsManager::settingBannerCallbacks() {
  if (!RegisterOnce(bannerHandlers_, "banner")) return;
  // One group of notifications serves both banner units, and the handlers ignore the unit name, so
  // these registrations cover the second banner too.
  svc::ads::ViewNotifications& n = Sdk().banner;
  n.loaded.Add(Handler(this, &MaxAdsManager::OnBannerAdLoadedEvent));
  n.loadFailed.Add(Handler(this, &MaxAdsManager::OnBannerAdLoadFailedEvent));
  n.clicked.Add(Handler(this, &MaxAdsManager::OnBannerAdClickedEvent));
  n.revenuePaid.Add(Handler(this, &MaxAdsManager::OnBannerAdRevenuePaidEvent));
  n.expanded.Add(Handler(this, &MaxAdsManager::OnBannerAdExpandedEvent));
  n.collapsed.Add(Handler(this, &MaxAdsManager::OnBannerAdCollapsedEvent));
}

void MaxAdsManager::InitializeMRecAds() {
  // Stands before the registration test, so a repeated call still reaches the SDK while the
  // handlers stay registered once. The corner is fixed here, unlike the banner positions, which
  // are fields.
  Sdk().CreateMRec(mrecAdUnitId, svc::ads::Anchor::BottomLeft);
  if (!RegisterOnce(mrecHandlers_, "MREC")) return;
  svc::ads::ViewNotifications& n = Sdk().mrec;
  n.loaded.Add(Handler(this, &MaxAdsManager::OnMRecAdLoadedEvent));
  n.loadFailed.Add(Handler(this, &MaxAdsManager::OnMRecAdLoadFailedEvent));
  n.clicked.Add(Handler(this, &MaxAdsManager::OnMRecAdClickedEvent));
  n.revenuePaid.Add(Handler(this, &MaxAdsManager::OnMRecAdRevenuePaidEvent));
  n.expanded.Add(Handler(this, &MaxAdsManager::OnMRecAdExpandedEvent));
  n.collapsed.Add(Handler(this, &MaxAdsManager::OnMRecAdCollapsedEvent));
}

void MaxAdsManager::OnBannerAdLoadedEvent(const std::string&, const AdInfo&) {}
void MaxAdsManager::OnBannerAdLoadFailedEvent(const std::string&, const AdError&) {}
void MaxAdsManager::OnBannerAdClickedEvent(const std::string&, const AdInfo&) {}
// The revenue notification is what counts as an impression; loading or clicking a banner reports
// nothing.
void MaxAdsManager::OnBannerAdRevenuePaidEvent(const std::string&, const AdInfo& info) {
  ReportImpression(info, ad_type::kBanner);
}
void MaxAdsManager::OnBannerAdExpandedEvent(const std::string&, const AdInfo&) {}
void MaxAdsManager::OnBannerAdCollapsedEvent(const std::string&, const AdInfo&) {}
void MaxAdsManager::OnMRecAdLoadedEvent(const std::string&, const AdInfo&) {}
void MaxAdsManager::OnMRecAdLoadFailedEvent(const std::string&, const AdError&) {}
void MaxAdsManager::OnMRecAdClickedEvent(const std::string&, const AdInfo&) {}
void MaxAdsManager::OnMRecAdRevenuePaidEvent(const std::string&, const AdInfo& info) { ReportImpression(info, ad_type::kMRec); }
void MaxAdsManager::OnMRecAdExpandedEvent(const std::string&, const AdInfo&) {}
void MaxAdsManager::OnMRecAdCollapsedEvent(const std::string&, const AdInfo&) {}

// --- Interstitials --------------------------------------------------------------------

void MaxAdsManager::InitializeInterstitialAds() {
  // The handlers go on before the first load, so its result cannot arrive unheard. The load stands
  // outside the test, so a repeated call still fetches what is missing.
  if (RegisterOnce(interstitialHandlers_, "interstitial")) {
    svc::ads::FullscreenNotifications& n = Sdk().interstitial;
    n.loaded.Add(Handler(this, &MaxAdsManager::OnInterstitialLoadedEvent));
    n.loadFailed.Add(Handler(this, &MaxAdsManager::OnInterstitialLoadFailedEvent));
    n.displayed.Add(Handler(this, &MaxAdsManager::OnInterstitialDisplayedEvent));
    n.clicked.Add(Handler(this, &MaxAdsManager::OnInterstitialClickedEvent));
    n.hidden.Add(Handler(this, &MaxAdsManager::OnInterstitialHiddenEvent));
    n.displayFailed.Add(Handler(this, &MaxAdsManager::OnInterstitialAdFailedToDisplayEvent));
    n.revenuePaid.Add(Handler(this, &MaxAdsManager::OnInterstitialRevenuePaidEvent));
  }
  LoadInterstitial();
}

void MaxAdsManager::LoadInterstitial() {
  svc::ads::MediationSdk& sdk = Sdk();
  // Units that are ready are skipped, so every caller can ask for all three. After Interstitial_id
  // has been shown while the other two are still loaded, one load goes out.
  for (const std::string* unit : {&Interstitial_id, &Interstitial_ActingAppOpen_id, &ForcedInterstitial_id}) {
    if (!sdk.IsInterstitialReady(*unit)) sdk.LoadInterstitial(*unit);
  }
}

// A load of any of the three units puts the shared counter back, so the next failure waits 2
// seconds again.
void MaxAdsManager::OnInterstitialLoadedEvent(const std::string&, const AdInfo&) { retryAttempt_inter = 0; }

void MaxAdsManager::OnInterstitialLoadFailedEvent(const std::string&, const AdError&) {
  // One counter for the three units; an earlier retry is not cancelled.
  ++retryAttempt_inter;
  // If all three units fail in one round from a counter of 0, calls are set for 2, 4 and 8
  // seconds. Each goes through all the units, and the ready test keeps the later ones from loading
  // again what has arrived.
  Invoke("LoadInterstitial", RetryDelay(retryAttempt_inter));
}

void MaxAdsManager::OnInterstitialDisplayedEvent(const std::string&, const AdInfo&) {}
void MaxAdsManager::OnInterstitialClickedEvent(const std::string&, const AdInfo&) {}

// Shared by the closing of interstitials and of rewarded videos. With canShowAd off,
// ShowInterstitial and ShowForced_Interstitial refuse until it is turned on elsewhere. The
// settings are read directly, not through Settings, so their absence is passed over without a
// warning.
void MaxAdsManager::ResetPacing() {
  HideLoadingImage();
  if (TimerChecker* t = TimerChecker::Instance.get()) {
    t->elapsedTime = 0.f;
    t->canShowAd = false;
  }
  if (TimerAd_ForcedAd* f = TimerAd_ForcedAd::instance.get()) f->ResetTimer();
}

// The pacing restarts when the advert closes, not when it appears, so the time spent watching does
// not count towards the next one.
void MaxAdsManager::OnInterstitialHiddenEvent(const std::string&, const AdInfo&) {
  ResetPacing();
  LoadInterstitial();
}

void MaxAdsManager::OnInterstitialAdFailedToDisplayEvent(const std::string&, const AdError&, const AdInfo&) {
  LoadInterstitial();
}

void MaxAdsManager::OnInterstitialRevenuePaidEvent(const std::string&, const AdInfo& info) {
  ReportImpression(info, ad_type::kInterstitial);
}

// --- Rewarded video -------------------------------------------------------------------

void MaxAdsManager::InitializeRewardedAds() {
  if (RegisterOnce(rewardedHandlers_, "rewarded")) {
    svc::ads::FullscreenNotifications& n = Sdk().rewarded;
    n.loaded.Add(Handler(this, &MaxAdsManager::OnRewardedAdLoadedEvent));
    n.loadFailed.Add(Handler(this, &MaxAdsManager::OnRewardedAdLoadFailedEvent));
    n.displayed.Add(Handler(this, &MaxAdsManager::OnRewardedAdDisplayedEvent));
    n.clicked.Add(Handler(this, &MaxAdsManager::OnRewardedAdClickedEvent));
    n.revenuePaid.Add(Handler(this, &MaxAdsManager::OnRewardedAdRevenuePaidEvent));
    n.hidden.Add(Handler(this, &MaxAdsManager::OnRewardedAdHiddenEvent));
    n.displayFailed.Add(Handler(this, &MaxAdsManager::OnRewardedAdFailedToDisplayEvent));
    // Only this notification runs RewardedFun; the hidden one does not, so a video closed before
    // the reward pays nothing.
    n.rewardReceived.Add(Handler(this, &MaxAdsManager::OnRewardedAdReceivedRewardEvent));
  }
  LoadRewardedAd();
}

void MaxAdsManager::LoadRewardedAd() {
  if (!Sdk().IsRewardedAdReady(RewardedVideo_id)) Sdk().LoadRewardedAd(RewardedVideo_id);
}

void MaxAdsManager::OnRewardedAdLoadedEvent(const std::string&, const AdInfo&) { retryAttempt_Rewarded = 0; }

void MaxAdsManager::OnRewardedAdLoadFailedEvent(const std::string&, const AdError&) {
  ++retryAttempt_Rewarded;
  // Has a counter of its own, so failing interstitials do not lengthen the wait for a video.
  Invoke("LoadRewardedAd", RetryDelay(retryAttempt_Rewarded));
}

void MaxAdsManager::OnRewardedAdDisplayedEvent(const std::string&, const AdInfo&) {}
void MaxAdsManager::OnRewardedAdClickedEvent(const std::string&, const AdInfo&) {}

void MaxAdsManager::OnRewardedAdRevenuePaidEvent(const std::string&, const AdInfo& info) {
  ReportImpression(info, ad_type::kRewarded);
}

void MaxAdsManager::OnRewardedAdHiddenEvent(const std::string&, const AdInfo&) {
  // Closed with or without the reward: the pacing starts again either way.
  ResetPacing();
  // Asks for the next video as soon as one closes, so that isRewardedVideoAvailable can become
  // true again without a request from the game.
  LoadRewardedAd();
}

void MaxAdsManager::OnRewardedAdFailedToDisplayEvent(const std::string&, const AdError&, const AdInfo&) { LoadRewardedAd(); }

void MaxAdsManager::OnRewardedAdReceivedRewardEvent(const std::string&, const AdReward&, const AdInfo& info) {
  // Comes before RewardedFun is looked at: a late repeat for video A could otherwise run the
  // action already stored for video B. An empty creative identifier passes as new, and then only
  // the clearing below prevents a second run.
  if (!FirstOf(info.creativeId, rewardedOrder_, rewarded_)) {
    eng::LogInfo("MaxAdsManager: a repeated reward notification of one video was not paid again");
    return;
  }
  // Calling an empty std::function throws, so a reward with no stored action ends here.
  if (!RewardedFun) return;
  // Cleared before it runs: an action that throws, or one that asks for the
  // next video, can neither run twice nor lose the new action.
  std::function<void()> fun = std::move(RewardedFun);
  // A moved-from std::function is left in an unspecified state, so it is emptied explicitly; the
  // test above relies on that.
  RewardedFun = nullptr;
  fun();
}

// --- App-open ------------------------------------------------------------------------

void MaxAdsManager::AppOpenImplementation() {
  if (RegisterOnce(appOpenHandlers_, "app-open")) {
    svc::ads::FullscreenNotifications& n = Sdk().appOpen;
    n.loaded.Add(Handler(this, &MaxAdsManager::OnAppOpenLoadedEvent));
    n.loadFailed.Add(Handler(this, &MaxAdsManager::OnAppOpenLoadFailedEvent));
    n.displayed.Add(Handler(this, &MaxAdsManager::OnAppOpenDisplayedEvent));
    n.displayFailed.Add(Handler(this, &MaxAdsManager::OnAppOpenFailedToDisplayEvent));
    n.clicked.Add(Handler(this, &MaxAdsManager::OnAppOpenClickedEvent));
    n.revenuePaid.Add(Handler(this, &MaxAdsManager::OnAppOpenRevenuePaidEvent));
    n.hidden.Add(Handler(this, &MaxAdsManager::OnAppOpenDismissedEvent));
  }
  loadAppOpen();
}

void MaxAdsManager::loadAppOpen() {
  // An advert that is ready is kept, so this can be called after each dismissal or display failure
  // without replacing a loaded one.
  if (!Sdk().IsAppOpenAdReady(AppOpenAdUnitId)) Sdk().LoadAppOpenAd(AppOpenAdUnitId);
}

// A failed app-open load is not retried: the next dismissal, display failure
// or ShowAppOpenAdIfReady asks again.
void MaxAdsManager::OnAppOpenLoadedEvent(const std::string&, const AdInfo&) {}
void MaxAdsManager::OnAppOpenLoadFailedEvent(const std::string&, const AdError&) {}
void MaxAdsManager::OnAppOpenDisplayedEvent(const std::string&, const AdInfo&) {}
void MaxAdsManager::OnAppOpenFailedToDisplayEvent(const std::string&, const AdError&, const AdInfo&) { loadAppOpen(); }
void MaxAdsManager::OnAppOpenClickedEvent(const std::string&, const AdInfo&) {}
void MaxAdsManager::OnAppOpenRevenuePaidEvent(const std::string&, const AdInfo& info) {
  ReportImpression(info, ad_type::kAppOpen);
}
void MaxAdsManager::OnAppOpenDismissedEvent(const std::string&, const AdInfo&) {
  // The pacing and the forced timer are left alone.
  HideLoadingImage();
  loadAppOpen();
}

// --- Focus and the internet coming back -------------------------------------------------

void MaxAdsManager::OnApplicationFocus(bool focus) {
  if (isAllAdsOFF) return;
  if (!focus) {
    eng::LogInfo("i ma here");
    return;
  }
  // Back in the app by other means than an own advert: the acting app-open interstitial.
  if (appOpenAdCounter == 0) {
    // Without settings this test lets the call through, and ShowActingAppOpen_Interstitial then
    // refuses, with the one warning from Settings.
    if (TimerChecker::Instance && TimerChecker::Instance->CanHideAllAds) return;
    ShowActingAppOpen_Interstitial();
  }
  appOpenAdCounter = 0;
}

void MaxAdsManager::CheckAndLoadOnInternetRestore() {
  if (isAllAdsOFF) return;
  // Goes through these set-ups at once, without the pauses of loadAllAdsAsync. Repeating it is
  // expected: banners are replaced, full-screen units load only if they are not ready, and the
  // registration flags keep the handlers from being added twice.
  InitializeBannerAds();
  Initialize_SecBannerAds();
  InitializeInterstitialAds();
  InitializeRewardedAds();
  AppOpenImplementation();
}

}  // namespace game
