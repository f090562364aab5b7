#pragma once
// How the mediation-SDK stand-in behaves: scripted (every load fills after a
// fixed short latency, nothing happens by chance; scenario scripts steer it)
// or simulated (like a live SDK: latencies, fill rates, display failures and
// revenue drawn from a seeded generator). Read from "ads_sdk.json" in the
// data folder when the game starts; docs/ads.md describes the file.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace svc::ads {

enum class AdFormat { Banner = 0, MRec, Interstitial, Rewarded, AppOpen };
inline constexpr int kFormatCount = 5;
// The settings key ("banner", "mrec", "interstitial", "rewarded", "app_open").
const char* FormatKey(AdFormat format);
// The format as the ad information record names it ("BANNER", "MREC", "INTER", "REWARDED", "APPOPEN").
const char* FormatLabel(AdFormat format);

enum class SdkMode { Scripted, Simulated };

struct FormatSettings {
  double fillRate = 1.0;         // chance that a load fills (simulated mode)
  double latencyMin = 0.5;       // seconds of real time a load takes, drawn evenly from [min, max]
  double latencyMax = 0.5;
  double ecpm = 1.0;             // US dollars per thousand impressions
  double displayFailRate = 0.0;  // chance that a show fails (simulated mode)
  double closeButtonAfter = 5.0;   // seconds until a full-screen advert can be closed
  double headlessCloseAfter = 0.0;  // without a player: closes itself after this long; 0 = only by script
};

struct SdkSettings {
  SdkMode mode = SdkMode::Scripted;
  std::optional<uint64_t> seed;  // none: the run's --seed
  double initDelay = 0.5;        // seconds from the initialise call to "initialised"
  double displayDelay = 0.1;     // seconds from a show call to "displayed"
  double rewardedSeconds = 15.0;  // length of a rewarded video; the reward comes at its end
  double bannerRefreshSeconds = 30.0;  // a shown banner loads a new advert this often
  double bannerRetrySeconds = 10.0;    // a banner whose load failed tries again after this
  // A full-screen advert takes the focus (and pauses the app) while it is up, as on a phone.
  bool fullscreenTakesFocus = true;
  std::vector<std::string> networks{"Test Network"};
  FormatSettings formats[kFormatCount];

  FormatSettings& of(AdFormat f) { return formats[static_cast<int>(f)]; }
  const FormatSettings& of(AdFormat f) const { return formats[static_cast<int>(f)]; }

  static SdkSettings ScriptedDefaults();
  static SdkSettings SimulatedDefaults();
};

struct SettingsParse {
  SdkSettings settings;                // what to use: the defaults where the text was bad
  std::vector<std::string> problems;   // one line per refused key, value or the whole text
  bool readable = false;               // the text was a JSON object within the limits
};

// Parses the text of a settings file. Bad values fall back one by one to the
// chosen mode's defaults; unreadable text (not JSON, not an object, nested
// deeper than the format ever goes, over 64 KiB) falls back whole.
SettingsParse ParseSdkSettings(std::string_view text);

// The text of a settings file that ParseSdkSettings reads back to exactly
// `settings` (every key written; numbers in their shortest exact form).
std::string EncodeSdkSettings(const SdkSettings& settings);

// The settings in `file`: the scripted defaults when it is absent; a bad file
// is logged, line by line, and the defaults are used where it was bad.
SdkSettings LoadSdkSettings(const std::filesystem::path& file);

// The name of the file in the data folder.
inline constexpr const char* kSettingsFileName = "ads_sdk.json";

}  // namespace svc::ads
