/*
 * Toggles the GameManager's tractor hint as a TrolleyPick collider comes and goes, and locks or
 * frees a rigidbody through its constraint mask. The two components share no state: the first
 * reacts to trigger messages, the second acts when its operations are called.
 */
#include "game/open_world/vehicle_helpers.h"

#include "game/level/game_manager.h"

namespace game {

void HiluxCollisionPopup::Bind(eng::TypeBuilder<HiluxCollisionPopup>& t) {
  t.op("ShowPopup", &HiluxCollisionPopup::ShowPopup);
}

void HiluxCollisionPopup::OnTriggerEnter(eng::Collider& other) {
  if (other.CompareTag("TrolleyPick")) ShowPopup(true);
}

void HiluxCollisionPopup::OnTriggerExit(eng::Collider& other) {
  if (other.CompareTag("TrolleyPick")) ShowPopup(false);
}

void HiluxCollisionPopup::ShowPopup(bool status) {
  if (GameManager::Instance) GameManager::Instance->PickTractor_Popup->SetActive(status);
}

void PlayerHandler::Bind(eng::TypeBuilder<PlayerHandler>& t) {
  t.field("CarRig", &PlayerHandler::CarRig)
      .op("FreezCar", &PlayerHandler::FreezCar)
      .op("UnFreezCar", &PlayerHandler::UnFreezCar)
      .op("RotateTractor", &PlayerHandler::RotateTractor);
}

void PlayerHandler::FreezCar() {
  namespace freeze = eng::RigidbodyConstraints;
  CarRig->SetConstraints(freeze::kAll);
  // This mask takes the place of kAll and leaves out position Y, the one axis that stays free.
  CarRig->SetConstraints(freeze::kPositionX | freeze::kPositionZ | freeze::kRotation);
}

// Clears the whole mask, including constraints the body had before FreezCar.
void PlayerHandler::UnFreezCar() { CarRig->SetConstraints(eng::RigidbodyConstraints::kNone); }

void PlayerHandler::RotateTractor() {}

}  // namespace game
