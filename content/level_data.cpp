/*
 * Turns a level file's JSON text into a scene layout, or hands back the caller's built-in one with
 * the reason logged. The loader checks and reads the file, the parser builds the JSON tree, and
 * one Reader is then passed down through scene, levels and races, checking fields as they are
 * copied out. That Reader carries the shared state: the current place for messages, the first
 * error and the warning count. A false return climbs to the top and drops the whole layout, so a
 * half-read one never gets out.
 */
#include "content/level_data.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <initializer_list>

#include "engine/core/json_input.h"
#include "engine/core/log.h"

#ifndef FH_ASSETS_DIR
// Used when the build defines no directory. Being relative, it depends on the working directory
// the game runs in.
#define FH_ASSETS_DIR "assets"
#endif

namespace content {
namespace {

using nlohmann::json;
namespace lim = level_limits;

// Stands in for a limit the file leaves out, for the mission and the levels alike. It is applied
// in TimeLimitsFor and not while parsing, so the layout still shows which limits were really
// given.
constexpr float kDefaultLimit = 60.f;

// Every field of a level file is read through Reader, which checks its kind and
// bounds. A field of the wrong kind makes the file bad (the caller then uses the
// built-in layout), with the level and the field in the reason; a value out of
// bounds is cut to them, with a warning naming the file, the level and the field.
class Reader {
 public:
  explicit Reader(std::string_view source) : source_(source) {}
  ~Reader() {
    // Warn counts cut values and unknown fields together but logs only the first kMaxWarnings. The
    // rest are summed up here, when the reader goes out of scope at the end of the parse: if the
    // limit were 20, 25 warnings would end with a line saying 5 more.
    if (warnings_ > lim::kMaxWarnings) {
      eng::LogWarning(eng::Cat("Level file ", source_, ": ", warnings_ - lim::kMaxWarnings, " more values cut"));
    }
  }

  void AtScene() { where_ = "scene"; }
  void AtLevel(std::size_t index, std::string_view name) {
    where_ = eng::Cat("levels[", index, "]");
    if (!name.empty()) where_ += " " + eng::json_input::QuoteShort(name, 24);
  }

  const std::string& error() const { return error_; }

  enum class Kind { Number, Text, List, Object };

  // The one checked accessor: the member `field` of `obj` (named `path` in
  // messages), null when absent. A member of another kind is an error (false).
  bool Member(const json& obj, std::string_view field, const std::string& path, Kind kind, const json** out) {
    *out = nullptr;
    // Absent and wrong are kept apart: a missing field returns true with a null *out, so callers
    // must test the pointer as well as the result. A field written as JSON null is present but
    // fits no kind, so it is an error and not a way to ask for the default.
    const auto it = obj.find(field);
    if (it == obj.end()) return true;
    const bool fits = kind == Kind::Number ? it->is_number()
                      : kind == Kind::Text ? it->is_string()
                      : kind == Kind::List ? it->is_array()
                                           : it->is_object();
    if (!fits) return Fail(path, eng::Cat("expected ", KindName(kind), ", found ", eng::json_input::Describe(*it)));
    *out = &*it;
    return true;
  }

  bool Fail(const std::string& path, std::string_view what) {
    // Only the first failure is kept, since it is the one that names the real cause. The text is
    // joined from the current place, the path and the reason, as in: scene, field "levels": needs
    // at least one level. Returning false lets a caller report and leave in one statement.
    if (error_.empty()) error_ = eng::Cat(where_, path.empty() ? "" : ", field \"" + path + "\"", ": ", what);
    return false;
  }

  void Cut(const std::string& path, std::string_view what) {
    Warn(eng::Cat(", field \"", path, "\": ", what));
  }

  // Fields this reader does not know are named, so a misspelt one is found.
  void Unknown(const json& obj, const std::string& prefix, std::initializer_list<std::string_view> known) {
    // An unknown field only warns and never makes the file bad. Each caller passes its own list of
    // names, so a newly supported field must be added there too, or it would be read and still be
    // reported as ignored.
    for (auto it = obj.begin(); it != obj.end(); ++it) {
      bool listed = false;
      for (std::string_view k : known) listed = listed || it.key() == k;
      if (listed) continue;
      Warn(eng::Cat(prefix.empty() ? "" : ", in \"" + prefix + "\"", ": unknown field ",
                    eng::json_input::QuoteShort(it.key()), " ignored"));
    }
  }

