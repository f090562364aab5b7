#pragma once
// Stand-in for the second analytics SDK: pre-initialise with the app key,
// initialise with the app key, a user code and options, the distinct id of
// this install, and ad-impression tracking. Impressions are kept in memory
// (tests and scenario scripts read them) and appended to
// "solar_impressions.jsonl" in the data folder, one JSON object a line. The
// app key and the user code are never written anywhere.
#include <any>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace svc::solar {

// The options of Init. Everything the game does not set stays at its zero
// value: off, zero, empty, no callbacks.
struct SolarConfig {
  bool logEnabled = false;
  bool isDebugModel = false;
  bool isGDPRArea = false;
  bool isCoppaEnabled = false;
  bool isKidsAppEnabled = false;
  bool disableRecordLog = false;
  bool adPersonalizationEnabled = false;
  bool adUserDataEnabled = false;
  int attAuthorizationWaitingInterval = 0;  // seconds
  std::string fbAppID;
  bool hasAttributionCallback = false;
  bool hasDeeplinkCallback = false;
};

// The SDK's ad-impression record; field names as the SDK defines them.
struct ImpressionAttributes {
  std::string ad_platform;
  std::string mediation_platform;
  std::string ad_appid;
  std::string ad_id;
  int ad_type = 0;
  double ad_ecpm = 0;
  std::string currency_type;
  bool is_rendered = false;
  std::map<std::string, std::any> customProperties;
  std::string checkId;
};

class SolarSdk {
 public:
  static SolarSdk& Instance();

  void PreInitSeSDK(const std::string& appKey);
  void Initialize(const std::string& appKey, const std::string& userId, const SolarConfig& config);
  // A stable id of this install (kept in the data folder; made on first use).
  std::string GetDistinctId();
  void TrackAdImpression(const ImpressionAttributes& attributes);

  bool preInitialised() const;
  bool initialised() const;
  SolarConfig config() const;
  // Whether the app key and user code given to Initialize were the ones of
  // PreInitSeSDK, and whether they were set at all (never the values).
  bool keyMatchesPreInit() const;
  bool hasAppKey() const;
  bool hasUserId() const;
  std::vector<ImpressionAttributes> impressions() const;

  // Where the distinct id and the impressions are kept; empty: memory only.
  void SetDataDir(std::filesystem::path dir);
  // A fresh install of the stand-in (tests).
  void Reset();

 private:
  mutable std::mutex mutex_;
  std::filesystem::path dataDir_;
  bool preInit_ = false, init_ = false, keyMatches_ = false, hasKey_ = false, hasUser_ = false;
  std::string preInitKey_;
  SolarConfig config_;
  std::string distinctId_;
  std::vector<ImpressionAttributes> impressions_;
};

}  // namespace svc::solar
