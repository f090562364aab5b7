/*
 * Opens a popup when a tagged body enters the zone and closes it when that body leaves, with
 * isPlayerInside blocking a second opening. Opening also switches the zone's collider off and
 * hides the markers; two separate routines undo those steps later, each on its own clock. A
 * vehicle's body, reached through the GameManager, is made kinematic on entry and released by a
 * third routine.
 */
#include "game/open_world/popup_trigger.h"

#include "game/common/guards.h"
#include "game/level/game_manager.h"

namespace game {

void PopupTrigger::Bind(eng::TypeBuilder<PopupTrigger>& t) {
  t.field("popup", &PopupTrigger::popup).field("isPlayerInside", &PopupTrigger::isPlayerInside);
}

eng::BoxCollider* PopupTrigger::Zone() const { return gameObject()->GetComponent<eng::BoxCollider>(); }

void PopupTrigger::SetMarkers(bool shown) {
  eng::GameObject& zone = *gameObject();
  if (zone.childCount() < 2) {
    eng::LogWarning(eng::Cat("PopupTrigger '", zone.name(), "' has ", zone.childCount(), " of its two markers"));
  }
  // The second bound keeps GetChild in range: with a single child only marker 0 is switched, after
  // the warning above.
  for (std::size_t i = 0; i < 2 && i < zone.childCount(); ++i) zone.GetChild(i)->SetActive(shown);
}

void PopupTrigger::Start() {
  if (popup) {
    popup->SetActive(false);
  } else {
    eng::LogError(eng::Cat("PopupTrigger '", gameObject()->name(), "': the popup object is not assigned"));
  }
}

void PopupTrigger::OpenPopup() {
  if (eng::BoxCollider* zone = Zone()) zone->SetEnabled(false);
  isPlayerInside = true;
  if (popup) popup->SetActive(true);
  SetMarkers(false);
  StartCoroutine(delayforActiveCards());
  eng::LogInfo("Player entered the trigger zone. Popup enabled.");
  StartCoroutine(Delay_Popup());
}

void PopupTrigger::OnTriggerEnter(eng::Collider& other) {
  if (other.CompareTag("Farmer") && !isPlayerInside) {
    isPlayerInside = true;
    eng::LogInfo("Player entered the trigger zone. Popup enabled.");
    OpenPopup();
  }
  if ((other.CompareTag("Player") || other.CompareTag("Hilux")) && !isPlayerInside) {
    // A kinematic body no longer answers to forces, so the vehicle stands still until
    // Delay_VehilceMotion releases it.
    if (GameManager::Instance) BodyOf(GameManager::Instance->Tracketer).SetKinematic(true);
    OpenPopup();
    StartCoroutine(Delay_VehilceMotion());
  }
}

void PopupTrigger::OnTriggerExit(eng::Collider& other) {
  // Switching its own collider off does not count as anyone leaving: the
  // zone only stopped sensing.
  if (eng::BoxCollider* zone = Zone(); zone && !zone->enabled()) return;
  // ClosePopup clears isPlayerInside, so the test on the next line cannot close the popup a second
  // time.
  if ((other.CompareTag("Player") || other.CompareTag("Hilux")) && isPlayerInside) ClosePopup();
  if (other.CompareTag("Farmer") && isPlayerInside) ClosePopup();
}

void PopupTrigger::ClosePopup() {
  isPlayerInside = false;
  if (popup) popup->SetActive(false);
  eng::LogInfo("Player exited the trigger zone. Popup disabled.");
}

eng::Routine PopupTrigger::Delay_Popup() {
  co_await eng::WaitForSeconds(10.0);
  if (eng::BoxCollider* zone = Zone()) zone->SetEnabled(true);
}

eng::Routine PopupTrigger::delayforActiveCards() {
  co_await eng::WaitForSeconds(25.0);
  // The markers come back 15 s after the collider does (25 - 10), without a check whether the
  // popup is still open.
  SetMarkers(true);
}

eng::Routine PopupTrigger::Delay_VehilceMotion() {
  co_await eng::WaitForSeconds(2.0);
  if (GameManager::Instance) BodyOf(GameManager::Instance->Tracketer).SetKinematic(false);
}

}  // namespace game
