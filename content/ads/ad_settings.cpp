/*
 * Turns a JSON settings file into an AdSettings that starts with the built-in values and is
 * overwritten one accepted value at a time. LoadAdSettings reads a bounded amount of the file and
 * hands the text to ParseAdSettings, which checks each known key through Reader. A missing key
 * keeps its default silently, while a refused value keeps it and adds a problem line. Callers get
 * a complete settings object in either case, and LoadAdSettings logs the problems.
 */
#include "content/ads/ad_settings.h"

#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/core/json_input.h"
#include "engine/core/log.h"

namespace content {
namespace {

using nlohmann::json;

// Serves both as the parser's size limit and as the base of the read buffer in LoadAdSettings, so
// the two move together.
constexpr std::size_t kMaxBytes = 64 * 1024;
constexpr std::size_t kMaxIdLength = 256;

// Each reading method writes to its output after the checks have passed, so a refused value leaves
// the default untouched. The problem list may be null.
struct Reader {
  std::vector<std::string>* problems;
  void Problem(const std::string& key, const char* what) {
    if (problems) problems->push_back(key + " " + what + "; the built-in value is used");
  }
  void Text(const json& obj, const char* key, std::string& out) {
    auto it = obj.find(key);
    if (it == obj.end()) return;
    // The type test comes first because get_ref throws on a value that is not a string. The size
    // counts bytes, so accented letters use up more than one of the 256.
    bool ok = it->is_string() && !it->get_ref<const std::string&>().empty() &&
              it->get_ref<const std::string&>().size() <= kMaxIdLength;
    if (ok) {
      // Without the unsigned cast, bytes of 0x80 and up could compare as negative and UTF-8 text
      // would be refused.
      for (char c : it->get_ref<const std::string&>()) ok = ok && static_cast<unsigned char>(c) >= 0x20 && c != 0x7f;
    }
    if (!ok) {
      Problem(key, "should be a text of 1 to 256 characters without control characters");
      return;
    }
    out = it->get<std::string>();
  }
  void Flag(const json& obj, const char* key, bool& out) {
    auto it = obj.find(key);
    if (it == obj.end()) return;
    if (!it->is_boolean()) {
      Problem(key, "should be true or false");
      return;
    }
    out = it->get<bool>();
  }
  void Anchor(const json& obj, const char* key, int& out) {
    auto it = obj.find(key);
    if (it == obj.end()) return;
    // The range is tested at 64 bits, before narrowing: 4294967299 would otherwise become 3 in a
    // 32-bit int. A number written as 7.0 is not an integer here and is refused.
    if (!it->is_number_integer() || it->get<int64_t>() < 0 || it->get<int64_t>() > 8) {
      Problem(key, "should be an anchor from 0 to 8");
      return;
    }
    out = static_cast<int>(it->get<int64_t>());
  }
  void Seconds(const json& obj, const char* key, float& out) {
    auto it = obj.find(key);
    if (it == obj.end()) return;
    // A value that is not a number becomes -1, so it fails the range test below and shares its
    // message.
    const double v = it->is_number() ? it->get<double>() : -1.0;
    if (!std::isfinite(v) || v < 0.0 || v > 86400.0) {
      Problem(key, "should be seconds from 0 to 86400");
      return;
    }
    out = static_cast<float>(v);
  }
};

}  // namespace

AdSettings ParseAdSettings(std::string_view text, std::vector<std::string>* problems) {
  AdSettings s;
  Reader r{problems};
  std::string why;
  const std::optional<json> parsed = eng::json_input::Parse(text, {kMaxBytes, 3}, &why);
  if (!parsed || !parsed->is_object()) {
    if (problems) {
      problems->push_back("the file is refused (" + (parsed ? "it holds " + eng::json_input::Describe(*parsed) + ", not an object" : why) +
                          "); the built-in settings are used");
    }
    return s;
  }
  const json& doc = *parsed;
  r.Text(doc, "SdkKey", s.sdkKey);
  r.Flag(doc, "isAllAdsOFF", s.isAllAdsOFF);
  // A missing group is silent, and a group of the wrong kind gives one line in place of one per
  // key.
  if (auto units = doc.find("units"); units != doc.end()) {
    if (units->is_object()) {
      r.Text(*units, "bannerAdUnitId", s.bannerAdUnitId);
      r.Text(*units, "Sec_bannerAdUnitId", s.Sec_bannerAdUnitId);
      r.Text(*units, "mrecAdUnitId", s.mrecAdUnitId);
      r.Text(*units, "AppOpenAdUnitId", s.AppOpenAdUnitId);
      r.Text(*units, "Interstitial_id", s.Interstitial_id);
      r.Text(*units, "Interstitial_ActingAppOpen_id", s.Interstitial_ActingAppOpen_id);
      r.Text(*units, "ForcedInterstitial_id", s.ForcedInterstitial_id);
      r.Text(*units, "RewardedVideo_id", s.RewardedVideo_id);
    } else {
      r.Problem("units", "should be an object of unit identifiers");
    }
  }
  r.Anchor(doc, "First_BannerPos", s.First_BannerPos);
  r.Anchor(doc, "Sec_BannerPos", s.Sec_BannerPos);
  if (auto iv = doc.find("intervals"); iv != doc.end()) {
    if (iv->is_object()) {
      r.Seconds(*iv, "AdsTimer", s.AdsTimer);
      r.Seconds(*iv, "GamePlayAdInterval", s.GamePlayAdInterval);
      r.Flag(*iv, "CanHideAllAds", s.CanHideAllAds);
      r.Flag(*iv, "CanHideMenuAds", s.CanHideMenuAds);
    } else {
      r.Problem("intervals", "should be an object of interval settings");
    }
  }
  return s;
}

AdSettings LoadAdSettings(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    eng::LogError(eng::Cat("Ad settings: cannot read ", file.string(), "; the built-in test units are used"));
    return AdSettings{};
  }
  // The extra byte lets an oversized file reach the parser as 65537 bytes and be refused for its
  // size. Cut at the limit, it would look like a shorter text.
  std::string text(kMaxBytes + 1, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  // A short file ends the read early, so the text is trimmed to the bytes that arrived; otherwise
  // zero bytes would trail the JSON.
  text.resize(static_cast<std::size_t>(in.gcount()));
  std::vector<std::string> problems;
  AdSettings s = ParseAdSettings(text, &problems);
  // The lines name keys and kinds, never a value: the file holds the SDK key.
  for (const std::string& p : problems) eng::LogWarning(eng::Cat("Ad settings ", file.filename().string(), ": ", p));
  return s;
}


}  // namespace content
