/*
 * Turns pointer events into walking input that other code polls through static functions. Enabled
 * joysticks sit in a shared list that Combined sums, while look pads add to one shared yaw that
 * TakeYaw empties. Disabling a joystick unlists and zeroes it; the pending yaw is dropped when the
 * last pad goes.
 */
#include "services/character/on_foot_controls.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "engine/ui/widgets.h"

namespace svc {
namespace {
std::vector<OnFootJoystick*>& joysticks() {
  static std::vector<OnFootJoystick*> v;
  return v;
}
int& lookPads() {
  static int n = 0;
  return n;
}
float& pendingYaw() {
  static float yaw = 0.f;
  return yaw;
}
}  // namespace

void OnFootJoystick::Bind(eng::TypeBuilder<OnFootJoystick>& t) {
  t.field("knob", &OnFootJoystick::knob).field("range", &OnFootJoystick::range);
}

void OnFootJoystick::OnEnable() {
  // The search keeps a repeated enable from counting the same stick twice.
  if (std::find(joysticks().begin(), joysticks().end(), this) == joysticks().end()) joysticks().push_back(this);
}

void OnFootJoystick::OnDisable() {
  joysticks().erase(std::remove(joysticks().begin(), joysticks().end(), this), joysticks().end());
  // Without this, a stick disabled in mid-drag would come back still deflected.
  Release();
}

void OnFootJoystick::Follow(const eng::ui::PointerEvent& e) {
  const float scale = e.scale > 0.f ? e.scale : 1.f;
  // Screen y grows downwards; up the screen is forward.
  eng::Vec2 d = (e.position - e.rect.center()) / scale;
  const float len = glm::length(d);
  // Shortens the offset but keeps its direction. With range 70 and scale 2, a thumb 200 pixels to
  // the right gives 100, cut to 70, and so a value of (1, 0).
  if (len > range) d *= range / len;
  value = range > 0.f ? eng::Vec2(d.x, -d.y) / range : eng::Vec2(0.f);
  if (knob) {
    if (auto* r = knob->GetComponent<eng::ui::UIRect>()) {
      const eng::Vec2 half = r->size() * 0.5f;
      r->SetOffsets(d - half, d + half);
    }
  }
}

void OnFootJoystick::Release() {
  value = eng::Vec2(0.f);
  if (knob) {
    if (auto* r = knob->GetComponent<eng::ui::UIRect>()) {
      const eng::Vec2 half = r->size() * 0.5f;
      r->SetOffsets(-half, half);
    }
  }
}

void OnFootJoystick::OnPointerDown(const eng::ui::PointerEvent& e) { Follow(e); }
void OnFootJoystick::OnPointerDrag(const eng::ui::PointerEvent& e) { Follow(e); }
void OnFootJoystick::OnPointerUp(const eng::ui::PointerEvent&, bool) { Release(); }

eng::Vec2 OnFootJoystick::Combined() {
  eng::Vec2 sum(0.f);
  for (const OnFootJoystick* j : joysticks()) sum += j->value;
  const float len = glm::length(sum);
  // Two sticks pushed fully forward sum to 2 and are cut to 1; shorter sums pass unchanged, so a
  // slight tilt still means a slow walk.
  return len > 1.f ? sum / len : sum;
}

void OnFootLookPad::Bind(eng::TypeBuilder<OnFootLookPad>& t) { t.field("degreesPerPixel", &OnFootLookPad::degreesPerPixel); }
void OnFootLookPad::OnEnable() { ++lookPads(); }
void OnFootLookPad::OnDisable() {
  if (--lookPads() <= 0) {
    lookPads() = 0;
    pendingYaw() = 0.f;
  }
}
void OnFootLookPad::OnPointerDrag(const eng::ui::PointerEvent& e) {
  const float scale = e.scale > 0.f ? e.scale : 1.f;
  // Adds up because several drags can arrive between two reads. At scale 2 and 0.25 degrees per
  // pixel, 40 screen pixels add 5 degrees.
  pendingYaw() += e.delta.x / scale * degreesPerPixel;
}
float OnFootLookPad::TakeYaw() { return std::exchange(pendingYaw(), 0.f); }

}  // namespace svc
