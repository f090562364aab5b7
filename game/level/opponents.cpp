/*
 * Handles vehicles entering race triggers: opponents are halted at stop zones, and any tagged
 * vehicle is frozen at the finish line. Both opponent controllers freeze the car, disable its
 * driver, enable its box collider and retag it, then share MarkLostUnlessArrived, which turns Win
 * into the decision about Fail on GameManager. TrigerHandler changes neither flag.
 */
#include "game/level/opponents.h"

#include "game/common/guards.h"
#include "game/level/game_manager.h"
#include "services/ai/ai_damage.h"
#include "services/ai/ai_drivers.h"

namespace game {
namespace {

constexpr const char* kStopAi = "StopAi";

// A component the opponent must carry; missing, the stop is cut short with a
// logged NullReference, as any missing reference is.
template <class T>
T& Need(const eng::Ref<eng::GameObject>& car) {
  T* c = car->GetComponent<T>();
  if (!c) eng::ThrowNullReference(typeid(T));
  return *c;
}

// An opponent that stops after the player has arrived changes nothing. Fail is only ever set here,
// not cleared.
void MarkLostUnlessArrived() {
  if (GameManager::Instance && !GameManager::Instance->Win) GameManager::Instance->Fail = true;
}

}  // namespace

void AiController::Bind(eng::TypeBuilder<AiController>& t) { t.field("AICar", &AiController::AICar); }

// The order matters because a missing component throws and ends the stop there. Without a box
// collider, for example, the car is already frozen and its driver disabled, but it is not retagged
// and the level is not marked lost.
void AiController::OnTriggerEnter(eng::Collider& other) {
  if (!other.CompareTag(kStopAi)) return;
  BodyOf(AICar).SetKinematic(true);
  Need<svc::DriftAiDriver>(AICar).SetEnabled(false);
  Need<eng::BoxCollider>(AICar).SetEnabled(true);
  // A stopped opponent is a stop for the next one behind it.
  AICar->SetTag(kStopAi);
  MarkLostUnlessArrived();
}

void RacMode_AiController::Bind(eng::TypeBuilder<RacMode_AiController>& t) {
  t.field("AICar", &RacMode_AiController::AICar);
}

void RacMode_AiController::OnTriggerEnter(eng::Collider& other) {
  if (!other.CompareTag(kStopAi)) return;
  BodyOf(AICar).SetKinematic(true);
  Need<svc::RaceAiDriver>(AICar).SetEnabled(false);
  Need<eng::BoxCollider>(AICar).SetEnabled(true);
  // The damage component is required as well: if it is missing, the retagging and the loss mark
  // below are skipped.
  Need<svc::AiDamage>(AICar).SetEnabled(false);
  AICar->SetTag(kStopAi);
  MarkLostUnlessArrived();
}

void TrigerHandler::Bind(eng::TypeBuilder<TrigerHandler>& t) {
  t.field("Particles", &TrigerHandler::Particles).field("EndCutscene", &TrigerHandler::EndCutscene);
}

void TrigerHandler::OnTriggerEnter(eng::Collider& other) {
  eng::LogError("Triger");
  const bool player = other.CompareTag("Player");
  if (!player && !other.CompareTag("AICar")) return;
  BodyOf(other.gameObject()).SetKinematic(true);
  if (player) {
    Particles->SetActive(true);
    EndCutscene->SetActive(true);
    eng::LogError("Player");
  } else {
    eng::LogError("AICar");
  }
}

}  // namespace game
