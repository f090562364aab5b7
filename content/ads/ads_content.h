#pragma once
// The advertising pieces of the scenes, with their settings from
// assets/ads/ad_units.json (unit identifiers, the SDK key, banner anchors and
// the interval settings; a bad or missing file is logged and the built-in
// test units are used).
//
// The splash carries the ad service with its loading image, its no-advert
// panel and a job queue, and the interval settings: all of them survive
// scene loads. Every gameplay scene carries a forced-advert timer with its
// advert-break panel, and a job queue of its own.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace eng {
class Engine;
}

namespace content {

struct AdSettings {
  std::string sdkKey = "YOUR_SDK_KEY_HERE";
  bool isAllAdsOFF = false;
  std::string bannerAdUnitId = "test-banner-1";
  std::string Sec_bannerAdUnitId = "test-banner-2";
  std::string mrecAdUnitId = "test-mrec";
  std::string AppOpenAdUnitId = "test-app-open";
  std::string Interstitial_id = "test-interstitial";
  std::string Interstitial_ActingAppOpen_id = "test-acting-app-open";
  std::string ForcedInterstitial_id = "test-forced-interstitial";
  std::string RewardedVideo_id = "test-rewarded";
  int First_BannerPos = 7;
  int Sec_BannerPos = 0;
  float AdsTimer = 30.f;
  float GamePlayAdInterval = 45.f;
  bool CanHideAllAds = false;
  bool CanHideMenuAds = false;
};

// Parses the settings text; `problems` gets one line per refused value (the
// built-in value is kept for it), or one line when the text is unreadable.
AdSettings ParseAdSettings(std::string_view text, std::vector<std::string>* problems);
// The file under the assets folder, logged and defaulted where it is bad.
AdSettings LoadAdSettings(const std::filesystem::path& file);
std::filesystem::path AdSettingsFile();

// The splash's ad service, job queue and interval settings.
void BuildAdService(eng::Engine& engine);
// A gameplay scene's forced-advert timer, its advert-break panel and a job
// queue; the scene's pause, result and loading panels are its protected panels.
void BuildAdPacing(eng::Engine& engine);

}  // namespace content
