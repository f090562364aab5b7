#pragma once
// On a vehicle beside the package's car controller. Each time the vehicle
// is enabled (the player gets in, the level activates it) it selects the
// driving behaviour set for this vehicle and, with SetCamera, re-frames the
// follow camera: half a second later it steps the camera distance to the
// vehicle's value a whole metre at a time, then sets the height and points
// the camera at the vehicle. Without SetCamera the camera's auto-focus
// frames it. SetDistance, SetHeight and CameraReset are for scene bindings.
//
// ShowRCCValues mirrors six live values of a car controller for looking at.
#include "engine/core/engine.h"
#include "services/vehicle/car_controller.h"
#include "services/vehicle/follow_camera.h"

namespace game {

class RCC_BehaviourChanger : public eng::Component {
  FH_COMPONENT(RCC_BehaviourChanger, eng::Component)
 public:
  int Type = 0;  // index of the package's driving behaviour
  bool SetCamera = false;
  float Height = 0.f;
  float Distance = 0.f;
  eng::Ref<svc::FollowCamera> Cam;
  eng::Ref<svc::CarController> car;  // found on this object when enabled
  bool Dis_Chk = false;  // at the last SetBehaviour the camera was closer than Distance

  void OnEnable() override;
  void SetBehaviour();
  void SetDistance(float distance);
  void SetHeight(float hieght);
  void CameraReset();
  eng::Routine SmoothDistance(float targetDistance, float duration);
  eng::Routine SmoothHeight(float targetHeight, float duration);
  eng::Routine CameraResetFun();
  static void Bind(eng::TypeBuilder<RCC_BehaviourChanger>& t);

 private:
  void PointAtCar();
};

class ShowRCCValues : public eng::Component {
  FH_COMPONENT(ShowRCCValues, eng::Component)
 public:
  eng::Ref<svc::CarController> RCC_Vehicle;
  float Gear = 0.f;
  float SteeringAngle = 0.f;
  float Speed = 0.f;
  float BrakeTorque = 0.f;
  float RPM = 0.f;
  float RPM_Raw = 0.f;

  void Update() override;
  static void Bind(eng::TypeBuilder<ShowRCCValues>& t);

 private:
  bool warned_ = false;
};

}  // namespace game
