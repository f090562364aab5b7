#pragma once
// Two menu components without behaviour of their own: the camera holder of
// the menu backdrop, and the tutorial placeholder the menu carries.
#include "engine/core/engine.h"
#include "services/vehicle/follow_camera.h"

namespace game {

class camersetter : public eng::Component {
  FH_COMPONENT(camersetter, eng::Component)
 public:
  eng::Ref<svc::FollowCamera> Cam;

  void OnEnable() override;
  // Called 0.6 s after the component is enabled; the backdrop's camera needs
  // no adjustment, so it does nothing.
  void Cam_setting();

  static void Bind(eng::TypeBuilder<camersetter>& t);
};

class ToturialManager : public eng::Component {
  FH_COMPONENT(ToturialManager, eng::Component)
};

}  // namespace game
