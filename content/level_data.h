#pragma once
// Level layouts read from the data files under assets/levels/: where the
// tractor starts, where it attaches the trolley, the goal, coins and rings,
// and each level's time limit. The format and its bounds are described in
// docs/level_format.md. A bad or missing file is logged and the built-in
// default layout is used, so the scene still plays; a value out of its bounds
// is cut to them with a warning.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"

namespace content {

struct Spot {
  eng::Vec3 position{0.f};
  float yaw = 0.f;  // degrees about +Y; 0 faces +Z
};

// A point of the reference driver's path; a speed (km/h) holds from it to
// the next point, 0 keeps the path's own.
struct WayPoint {
  eng::Vec3 position{0.f};
  float speedKmh = 0.f;
};

// A box in the world: where opponents stop, or the finish line.
struct ZoneLayout {
  Spot spot;
  eng::Vec3 size{4.f, 3.f, 4.f};  // metres, before the yaw turns it
};

struct OpponentLayout {
  bool drift = false;      // "driver": "drift" (the drift driver) or "race"
  float speedKmh = 22.f;   // cruise speed along its path
  Spot start;
  std::vector<eng::Vec3> path;  // waypoints after the start, in order
};

// A race: opponents driving to their stop zones, and the finish line that
// freezes whatever crosses it.
struct RaceLayout {
  std::vector<OpponentLayout> opponents;
  std::vector<ZoneLayout> stopZones;
  ZoneLayout finishLine;
};

struct LevelLayout {
  std::string name;
  std::optional<float> timeLimit;  // seconds; none: the sequencer's 60 s default
  Spot tractor;
  Spot attach;  // tractor spot for attaching the trolley
  Spot goal;
  float goalRadius = 3.5f;
  std::vector<eng::Vec3> coins;
  std::vector<eng::Vec3> rings;
  std::string objective;
  std::string hint;
  // The way from the start spot to the goal that the reference driver
  // follows in the tests ("path": a list of [x, y, z] or [x, y, z, km/h]);
  // empty when the file has none.
  std::vector<WayPoint> path;
  std::optional<RaceLayout> race;
};

struct SceneLayout {
  std::string scene;
  std::vector<LevelLayout> levels;
  std::vector<Spot> trolleySpots;
  std::optional<float> missionTimeLimit;  // open world: limit of the missions (index 0)
  // Open world.
  std::vector<Spot> tractorPickPoints;
  std::vector<Spot> pickupTruckPickPoints;
  std::vector<eng::Vec3> openWorldCoins;
};

// What a level file may hold (docs/level_format.md lists them too). Numbers
// outside their range are cut to it and lists past their length are cut short,
// each with a warning; texts are cut at a character boundary.
namespace level_limits {
inline constexpr std::size_t kMaxFileBytes = std::size_t{1} << 20;
inline constexpr int kMaxDepth = 8;  // the format itself needs 8 at most (a race's path points)
inline constexpr std::size_t kMaxLevels = 50;
inline constexpr std::size_t kMaxCoinsPerLevel = 100;
inline constexpr std::size_t kMaxRingsPerLevel = 20;
inline constexpr std::size_t kMaxOpenWorldCoins = 300;
inline constexpr std::size_t kMaxSpots = 20;  // each of the spot and pick point lists
inline constexpr float kMaxCoordinate = 10000.f;  // metres, either sign, each axis
inline constexpr float kMinTimeLimit = 1.f;
inline constexpr float kMaxTimeLimit = 3600.f;
inline constexpr float kMinGoalRadius = 0.5f;
inline constexpr float kMaxGoalRadius = 50.f;
inline constexpr std::size_t kMaxNameBytes = 64;   // "scene" and a level's "name"
inline constexpr std::size_t kMaxTextBytes = 500;  // "objective" and "hint"
inline constexpr std::size_t kMaxPathPoints = 100;  // a level's "path"
inline constexpr float kMaxPathKmh = 200.f;          // a path point's speed
// Races.
inline constexpr std::size_t kMaxOpponents = 4;
inline constexpr std::size_t kMaxOpponentPathPoints = 64;
inline constexpr std::size_t kMaxStopZones = 8;
inline constexpr float kMinOpponentKmh = 3.f;
inline constexpr float kMaxOpponentKmh = 60.f;
inline constexpr float kMinZoneSize = 0.5f;  // metres, each side of a stop zone
inline constexpr float kMaxZoneSize = 30.f;
inline constexpr float kMinFinishWidth = 1.f;
inline constexpr float kMaxFinishWidth = 40.f;
// Warnings logged for one file; the rest are counted in one more line.
inline constexpr int kMaxWarnings = 20;
}  // namespace level_limits

// The folder of the data files: $FARMHAUL_ASSETS, else the source tree's.
std::filesystem::path AssetsDir();

// Reads assets/levels/<file>; on any problem logs it and returns `fallback`.
SceneLayout LoadSceneLayout(const std::string& file, const SceneLayout& fallback);
// Parses the text of a layout file; nullopt (with `error` naming the level and
// the field) when it is bad. Values cut to their bounds are logged as warnings
// that name `source`, the level and the field.
std::optional<SceneLayout> ParseSceneLayout(std::string_view text, std::string* error,
                                            std::string_view source = "level data");

// levelTimeLimits as the sequencer reads them: indexed by the level number
// (index + 1), entry 0 for the open-world missions; levels without a limit
// get the sequencer's 60 s default.
std::vector<float> TimeLimitsFor(const SceneLayout& layout);

}  // namespace content
