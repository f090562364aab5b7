#include "game/open_world/collision_handler.h"

#include "engine/physics/components/rigidbody.h"

namespace game {

void CollisionHandler::Bind(eng::TypeBuilder<CollisionHandler>& t) { t.op("TurnOff", &CollisionHandler::TurnOff); }

void CollisionHandler::OnCollisionEnter(const eng::Collision& collision) {
  if (!collision.gameObject || !collision.gameObject->CompareTag("Player")) return;
  if (gameObject()->GetComponent<eng::Rigidbody>()) return;  // already knocked loose
  // A moving body needs a convex shape; set before the body takes the
  // collider over, so it is built convex at once.
  if (auto* mesh = gameObject()->GetComponent<eng::MeshCollider>(); mesh && !mesh->convex) mesh->SetConvex(true);
  auto* body = gameObject()->AddComponent<eng::Rigidbody>();
  // Along the prop's own forward axis, whatever its mass.
  body->AddForce(transform().forward() * 10.f, eng::ForceMode::VelocityChange);
  Invoke("TurnOff", 5.f);
}

void CollisionHandler::TurnOff() { gameObject()->SetActive(false); }

void AttachCollisionScript::Awake() {
  for (eng::GameObject* prop : engine().FindGameObjectsWithTag("Collideable")) {
    prop->AddComponent<CollisionHandler>();
  }
}

}  // namespace game
