#pragma once
// Small looks that move: spinning coins, hovering rings, the pulsing goal.
#include <vector>

#include "engine/core/engine.h"

namespace content {

class Spin : public eng::Component {
  FH_COMPONENT(Spin, eng::Component)
 public:
  float degreesPerSecond = 120.f;
  void Update() override;
};

// Bobs up and down around where it started.
class Hover : public eng::Component {
  FH_COMPONENT(Hover, eng::Component)
 public:
  float amplitude = 0.15f;
  float period = 2.f;
  void Start() override;
  void Update() override;

 private:
  eng::Vec3 base_{0.f};
  float phase_ = 0.f;
};

// Breathes its scale (and the glow of its renderers) in and out.
class Pulse : public eng::Component {
  FH_COMPONENT(Pulse, eng::Component)
 public:
  float amount = 0.08f;
  float period = 1.4f;
  void Start() override;
  void Update() override;

 private:
  eng::Vec3 base_{1.f};
  float phase_ = 0.f;
};

// On a level object: its goal (kept beside the level, under "Goals") comes and
// goes with it. When the level goes off (the sequencer playing another level, or
// the win hiding every level) the goal takes no new entry at once and goes off
// itself as soon as none of its win sequences runs: a second entry before the
// win still runs every list, and a level that is not played never wins.
class LevelGoal : public eng::Component {
  FH_COMPONENT(LevelGoal, eng::Component)
 public:
  eng::Ref<eng::GameObject> goal;
  void OnEnable() override;
  void OnDisable() override;
};

// On a goal: switches it off once its level is off and its last sequence ended.
class GoalWindDown : public eng::Component {
  FH_COMPONENT(GoalWindDown, eng::Component)
 public:
  bool windingDown = false;
  void Update() override;
};

}  // namespace content
