/*
 * Turns JSON text into advert SDK settings and back. Loading a file reads a bounded amount of it,
 * passes the text to the parser, logs each problem found and returns the settings that result. The
 * parser starts from a complete set of defaults and overwrites only what passes its type and range
 * checks, so a bad value costs that value and not the rest. Checks append to one shared problem
 * list. The encoder writes the same keys, so a new or renamed key has to change in the reads, the
 * lists of known keys and the encoder together.
 */
#include "services/ads/sdk_settings.h"

#include <cmath>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/core/json_input.h"
#include "engine/core/log.h"

namespace svc::ads {
namespace {

using nlohmann::json;

constexpr std::size_t kMaxBytes = 64 * 1024;
constexpr int kMaxDepth = 4;  // the format goes three deep
constexpr double kMaxSeconds = 3600.0;
constexpr double kMaxEcpm = 10000.0;
constexpr std::size_t kMaxNetworks = 16;
constexpr std::size_t kMaxNameLength = 64;

// A key from the file as it may appear in a log line: printable, at most 64 characters.
std::string Printable(const std::string& key) {
  // Cuts by bytes before replacing control characters, so a long or multi-line key from the file
  // can neither flood the log nor break a line in it.
  std::string out = key.substr(0, kMaxNameLength);
  for (char& c : out) {
    // The cast matters where char is signed: bytes from 0x80 up would be negative, count as below
    // 0x20 and turn every non-ASCII letter into question marks.
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
  }
  return out;
}

// The kind of a JSON value, for messages: values from the file are never printed.
const char* KindOf(const json& v) {
  switch (v.type()) {
    case json::value_t::null: return "null";
    case json::value_t::object: return "an object";
    case json::value_t::array: return "a list";
    case json::value_t::string: return "a text";
    case json::value_t::boolean: return "true/false";
    case json::value_t::number_integer:
    case json::value_t::number_unsigned:
    case json::value_t::number_float: return "a number";
    default: return "something else";
  }
}

// Holds only a reference to the caller's problem list, which must outlive it. A missing key is not
// a problem: the reads return silently and leave the target as it was.
class Reader {
 public:
  explicit Reader(std::vector<std::string>& problems) : problems_(problems) {}

  // The target keeps its earlier value unless the key holds a number within lo to hi, both ends
  // included. With limits 0 and 1, a fillRate of 1 is stored, while 1.5 is reported and changes
  // nothing.
  void Number(const json& obj, const char* key, double& out, double lo, double hi, const std::string& where) {
    auto it = obj.find(key);
    if (it == obj.end()) return;
    if (!it->is_number()) {
      Problem(where, key, std::string("should be a number, not ") + KindOf(*it));
      return;
    }
    const double v = it->get<double>();
    // The finite test is needed besides the bounds, because a NaN compares false with both and
    // would pass them.
    if (!std::isfinite(v) || v < lo || v > hi) {
      std::ostringstream range;
      range << "should be from " << lo << " to " << hi;
      Problem(where, key, range.str());
      return;
    }
    out = v;
  }

  void Bool(const json& obj, const char* key, bool& out, const std::string& where) {
    auto it = obj.find(key);
    if (it == obj.end()) return;
    if (!it->is_boolean()) {
      Problem(where, key, std::string("should be true or false, not ") + KindOf(*it));
      return;
    }
    out = it->get<bool>();
  }

  void Problem(const std::string& where, const std::string& key, const std::string& what) {
    // The parts join into a dotted path, for example "formats.banner.ecpm should be from 0 to
    // 10000; the default is used". An empty where means a key at the top level, which gets no
    // leading dot.
    problems_.push_back((where.empty() ? "" : where + ".") + key + " " + what + "; the default is used");
  }

