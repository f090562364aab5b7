/*
 * Animates objects by spin, bob and scale, and ties a goal's life to its level. Hover and Pulse
 * apply a sine to the pose stored in Start. LevelGoal disarms the goal when its level goes off;
 * GoalWindDown, on the goal itself, finishes the switch-off if a sequence was still running.
 */
#include "content/prefabs/motion.h"

#include <cmath>

#include "engine/physics/components/colliders.h"
#include "game/level/level_controller.h"

namespace content {

void Spin::Update() { transform().Rotate(eng::Vec3(0.f, degreesPerSecond * eng::Time::deltaTime(), 0.f)); }

void Hover::Start() { base_ = transform().localPosition(); }
void Hover::Update() {
  phase_ += eng::Time::deltaTime();
  const float y = amplitude * std::sin(phase_ * 2.f * glm::pi<float>() / period);
  transform().SetLocalPosition(base_ + eng::Vec3(0.f, y, 0.f));
}

void Pulse::Start() { base_ = transform().localScale(); }
void Pulse::Update() {
  phase_ += eng::Time::deltaTime();
  // With the defaults s runs from 0.92 to 1.08; y keeps its scale, so only the width and depth
  // breathe.
  const float s = 1.f + amount * std::sin(phase_ * 2.f * glm::pi<float>() / period);
  transform().SetLocalScale(base_ * eng::Vec3(s, 1.f, s));
}

namespace {

void ArmGoal(eng::GameObject& goal, bool armed) {
  if (auto* trigger = goal.GetComponent<eng::Collider>()) trigger->SetEnabled(armed);
}

bool SequenceRunning(const eng::GameObject& goal) {
  const auto* lc = goal.GetComponent<game::LevelController>();
  return lc && lc->runningSequences() > 0;
}

}  // namespace

void LevelGoal::OnEnable() {
  if (!goal) return;
  // Cleared before the goal comes back, or a wind-down left from the last switch-off would turn it
  // off again.
  if (auto* w = goal->GetComponent<GoalWindDown>()) w->windingDown = false;
  ArmGoal(*goal, true);
  goal->SetActive(true);
}

void LevelGoal::OnDisable() {
  if (!goal) return;
  ArmGoal(*goal, false);
  if (!goal->activeSelf()) return;
  if (!SequenceRunning(*goal)) {
    goal->SetActive(false);
  } else if (auto* w = goal->GetComponent<GoalWindDown>()) {
    w->windingDown = true;
  }
}

void GoalWindDown::Update() {
  if (windingDown && !SequenceRunning(*gameObject())) {
    windingDown = false;
    gameObject()->SetActive(false);
  }
}

}  // namespace content
