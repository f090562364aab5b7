#pragma once
// The open-world farm "OpenWorldFarmingForest": 640 m x 640 m of grass inside
// a fenced boundary, a ring road with a crossing through the middle, the
// farmyard (barn, farmhouse, silo, paddocks) by the crossing, fields, a pond,
// a windmill hill, a second farm in the north-east and a highway along the
// north edge. Ground areas carry the wheels' surface volumes ("_Ground",
// "_Road", "_Dirt", "_Mud", "Water"). Static props are merged per square.
#include <vector>

#include "content/prefabs/weather.h"
#include "engine/core/engine.h"

namespace content {

struct FarmMap {
  float halfSize = 320.f;  // metres from the centre to the boundary fence
  eng::Vec3 farmerSpawn{0.f};
  float farmerYaw = 0.f;
  eng::Vec3 parkedTractor{0.f};
  float parkedTractorYaw = 0.f;
  eng::Vec3 pond{0.f};
  float pondRadius = 0.f;
  eng::Vec3 windmill{0.f};
  eng::Vec3 cowPaddock{0.f};
  eng::Vec3 sheepPasture{0.f};
  eng::Vec3 trough{0.f};
  eng::Vec3 trolleyYard{0.f};
  eng::Vec3 hayStore{0.f};       // where trolleys are unhooked
  eng::Vec3 fuelStation{0.f};
  eng::Vec3 market{0.f};         // the north-east farm
  eng::Vec3 aiFieldCentre{0.f};  // the field the farm hand's tractor works round
  eng::Vec3 aiFieldGate{0.f};
  std::vector<eng::Vec3> aiRound;      // the farm hand's path round the field
  std::vector<eng::Vec3> highway;      // west to east, for the traffic
  std::vector<std::vector<eng::Vec3>> footpaths;  // pedestrians' loops
  // The meshes the weather recolours (tree crowns and bushes instead take the
  // shared open-world foliage materials, whose texture the weather swaps).
  WeatherRenderers weather;
  float groundSize = 0.f;
};

// Builds the map under `root`; the scene wires its zones to the landmarks.
FarmMap BuildFarmMap(eng::Engine& engine, eng::GameObject* root);

}  // namespace content
