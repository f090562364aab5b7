#pragma once
// Two small components of the open world's vehicles: the hint popup while a
// trolley hitch ("TrolleyPick") is near, and the freeze of a vehicle body.
#include "engine/core/engine.h"
#include "engine/physics/components/colliders.h"
#include "engine/physics/components/rigidbody.h"

namespace game {

class HiluxCollisionPopup : public eng::Component {
  FH_COMPONENT(HiluxCollisionPopup, eng::Component)
 public:
  void OnTriggerEnter(eng::Collider& other) override;
  void OnTriggerExit(eng::Collider& other) override;
  void ShowPopup(bool status);
  static void Bind(eng::TypeBuilder<HiluxCollisionPopup>& t);
};

class PlayerHandler : public eng::Component {
  FH_COMPONENT(PlayerHandler, eng::Component)
 public:
  eng::Ref<eng::Rigidbody> CarRig;

  // Holds the body where it stands: only vertical movement stays free.
  void FreezCar();
  void UnFreezCar();
  void RotateTractor();
  static void Bind(eng::TypeBuilder<PlayerHandler>& t);
};

}  // namespace game
