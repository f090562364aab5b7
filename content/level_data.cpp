#include "content/level_data.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/core/log.h"

#ifndef FH_ASSETS_DIR
#define FH_ASSETS_DIR "assets"
#endif

namespace content {
namespace {

using nlohmann::json;

constexpr float kDefaultLimit = 60.f;

bool ReadVec3(const json& j, eng::Vec3& out) {
  if (!j.is_array() || j.size() != 3) return false;
  for (int i = 0; i < 3; ++i) {
    if (!j[i].is_number()) return false;
  }
  out = eng::Vec3(j[0].get<float>(), j[1].get<float>(), j[2].get<float>());
  return std::isfinite(out.x) && std::isfinite(out.y) && std::isfinite(out.z);
}

bool ReadSpot(const json& j, Spot& out, std::string* error, const std::string& where) {
  if (!j.is_object() || !j.contains("pos") || !ReadVec3(j["pos"], out.position)) {
    *error = where + ": needs \"pos\": [x, y, z]";
    return false;
  }
  out.yaw = j.value("yaw", 0.f);
  return true;
}

bool ReadPoints(const json& j, const char* key, std::vector<eng::Vec3>& out, std::string* error,
                const std::string& where) {
  if (!j.contains(key)) return true;
  if (!j[key].is_array()) {
    *error = where + ": \"" + key + "\" must be a list of [x, y, z]";
    return false;
  }
  for (const json& p : j[key]) {
    eng::Vec3 v;
    if (!ReadVec3(p, v)) {
      *error = where + ": \"" + key + "\" has an entry that is not [x, y, z]";
      return false;
    }
    out.push_back(v);
  }
  return true;
}

bool ReadSpots(const json& j, const char* key, std::vector<Spot>& out, std::string* error) {
  if (!j.contains(key)) return true;
  if (!j[key].is_array()) {
    *error = std::string("\"") + key + "\" must be a list";
    return false;
  }
  for (std::size_t i = 0; i < j[key].size(); ++i) {
    Spot s;
    if (!ReadSpot(j[key][i], s, error, std::string(key) + "[" + std::to_string(i) + "]")) return false;
    out.push_back(s);
  }
  return true;
}

bool InRange(float v, float lo, float hi) { return std::isfinite(v) && v >= lo && v <= hi; }

bool ReadZone(const json& j, ZoneLayout& out, std::string* error, const std::string& where, bool line) {
  if (!ReadSpot(j, out.spot, error, where)) return false;
  if (line) {
    if (j.contains("width") && !j["width"].is_number()) {
      *error = where + ": \"width\" must be a number of metres";
      return false;
    }
    const float width = j.value("width", 10.f);
    if (!InRange(width, 1.f, 40.f)) {
      *error = where + ": \"width\" must be between 1 and 40 metres";
      return false;
    }
    out.size = eng::Vec3(width, 3.f, 1.2f);
    return true;
  }
  if (j.contains("size") && (!ReadVec3(j["size"], out.size) || !InRange(out.size.x, 0.5f, 30.f) ||
                             !InRange(out.size.y, 0.5f, 30.f) || !InRange(out.size.z, 0.5f, 30.f))) {
    *error = where + ": \"size\" must be [x, y, z], each between 0.5 and 30 metres";
    return false;
  }
  return true;
}

// "race": {"opponents": [...], "stopZones": [...], "finishLine": {...}}
bool ReadRace(const json& j, RaceLayout& out, std::string* error, const std::string& where) {
  if (!j.is_object()) {
    *error = where + ": \"race\" must be an object";
    return false;
  }
  if (!j.contains("opponents") || !j["opponents"].is_array() || j["opponents"].empty() || j["opponents"].size() > 4) {
    *error = where + ".race: \"opponents\" must be a list of 1 to 4";
    return false;
  }
  for (std::size_t i = 0; i < j["opponents"].size(); ++i) {
    const json& o = j["opponents"][i];
    const std::string at = where + ".race.opponents[" + std::to_string(i) + "]";
    OpponentLayout opp;
    if (!o.is_object() || !o.contains("start") || !ReadSpot(o["start"], opp.start, error, at + ".start")) {
      if (error->empty()) *error = at + ": needs \"start\"";
      return false;
    }
    const json driver = o.value("driver", json("race"));
    if (driver != "race" && driver != "drift") {
      *error = at + ": \"driver\" must be \"race\" or \"drift\"";
      return false;
    }
    opp.drift = driver == "drift";
    if (o.contains("speedKmh")) {
      if (!o["speedKmh"].is_number() || !InRange(o["speedKmh"].get<float>(), 3.f, 60.f)) {
        *error = at + ": \"speedKmh\" must be between 3 and 60";
        return false;
      }
      opp.speedKmh = o["speedKmh"].get<float>();
    }
    if (!ReadPoints(o, "path", opp.path, error, at)) return false;
    if (opp.path.empty() || opp.path.size() > 64) {
      *error = at + ": \"path\" must hold 1 to 64 points";
      return false;
    }
    out.opponents.push_back(std::move(opp));
  }
  if (!j.contains("stopZones") || !j["stopZones"].is_array() || j["stopZones"].empty()) {
    *error = where + ".race: \"stopZones\" must be a non-empty list";
    return false;
  }
  for (std::size_t i = 0; i < j["stopZones"].size(); ++i) {
    ZoneLayout z;
    if (!ReadZone(j["stopZones"][i], z, error, where + ".race.stopZones[" + std::to_string(i) + "]", false)) return false;
    out.stopZones.push_back(z);
  }
  if (!j.contains("finishLine")) {
    *error = where + ".race: needs \"finishLine\"";
    return false;
  }
  return ReadZone(j["finishLine"], out.finishLine, error, where + ".race.finishLine", true);
}

}  // namespace

std::filesystem::path AssetsDir() {
  if (const char* env = std::getenv("FARMHAUL_ASSETS"); env && *env) return env;
  return FH_ASSETS_DIR;
}

std::optional<SceneLayout> ParseSceneLayout(const std::string& text, std::string* error) {
  json j = json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    *error = "not a JSON object";
    return std::nullopt;
  }
  SceneLayout out;
  out.scene = j.value("scene", std::string());
  if (j.contains("missionTimeLimit")) {
    if (!j["missionTimeLimit"].is_number() || j["missionTimeLimit"].get<float>() <= 0) {
      *error = "\"missionTimeLimit\" must be a number of seconds above 0";
      return std::nullopt;
    }
    out.missionTimeLimit = j["missionTimeLimit"].get<float>();
  }
  if (!j.contains("levels") || !j["levels"].is_array() || j["levels"].empty()) {
    *error = "\"levels\" must be a non-empty list";
    return std::nullopt;
  }
  for (std::size_t i = 0; i < j["levels"].size(); ++i) {
    const json& l = j["levels"][i];
    const std::string where = "levels[" + std::to_string(i) + "]";
    if (!l.is_object()) {
      *error = where + " is not an object";
      return std::nullopt;
    }
    LevelLayout level;
    level.name = l.value("name", "Level" + std::to_string(i + 1));
    if (l.contains("timeLimit")) {
      if (!l["timeLimit"].is_number() || !(l["timeLimit"].get<float>() > 0) ||
          !std::isfinite(l["timeLimit"].get<float>())) {
        *error = where + ": \"timeLimit\" must be a number of seconds above 0";
        return std::nullopt;
      }
      level.timeLimit = l["timeLimit"].get<float>();
    }
    if (!ReadSpot(l.value("tractor", json()), level.tractor, error, where + ".tractor")) return std::nullopt;
    level.attach = level.tractor;
    if (l.contains("attach") && !ReadSpot(l["attach"], level.attach, error, where + ".attach")) return std::nullopt;
    if (!ReadSpot(l.value("goal", json()), level.goal, error, where + ".goal")) return std::nullopt;
    level.goalRadius = l["goal"].value("radius", 3.5f);
    if (!(level.goalRadius > 0.5f && level.goalRadius < 50.f)) {
      *error = where + ".goal: \"radius\" must be between 0.5 and 50";
      return std::nullopt;
    }
    if (!ReadPoints(l, "coins", level.coins, error, where)) return std::nullopt;
    if (!ReadPoints(l, "rings", level.rings, error, where)) return std::nullopt;
    level.objective = l.value("objective", std::string());
    level.hint = l.value("hint", std::string());
    if (l.contains("race")) {
      RaceLayout race;
      if (!ReadRace(l["race"], race, error, where)) return std::nullopt;
      level.race = std::move(race);
    }
    out.levels.push_back(std::move(level));
  }
  if (!ReadSpots(j, "trolleySpots", out.trolleySpots, error)) return std::nullopt;
  if (!ReadSpots(j, "tractorPickPoints", out.tractorPickPoints, error)) return std::nullopt;
  if (!ReadSpots(j, "pickupTruckPickPoints", out.pickupTruckPickPoints, error)) return std::nullopt;
  if (!ReadPoints(j, "openWorldCoins", out.openWorldCoins, error, "scene")) return std::nullopt;
  return out;
}

SceneLayout LoadSceneLayout(const std::string& file, const SceneLayout& fallback) {
  const std::filesystem::path path = AssetsDir() / "levels" / file;
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    eng::LogError(eng::Cat("Level file ", path.string(), " cannot be read; using the built-in layout"));
    return fallback;
  }
  std::stringstream ss;
  ss << in.rdbuf();
  std::string error;
  std::optional<SceneLayout> layout = ParseSceneLayout(ss.str(), &error);
  if (!layout) {
    eng::LogError(eng::Cat("Level file ", path.string(), " is bad (", error, "); using the built-in layout"));
    return fallback;
  }
  return *layout;
}

std::vector<float> TimeLimitsFor(const SceneLayout& layout) {
  std::vector<float> limits;
  limits.push_back(layout.missionTimeLimit.value_or(kDefaultLimit));
  for (const LevelLayout& l : layout.levels) limits.push_back(l.timeLimit.value_or(kDefaultLimit));
  return limits;
}

}  // namespace content