  // A number within [lo, hi]; *present false when the field is absent.
  bool Number(const json& obj, std::string_view field, const std::string& path, double lo, double hi, float* out,
              bool* present = nullptr) {
    const json* v = nullptr;
    if (!Member(obj, field, path, Kind::Number, &v)) return false;
    if (present) *present = v != nullptr;
    // An absent number leaves *out as it was, so whatever the caller stored there beforehand
    // serves as the default.
    if (!v) return true;
    *out = Clamp(v->get<double>(), path, lo, hi);
    return true;
  }

  // Degrees, any amount, taken modulo 360 (nothing is lost by turning round).
  bool Yaw(const json& obj, const std::string& prefix, float* out) {
    const json* v = nullptr;
    if (!Member(obj, "yaw", prefix + ".yaw", Kind::Number, &v)) return false;
    if (!v) return true;
    // fmod keeps the sign of its input, so -90 stays -90 and becomes 270 below, while 450 becomes
    // 90. An infinite input gives NaN, which the next check refuses. A tiny negative such as
    // -1e-20 rounds to exactly 360 when 360 is added, hence the last test that turns it into 0.
    double deg = std::fmod(v->get<double>(), 360.0);
    if (!std::isfinite(deg)) return Fail(prefix + ".yaw", "not a finite number");
    if (deg < 0) deg += 360.0;
    *out = deg >= 360.0 ? 0.f : static_cast<float>(deg);
    return true;
  }

  bool Text(const json& obj, std::string_view field, const std::string& path, std::size_t maxBytes,
            std::string* out) {
    const json* v = nullptr;
    if (!Member(obj, field, path, Kind::Text, &v)) return false;
    if (!v) return true;
    // The limit counts bytes, not characters. With a limit of 4, "abcé" has 5 bytes and byte 4 is
    // the second half of the é, so the cut moves back to 3 and leaves "abc" instead of a broken
    // character.
    const std::string& s = v->get_ref<const std::string&>();
    if (s.size() <= maxBytes) {
      *out = s;
      return true;
    }
    // The parser has checked the UTF-8: back off to the start of a character.
    std::size_t end = maxBytes;
    while (end > 0 && (static_cast<unsigned char>(s[end]) & 0xC0) == 0x80) --end;
    *out = s.substr(0, end);
    Cut(path, eng::Cat(s.size(), " bytes long; cut to ", end));
    return true;
  }

  // [x, y, z], each coordinate within the world bounds.
  bool Point(const json& v, const std::string& path, eng::Vec3* out) {
    // The shape is strict but the values are lenient: a wrong count or a non-number fails the
    // file, while a coordinate beyond the bounds is only cut with a warning. Each axis is named by
    // its index, so a bad height in a spot is reported as pos[1].
    if (!v.is_array() || v.size() != 3) {
      return Fail(path, eng::Cat("expected [x, y, z], found ", eng::json_input::Describe(v)));
    }
    for (int i = 0; i < 3; ++i) {
      const json& c = v[static_cast<std::size_t>(i)];
      const std::string axisPath = eng::Cat(path, "[", i, "]");
      if (!c.is_number()) return Fail(axisPath, eng::Cat("expected a number, found ", eng::json_input::Describe(c)));
      (*out)[i] = Clamp(c.get<double>(), axisPath, -lim::kMaxCoordinate, lim::kMaxCoordinate);
    }
    return true;
  }

