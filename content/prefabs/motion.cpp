#include "content/prefabs/motion.h"

#include <cmath>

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
  const float s = 1.f + amount * std::sin(phase_ * 2.f * glm::pi<float>() / period);
  transform().SetLocalScale(base_ * eng::Vec3(s, 1.f, s));
}

void ActivateWith::OnEnable() {
  for (const auto& t : targets) {
    if (t) t->SetActive(true);
  }
}

}  // namespace content
