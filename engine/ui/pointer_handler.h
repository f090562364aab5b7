#pragma once
// For components that take the pointer themselves (a steering wheel, a
// joystick): derive from both eng::Component and PointerHandler. When a
// pointer goes down on the handler's object (or on a raycast-target image
// below it in the tree), the UI system sends it that pointer's down, every
// move until it comes up, and the up, as Button gets them. Only enabled
// handlers on active objects are found; one that is disabled or deactivated
// while held hears nothing more, so it should let go in its own OnDisable.
#include "engine/core/math.h"
#include "engine/ui/widgets.h"

namespace eng::ui {

struct PointerEvent {
  int pointer = 0;       // 0 for the mouse; one id per finger
  Vec2 position;         // window pixels
  Vec2 pressPosition;    // where it went down
  Vec2 delta;            // since the previous event of this pointer
  Rect rect;             // the handler's rectangle, window pixels
  float scale = 1.f;     // window pixels per reference pixel
};

class PointerHandler {
 public:
  virtual ~PointerHandler() = default;
  virtual void OnPointerDown(const PointerEvent& /*e*/) {}
  virtual void OnPointerDrag(const PointerEvent& /*e*/) {}
  // `inside`: it came up over the handler. Also sent (outside) when the
  // press is cancelled.
  virtual void OnPointerUp(const PointerEvent& /*e*/, bool /*inside*/) {}
};

}  // namespace eng::ui
