#pragma once
// Vehicle records: a vehicle's scene object and its paintable body meshes.
// Three record types share this layout: a pick point's list, the pick offer
// held by the gameplay controller, and the vehicle manager's list.
#include <vector>

#include "engine/core/engine.h"

namespace eng {
class MeshRenderer;
}

namespace game {

struct VehicleRecord {
  eng::Ref<eng::GameObject> Car;
  std::vector<eng::Ref<eng::MeshRenderer>> MeshRenderCarbody;
};

struct PlayerData : VehicleRecord {};
struct OpenWorldTrackterData : VehicleRecord {};
struct CurrentTriggerTrackterData : VehicleRecord {};

}  // namespace game
