#pragma once
// A typed trigger zone: by its type it tests the entering body's tag (or its
// trailer attach point) and fires its scene event; some types do more (unhook
// a trolley, remove traffic, play the attach sound).
#include <cstdint>

#include "engine/core/engine.h"
#include "engine/physics/components/colliders.h"

namespace game {

class TriggerEvent : public eng::Component {
  FH_COMPONENT(TriggerEvent, eng::Component)
 public:
  enum class TriggerType : int32_t {
    Player = 0,
    Trafic = 1,
    Bucket = 2,
    Tractor = 3,
    Trolly = 4,
    TrailerAttachPoint = 5,
    Unknown = 6,
    Hilux = 7,
  };

  eng::SceneEvent OnTrigger;
  eng::SceneEvent OnExitTrigger;
  TriggerType triggerType = TriggerType::Player;

  void OnTriggerEnter(eng::Collider& other) override;
  void OnTriggerExit(eng::Collider& other) override;
  void DelaytoInvokeTriger();
  eng::Routine DeactivateAfterDelay(eng::Ref<eng::GameObject> target, float delay);
  static void Bind(eng::TypeBuilder<TriggerEvent>& t);

 private:
  void DetachTrolley(eng::GameObject& trolley);
};

}  // namespace game
