#pragma once
// Vehicle records: a vehicle's scene object and its paintable body meshes.
// Three record types share this layout: a pick point's list, the pick offer
// held by the gameplay controller, and the vehicle manager's list.
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/type_builder.h"
#include "engine/render/model/render_model.h"

namespace game {

struct VehicleRecord {
  eng::Ref<eng::GameObject> Car;
  std::vector<eng::Ref<eng::MeshRenderer>> MeshRenderCarbody;

  // The fields scripts and scene data reach by name in a list of records.
  template <class R>
  static void Bind(eng::RecordBuilder<R>& r) {
    r.field("Car", &R::Car).field("MeshRenderCarbody", &R::MeshRenderCarbody);
  }
};

struct PlayerData : VehicleRecord {};
struct OpenWorldTrackterData : VehicleRecord {};
struct CurrentTriggerTrackterData : VehicleRecord {};

}  // namespace game
