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
