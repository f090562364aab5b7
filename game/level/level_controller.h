#pragma once
// The goal of a level: a trigger volume at the level's end. The player's
// vehicle entering it plays the collect sound and runs three scene-defined
// event lists with fixed delays; the operations those lists call end the level.
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/scene_event.h"
#include "engine/physics/components/colliders.h"

namespace game {

class LevelController : public eng::Component {
  FH_COMPONENT(LevelController, eng::Component)
 public:
  eng::SceneEvent OnStartEvent;
  eng::SceneEvent OnMidEvent;
  eng::SceneEvent OnEndEvent;
  float startDelay = 1.f;
  float midDelay = 2.f;
  float endDelay = 3.f;

  void OnTriggerEnter(eng::Collider& other) override;
  void TriggerEventSequence();
  void Levelwin();
  void LevelEndingPoint();
  void RccCarStopCar();
  void RccControl_DeActive();

  // Event sequences started and not yet over (for the scene's level link,
  // which lets them finish before the goal goes off with its level).
  int runningSequences() const;

  static void Bind(eng::TypeBuilder<LevelController>& t);

 private:
  eng::Routine EventSequence();
  std::vector<eng::RoutineHandle> sequences_;
};

}  // namespace game
