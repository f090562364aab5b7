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

// Activates other objects whenever its own object becomes active; leaves
// them be when it goes. A level's goal stays armed after the level ends.
class ActivateWith : public eng::Component {
  FH_COMPONENT(ActivateWith, eng::Component)
 public:
  std::vector<eng::Ref<eng::GameObject>> targets;
  void OnEnable() override;
};

}  // namespace content
