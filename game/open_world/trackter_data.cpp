/*
 * Publishes a pick point's vehicle, camera, cutscene and records to the GameManager on entry and
 * shows the matching panel, then clears the offer and hides the panel on leaving. isTractor
 * decides the panel: a tractor has one for a driver and another for the farmer, while a truck uses
 * OpenWorldHiluxPick for both. isEnter is set at once for the farmer but by a delayed routine for
 * a vehicle, and it gates the farmer's and the Hilux's entries and leaves.
 */
#include "game/open_world/trackter_data.h"

#include "game/common/guards.h"
#include "game/level/game_manager.h"
#include "game/open_world/offer_records.h"

namespace game {

void TrackterData::Bind(eng::TypeBuilder<TrackterData>& t) {
  t.field("Trackter", &TrackterData::Trackter)
      .field("Camera_Customization", &TrackterData::Camera_Customization)
      .field("WinCutScene", &TrackterData::WinCutScene)
      .field("openWorldTrackterData", &TrackterData::openWorldTrackterData)
      .field("isEnter", &TrackterData::isEnter)
      .field("isTractor", &TrackterData::isTractor)
      .field("Level_Play", &TrackterData::Level_Play)
      .op("assignCurrentOpenWorldTrackterData", &TrackterData::assignCurrentOpenWorldTrackterData);
}

// Dereferences GameManager::Instance without a test, so callers must check it first, as both do.
// The records are not part of this step; assignCurrentOpenWorldTrackterData copies them
// afterwards.
void TrackterData::WriteOffer() {
  GameManager& gm = *GameManager::Instance;
  gm.currentOpenWorldSelectedTracter = Trackter;
  gm.CurrecntCustomizationCamera = Camera_Customization;
  gm.OpenWorld_WinCutScene = WinCutScene;
  gm.currentTractorPickTrigger = gameObject();
}

void TrackterData::OnTriggerEnter(eng::Collider& other) {
  if (other.CompareTag("Player") || (other.CompareTag("Hilux") && !isEnter)) {
    StartCoroutine(delaytoMoveTractor());
    if (GameManager::Instance) {
      GameManager& gm = *GameManager::Instance;
      BodyOf(gm.Tracketer).SetKinematic(true);
      WriteOffer();
      if (isTractor) {
        gm.OpenWorldTracterSelectPopupPanel->SetActive(true);
        // This offer replaces a pickup-truck offer, so the truck's mission is off.
        gm.HiluxPick = false;
      } else {
        gm.OpenWorldHiluxPick->SetActive(true);
        gm.HiluxPick = true;
        gm.Hilux_Level = Level_Play;
      }
    }
    assignCurrentOpenWorldTrackterData();
    eng::LogError(other.gameObject()->name());
  } else if (other.CompareTag("Farmer") && !isEnter) {
    isEnter = true;
    if (GameManager::Instance) {
      WriteOffer();
      if (isTractor) {
        GameManager::Instance->OpenWorldVehiclePick->SetActive(true);
      } else {
        GameManager::Instance->OpenWorldHiluxPick->SetActive(true);
      }
    }
    assignCurrentOpenWorldTrackterData();
  }
}

void TrackterData::OnTriggerExit(eng::Collider& other) {
  // A pointer to member lets the tag tests pick the panel before it is known whether a GameManager
  // exists. It is read only for a tractor point; a truck point has the same panel for everyone.
  eng::Ref<eng::GameObject> GameManager::*panel = nullptr;
  if (other.CompareTag("Player") || (other.CompareTag("Hilux") && isEnter)) {
    panel = &GameManager::OpenWorldTracterSelectPopupPanel;
  } else if (other.CompareTag("Farmer") && isEnter) {
    panel = &GameManager::OpenWorldVehiclePick;
  } else {
    return;
  }
  isEnter = false;
  if (GameManager::Instance) {
    GameManager& gm = *GameManager::Instance;
    gm.currentOpenWorldSelectedTracter.reset();
    gm.currentTractorPickTrigger.reset();
    gm.CurrecntCustomizationCamera.reset();
    gm.resetCurrentOpenWorldTrackterData();
    gm.Cam_Customization = Camera_Customization;
    gm.WinCutScene = WinCutScene;
    if (isTractor) {
      (gm.*panel)->SetActive(false);
    } else {
      gm.OpenWorldHiluxPick->SetActive(false);
      // The truck's offer is withdrawn with its mission: a later pick of
      // another vehicle must not start it.
      gm.HiluxPick = false;
    }
  }
  eng::LogError("Exit");
}

// Left true, isEnter would make OnTriggerEnter turn away the next farmer or Hilux.
void TrackterData::OnDisable() { isEnter = false; }

// Marks a vehicle as inside 5 s after its entry. Until then a Hilux can enter again and rewrite
// the offer, because its entry test needs isEnter to be false.
eng::Routine TrackterData::delaytoMoveTractor() {
  co_await eng::WaitForSeconds(5.0);
  isEnter = true;
}

void TrackterData::assignCurrentOpenWorldTrackterData() { AssignOffer(openWorldTrackterData); }

}  // namespace game
