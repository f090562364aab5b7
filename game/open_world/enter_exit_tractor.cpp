/*
 * Offers a vehicle to the farmer on foot by copying its references into GameManager on entry, and
 * withdraws the offer on leaving. isEnter pairs the two events, so a repeated enter, or an exit
 * without an enter, does nothing. The offer records go separately through AssignOffer.
 */
#include "game/open_world/enter_exit_tractor.h"

#include "game/level/game_manager.h"
#include "game/open_world/offer_records.h"

namespace game {

void Enter_ExitTractor::Bind(eng::TypeBuilder<Enter_ExitTractor>& t) {
  t.field("Driver", &Enter_ExitTractor::Driver)
      .field("Trackter", &Enter_ExitTractor::Trackter)
      .field("Camera_Customization", &Enter_ExitTractor::Camera_Customization)
      .field("WinCutScene", &Enter_ExitTractor::WinCutScene)
      .field("openWorldTrackterData", &Enter_ExitTractor::openWorldTrackterData)
      .field("isEnter", &Enter_ExitTractor::isEnter)
      .op("assignCurrentOpenWorldTrackterData", &Enter_ExitTractor::assignCurrentOpenWorldTrackterData);
}

Enter_ExitTractor* Enter_ExitTractor::Of(eng::GameObject* vehicle) {
  if (!vehicle) return nullptr;
  // Tested before GetChild(0) is reached. A null vehicle returns silently above, while the two
  // cases below log a warning.
  if (vehicle->childCount() == 0) {
    eng::LogWarning(eng::Cat("Vehicle '", vehicle->name(), "' has no children; its entry trigger is missing"));
    return nullptr;
  }
  auto* entry = vehicle->GetChild(0)->GetComponent<Enter_ExitTractor>();
  if (!entry) eng::LogWarning(eng::Cat("The first child of vehicle '", vehicle->name(), "' has no Enter_ExitTractor"));
  return entry;
}

void Enter_ExitTractor::OnTriggerEnter(eng::Collider& other) {
  if (!other.CompareTag("Farmer") || isEnter) return;
  isEnter = true;
  if (GameManager::Instance) {
    GameManager& gm = *GameManager::Instance;
    gm.currentOpenWorldSelectedTracter = Trackter;
    gm.CurrecntCustomizationCamera = Camera_Customization;
    gm.OpenWorld_WinCutScene = WinCutScene;
    gm.currentTractorPickTrigger = gameObject();
    gm.Enter_Door->SetActive(true);
  }
  // Outside the GameManager test, so the records are assigned whether or not a manager exists.
  assignCurrentOpenWorldTrackterData();
}

void Enter_ExitTractor::OnTriggerExit(eng::Collider& other) {
  if (!other.CompareTag("Farmer") || !isEnter) return;
  // Cleared before the manager test, so the next entry counts even when there is no GameManager.
  isEnter = false;
  if (!GameManager::Instance) return;
  GameManager& gm = *GameManager::Instance;
  gm.currentOpenWorldSelectedTracter.reset();
  gm.currentTractorPickTrigger.reset();
  gm.CurrecntCustomizationCamera.reset();
  gm.resetCurrentOpenWorldTrackterData();
  // These two are filled on leaving, not cleared, and they are different fields from the ones
  // written on entry.
  gm.Cam_Customization = Camera_Customization;
  gm.WinCutScene = WinCutScene;
  gm.Enter_Door->SetActive(false);
}

// Drops just the flag; what entry wrote to GameManager is left as it is.
void Enter_ExitTractor::OnDisable() { isEnter = false; }

void Enter_ExitTractor::assignCurrentOpenWorldTrackterData() { AssignOffer(openWorldTrackterData); }

}  // namespace game
