#pragma once
// A headless engine with the ad service as the splash gives it (its job
// queue, loading image, no-advert panel and the interval settings), the SDK
// stand-in in its scripted mode, and helpers to load units and to read what
// the service asked of the SDK.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/worker_clock.h"
#include "game/ads/main_thread_queue.h"
#include "game/ads/max_ads_manager.h"
#include "game/ads/timer_checker.h"
#include "services/ads/mediation_sdk.h"

namespace game::testing {

struct AdsWorld {
  struct Options {
    bool timerChecker = true;
    // Off when the service starts, so nothing loads by itself; tests set the
    // switch as they need afterwards.
    bool offAtStart = true;
    bool internet = true;
  };

  AdsWorld() : AdsWorld(Options{}) {}
  explicit AdsWorld(Options o) : sdk(svc::ads::MediationSdk::Of(engine)) {
    eng::log::SetStderrLevel(eng::LogLevel::Off);
    eng::log::Clear();
    MaxAdsManager::isMainmenu = false;
    engine.app().SetInternetReachable(o.internet);
    engine.scenes().Register("Splash", [](eng::Engine&) {});
    engine.scenes().Register("Menu", [](eng::Engine&) {});
    engine.scenes().Load(0);
    engine.Frame(1.0 / 60.0);
    auto scope = engine.Build();
    eng::GameObject* root = engine.CreateObject("MaxAdsManager");
    ads = root->AddComponent<MaxAdsManager>();
    queue = root->AddComponent<MainThreadQueue>();
    ads->isAllAdsOFF = o.offAtStart;
    ads->SdkKey = "test-key";
    ads->bannerAdUnitId = "banner-1";
    ads->Sec_bannerAdUnitId = "banner-2";
    ads->mrecAdUnitId = "mrec";
    ads->AppOpenAdUnitId = "app-open";
    ads->Interstitial_id = "inter";
    ads->Interstitial_ActingAppOpen_id = "acting";
    ads->ForcedInterstitial_id = "forced";
    ads->RewardedVideo_id = "rewarded";
    loading = engine.CreateObject("AdLoadingImage", root);
    loading->SetActive(false);
    noAd = engine.CreateObject("NoAdPanel", root);
    noAd->SetActive(false);
    ads->adloadingImage = loading;
    ads->noAd = noAd;
    if (o.timerChecker) {
      timer = engine.CreateObject("TimerChecker")->AddComponent<TimerChecker>();
      timer->AdsTimer = 30.f;
      timer->GamePlayAdInterval = 30.f;
    }
  }
  ~AdsWorld() {
    MaxAdsManager::isMainmenu = false;
    eng::log::SetStderrLevel(eng::LogLevel::Info);
  }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine.Frame(1.0 / 60.0);
  }
  void Seconds(double s) { Frames(static_cast<int>(s * 60.0 + 0.5)); }

  // Loads a full-screen unit straight through the SDK and lets it fill.
  void Ready(const std::string& unit, svc::ads::AdFormat format) {
    using svc::ads::AdFormat;
    if (format == AdFormat::Rewarded) sdk.LoadRewardedAd(unit);
    else if (format == AdFormat::AppOpen) sdk.LoadAppOpenAd(unit);
    else sdk.LoadInterstitial(unit);
    Seconds(0.6);
  }
  // "op unit" of every SDK call since `from`.
  std::vector<std::string> CallsSince(std::size_t from) const {
    std::vector<std::string> out;
    for (std::size_t i = from; i < sdk.calls().size(); ++i) out.push_back(sdk.calls()[i].op + " " + sdk.calls()[i].unit);
    return out;
  }
  static int LogLines(std::string_view text) {
    int n = 0;
    for (const eng::LogLine& l : eng::log::Lines()) n += l.text.find(text) != std::string::npos;
    return n;
  }

  eng::Engine engine;
  svc::ads::MediationSdk& sdk;
  MaxAdsManager* ads = nullptr;
  MainThreadQueue* queue = nullptr;
  TimerChecker* timer = nullptr;
  eng::GameObject* loading = nullptr;
  eng::GameObject* noAd = nullptr;
};

}  // namespace game::testing
