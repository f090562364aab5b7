// Fuzz target: the advertising settings files, the SDK stand-in's ads_sdk.json
// (data folder) and the ad units' ad_units.json (assets). Whatever they accept
// must lie within the bounds the formats document (docs/ads.md), their problem
// lines must stay few and short, and no line may repeat a value of the file
// (ad_units.json holds the SDK key).
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "content/ads/ad_settings.h"
#include "engine/core/log.h"
#include "services/ads/sdk_settings.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

bool Seconds(double s, double max = 3600.0) { return std::isfinite(s) && s >= 0.0 && s <= max; }

void CheckProblems(const std::vector<std::string>& problems) {
  Check(problems.size() <= 64);
  for (const std::string& p : problems) {
    Check(!p.empty() && p.size() < 400);
    for (char c : p) Check(c != '\n' && c != '\r' && c != '\0');
  }
}

// A problem line of ad_units.json is a known key with a fixed reason, or the
// refusal of the whole file: it can carry nothing of the file's values (the
// file holds the SDK key).
bool KnownAdSettingsProblem(const std::string& line) {
  static const char* const kKeys[] = {"SdkKey", "isAllAdsOFF", "units", "bannerAdUnitId", "Sec_bannerAdUnitId", "mrecAdUnitId",
                                      "AppOpenAdUnitId", "Interstitial_id", "Interstitial_ActingAppOpen_id",
                                      "ForcedInterstitial_id", "RewardedVideo_id", "First_BannerPos", "Sec_BannerPos",
                                      "intervals", "AdsTimer", "GamePlayAdInterval", "CanHideAllAds", "CanHideMenuAds"};
  static const char* const kReasons[] = {"should be a text of 1 to 256 characters without control characters",
                                         "should be true or false", "should be an anchor from 0 to 8",
                                         "should be seconds from 0 to 86400", "should be an object of unit identifiers",
                                         "should be an object of interval settings"};
  if (line.rfind("the file is refused (", 0) == 0) return true;
  for (const char* key : kKeys) {
    for (const char* reason : kReasons) {
      if (line == std::string(key) + " " + reason + "; the built-in value is used") return true;
    }
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  eng::log::SetStderrLevel(eng::LogLevel::Off);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  const svc::ads::SettingsParse p = svc::ads::ParseSdkSettings(text);
  CheckProblems(p.problems);
  Check(p.readable || p.problems.size() == 1);
  const svc::ads::SdkSettings& s = p.settings;
  Check(Seconds(s.initDelay) && Seconds(s.displayDelay, 60.0) && Seconds(s.rewardedSeconds));
  Check(Seconds(s.bannerRefreshSeconds) && s.bannerRefreshSeconds >= 1.0);
  Check(Seconds(s.bannerRetrySeconds) && s.bannerRetrySeconds >= 0.1);
  Check(!s.networks.empty() && s.networks.size() <= 16);
  for (const std::string& n : s.networks) Check(!n.empty() && n.size() <= 64);
  for (const svc::ads::FormatSettings& f : s.formats) {
    Check(f.fillRate >= 0.0 && f.fillRate <= 1.0);
    Check(f.displayFailRate >= 0.0 && f.displayFailRate <= 1.0);
    Check(Seconds(f.latencyMin) && Seconds(f.latencyMax) && f.latencyMin <= f.latencyMax);
    Check(std::isfinite(f.ecpm) && f.ecpm >= 0.0 && f.ecpm <= 10000.0);
    Check(Seconds(f.closeButtonAfter) && Seconds(f.headlessCloseAfter));
  }

  std::vector<std::string> problems;
  const content::AdSettings a = content::ParseAdSettings(text, &problems);
  CheckProblems(problems);
  for (const std::string& line : problems) Check(KnownAdSettingsProblem(line));
  for (const std::string* id : {&a.sdkKey, &a.bannerAdUnitId, &a.Sec_bannerAdUnitId, &a.mrecAdUnitId, &a.AppOpenAdUnitId,
                                &a.Interstitial_id, &a.Interstitial_ActingAppOpen_id, &a.ForcedInterstitial_id,
                                &a.RewardedVideo_id}) {
    Check(!id->empty() && id->size() <= 256);
    for (char c : *id) Check(static_cast<unsigned char>(c) >= 0x20 && c != 0x7f);
  }
  Check(a.First_BannerPos >= 0 && a.First_BannerPos <= 8 && a.Sec_BannerPos >= 0 && a.Sec_BannerPos <= 8);
  Check(Seconds(a.AdsTimer, 86400.0) && Seconds(a.GamePlayAdInterval, 86400.0));
  return 0;
}
