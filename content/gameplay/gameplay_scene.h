#pragma once
#include "content/level_data.h"
#include "content/prefabs/world.h"

namespace eng {
class Engine;
}

namespace content {

// The timed-level scenes ("FarmingForest", "DesertOpenWorldFarmingForest").
void BuildTimedScene(eng::Engine& engine, const SceneLayout& layout, Weather weather);
// The open world ("OpenWorldFarmingForest").
void BuildOpenWorldScene(eng::Engine& engine, const SceneLayout& layout);

// Built-in layouts used when a level file cannot be read.
SceneLayout DefaultTimedLayout(const char* scene);
SceneLayout DefaultOpenWorldLayout();

}  // namespace content
