#pragma once
// The vehicle package's on-screen controls: hold-to-drive buttons (left,
// right, throttle, brake, reverse) and a steering wheel. Which set shows
// follows the control setting.
#include <vector>

#include "engine/core/engine.h"
#include "engine/ui/pointer_handler.h"
#include "engine/ui/widgets.h"
#include "services/vehicle/driving_input.h"

namespace svc {

enum class DriveAction { Left, Right, Throttle, Brake, Reverse };

// On the object of a Button: while the button is held, its action applies.
class TouchDriveButton : public eng::Component {
  FH_COMPONENT(TouchDriveButton, eng::Component)
 public:
  int action = static_cast<int>(DriveAction::Throttle);  // a DriveAction
  bool held() const;
  void OnEnable() override;
  void OnDisable() override;
  static void Bind(eng::TypeBuilder<TouchDriveButton>& t);
};

// A wheel the pointer turns; springs back to centre when let go.
class SteeringWheel : public eng::Component, public eng::ui::PointerHandler {
  FH_COMPONENT(SteeringWheel, eng::Component)
 public:
  float maxAngle = 270.f;     // degrees either way for full lock
  float returnSpeed = 540.f;  // degrees per second back to centre
  float angle = 0.f;          // current, degrees (+ right)
  float steer() const { return angle / maxAngle; }

  void OnPointerDown(const eng::ui::PointerEvent& e) override;
  void OnPointerDrag(const eng::ui::PointerEvent& e) override;
  void OnPointerUp(const eng::ui::PointerEvent& e, bool inside) override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  static void Bind(eng::TypeBuilder<SteeringWheel>& t);

 private:
  bool held_ = false;
  float grabAngle_ = 0.f;
  float startAngle_ = 0.f;
};

// Shows the touch buttons or the steering wheel by the control setting.
class MobileControls : public eng::Component {
  FH_COMPONENT(MobileControls, eng::Component)
 public:
  eng::Ref<eng::GameObject> buttons;        // left/right buttons
  eng::Ref<eng::GameObject> steeringWheel;  // the wheel
  void Start() override;
  void Apply();  // shows the set for ControlSettings::mobileController
  // What every active on-screen control adds to the driving inputs.
  static DriveAxes Axes();
  static void Bind(eng::TypeBuilder<MobileControls>& t);
};

}  // namespace svc