  // {"pos": [x, y, z], "yaw": degrees} (plus `extra` fields the caller reads).
  bool SpotAt(const json& v, const std::string& path, Spot* out, std::initializer_list<std::string_view> known) {
    if (!v.is_object()) return Fail(path, eng::Cat("expected {\"pos\": [x, y, z]}, found ", eng::json_input::Describe(v)));
    const json* pos = nullptr;
    if (!Member(v, "pos", path + ".pos", Kind::List, &pos)) return false;
    // The position is the one part a spot can't do without; a missing yaw keeps the value the Spot
    // already holds.
    if (!pos) return Fail(path + ".pos", "missing");
    if (!Point(*pos, path + ".pos", &out->position)) return false;
    if (!Yaw(v, path, &out->yaw)) return false;
    Unknown(v, path, known);
    return true;
  }

  // An optional spot field; *present false when absent. A required one that is
  // absent is an error.
  bool SpotField(const json& obj, std::string_view field, Spot* out, bool required, bool* present = nullptr,
                 std::initializer_list<std::string_view> known = {"pos", "yaw"}) {
    const std::string path(field);
    const json* v = nullptr;
    if (!Member(obj, field, path, Kind::Object, &v)) return false;
    if (present) *present = v != nullptr;
    if (!v) return required ? Fail(path, "missing") : true;
    return SpotAt(*v, path, out, known);
  }

  // A list of [x, y, z], at most maxCount kept.
  bool Points(const json& obj, std::string_view field, std::size_t maxCount, std::vector<eng::Vec3>* out) {
    const std::string path(field);
    const json* list = nullptr;
    if (!Member(obj, field, path, Kind::List, &list)) return false;
    if (!list) return true;
    // The limit is applied before any entry is read, so the loop and the reservation stay bounded
    // however long the list is. One malformed point among those kept still fails the file.
    const std::size_t kept = Kept(*list, path, maxCount);
    out->reserve(kept);
    for (std::size_t i = 0; i < kept; ++i) {
      eng::Vec3 p(0.f);
      if (!Point((*list)[i], eng::Cat(path, "[", i, "]"), &p)) return false;
      out->push_back(p);
    }
    return true;
  }

  // A list of spots, at most maxCount kept.
  bool Spots(const json& obj, std::string_view field, std::size_t maxCount, std::vector<Spot>* out) {
    const std::string path(field);
    const json* list = nullptr;
    if (!Member(obj, field, path, Kind::List, &list)) return false;
    if (!list) return true;
    const std::size_t kept = Kept(*list, path, maxCount);
    out->reserve(kept);
    for (std::size_t i = 0; i < kept; ++i) {
      Spot s;
      if (!SpotAt((*list)[i], eng::Cat(path, "[", i, "]"), &s, {"pos", "yaw"})) return false;
      out->push_back(s);
    }
    return true;
  }

  // The reference driver's path: [x, y, z] or [x, y, z, km/h] points, at
  // least two, at most maxCount kept.
  bool Path(const json& obj, std::size_t maxCount, std::vector<WayPoint>* out) {
    const std::string path("path");
    const json* list = nullptr;
    if (!Member(obj, "path", path, Kind::List, &list)) return false;
    if (!list) return true;
    // Tested on the list as written, before it is shortened. An absent path is accepted above and
    // leaves the vector empty, so users of the layout have to expect either no points or a real
    // path.
    if (list->size() < 2) return Fail(path, "needs at least two points, from the start spot to the goal");
    const std::size_t kept = Kept(*list, path, maxCount);
    out->reserve(kept);
    for (std::size_t i = 0; i < kept; ++i) {
      const json& v = (*list)[i];
      const std::string at = eng::Cat(path, "[", i, "]");
      WayPoint w;
      if (v.is_array() && v.size() == 4) {
        const json& speed = v[3];
        if (!speed.is_number()) return Fail(at + "[3]", eng::Cat("expected km/h, found ", eng::json_input::Describe(speed)));
        w.speedKmh = Clamp(speed.get<double>(), at + "[3]", 0.0, lim::kMaxPathKmh);
        // Point insists on exactly three elements, so the first three are repacked without the
        // speed. Lists of any other length go to Point unchanged: three are read with the
        // WayPoint's own default speed, and two or five are refused there.
        if (!Point(json::array({v[0], v[1], v[2]}), at, &w.position)) return false;
      } else if (!Point(v, at, &w.position)) {
        return false;
      }
      out->push_back(w);
    }
    return true;
  }

