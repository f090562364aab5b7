/*
 * Dispatches trigger entries by triggerType: each type accepts its own kind of collider, and most
 * answer by invoking OnTrigger, some with the attach sound. Traffic is destroyed without an event,
 * and Unknown only logs a warning. A trolley takes the longest path, through DetachTrolley and
 * then a delayed routine that puts it away. On leaving, only the Tractor and Player types invoke
 * OnExitTrigger.
 */
#include "game/open_world/trigger_event.h"

#include "engine/physics/components/joint.h"
#include "game/level/game_manager.h"
#include "game/sound/sound_manager.h"
#include "services/vehicle/trailer.h"

namespace game {

void TriggerEvent::Bind(eng::TypeBuilder<TriggerEvent>& t) {
  t.field("OnTrigger", &TriggerEvent::OnTrigger)
      .field("OnExitTrigger", &TriggerEvent::OnExitTrigger)
      .field("triggerType", &TriggerEvent::triggerType)
      .op("DelaytoInvokeTriger", &TriggerEvent::DelaytoInvokeTriger);
}

namespace {
void AttachSound() {
  if (SoundManager::Instance) SoundManager::Instance->TrollyAttachSound();
}
}  // namespace

void TriggerEvent::OnTriggerEnter(eng::Collider& other) {
  switch (triggerType) {
    case TriggerType::Player:
      if (other.CompareTag("Player")) {
        OnTrigger.Invoke();
        AttachSound();
      }
      break;
    case TriggerType::Trafic:
      if (other.CompareTag("Trafic")) {
        // The collider sits on a child of the traffic vehicle it belongs to.
        if (eng::GameObject* vehicle = other.gameObject()->parent()) engine().Destroy(vehicle);
      }
      break;
    case TriggerType::Bucket:
      if (other.CompareTag("Bucket")) {
        OnTrigger.Invoke();
        // Makes the bucket zone fire once per activation. It comes after Invoke, so listeners run
        // while the zone is still active.
        gameObject()->SetActive(false);
      }
      break;
    case TriggerType::Tractor:
      if (other.CompareTag("Tractor")) OnTrigger.Invoke();
      break;
    case TriggerType::Trolly:
      if (other.CompareTag("Trolly")) DetachTrolley(*other.gameObject());
      break;
    case TriggerType::TrailerAttachPoint:
      // This type looks for a component instead of a tag, so the tag of the entering object does
      // not matter.
      if (other.gameObject()->GetComponent<svc::TrailerAttachPoint>()) OnTrigger.Invoke();
      break;
    case TriggerType::Unknown: eng::LogWarning("Unknown trigger type encountered."); break;
    case TriggerType::Hilux:
      if (other.CompareTag("Hilux")) {
        OnTrigger.Invoke();
        AttachSound();
      }
      break;
  }
}

// Frees the trolley before telling the scene: the body is held still, the joint lets go of the
// towing body and the trailer logic is switched off, so OnTrigger's listeners find it already
// unhooked. Each part is optional and is skipped when the trolley lacks it.
void TriggerEvent::DetachTrolley(eng::GameObject& trolley) {
  AttachSound();
  if (auto* body = trolley.GetComponent<eng::Rigidbody>()) body->SetKinematic(true);
  if (auto* joint = trolley.GetComponent<eng::ConfigurableJoint>()) joint->SetConnectedBody(nullptr);
  if (auto* trailer = trolley.GetComponent<svc::Trailer>()) trailer->SetEnabled(false);
  OnTrigger.Invoke();
  if (GameManager::Instance) GameManager::Instance->ResetCam();
  StartCoroutine(DeactivateAfterDelay(eng::Ref<eng::GameObject>(&trolley), 100.f));
}

void TriggerEvent::OnTriggerExit(eng::Collider& other) {
  // A zone whose own collider was switched off saw nobody leave.
  if (auto* zone = gameObject()->GetComponent<eng::BoxCollider>(); zone && !zone->enabled()) return;
  if ((triggerType == TriggerType::Tractor && other.CompareTag("Tractor")) ||
      (triggerType == TriggerType::Player && other.CompareTag("Player"))) {
    OnExitTrigger.Invoke();
  }
}

// Fires OnTrigger immediately, with no test of type or tag.
void TriggerEvent::DelaytoInvokeTriger() { OnTrigger.Invoke(); }

eng::Routine TriggerEvent::DeactivateAfterDelay(eng::Ref<eng::GameObject> target, float delay) {
  co_await eng::WaitForSeconds(delay);
  // The target may have been destroyed during the wait, so the reference is tested again; the
  // zone's collider is switched on in either case.
  if (target) target->SetActive(false);
  if (auto* zone = gameObject()->GetComponent<eng::BoxCollider>()) zone->SetEnabled(true);
}

}  // namespace game
