#pragma once
// Races against computer-driven opponents. Each opponent carries a trigger
// (its stop sensor) with an AiController or RacMode_AiController: reaching a
// stop zone (tag "StopAi") or an opponent already stopped there halts it and,
// while the player has not arrived, marks the level as lost. TrigerHandler is
// the finish line: it freezes whatever vehicle crosses it and plays the
// player's finish effects. The goal's result operation reads `Fail`.
#include "engine/core/engine.h"
#include "engine/physics/components/colliders.h"

namespace game {

// The opponent of a drift driver.
class AiController : public eng::Component {
  FH_COMPONENT(AiController, eng::Component)
 public:
  eng::Ref<eng::GameObject> AICar;
  void OnTriggerEnter(eng::Collider& other) override;
  static void Bind(eng::TypeBuilder<AiController>& t);
};

// The opponent of a race driver; it also loses its damage component on stopping.
class RacMode_AiController : public eng::Component {
  FH_COMPONENT(RacMode_AiController, eng::Component)
 public:
  eng::Ref<eng::GameObject> AICar;
  void OnTriggerEnter(eng::Collider& other) override;
  static void Bind(eng::TypeBuilder<RacMode_AiController>& t);
};

class TrigerHandler : public eng::Component {
  FH_COMPONENT(TrigerHandler, eng::Component)
 public:
  eng::Ref<eng::GameObject> Particles;
  eng::Ref<eng::GameObject> EndCutscene;
  void OnTriggerEnter(eng::Collider& other) override;
  static void Bind(eng::TypeBuilder<TrigerHandler>& t);
};

}  // namespace game
