#include "content/gameplay/level_events.h"

#include <algorithm>
#include <cmath>

namespace content {

void LevelStartEvents::Bind(eng::TypeBuilder<LevelStartEvents>& t) { t.field("onLevelStart", &LevelStartEvents::onLevelStart); }

void LevelStartEvents::OnEnable() { onLevelStart.Invoke(); }

void CutSceneFlyover::Bind(eng::TypeBuilder<CutSceneFlyover>& t) {
  t.field("from", &CutSceneFlyover::from).field("to", &CutSceneFlyover::to).field("seconds", &CutSceneFlyover::seconds);
}

void CutSceneFlyover::OnEnable() {
  elapsed_ = 0.f;
  Place(0.f);
}

void CutSceneFlyover::LateUpdate() {
  elapsed_ += eng::Time::deltaTime();
  Place(std::clamp(elapsed_ / std::max(seconds, 0.01f), 0.f, 1.f));
}

void CutSceneFlyover::Place(float t) {
  if (!from || !to) return;
  const float e = t * t * (3.f - 2.f * t);
  const eng::Vec3 goal = from->transform().position();
  const eng::Vec3 tractor = to->transform().position();
  eng::Vec3 ahead = goal - tractor;
  ahead.y = 0.f;
  ahead = glm::length(ahead) > 1e-3f ? glm::normalize(ahead) : eng::Vec3(0.f, 0.f, 1.f);
  // Starts over the goal looking down at it, then pulls back along the way,
  // always facing the goal, to behind the tractor where the follow camera
  // takes over.
  const eng::Vec3 up(0.f, 1.f, 0.f);
  const eng::Vec3 startEye = goal - ahead * 6.f + up * 22.f;
  const eng::Vec3 endEye = tractor - ahead * 11.f + up * 6.f;
  const eng::Vec3 eye = startEye + (endEye - startEye) * e;
  const eng::Vec3 startLook = goal;
  const eng::Vec3 endLook = tractor + ahead * 8.f;
  const eng::Vec3 look = startLook + (endLook - startLook) * e;
  transform().SetPositionAndRotation(eye, eng::LookRotation(look - eye));
}

}  // namespace content
