#pragma once
// The list of meshes the paint editor paints, held for the vehicle manager
// in scenes that have no paint editor (the editor offers the same list).
#include <vector>

#include "engine/core/engine.h"
#include "game/vehicle/vehicle_manager.h"

namespace game {

class PaintableMeshSet : public eng::Component, public PaintableMeshList {
  FH_COMPONENT(PaintableMeshSet, eng::Component)
 public:
  std::vector<eng::Ref<eng::MeshRenderer>> meshes;
  std::vector<eng::Ref<eng::MeshRenderer>>& paintableMeshList() override { return meshes; }
  static void Bind(eng::TypeBuilder<PaintableMeshSet>& t);
};

}  // namespace game
