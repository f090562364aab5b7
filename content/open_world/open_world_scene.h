#pragma once
// Everything of "OpenWorldFarmingForest" past the parts every gameplay scene
// shares: the farm, the farmer and the on-foot controls, the vehicles at their
// pick points (and the one parked by the barn), trolleys, zones, pedestrians,
// animals, loose props, traffic and the farm hand's tractor.
#include <vector>

#include "content/gameplay/gameplay_ui.h"
#include "content/level_data.h"
#include "content/prefabs/vehicles.h"

namespace game {
class GameManager;
class LevelManager;
}  // namespace game

namespace content {

struct OpenWorldCore {
  game::GameManager* gm = nullptr;
  game::LevelManager* lm = nullptr;
  const GameplayUi* ui = nullptr;
  VehicleParts tractor;  // the scene's own tractor: parked by the barn at the start
  TrolleyParts trolley;
  eng::GameObject* environment = nullptr;
  eng::GameObject* rccCam = nullptr;
  eng::GameObject* tractorCutScene = nullptr;
  std::vector<eng::GameObject*> missionGoals;  // the goal of each mission level
};

void BuildOpenWorld(eng::Engine& engine, OpenWorldCore& core, const SceneLayout& layout);

}  // namespace content
