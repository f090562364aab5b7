#pragma once
// Stand-in for the vehicle-physics package's follow camera: frames its
// target from behind and above, smoothly.
#include "engine/core/engine.h"

namespace svc {

class FollowCamera : public eng::Component {
  FH_COMPONENT(FollowCamera, eng::Component)
 public:
  static eng::Ref<FollowCamera> Instance;

  eng::Ref<eng::GameObject> target;
  float distance = 9.f;
  float height = 4.f;
  bool autoFocus = false;  // frames the target's whole extent (tractor and trolley)
  float rotationDamping = 3.f;
  float heightDamping = 2.f;
  float fieldOfView = 55.f;
  float pitchDegrees = 15.f;

  void ResetFocus();  // snaps behind the target
  void SetTarget(eng::GameObject* t);

  void Awake() override;
  void LateUpdate() override;
  static void Bind(eng::TypeBuilder<FollowCamera>& t);

 private:
  bool snap_ = true;
  eng::Ref<eng::GameObject> focusedOn_;
  float focusDistance_ = 0.f, focusHeight_ = 0.f, focusAge_ = 0.f;
};

}  // namespace svc
