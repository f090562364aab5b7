#pragma once
// The advertising settings of the game: the ad unit identifiers, the SDK key,
// the banner anchors and the interval settings, read from
// assets/ads/ad_units.json. A bad or missing file is logged and the built-in
// test units are used; a bad value alone falls back alone. Log lines name
// keys and kinds, never a value: the file holds the SDK key.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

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
// Parses the settings text; `problems` gets one line per refused value (the
// built-in value is kept for it), or one line when the text is unreadable.
AdSettings ParseAdSettings(std::string_view text, std::vector<std::string>* problems);
AdSettings LoadAdSettings(const std::filesystem::path& file);

}  // namespace content
