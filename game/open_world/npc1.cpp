/*
 * Drives a pedestrian's reactions from trigger and collision callbacks. Noticing a vehicle pauses
 * the path follower, its leaving schedules the resume, and a hit removes the follower. The
 * callbacks leave their results in flags, and Update acts on them each frame by turning the figure
 * and lifting the balloon. Nothing in this class lowers Die, Collided or BaloonFly once they are
 * set.
 */
#include "game/open_world/npc1.h"

#include "engine/physics/components/rigidbody.h"
#include "services/paths/spline_path.h"

namespace game {

void NPC1::Bind(eng::TypeBuilder<NPC1>& t) {
  t.field("Anim", &NPC1::Anim)
      .field("Alert", &NPC1::Alert)
      .field("Die", &NPC1::Die)
      .field("BaloonFly", &NPC1::BaloonFly)
      .field("Collided", &NPC1::Collided)
      .field("PlayerCar", &NPC1::PlayerCar)
      .field("AlertObj", &NPC1::AlertObj)
      .field("DeathObj", &NPC1::DeathObj)
      .field("Baloon", &NPC1::Baloon)
      .field("ScreamSound", &NPC1::ScreamSound);
}

// Overwrites a value bound to Anim; if the object has no Animator, SetAnimBool does nothing.
void NPC1::Start() { Anim = gameObject()->GetComponent<eng::Animator>(); }

void NPC1::SetAnimBool(const char* name, bool v) {
  if (Anim) Anim->SetBool(name, v);
}

// A driven tractor is noticed also after the pedestrian died; the pickup
// truck only while it lives.
bool NPC1::Notices(const eng::Collider& other) const {
  return other.CompareTag("Player") || (other.CompareTag("Hilux") && !Die);
}

void NPC1::OnTriggerEnter(eng::Collider& other) {
  if (!Notices(other)) return;
  if (svc::SplineFollower* mover = svc::SplineFollower::On(gameObject())) mover->Pause();
  if (Baloon) {
    // Detached with its world position kept, so it does not jump and no longer moves with the
    // pedestrian.
    Baloon->SetParent(nullptr, /*worldPositionStays=*/true);
    BaloonFly = true;
  }
  PlayerCar = other.gameObject();
  SetAnimBool("alert", true);
  if (AlertObj) AlertObj->SetActive(true);
  StopAllCoroutines();  // a pending resume is off
  Alert = true;
}

void NPC1::OnTriggerExit(eng::Collider& other) {
  if (!Notices(other)) return;
  SetAnimBool("alert", false);
  if (AlertObj) AlertObj->SetActive(false);
  Alert = false;
  StartCoroutine(CallWithDelay());
}

eng::Routine NPC1::CallWithDelay() {
  co_await eng::WaitForSeconds(1.0);
  // Looked up again after the wait, because a hit during that second can have removed the
  // follower.
  if (svc::SplineFollower* mover = svc::SplineFollower::On(gameObject())) mover->Resume();
}

void NPC1::OnCollisionEnter(const eng::Collision& collision) {
  // The first hit is final: later contacts return here, so the push and the scream are not
  // repeated.
  if (!collision.gameObject || Collided) return;
  if (!collision.gameObject->CompareTag("Player") && !collision.gameObject->CompareTag("Hilux")) return;
  if (auto* body = gameObject()->GetComponent<eng::Rigidbody>()) {
    // The body is freed and made dynamic before the push, since a kinematic body does not respond
    // to forces.
    body->SetConstraints(eng::RigidbodyConstraints::kNone);
    body->SetUseGravity(true);
    body->SetKinematic(false);
    body->AddForce(eng::Vec3(0.f, 1.f, 0.f), eng::ForceMode::Impulse);
  }
  if (AlertObj) AlertObj->SetActive(false);
  if (DeathObj) DeathObj->SetActive(true);
  SetAnimBool("die", true);
  if (svc::SplineFollower* mover = svc::SplineFollower::On(gameObject())) mover->Remove();
  if (ScreamSound) ScreamSound->Play();
  Die = true;
  Collided = true;
}

void NPC1::Update() {
  if (Alert && !Die && PlayerCar) {
    eng::Vec3 d = PlayerCar->transform().position() - transform().position();
    // Height is dropped so the figure turns about the vertical axis without tilting. The limit
    // below is a squared length: closer than 0.00001 units there is no usable direction, and the
    // old rotation stays.
    d.y = 0.f;
    if (glm::dot(d, d) >= 1e-10f) transform().SetRotation(eng::LookRotation(d, eng::Vec3(0.f, 1.f, 0.f)));
  }
  // Per frame, not per second, and for the rest of the scene.
  if (BaloonFly && Baloon) Baloon->transform().Translate(eng::Vec3(0.f, 0.02f, 0.f), /*worldSpace=*/true);
}

}  // namespace game
