/*
 * Keeps the scene's vehicle manager reachable through Instance and, on Start, copies the selected
 * car's body meshes into the paint editor's list.
 */
#include "game/vehicle/vehicle_manager.h"
#include "engine/core/process_state.h"

#include "game/foundation/pref_keys.h"

namespace game {

eng::Ref<VehicleManager> VehicleManager::Instance;
FH_ON_PROCESS_RESET(VehicleManager) { VehicleManager::Instance.reset(); }

void VehicleManager::Bind(eng::TypeBuilder<VehicleManager>& t) {
  t.singleton(&VehicleManager::Instance)
      .field("Car_Data", &VehicleManager::Car_Data)
      .field("ColorController", &VehicleManager::ColorController)
      .op("GetSetCarBodyMeshes", &VehicleManager::GetSetCarBodyMeshes);
}

void VehicleManager::Awake() {
  // The first manager to wake keeps the place; a later one leaves it alone.
  if (!Instance) Instance = this;
}

void VehicleManager::Start() {
  GetSetCarBodyMeshes();
  eng::LogInfo(eng::Cat("SelectdCar:", eng::Prefs::GetInt(keys::kSelectedCar, 0)));
}

void VehicleManager::GetSetCarBodyMeshes() {
  // The component type and the list interface are unrelated, so only a run-time cast can connect
  // them.
  auto* editor = dynamic_cast<PaintableMeshList*>(ColorController.get());
  if (!editor) eng::ThrowNullReference(typeid(PaintableMeshList));
  auto& list = editor->paintableMeshList();
  // Emptied before the range check, so a selection past the last record, such as 3 with three
  // records, leaves no meshes from an earlier car.
  list.clear();
  const int selected = eng::Prefs::GetInt(keys::kSelectedCar, 0);
  if (selected >= static_cast<int>(Car_Data.size())) return;
  for (const auto& mesh : eng::At(Car_Data, selected).MeshRenderCarbody) list.push_back(mesh);
}

}  // namespace game
