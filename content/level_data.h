#pragma once
// Level layouts read from the data files under assets/levels/: where the
// tractor starts, where it attaches the trolley, the goal, coins and rings,
// and each level's time limit. A bad or missing file is logged and the
// built-in default layout is used, so the scene still plays.
#include <filesystem>
#include <optional>
#include <string>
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
  // follows in the tests ("path": a list of [x, y, z] or [x, y, z, km/h], or
  // {"speed": km/h, "points": [...]}); empty when the file has none.
  std::vector<WayPoint> path;
  float pathSpeedKmh = 0.f;  // 0: the driver's own cruise speed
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

// The folder of the data files: $FARMHAUL_ASSETS, else the source tree's.
std::filesystem::path AssetsDir();

// Reads assets/levels/<file>; on any problem logs it and returns `fallback`.
SceneLayout LoadSceneLayout(const std::string& file, const SceneLayout& fallback);
// Parses the text of a layout file; nullopt (with `error` set) when it is bad.
std::optional<SceneLayout> ParseSceneLayout(const std::string& text, std::string* error);

// levelTimeLimits as the sequencer reads them: indexed by the level number
// (index + 1), entry 0 for the open-world missions; levels without a limit
// get the sequencer's 60 s default.
std::vector<float> TimeLimitsFor(const SceneLayout& layout);

}  // namespace content
