#pragma once
// The farm around the levels: ground with a collider, dirt roads, fields,
// fences, trees, barns, hay bales and rocks; and the pickups and the goal.
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/core/engine.h"
#include "engine/render/model/render_model.h"

namespace content {

enum class Weather { Forest, Snow, Desert };
struct WeatherRenderers;

inline constexpr float kHayBaleMass = 180.f;  // kg: pushed aside by the tractor

struct WorldLook {
  eng::Color ground, road, leaves, leavesDark, sky;
  bool cacti = false;
};
WorldLook LookFor(Weather w);

// The road network: segments between points, all at ground level.
struct RoadSegment {
  eng::Vec3 from, to;
  float width = 7.f;
};

struct FarmOptions {
  Weather weather = Weather::Forest;
  float size = 320.f;  // metres each way
  std::vector<RoadSegment> roads;
  uint32_t seed = 1;
  // Filled with the meshes that change with the weather, when given.
  WeatherRenderers* weatherRenderers = nullptr;
  // The open world: tree crowns take the shared open-world tree material
  // (its texture follows the weather) and bushes grow along the roads.
  bool openWorldFoliage = false;
};

// Builds the environment under `root` (ground with a static collider, roads,
// fields, props); returns the ground object.
eng::GameObject* BuildFarm(eng::Engine& engine, eng::GameObject* root, const FarmOptions& options);
// The roads of the timed-level maps: a long north-south road and two crossings.
std::vector<RoadSegment> StandardRoads();

// A level coin (500 coins, back after 23.1 s), a ring and an open-world coin.
eng::GameObject* BuildLevelCoin(eng::Engine& engine, eng::GameObject* parent, eng::Vec3 position,
                                const eng::audio::ClipPtr& sound);
eng::GameObject* BuildRing(eng::Engine& engine, eng::GameObject* parent, eng::Vec3 position,
                           const eng::audio::ClipPtr& sound);
eng::GameObject* BuildOpenWorldCoin(eng::Engine& engine, eng::GameObject* parent, eng::Vec3 position);
// A glowing ring on the ground over a trigger volume; carries the LevelController.
eng::GameObject* BuildGoal(eng::Engine& engine, eng::GameObject* parent, eng::Vec3 position, float radius);
// A pick point marker: a coloured circle on the ground over a trigger volume.
eng::GameObject* BuildPickPoint(eng::Engine& engine, eng::GameObject* parent, const std::string& name,
                                eng::Vec3 position, float yaw, eng::Color color);

}  // namespace content