 private:
  std::vector<std::string>& problems_;
};

// Fills f in place, so keys the object leaves out keep the values f came with, which are those of
// the chosen mode.
void ReadFormat(Reader& r, const json& obj, FormatSettings& f, const std::string& where) {
  r.Number(obj, "fillRate", f.fillRate, 0.0, 1.0, where);
  r.Number(obj, "ecpm", f.ecpm, 0.0, kMaxEcpm, where);
  r.Number(obj, "displayFailRate", f.displayFailRate, 0.0, 1.0, where);
  r.Number(obj, "closeButtonAfter", f.closeButtonAfter, 0.0, kMaxSeconds, where);
  r.Number(obj, "headlessCloseAfter", f.headlessCloseAfter, 0.0, kMaxSeconds, where);
  if (auto it = obj.find("latency"); it != obj.end()) {
    // One number, or [min, max].
    if (it->is_number()) {
      double v = f.latencyMin;
      r.Number(obj, "latency", v, 0.0, kMaxSeconds, where);
      f.latencyMin = f.latencyMax = v;
    } else if (it->is_array() && it->size() == 2 && (*it)[0].is_number() && (*it)[1].is_number()) {
      const double lo = (*it)[0].get<double>(), hi = (*it)[1].get<double>();
      // Both ends are checked before either is stored, so a list such as [3, 1] leaves the whole
      // earlier range in place and min never exceeds max.
      if (std::isfinite(lo) && std::isfinite(hi) && lo >= 0 && lo <= hi && hi <= kMaxSeconds) {
        f.latencyMin = lo;
        f.latencyMax = hi;
      } else {
        r.Problem(where, "latency", "should be [min, max] with 0 <= min <= max <= 3600");
      }
    } else {
      r.Problem(where, "latency", std::string("should be a number or [min, max], not ") + KindOf(*it));
    }
  }
  // Catches misspelt keys, which the reads above would pass over in silence. The match is exact:
  // "fillrate" is reported here and fillRate keeps its value. A key read above but absent from
  // this list would be applied and still reported.
  for (auto it = obj.begin(); it != obj.end(); ++it) {
    static const char* const known[] = {"fillRate", "latency", "ecpm", "displayFailRate", "closeButtonAfter",
                                        "headlessCloseAfter"};
    bool ok = false;
    for (const char* k : known) ok = ok || it.key() == k;
    if (!ok) r.Problem(where, Printable(it.key()), "is not a setting of the format");
  }
}

}  // namespace

// Used in both directions, to match keys while parsing and to write them while encoding. A value
// outside the enum falls through the switch and gives an empty text.
const char* FormatKey(AdFormat format) {
  switch (format) {
    case AdFormat::Banner: return "banner";
    case AdFormat::MRec: return "mrec";
    case AdFormat::Interstitial: return "interstitial";
    case AdFormat::Rewarded: return "rewarded";
    case AdFormat::AppOpen: return "app_open";
  }
  return "";
}

const char* FormatLabel(AdFormat format) {
  switch (format) {
    case AdFormat::Banner: return "BANNER";
    case AdFormat::MRec: return "MREC";
    case AdFormat::Interstitial: return "INTER";
    case AdFormat::Rewarded: return "REWARDED";
    case AdFormat::AppOpen: return "APPOPEN";
  }
  return "";
}

SdkSettings SdkSettings::ScriptedDefaults() {
  SdkSettings s;
  // Indexed by the numeric value of AdFormat, so the order must follow the enum: 5.0 at index 2
  // belongs to interstitials.
  const double ecpm[kFormatCount] = {0.5, 1.0, 5.0, 10.0, 3.0};
  for (int i = 0; i < kFormatCount; ++i) s.formats[i].ecpm = ecpm[i];
  s.of(AdFormat::AppOpen).closeButtonAfter = 0.0;
  return s;
}

SdkSettings SdkSettings::SimulatedDefaults() {
  SdkSettings s;
  s.mode = SdkMode::Simulated;
  s.initDelay = 1.5;
  s.displayDelay = 0.3;
  s.networks = {"Test Network A", "Test Network B", "Test Network C"};
  struct Row {
    double fill, lo, hi, ecpm, displayFail, close, headlessClose;
  };
  // One row per format in enum order. The rewarded row closes itself after 16 seconds, one more
  // than the default rewardedSeconds of 15, so the video's end comes first.
  const Row rows[kFormatCount] = {
      {0.95, 0.5, 2.5, 0.35, 0.0, 5.0, 0.0},    // banner
      {0.90, 0.6, 3.0, 0.90, 0.0, 5.0, 0.0},    // MREC
      {0.85, 0.8, 4.0, 7.50, 0.02, 5.0, 8.0},   // interstitial
      {0.80, 1.0, 5.0, 14.0, 0.02, 5.0, 16.0},  // rewarded: watched to the end
      {0.70, 0.8, 3.5, 4.00, 0.02, 0.0, 6.0},   // app-open
  };
  for (int i = 0; i < kFormatCount; ++i) {
    const Row& r = rows[i];
    // Positional initialisation: the values must stay in the order in which FormatSettings
    // declares its members.
    s.formats[i] = FormatSettings{r.fill, r.lo, r.hi, r.ecpm, r.displayFail, r.close, r.headlessClose};
  }
  return s;
}

SettingsParse ParseSdkSettings(std::string_view text) {
  SettingsParse out;
  out.settings = SdkSettings::ScriptedDefaults();
  std::string why;
  const std::optional<json> parsed = eng::json_input::Parse(text, {kMaxBytes, kMaxDepth}, &why);
  if (!parsed) {
    out.problems.push_back("the file is refused (" + why + "); the defaults are used");
    return out;
  }
  const json& doc = *parsed;
  if (!doc.is_object()) {
    out.problems.push_back(std::string("the file holds ") + KindOf(doc) + ", not an object of settings; the defaults are used");
    return out;
  }
  // From here on the text counts as readable, even if every value in it is then refused.
  out.readable = true;
  Reader r(out.problems);

  // The mode is read before all else because choosing "simulated" replaces the whole settings
  // object and would wipe out values already read. Without the key the scripted defaults stay, and
  // no problem is reported.
  if (auto it = doc.find("mode"); it != doc.end()) {
    if (it->is_string() && *it == "simulated") {
      out.settings = SdkSettings::SimulatedDefaults();
    } else if (!(it->is_string() && *it == "scripted")) {
      r.Problem("", "mode", "should be \"scripted\" or \"simulated\"");
    }
  }
  SdkSettings& s = out.settings;
  if (auto it = doc.find("seed"); it != doc.end()) {
    if (it->is_number_unsigned() || (it->is_number_integer() && it->get<int64_t>() >= 0)) {
      s.seed = it->get<uint64_t>();
    } else {
      r.Problem("", "seed", "should be a whole number of at least 0");
    }
  }
  r.Number(doc, "initDelay", s.initDelay, 0.0, kMaxSeconds, "");
  r.Number(doc, "displayDelay", s.displayDelay, 0.0, 60.0, "");
  r.Number(doc, "rewardedSeconds", s.rewardedSeconds, 0.0, kMaxSeconds, "");
  // The lower limits of the two banner times are above zero, so a 0 is refused:
  // bannerRefreshSeconds then stays at 30.
  r.Number(doc, "bannerRefreshSeconds", s.bannerRefreshSeconds, 1.0, kMaxSeconds, "");
  r.Number(doc, "bannerRetrySeconds", s.bannerRetrySeconds, 0.1, kMaxSeconds, "");
  r.Bool(doc, "fullscreenTakesFocus", s.fullscreenTakesFocus, "");
  if (auto it = doc.find("networks"); it != doc.end()) {
    bool ok = it->is_array() && !it->empty() && it->size() <= kMaxNetworks;
    if (ok) {
      // The list is taken whole or not at all. Evaluation stops at the first failure, which keeps
      // get_ref from being called on an entry that is not a string, where it would throw.
      for (const json& n : *it) ok = ok && n.is_string() && !n.get_ref<const std::string&>().empty() &&
                                     n.get_ref<const std::string&>().size() <= kMaxNameLength;
    }
    if (ok) {
      s.networks.clear();
      for (const json& n : *it) s.networks.push_back(n.get<std::string>());
    } else {
      r.Problem("", "networks", "should be a list of 1 to 16 names of 1 to 64 characters");
    }
  }
  if (auto it = doc.find("formats"); it != doc.end()) {
    if (!it->is_object()) {
      r.Problem("", "formats", std::string("should be an object, not ") + KindOf(*it));
    } else {
      for (auto f = it->begin(); f != it->end(); ++f) {
        // Stays -1 when the key matches no format, so an unknown name is reported and never used
        // as an index.
        int index = -1;
        for (int i = 0; i < kFormatCount; ++i) {
          if (f.key() == FormatKey(static_cast<AdFormat>(i))) index = i;
        }
        const std::string where = "formats." + Printable(f.key());
        if (index < 0) {
          r.Problem("formats", Printable(f.key()), "is not an advert format");
        } else if (!f->is_object()) {
          r.Problem("formats", f.key(), std::string("should be an object, not ") + KindOf(*f));
        } else {
          ReadFormat(r, *f, s.formats[index], where);
        }
      }
    }
  }
  for (auto it = doc.begin(); it != doc.end(); ++it) {
    static const char* const known[] = {"mode",          "seed", "initDelay", "displayDelay", "rewardedSeconds",
                                        "bannerRefreshSeconds", "bannerRetrySeconds", "fullscreenTakesFocus",
                                        "networks", "formats"};
    bool ok = false;
    for (const char* k : known) ok = ok || it.key() == k;
    if (!ok) r.Problem("", Printable(it.key()), "is not a setting");
  }
  return out;
}

std::string EncodeSdkSettings(const SdkSettings& settings) {
  json doc = json::object();
  doc["mode"] = settings.mode == SdkMode::Simulated ? "simulated" : "scripted";
  // Without a seed the key is left out, and the parser then leaves the seed unset again.
  if (settings.seed) doc["seed"] = *settings.seed;
  doc["initDelay"] = settings.initDelay;
  doc["displayDelay"] = settings.displayDelay;
  doc["rewardedSeconds"] = settings.rewardedSeconds;
  doc["bannerRefreshSeconds"] = settings.bannerRefreshSeconds;
  doc["bannerRetrySeconds"] = settings.bannerRetrySeconds;
  doc["fullscreenTakesFocus"] = settings.fullscreenTakesFocus;
  doc["networks"] = settings.networks;
  json formats = json::object();
  for (int i = 0; i < kFormatCount; ++i) {
    const FormatSettings& f = settings.formats[i];
    formats[FormatKey(static_cast<AdFormat>(i))] = {
        {"fillRate", f.fillRate},
        {"latency", json::array({f.latencyMin, f.latencyMax})},
        {"ecpm", f.ecpm},
        {"displayFailRate", f.displayFailRate},
        {"closeButtonAfter", f.closeButtonAfter},
        {"headlessCloseAfter", f.headlessCloseAfter},
    };
  }
  doc["formats"] = std::move(formats);
  // Writes compact text on one line. With the replace handler, invalid UTF-8 in a network name
  // becomes a replacement character, where the default handler would throw.
  return doc.dump(-1, ' ', false, json::error_handler_t::replace);
}

SdkSettings LoadSdkSettings(const std::filesystem::path& file) {
  std::error_code ec;
  // The overload with an error code does not throw. If the check itself fails it returns false,
  // and the file is treated as absent, without a log line.
  if (file.empty() || !std::filesystem::exists(file, ec)) return SdkSettings::ScriptedDefaults();
  std::ifstream in(file, std::ios::binary);
  std::string text;
  if (in) {
    // Read at most one byte past the limit: the parse refuses it whole.
    text.resize(kMaxBytes + 1);
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(in.gcount()));
  }
  // A file shorter than the buffer sets both the end and fail flags, which is the normal case: 200
  // bytes are read of the 65537 asked for. Only a failure without end of file, such as a file that
  // would not open, counts as unreadable.
  if (!in && !in.eof()) {
    eng::LogError(eng::Cat("Ad SDK settings: cannot read ", file.string(), "; the scripted defaults are used"));
    return SdkSettings::ScriptedDefaults();
  }
  SettingsParse p = ParseSdkSettings(text);
  for (const std::string& problem : p.problems) {
    eng::LogWarning(eng::Cat("Ad SDK settings ", file.filename().string(), ": ", problem));
  }
  eng::LogInfo(eng::Cat("Ad SDK settings from ", file.filename().string(), ": ",
                        p.settings.mode == SdkMode::Simulated ? "simulated" : "scripted", " behaviour"));
  return p.settings;
}

}  // namespace svc::ads
