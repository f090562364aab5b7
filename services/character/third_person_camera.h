#pragma once
// The character package's camera: behind and above the walking figure,
// swinging round behind it as it walks on, turned by the look pad, and
// pulled in front of walls and trees between it and the figure.
#include "engine/core/engine.h"

namespace svc {

class ThirdPersonCamera : public eng::Component {
  FH_COMPONENT(ThirdPersonCamera, eng::Component)
 public:
  eng::Ref<eng::GameObject> target;  // the figure
  float distance = 5.5f;
  float height = 2.6f;
  float lookHeight = 1.4f;       // the point of the figure it looks at
  float followDamping = 2.5f;    // how fast it swings behind a walking figure
  float holdAfterLook = 2.f;     // seconds it leaves a look-pad turn alone
  float yaw = 0.f;               // degrees, the heading it looks along

  void OnEnable() override;      // snaps behind the figure
  void LateUpdate() override;
  void SnapBehind();
  static void Bind(eng::TypeBuilder<ThirdPersonCamera>& t);

 private:
  float sinceLook_ = 1e9f;
  bool snapPending_ = true;
  eng::Vec3 lastTarget_{0.f};
};

}  // namespace svc