  std::size_t Kept(const json& list, const std::string& path, std::size_t maxCount) {
    // Entries past the limit are never looked at, so a malformed one out there does not make the
    // file bad. Callers must loop to the returned count and not to the list's size.
    if (list.size() <= maxCount) return list.size();
    Cut(path, eng::Cat(list.size(), " entries; only the first ", maxCount, " kept"));
    return maxCount;
  }

 private:
  static const char* KindName(Kind kind) {
    switch (kind) {
      case Kind::Number: return "a number";
      case Kind::Text: return "a string";
      case Kind::List: return "a list";
      case Kind::Object: return "an object";
    }
    return "";
  }

  // The comparison is made in double and the cast to float comes after it, so a huge literal is
  // cut to the bound before it could overflow a float. Writing the first test as a negated >= also
  // catches NaN, for which every comparison is false, and turns it into the lower bound.
  float Clamp(double v, const std::string& path, double lo, double hi) {
    // Parsed numbers are finite except an overflowing literal ("1e999").
    if (!(v >= lo)) {
      Cut(path, eng::Cat(v, " is below ", lo, "; using ", lo));
      return static_cast<float>(lo);
    }
    if (v > hi) {
      Cut(path, eng::Cat(v, " is above ", hi, "; using ", hi));
      return static_cast<float>(hi);
    }
    return static_cast<float>(v);
  }

  void Warn(std::string_view what) {
    if (++warnings_ > lim::kMaxWarnings) return;
    eng::LogWarning(eng::Cat("Level file ", source_, ", ", where_, what));
  }

