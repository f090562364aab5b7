/*
 * Turns the player's arrival in the trigger into a timed chain of three event lists, and offers by
 * name the operations those lists can call. Each entry starts its own coroutine, whose handle goes
 * into sequences_ so that unfinished chains can be counted. LevelEndingPoint freezes the selected
 * car and sets Win on GameManager, while Levelwin reads Fail there to choose between the loss
 * panel and the payout.
 */
#include "game/level/level_controller.h"

#include "game/common/guards.h"
#include "game/foundation/pref_keys.h"
#include "game/level/game_manager.h"
#include "game/sound/sound_manager.h"
#include "game/vehicle/vehicle_manager.h"

namespace game {

void LevelController::Bind(eng::TypeBuilder<LevelController>& t) {
  t.field("OnStartEvent", &LevelController::OnStartEvent)
      .field("OnMidEvent", &LevelController::OnMidEvent)
      .field("OnEndEvent", &LevelController::OnEndEvent)
      .field("startDelay", &LevelController::startDelay)
      .field("midDelay", &LevelController::midDelay)
      .field("endDelay", &LevelController::endDelay)
      .op("TriggerEventSequence", &LevelController::TriggerEventSequence)
      .op("Levelwin", &LevelController::Levelwin)
      .op("LevelEndingPoint", &LevelController::LevelEndingPoint)
      .op("RccCarStopCar", &LevelController::RccCarStopCar)
      .op("RccControl_DeActive", &LevelController::RccControl_DeActive);
}

void LevelController::OnTriggerEnter(eng::Collider& other) {
  if (!other.CompareTag("Player")) return;
  // The goal stays armed: every entry runs its own sequence.
  TriggerEventSequence();
  if (SoundManager::Instance) SoundManager::Instance->BlueCircleCollectSound->Play();
}

// Finished handles are dropped before the new one is added, so repeated entries do not make the
// list grow without end.
void LevelController::TriggerEventSequence() {
  std::erase_if(sequences_, [this](eng::RoutineHandle h) { return !IsRunning(h); });
  sequences_.push_back(StartCoroutine(EventSequence()));
}

int LevelController::runningSequences() const {
  int n = 0;
  for (eng::RoutineHandle h : sequences_) n += IsRunning(h);
  return n;
}

// Each delay counts from the end of the previous step. With the default 1, 2 and 3 seconds the
// lists fire 1, 3 and 6 seconds after entry.
eng::Routine LevelController::EventSequence() {
  co_await eng::WaitForSeconds(startDelay);
  if (!OnStartEvent.empty()) OnStartEvent.Invoke();
  co_await eng::WaitForSeconds(midDelay);
  if (!OnMidEvent.empty()) OnMidEvent.Invoke();
  co_await eng::WaitForSeconds(endDelay);
  if (!OnEndEvent.empty()) OnEndEvent.Invoke();
}

void LevelController::Levelwin() {
  if (!GameManager::Instance) return;
  GameManager& gm = *GameManager::Instance;
  if (gm.Fail) {
    // An opponent reached the finish first: no sound, no payout, no progress.
    gm.LevelFail->SetActive(true);
    return;
  }
  if (SoundManager::Instance) SoundManager::Instance->LevelWinClip->Play();
  // Runs before the coins are added, so a balance read directly inside LevelWin does not yet
  // include the 100.
  gm.LevelWin();
  eng::Prefs::AddInt(keys::kCoin, 100);
}

void LevelController::LevelEndingPoint() {
  RccCarStopCar();
  RccControl_DeActive();
  // From here on an opponent reaching its stop no longer sets Fail. A Fail set earlier stays and
  // still decides Levelwin.
  if (GameManager::Instance) GameManager::Instance->Win = true;
}

void LevelController::RccCarStopCar() {
  if (!VehicleManager::Instance) return;
  const int selected = eng::Prefs::GetInt(keys::kSelectedCar, 0);
  BodyOf(eng::At(VehicleManager::Instance->Car_Data, selected).Car).SetKinematic(true);
}

void LevelController::RccControl_DeActive() {
  if (GameManager::Instance) GameManager::Instance->RccCanvas->SetActive(false);
}

}  // namespace game
