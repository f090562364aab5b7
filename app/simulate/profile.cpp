/*
 * Turns two kinds of JSON file into settings for the simulator: how the bot plays, and the remote
 * ad values a run has. A profile is read leniently: it starts from the struct's defaults, a Reader
 * overwrites one field at a time, and a bad value leaves its default in place and adds a line to a
 * list that LoadProfile logs. Remote values need a readable JSON object, and an absent or mistyped
 * key stays unset rather than getting a default.
 */
#include "app/simulate/profile.h"

#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>

#include <nlohmann/json.hpp>

#include "engine/core/json_input.h"
#include "engine/core/log.h"

namespace app::simulate {
namespace {

using nlohmann::json;
constexpr std::size_t kMaxBytes = 64 * 1024;

// Gives nullopt only when the file does not open; an empty file gives an empty string and is left
// to the parser.
std::optional<std::string> ReadAll(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Borrows the document and the problem list, so both must outlive it. An absent key is passed over
// in silence, and a refused value leaves the field as it was.
struct Reader {
  const json& doc;
  std::vector<std::string>* problems;

  void Problem(const std::string& key, const std::string& want) {
    if (problems) problems->push_back("\"" + key + "\" should be " + want + "; the default is used");
  }
  void Number(const char* key, double& out, double lo, double hi) {
    auto it = doc.find(key);
    if (it == doc.end()) return;
    if (it->is_number() && std::isfinite(it->get<double>()) && it->get<double>() >= lo && it->get<double>() <= hi) {
      out = it->get<double>();
    } else {
      Problem(key, eng::Cat("a number from ", lo, " to ", hi));
    }
  }
  // The JSON type must be integer, so 4.0 is refused. The range is checked on 64 bits first, so
  // the cast to int cannot overflow.
  void Whole(const char* key, int& out, int lo, int hi) {
    auto it = doc.find(key);
    if (it == doc.end()) return;
    if (it->is_number_integer() && it->get<int64_t>() >= lo && it->get<int64_t>() <= hi) {
      out = static_cast<int>(it->get<int64_t>());
    } else {
      Problem(key, eng::Cat("a whole number from ", lo, " to ", hi));
    }
  }
  // A single number fixes the range: 0.8 becomes {0.8, 0.8}. A pair must be in order, so for skill
  // [1.0, 0.6] is refused though both ends lie within 0.2 to 1.5.
  void Span(const char* key, Range& out, double lo, double hi) {
    auto it = doc.find(key);
    if (it == doc.end()) return;
    if (it->is_number() && std::isfinite(it->get<double>()) && it->get<double>() >= lo && it->get<double>() <= hi) {
      out.min = out.max = it->get<double>();
      return;
    }
    if (it->is_array() && it->size() == 2 && (*it)[0].is_number() && (*it)[1].is_number()) {
      const double a = (*it)[0].get<double>(), b = (*it)[1].get<double>();
      if (std::isfinite(a) && std::isfinite(b) && a >= lo && a <= b && b <= hi) {
        out = {a, b};
        return;
      }
    }
    Problem(key, eng::Cat("a number or [min, max] within ", lo, " to ", hi));
  }
};

}  // namespace

Profile ParseProfile(std::string_view text, std::vector<std::string>* problems) {
  Profile p;
  std::string why;
  auto doc = eng::json_input::Parse(text, {kMaxBytes, 3}, &why);
  if (!doc || !doc->is_object()) {
    if (problems) problems->push_back("the profile is not a JSON object (" + why + "); the defaults are used");
    return p;
  }
  Reader r{*doc, problems};
  r.Span("sessionMinutes", p.sessionMinutes, 0.1, 24 * 60);
  r.Number("returning", p.returning, 0, 1);
  r.Whole("returningLevelsMax", p.returningLevelsMax, 0, 100);
  r.Number("forestShare", p.forestShare, 0, 1);
  r.Number("replayEarlier", p.replayEarlier, 0, 1);
  r.Span("menuSeconds", p.menuSeconds, 0, 600);
  r.Span("readSeconds", p.readSeconds, 0, 600);
  r.Span("skill", p.skill, 0.2, 1.5);
  r.Number("fail", p.fail, 0, 1);
  r.Number("pausePerSecond", p.pausePerSecond, 0, 1);
  r.Number("leaveAppPerSecond", p.leaveAppPerSecond, 0, 1);
  r.Number("restartPerSecond", p.restartPerSecond, 0, 1);
  r.Number("homePerSecond", p.homePerSecond, 0, 1);
  r.Span("pauseSeconds", p.pauseSeconds, 0, 3600);
  r.Span("awaySeconds", p.awaySeconds, 0, 24 * 3600);
  r.Number("nextAfterWin", p.nextAfterWin, 0, 1);
  r.Number("skipAfterFail", p.skipAfterFail, 0, 1);
  r.Number("restartAfterFail", p.restartAfterFail, 0, 1);
  r.Span("resultSeconds", p.resultSeconds, 0, 600);
  // The two shares split one draw, with going home as the remainder. A profile that sets only
  // skipAfterFail to 0.5 gets here too: with the default restart share of 0.55 the sum is 1.05, so
  // restarts drop to 0.5 and nothing is left for home.
  if (p.skipAfterFail + p.restartAfterFail > 1) {
    if (problems) problems->push_back("\"skipAfterFail\" and \"restartAfterFail\" add up to more than 1; restarts take the rest");
    p.restartAfterFail = 1 - p.skipAfterFail;
  }
  // Must name each key read above, or a valid setting is reported as unknown. "about" is accepted
  // but not read, which leaves room for a note in the file.
  static const char* const known[] = {"sessionMinutes", "returning", "returningLevelsMax", "forestShare", "replayEarlier",
                                      "menuSeconds", "readSeconds", "skill", "fail", "pausePerSecond",
                                      "leaveAppPerSecond", "restartPerSecond", "homePerSecond", "pauseSeconds",
                                      "awaySeconds", "nextAfterWin", "skipAfterFail", "restartAfterFail",
                                      "resultSeconds", "about"};
  for (auto it = doc->begin(); it != doc->end(); ++it) {
    bool ok = false;
    for (const char* k : known) ok = ok || it.key() == k;
    if (!ok && problems) problems->push_back("\"" + it.key().substr(0, 40) + "\" is not a profile setting");
  }
  return p;
}

// Fails only when the file cannot be read, and only then writes `why`, which must not be null.
// Text that is not a JSON object still gives a profile, made of defaults, with a warning.
std::optional<Profile> LoadProfile(const std::string& file, std::string* why) {
  auto text = ReadAll(file);
  if (!text) {
    *why = "cannot read " + file;
    return std::nullopt;
  }
  std::vector<std::string> problems;
  Profile p = ParseProfile(*text, &problems);
  for (const std::string& line : problems) eng::LogWarning("Profile " + file + ": " + line);
  return p;
}

std::optional<RemoteValues> LoadRemote(const std::string& file, std::string* why) {
  auto text = ReadAll(file);
  if (!text) {
    *why = "cannot read " + file;
    return std::nullopt;
  }
  std::string reason;
  auto doc = eng::json_input::Parse(*text, {kMaxBytes, 4}, &reason);
  if (!doc || !doc->is_object()) {
    *why = file + " is not a JSON object" + (reason.empty() ? "" : " (" + reason + ")");
    return std::nullopt;
  }
  // The server file keeps them under "values"; a plain object of them is taken too.
  const json& values = doc->contains("values") && (*doc)["values"].is_object() ? (*doc)["values"] : *doc;
  // `values` refers into `doc`, so `doc` has to stay alive until the lookups below are done.
  RemoteValues r;
  r.file = file;
  r.text = *text;
  // No range is applied: the number is taken as the file has it.
  auto number = [&](const char* key, std::optional<double>& out) {
    auto it = values.find(key);
    if (it == values.end()) return;
    if (it->is_number()) out = it->get<double>();
    else eng::LogWarning(eng::Cat("Remote values ", file, ": \"", key, "\" is not a number; the scene's setting stays"));
  };
  auto flag = [&](const char* key, std::optional<bool>& out) {
    auto it = values.find(key);
    if (it == values.end()) return;
    if (it->is_boolean()) out = it->get<bool>();
    else eng::LogWarning(eng::Cat("Remote values ", file, ": \"", key, "\" is not true or false; the scene's setting stays"));
  };
  number("Min_Ads_Interval", r.minInterval);
  number("Forced_Ads_Interval", r.forcedInterval);
  flag("Hide_Ads", r.hideAds);
  flag("Hide_Menu_Ads", r.hideMenuAds);
  return r;
}

}  // namespace app::simulate
