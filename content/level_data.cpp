#include "content/level_data.h"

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

// The reference driver's path. Only tests drive it, so a bad one is dropped
// with a warning instead of failing the whole file.
void ReadPath(const json& l, LevelLayout& level, const std::string& where) {
  if (!l.contains("path")) return;
  const json* points = &l["path"];
  if (points->is_object()) {
    const json& speed = l["path"].value("speed", json(0));
    if (speed.is_number() && speed.get<float>() > 0.f) level.pathSpeedKmh = speed.get<float>();
    points = l["path"].contains("points") ? &l["path"]["points"] : nullptr;
  }
  std::vector<WayPoint> path;
  bool ok = points && points->is_array() && !points->empty();
  for (std::size_t i = 0; ok && i < points->size(); ++i) {
    const json& p = (*points)[i];
    WayPoint w;
    if (p.is_array() && p.size() == 4 && p[3].is_number() && p[3].get<float>() >= 0.f) {
      ok = ReadVec3(json::array({p[0], p[1], p[2]}), w.position);
      w.speedKmh = p[3].get<float>();
    } else {
      ok = ReadVec3(p, w.position);
    }
    path.push_back(w);
  }
  if (!ok) {
    eng::LogWarning(eng::Cat(where, ": \"path\" must be a list of [x, y, z] or [x, y, z, km/h]; left out"));
    return;
  }
  level.path = std::move(path);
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
    ReadPath(l, level, where);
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
