/*
 * Keeps the state of the ad SDK in one process-wide object whose members are read and written
 * under a single mutex. PreInitSeSDK stores a key that Initialize later compares with its own, so
 * the match is true only when they run in that order. The data folder decides whether the distinct
 * id and the impressions also reach disk; without one they last as long as the process or until
 * Reset.
 */
#include "services/solar/solar_sdk.h"

#include <fstream>
#include <random>

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/core/process_state.h"

namespace svc::solar {

SolarSdk& SolarSdk::Instance() {
  static SolarSdk sdk;
  return sdk;
}
// Reset leaves the data folder set, so it is cleared separately here.
FH_ON_PROCESS_RESET(SolarSdk) {
  SolarSdk::Instance().Reset();
  SolarSdk::Instance().SetDataDir({});
}

void SolarSdk::PreInitSeSDK(const std::string& appKey) {
  std::lock_guard<std::mutex> lock(mutex_);
  preInit_ = true;
  preInitKey_ = appKey;
}

void SolarSdk::Initialize(const std::string& appKey, const std::string& userId, const SolarConfig& config) {
  bool warnedEmptyKey = false;
  {
    // The lock ends with this block because hasUserId() below takes the same non-recursive mutex
    // and would deadlock.
    std::lock_guard<std::mutex> lock(mutex_);
    init_ = true;
    keyMatches_ = preInit_ && appKey == preInitKey_;
    hasKey_ = !appKey.empty();
    hasUser_ = !userId.empty();
    config_ = config;
    warnedEmptyKey = appKey.empty();
  }
  // Says what was set, never the key or the code themselves.
  if (warnedEmptyKey) eng::LogWarning("SolarSdk: initialised without an app key; impressions are recorded but would not be sent");
  if (config.logEnabled) {
    eng::LogInfo(eng::Cat("SolarSdk: initialised (debug ", config.isDebugModel ? "on" : "off", ", user code ",
                          hasUserId() ? "set" : "empty", ")"));
  }
}

std::string SolarSdk::GetDistinctId() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!distinctId_.empty()) return distinctId_;
  const std::filesystem::path file = dataDir_.empty() ? std::filesystem::path() : dataDir_ / "solar_distinct_id";
  if (!file.empty()) {
    std::ifstream in(file);
    std::string id;
    // Only a line of exactly 32 lower-case hex digits is accepted; a damaged or missing file leads
    // to a new id that overwrites it.
    if (in && std::getline(in, id) && id.size() == 32 && id.find_first_not_of("0123456789abcdef") == std::string::npos) {
      distinctId_ = id;
      return distinctId_;
    }
  }
  std::random_device rd;
  std::mt19937_64 rng((static_cast<uint64_t>(rd()) << 32) ^ rd());
  static const char* kHex = "0123456789abcdef";
  for (int i = 0; i < 32; ++i) distinctId_ += kHex[rng() % 16];
  if (!file.empty()) {
    std::ofstream out(file, std::ios::trunc);
    // If the file cannot be written, the id still holds in memory, but the next process makes
    // another.
    if (out) out << distinctId_ << '\n';
  }
  return distinctId_;
}

void SolarSdk::TrackAdImpression(const ImpressionAttributes& a) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!init_) eng::LogWarning("SolarSdk: an ad impression was tracked before Initialize");
  impressions_.push_back(a);
  if (dataDir_.empty()) return;
  nlohmann::json j;
  j["ad_platform"] = a.ad_platform;
  j["mediation_platform"] = a.mediation_platform;
  j["ad_appid"] = a.ad_appid;
  j["ad_id"] = a.ad_id;
  j["ad_type"] = a.ad_type;
  j["ad_ecpm"] = a.ad_ecpm;
  j["currency_type"] = a.currency_type;
  j["is_rendered"] = a.is_rendered;
  // Written as an empty object; the std::any values stay in the in-memory record.
  j["customProperties"] = nlohmann::json::object();
  j["checkId"] = a.checkId;
  std::ofstream out(dataDir_ / "solar_impressions.jsonl", std::ios::app);
  if (!out) {
    eng::LogWarning("SolarSdk: cannot append to solar_impressions.jsonl; impressions stay in memory");
    return;
  }
  // The replace handler swaps invalid UTF-8 for the replacement character, where the default would
  // throw; indent -1 keeps the record on one line.
  out << j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
}

bool SolarSdk::preInitialised() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return preInit_;
}
bool SolarSdk::initialised() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return init_;
}
SolarConfig SolarSdk::config() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return config_;
}
bool SolarSdk::keyMatchesPreInit() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return keyMatches_;
}
bool SolarSdk::hasAppKey() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return hasKey_;
}
bool SolarSdk::hasUserId() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return hasUser_;
}
// Returns a copy, so callers can iterate without holding the lock.
std::vector<ImpressionAttributes> SolarSdk::impressions() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return impressions_;
}

void SolarSdk::SetDataDir(std::filesystem::path dir) {
  std::lock_guard<std::mutex> lock(mutex_);
  dataDir_ = std::move(dir);
  // Drops the cached id so the next GetDistinctId looks in the new folder; recorded impressions
  // stay.
  distinctId_.clear();
}

void SolarSdk::Reset() {
  std::lock_guard<std::mutex> lock(mutex_);
  preInit_ = init_ = keyMatches_ = hasKey_ = hasUser_ = false;
  preInitKey_.clear();
  config_ = SolarConfig{};
  distinctId_.clear();
  impressions_.clear();
}

}  // namespace svc::solar