  std::string source_;
  std::string where_ = "scene";
  std::string error_;
  int warnings_ = 0;
};

// A stop zone {"pos", "yaw", "size": [x, y, z]} or the finish line {"pos", "yaw", "width"}.
bool ReadZone(Reader& r, const json& v, const std::string& path, bool finish, ZoneLayout* out) {
  // The two shapes share pos and yaw and differ in one field, which is why the known list depends
  // on the kind: a "size" on a finish line is reported as unknown and has no effect.
  if (!r.SpotAt(v, path, &out->spot, {"pos", "yaw", finish ? "width" : "size"})) return false;
  if (finish) {
    float width = 10.f;
    if (!r.Number(v, "width", path + ".width", lim::kMinFinishWidth, lim::kMaxFinishWidth, &width)) return false;
    // Only the width comes from the file, 10 when it is left out; the other two extents are fixed
    // for every finish line.
    out->size = eng::Vec3(width, 3.f, 1.2f);
    return true;
  }
  const json* size = nullptr;
  if (!r.Member(v, "size", path + ".size", Reader::Kind::List, &size)) return false;
  if (!size) return true;
  eng::Vec3 s(0.f);
  if (!r.Point(*size, path + ".size", &s)) return false;
  // Point has already held each extent to the world bounds, which are meant for positions. This
  // second pass applies the zone's own range, so a zero or negative extent is raised to the
  // minimum. Without a "size" field this is not reached and the zone keeps its default extents.
  for (int i = 0; i < 3; ++i) {
    if (s[i] < lim::kMinZoneSize || s[i] > lim::kMaxZoneSize) {
      r.Cut(path + ".size", eng::Cat(s[i], " is outside ", lim::kMinZoneSize, " to ", lim::kMaxZoneSize, " metres"));
      s[i] = std::clamp(s[i], lim::kMinZoneSize, lim::kMaxZoneSize);
    }
  }
  out->size = s;
  return true;
}

// "race": {"opponents": [...], "stopZones": [...], "finishLine": {...}}
bool ReadRace(Reader& r, const json& level, RaceLayout* out) {
  const json* race = nullptr;
  if (!r.Member(level, "race", "race", Reader::Kind::Object, &race)) return false;
  if (!race) return true;
  const json* opponents = nullptr;
  if (!r.Member(*race, "opponents", "race.opponents", Reader::Kind::List, &opponents)) return false;
  // Once a race is given, its opponents, stop zones and finish line are all mandatory, and an
  // empty list counts as missing. A failure here rejects the whole file, not just the race.
  if (!opponents || opponents->empty()) return r.Fail("race.opponents", "needs at least one opponent");
  const std::size_t keptOpponents = r.Kept(*opponents, "race.opponents", lim::kMaxOpponents);
  for (std::size_t i = 0; i < keptOpponents; ++i) {
    const json& o = (*opponents)[i];
    const std::string path = eng::Cat("race.opponents[", i, "]");
    if (!o.is_object()) return r.Fail(path, eng::Cat("expected an object, found ", eng::json_input::Describe(o)));
    OpponentLayout opp;
    std::string driver = "race";
    if (!r.Text(o, "driver", path + ".driver", lim::kMaxNameBytes, &driver)) return false;
    // An unknown driver word falls back to "race" with a warning, but a driver that is not a
    // string has already failed above. The comparison is exact, so "Drift" with a capital also
    // becomes "race".
    if (driver != "race" && driver != "drift") {
      r.Cut(path + ".driver", eng::Cat(eng::json_input::QuoteShort(driver), " is not \"race\" or \"drift\"; using \"race\""));
      driver = "race";
    }
    opp.drift = driver == "drift";
    if (!r.Number(o, "speedKmh", path + ".speedKmh", lim::kMinOpponentKmh, lim::kMaxOpponentKmh, &opp.speedKmh)) {
      return false;
    }
    const json* start = nullptr;
    if (!r.Member(o, "start", path + ".start", Reader::Kind::Object, &start)) return false;
    if (!start) return r.Fail(path + ".start", "missing");
    if (!r.SpotAt(*start, path + ".start", &opp.start, {"pos", "yaw"})) return false;
    const json* points = nullptr;
    if (!r.Member(o, "path", path + ".path", Reader::Kind::List, &points)) return false;
    // An opponent needs a start and at least one path point; unlike the level's own path, one
    // point is enough here and no speed can be attached to it.
    if (!points || points->empty()) return r.Fail(path + ".path", "needs at least one point");
    const std::size_t keptPoints = r.Kept(*points, path + ".path", lim::kMaxOpponentPathPoints);
    for (std::size_t k = 0; k < keptPoints; ++k) {
      eng::Vec3 p(0.f);
      if (!r.Point((*points)[k], eng::Cat(path, ".path[", k, "]"), &p)) return false;
      opp.path.push_back(p);
    }
    r.Unknown(o, path, {"driver", "speedKmh", "start", "path"});
    out->opponents.push_back(std::move(opp));
  }
  const json* zones = nullptr;
  if (!r.Member(*race, "stopZones", "race.stopZones", Reader::Kind::List, &zones)) return false;
  if (!zones || zones->empty()) return r.Fail("race.stopZones", "needs at least one stop zone");
  const std::size_t keptZones = r.Kept(*zones, "race.stopZones", lim::kMaxStopZones);
  for (std::size_t i = 0; i < keptZones; ++i) {
    ZoneLayout z;
    if (!ReadZone(r, (*zones)[i], eng::Cat("race.stopZones[", i, "]"), false, &z)) return false;
    out->stopZones.push_back(z);
  }
  const json* line = nullptr;
  if (!r.Member(*race, "finishLine", "race.finishLine", Reader::Kind::Object, &line)) return false;
  if (!line) return r.Fail("race.finishLine", "missing");
  if (!ReadZone(r, *line, "race.finishLine", true, &out->finishLine)) return false;
  r.Unknown(*race, "race", {"opponents", "stopZones", "finishLine"});
  return true;
}

bool ReadLevel(Reader& r, const json& l, std::size_t index, LevelLayout* level) {
  // The place is set twice: by index alone first, so that a bad entry or a bad name can still be
  // located, then again with the name once it has been read.
  r.AtLevel(index, "");
  if (!l.is_object()) return r.Fail("", eng::Cat("expected an object, found ", eng::json_input::Describe(l)));
  // The default counts from one while messages count from zero, so the unnamed entry levels[0] is
  // called Level1.
  level->name = eng::Cat("Level", index + 1);
  if (!r.Text(l, "name", "name", lim::kMaxNameBytes, &level->name)) return false;
  r.AtLevel(index, level->name);
  bool hasLimit = false;
  float limit = 0.f;
  if (!r.Number(l, "timeLimit", "timeLimit", lim::kMinTimeLimit, lim::kMaxTimeLimit, &limit, &hasLimit)) return false;
  // Copied only when the file has the field, so a level without a limit stays unset and gets the
  // default in TimeLimitsFor.
  if (hasLimit) level->timeLimit = limit;
  if (!r.SpotField(l, "tractor", &level->tractor, true)) return false;
  bool hasAttach = false;
  if (!r.SpotField(l, "attach", &level->attach, false, &hasAttach)) return false;
  // Without its own attach spot a level uses the tractor's start, so the tractor has to be read
  // before this line.
  if (!hasAttach) level->attach = level->tractor;
  if (!r.SpotField(l, "goal", &level->goal, true, nullptr, {"pos", "yaw", "radius"})) return false;
  // Dereferencing the result of find relies on the required goal read just above: had the field
  // been missing or not an object, the function would have returned. The radius is read here
  // because SpotField handles only pos and yaw, and is listed as known there so that it raises no
  // warning.
  const json& goal = *l.find("goal");
  if (!r.Number(goal, "radius", "goal.radius", lim::kMinGoalRadius, lim::kMaxGoalRadius, &level->goalRadius)) {
    return false;
  }
  if (!r.Points(l, "coins", lim::kMaxCoinsPerLevel, &level->coins)) return false;
  if (!r.Points(l, "rings", lim::kMaxRingsPerLevel, &level->rings)) return false;
  if (!r.Text(l, "objective", "objective", lim::kMaxTextBytes, &level->objective)) return false;
  if (!r.Text(l, "hint", "hint", lim::kMaxTextBytes, &level->hint)) return false;
  if (!r.Path(l, lim::kMaxPathPoints, &level->path)) return false;
  // ReadRace also returns true when there is no race, so without this test every level would be
  // given an empty race and look like a race level.
  if (l.contains("race")) {
    RaceLayout race;
    if (!ReadRace(r, l, &race)) return false;
    level->race = std::move(race);
  }
  r.Unknown(l, "", {"name", "timeLimit", "tractor", "attach", "goal", "coins", "rings", "objective", "hint", "path",
                    "race"});
  return true;
}

std::optional<SceneLayout> Parse(Reader& r, const json& j) {
  r.AtScene();
  if (!j.is_object()) {
    r.Fail("", eng::Cat("expected an object, found ", eng::json_input::Describe(j)));
    return std::nullopt;
  }
  SceneLayout out;
  if (!r.Text(j, "scene", "scene", lim::kMaxNameBytes, &out.scene)) return std::nullopt;
  bool hasMission = false;
  float mission = 0.f;
  if (!r.Number(j, "missionTimeLimit", "missionTimeLimit", lim::kMinTimeLimit, lim::kMaxTimeLimit, &mission,
                &hasMission)) {
    return std::nullopt;
  }
  if (hasMission) out.missionTimeLimit = mission;
  const json* levels = nullptr;
  if (!r.Member(j, "levels", "levels", Reader::Kind::List, &levels)) return std::nullopt;
  if (!levels || levels->empty()) {
    r.Fail("levels", "needs at least one level");
    return std::nullopt;
  }
  const std::size_t kept = r.Kept(*levels, "levels", lim::kMaxLevels);
  // Sized once up front, then each level is filled in place, so list order is level order and a
  // level's index matches its entry in the file.
  out.levels.resize(kept);
  for (std::size_t i = 0; i < kept; ++i) {
    if (!ReadLevel(r, (*levels)[i], i, &out.levels[i])) return std::nullopt;
  }
  // The place still names the last level read; resetting it keeps a fault in the scene-wide lists
  // below from being blamed on that level.
  r.AtScene();
  if (!r.Spots(j, "trolleySpots", lim::kMaxSpots, &out.trolleySpots)) return std::nullopt;
  if (!r.Spots(j, "tractorPickPoints", lim::kMaxSpots, &out.tractorPickPoints)) return std::nullopt;
  if (!r.Spots(j, "pickupTruckPickPoints", lim::kMaxSpots, &out.pickupTruckPickPoints)) return std::nullopt;
  if (!r.Points(j, "openWorldCoins", lim::kMaxOpenWorldCoins, &out.openWorldCoins)) return std::nullopt;
  r.Unknown(j, "", {"scene", "missionTimeLimit", "levels", "trolleySpots", "tractorPickPoints",
                    "pickupTruckPickPoints", "openWorldCoins"});
  return out;
}

}  // namespace

std::filesystem::path AssetsDir() {
  // The environment variable wins over the built-in directory, but an empty value counts as unset.
  // It is read on each call, so nothing is remembered between loads.
  if (const char* env = std::getenv("FARMHAUL_ASSETS"); env && *env) return env;
  return FH_ASSETS_DIR;
}

std::optional<SceneLayout> ParseSceneLayout(std::string_view text, std::string* error, std::string_view source) {
  std::string why;
  // Size and nesting limits go to the JSON parser itself, so they hold for text passed in directly
  // as well as for files. Text that is not acceptable JSON stops here, before a Reader exists.
  std::optional<json> j = eng::json_input::Parse(text, {lim::kMaxFileBytes, lim::kMaxDepth}, &why);
  if (!j) {
    *error = why;
    return std::nullopt;
  }
  Reader r(source);
  std::optional<SceneLayout> out = Parse(r, *j);
  // The error is written only on failure and through an unchecked pointer, so callers must pass a
  // real string and should read it only when the result is empty. The source name serves the log
  // messages alone.
  if (!out) *error = r.error();
  return out;
}

SceneLayout LoadSceneLayout(const std::string& file, const SceneLayout& fallback) {
  const std::filesystem::path path = AssetsDir() / "levels" / file;
  // Only a regular file of a sane size is read: a FIFO or a device at the path
  // must not hang or flood the game.
  struct stat st {};
  // stat follows symbolic links, so a link to a regular file is accepted, while a missing file, a
  // directory or a pipe gets the fallback before anything is opened.
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
    eng::LogError(eng::Cat("Level file ", path.string(), " cannot be read; using the built-in layout"));
    return fallback;
  }
  if (static_cast<uint64_t>(st.st_size) > lim::kMaxFileBytes) {
    eng::LogError(eng::Cat("Level file ", path.string(), " is bad (longer than ", lim::kMaxFileBytes,
                           " bytes); using the built-in layout"));
    return fallback;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    eng::LogError(eng::Cat("Level file ", path.string(), " cannot be read; using the built-in layout"));
    return fallback;
  }
  // One byte past the limit, so a file that grew since the check still fails it.
  std::string text(lim::kMaxFileBytes + 1, '\0');
  // A good file is shorter than the buffer, so the read normally runs into the end and sets the
  // stream's fail bit. That is expected and not tested; gcount gives the number of bytes that
  // really arrived, and the resize drops the unused zeros, which would otherwise be parsed as part
  // of the text.
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<std::size_t>(in.gcount()));
  std::string error;
  std::optional<SceneLayout> layout = ParseSceneLayout(text, &error, path.string());
  if (!layout) {
    eng::LogError(eng::Cat("Level file ", path.string(), " is bad (", error, "); using the built-in layout"));
    return fallback;
  }
  return *layout;
}

// Entry 0 is the mission's limit, so level i sits at i + 1 and the result is one longer than the
// level list. With no mission limit and two levels, the first at 45 and the second without one, it
// gives 60, 45, 60.
std::vector<float> TimeLimitsFor(const SceneLayout& layout) {
  std::vector<float> limits;
  limits.push_back(layout.missionTimeLimit.value_or(kDefaultLimit));
  for (const LevelLayout& l : layout.levels) limits.push_back(l.timeLimit.value_or(kDefaultLimit));
  return limits;
}

}  // namespace content
