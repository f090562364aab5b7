#pragma once
// What a level does when the sequencer makes it the level in play: a list of
// calls bound in the scene (the objective, the hint, the arrow, the tractor
// held at its start, the intro cut scene), and the cut scene's camera.
#include "engine/core/engine.h"
#include "engine/core/scene_event.h"

namespace content {

// Fires its list every time its object becomes active.
class LevelStartEvents : public eng::Component {
  FH_COMPONENT(LevelStartEvents, eng::Component)
 public:
  eng::SceneEvent onLevelStart;
  void OnEnable() override;
  static void Bind(eng::TypeBuilder<LevelStartEvents>& t);
};

// The intro fly-over: while active, a camera above every other glides from
// high over the level's goal down to behind the tractor, eased, in `seconds`
// of game time (it stands still while the game is paused).
class CutSceneFlyover : public eng::Component {
  FH_COMPONENT(CutSceneFlyover, eng::Component)
 public:
  eng::Ref<eng::GameObject> from;  // looked at first (the goal)
  eng::Ref<eng::GameObject> to;    // looked at last (the tractor)
  float seconds = 3.f;
  void OnEnable() override;
  void LateUpdate() override;
  static void Bind(eng::TypeBuilder<CutSceneFlyover>& t);

 private:
  void Place(float t);
  float elapsed_ = 0.f;
};

}  // namespace content
