#include "services/vehicle/reset_hint.h"

#include <cmath>

#include "engine/physics/components/rigidbody.h"
#include "engine/ui/widgets.h"
#include "services/vehicle/car_controller.h"
#include "services/vehicle/follow_camera.h"

namespace svc {
namespace {

constexpr float kStuckKmh = 1.5f;       // slower than this with the throttle held: stuck
constexpr float kStuckThrottle = 0.3f;  // how much throttle (either way) counts as trying
constexpr float kGrow = 8.f;            // reference pixels the hint swells by at the top of a pulse

}  // namespace

void ResetHint::Bind(eng::TypeBuilder<ResetHint>& t) {
  t.field("hint", &ResetHint::hint)
      .field("vehicle", &ResetHint::vehicle)
      .field("delay", &ResetHint::delay)
      .field("showing", &ResetHint::showing)
      .field("troubleTime", &ResetHint::troubleTime);
}

bool ResetHint::Flipped(const eng::GameObject& v) {
  return (v.transform().rotation() * eng::Vec3(0.f, 1.f, 0.f)).y < 0.5f;
}

void ResetHint::OnDisable() {
  troubleTime = 0.f;
  Show(false);
}

void ResetHint::Show(bool on) {
  showing = on;
  if (hint && hint->activeSelf() != on) hint->SetActive(on);
}

void ResetHint::Update() {
  const float dt = eng::Time::deltaTime();
  if (dt <= 0.f) return;  // paused: the hint waits too
  eng::GameObject* v = vehicle ? vehicle.get() : (FollowCamera::Instance ? FollowCamera::Instance->target.get() : nullptr);
  const CarController* car = v ? v->GetComponent<CarController>() : nullptr;
  const eng::Rigidbody* rb = v ? v->GetComponent<eng::Rigidbody>() : nullptr;
  // Held on its spot, finished, or not the player's to drive: no trouble.
  bool trouble = v && v->activeInHierarchy() && car && car->canControl && rb && !rb->IsKinematic();
  if (trouble) {
    const bool stuck = std::abs(car->throttleInput) > kStuckThrottle && car->speed < kStuckKmh;
    trouble = Flipped(*v) || stuck;
  }
  troubleTime = trouble ? troubleTime + dt : 0.f;
  Show(troubleTime >= delay);
  if (!showing || !hint) return;

  // Swell and glow in time with the pulse.
  phase_ = std::fmod(phase_ + dt / std::max(period, 0.1f), 1.f);
  const float beat = 0.5f - 0.5f * std::cos(phase_ * 6.2831853f);
  if (auto* rect = hint->GetComponent<eng::ui::UIRect>()) {
    if (!haveBase_) {
      baseMin_ = rect->offsetMin;
      baseMax_ = rect->offsetMax;
      haveBase_ = true;
    }
    rect->SetOffsets(baseMin_ - eng::Vec2(kGrow * beat), baseMax_ + eng::Vec2(kGrow * beat));
  }
  if (auto* img = hint->GetComponent<eng::ui::Image>()) img->SetAlpha(0.45f + 0.5f * beat);
}

}  // namespace svc
