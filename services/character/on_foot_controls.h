#pragma once
// The character package's on-screen controls for walking: a joystick the thumb
// drags (its knob follows, springing back when let go) and a look pad that
// turns the on-foot camera when dragged. Both live on the on-foot canvas, so
// they count only while the game shows it.
#include "engine/core/engine.h"
#include "engine/ui/pointer_handler.h"

namespace svc {

class OnFootJoystick : public eng::Component, public eng::ui::PointerHandler {
  FH_COMPONENT(OnFootJoystick, eng::Component)
 public:
  eng::Ref<eng::GameObject> knob;  // the child image that follows the thumb
  float range = 70.f;              // reference pixels from the centre for full deflection
  eng::Vec2 value{0.f};            // x right, y forward (up the screen), length at most 1

  void OnPointerDown(const eng::ui::PointerEvent& e) override;
  void OnPointerDrag(const eng::ui::PointerEvent& e) override;
  void OnPointerUp(const eng::ui::PointerEvent& e, bool inside) override;
  void OnEnable() override;
  void OnDisable() override;
  // What every active joystick adds up to (length at most 1).
  static eng::Vec2 Combined();
  static void Bind(eng::TypeBuilder<OnFootJoystick>& t);

 private:
  void Follow(const eng::ui::PointerEvent& e);
  void Release();
};

class OnFootLookPad : public eng::Component, public eng::ui::PointerHandler {
  FH_COMPONENT(OnFootLookPad, eng::Component)
 public:
  float degreesPerPixel = 0.25f;  // per reference pixel dragged

  void OnPointerDrag(const eng::ui::PointerEvent& e) override;
  void OnEnable() override;
  void OnDisable() override;
  // Yaw dragged since the last call (degrees, + turns right), then cleared.
  static float TakeYaw();
  static void Bind(eng::TypeBuilder<OnFootLookPad>& t);
};

}  // namespace svc
