#pragma once
// The scene's vehicle records, indexed by the selected-car number, and the
// filling of the paint editor's mesh list from the selected record.
#include <vector>

#include "engine/core/engine.h"
#include "game/vehicle/vehicle_records.h"

namespace game {

// What the paint editor offers the vehicle manager: the list of meshes it
// paints. The editor component implements it.
class PaintableMeshList {
 public:
  virtual ~PaintableMeshList() = default;
  virtual std::vector<eng::Ref<eng::MeshRenderer>>& paintableMeshList() = 0;
};

class VehicleManager : public eng::Component {
  FH_COMPONENT(VehicleManager, eng::Component)
 public:
  std::vector<PlayerData> Car_Data;
  // The paint editor; a component that is also a PaintableMeshList.
  eng::Ref<eng::Component> ColorController;
  static eng::Ref<VehicleManager> Instance;

  void Awake() override;
  void Start() override;
  void GetSetCarBodyMeshes();

  static void Bind(eng::TypeBuilder<VehicleManager>& t);
};

}  // namespace game
