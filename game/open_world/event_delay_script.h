#pragma once
// A scripted zone: when the player's vehicle drives in, three scene events
// fire one after another with delays; a skip button fires them all at once.
#include "engine/core/engine.h"
#include "engine/physics/components/colliders.h"

namespace game {

class EventDelayScript : public eng::Component {
  FH_COMPONENT(EventDelayScript, eng::Component)
 public:
  eng::SceneEvent OnStartEvent;
  eng::SceneEvent OnMidEvent;
  eng::SceneEvent OnEndEvent;
  float startDelay = 1.f;
  float midDelay = 2.f;
  float endDelay = 3.f;
  bool isSequenceRunning = false;

  void OnTriggerEnter(eng::Collider& other) override;
  void TriggerEventSequence();
  void SkipEventSequence();
  eng::Routine EventSequence();
  static void Bind(eng::TypeBuilder<EventDelayScript>& t);
};

}  // namespace game
