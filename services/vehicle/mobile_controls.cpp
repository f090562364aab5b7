/*
 * Turns on-screen touches into steer, throttle and brake values. Buttons and wheels list
 * themselves in shared registries while enabled, and the static Axes sums whatever is listed, so
 * it needs no MobileControls instance. A wheel's angle builds up across pointer drags and decays
 * in Update after release. Apply has to run again after the control setting changes, since only
 * Start calls it here.
 */
#include "services/vehicle/mobile_controls.h"

#include <algorithm>
#include <cmath>

#include "services/vehicle/control_settings.h"

namespace svc {
namespace {
// A function-local static is built on first use, so static initialisation order cannot matter. The
// pointers are not owned.
std::vector<TouchDriveButton*>& buttonRegistry() {
  static std::vector<TouchDriveButton*> v;
  return v;
}
std::vector<SteeringWheel*>& wheelRegistry() {
  static std::vector<SteeringWheel*> v;
  return v;
}
template <class T>
void AddTo(std::vector<T*>& v, T* x) {
  if (std::find(v.begin(), v.end(), x) == v.end()) v.push_back(x);
}
template <class T>
void RemoveFrom(std::vector<T*>& v, T* x) {
  v.erase(std::remove(v.begin(), v.end(), x), v.end());
}
}  // namespace

void TouchDriveButton::Bind(eng::TypeBuilder<TouchDriveButton>& t) { t.field("action", &TouchDriveButton::action); }
bool TouchDriveButton::held() const {
  const eng::ui::Button* b = gameObject()->GetComponent<eng::ui::Button>();
  return b && b->held() && b->isActiveAndEnabled();
}
void TouchDriveButton::OnEnable() { AddTo(buttonRegistry(), this); }
void TouchDriveButton::OnDisable() { RemoveFrom(buttonRegistry(), this); }

void SteeringWheel::Bind(eng::TypeBuilder<SteeringWheel>& t) {
  t.field("angle", &SteeringWheel::angle).field("maxAngle", &SteeringWheel::maxAngle);
}
void SteeringWheel::OnEnable() { AddTo(wheelRegistry(), this); }
void SteeringWheel::OnDisable() {
  RemoveFrom(wheelRegistry(), this);
  held_ = false;
  angle = 0.f;
}

namespace {
float PointerAngle(const eng::ui::PointerEvent& e) {
  // Measured from the centre of the event's rect, with screen y growing downwards: a pointer
  // straight right of it gives 90.
  const eng::Vec2 c(e.rect.x + e.rect.width * 0.5f, e.rect.y + e.rect.height * 0.5f);
  const eng::Vec2 d = e.position - c;
  return glm::degrees(std::atan2(d.x, -d.y));  // 0 at the top, clockwise positive
}
float Wrap(float a) {
  while (a > 180.f) a -= 360.f;
  while (a < -180.f) a += 360.f;
  return a;
}
}  // namespace

void SteeringWheel::OnPointerDown(const eng::ui::PointerEvent& e) {
  held_ = true;
  grabAngle_ = PointerAngle(e);
  startAngle_ = angle;
}
void SteeringWheel::OnPointerDrag(const eng::ui::PointerEvent& e) {
  if (!held_) return;
  const float now = PointerAngle(e);
  // Adding wrapped steps lets the wheel turn past half a circle: from 170 to -170 the raw
  // difference is -340, which wraps to +20. The sum itself stays unclamped, so a drag beyond full
  // lock must be undone before the angle moves again.
  startAngle_ += Wrap(now - grabAngle_);
  grabAngle_ = now;
  angle = std::clamp(startAngle_, -maxAngle, maxAngle);
  transform().SetLocalEulerAngles(eng::Vec3(0.f, 0.f, angle));
}
void SteeringWheel::OnPointerUp(const eng::ui::PointerEvent&, bool) { held_ = false; }
void SteeringWheel::Update() {
  if (held_ || angle == 0.f) return;
  const float step = returnSpeed * eng::Time::unscaledDeltaTime();
  // The last step lands exactly on 0 instead of swinging past. At 540 degrees per second a 0.01 s
  // frame takes off 5.4.
  angle = std::abs(angle) <= step ? 0.f : angle - std::copysign(step, angle);
  transform().SetLocalEulerAngles(eng::Vec3(0.f, 0.f, angle));
}

void MobileControls::Bind(eng::TypeBuilder<MobileControls>& t) {
  t.field("buttons", &MobileControls::buttons).field("steeringWheel", &MobileControls::steeringWheel).op("Apply", &MobileControls::Apply);
}
void MobileControls::Start() { Apply(); }
void MobileControls::Apply() {
  const bool wheel = ControlSettings::mobileController == ControlSettings::kSteeringWheel;
  if (buttons) buttons->SetActive(!wheel);
  if (steeringWheel) steeringWheel->SetActive(wheel);
}

DriveAxes MobileControls::Axes() {
  DriveAxes a;
  for (TouchDriveButton* b : buttonRegistry()) {
    if (!b->held()) continue;
    // Opposite buttons held together cancel out; an action outside the enum adds nothing.
    switch (static_cast<DriveAction>(b->action)) {
      case DriveAction::Left: a.steer -= 1.f; break;
      case DriveAction::Right: a.steer += 1.f; break;
      case DriveAction::Throttle: a.throttle += 1.f; break;
      case DriveAction::Brake: a.brake = 1.f; break;
      case DriveAction::Reverse: a.throttle -= 1.f; break;
    }
  }
  for (SteeringWheel* w : wheelRegistry()) a.steer += w->steer();
  return a;
}

}  // namespace svc
