#pragma once
// Loose props: every active object tagged "Collideable" when the scene starts
// gets a CollisionHandler, which knocks the prop flying when the driven
// tractor hits it and takes it away 5 s later.
#include "engine/core/engine.h"
#include "engine/physics/components/colliders.h"

namespace game {

class CollisionHandler : public eng::Component {
  FH_COMPONENT(CollisionHandler, eng::Component)
 public:
  void OnCollisionEnter(const eng::Collision& collision) override;
  void TurnOff();
  static void Bind(eng::TypeBuilder<CollisionHandler>& t);
};

class AttachCollisionScript : public eng::Component {
  FH_COMPONENT(AttachCollisionScript, eng::Component)
 public:
  // Searches the scene by tag once, here; nothing searches per frame.
  void Awake() override;
};

}  // namespace game
