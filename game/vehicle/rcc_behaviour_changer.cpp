/*
 * Applies a vehicle's driving behaviour and camera framing when it is enabled, and mirrors
 * controller values for display. OnEnable finds the controller and calls SetBehaviour, which picks
 * the behaviour and then either starts CameraResetFun or hands framing to the camera's auto-focus.
 * The smoothing routines and CameraReset change the same shared camera, and each of these paths
 * ends by pointing it at the vehicle.
 */
#include "game/vehicle/rcc_behaviour_changer.h"

#include <algorithm>
#include <cmath>

#include "services/vehicle/driving_scene_manager.h"

namespace game {

void RCC_BehaviourChanger::Bind(eng::TypeBuilder<RCC_BehaviourChanger>& t) {
  t.field("Type", &RCC_BehaviourChanger::Type)
      .field("SetCamera", &RCC_BehaviourChanger::SetCamera)
      .field("Height", &RCC_BehaviourChanger::Height)
      .field("Distance", &RCC_BehaviourChanger::Distance)
      .field("Cam", &RCC_BehaviourChanger::Cam)
      .field("car", &RCC_BehaviourChanger::car)
      .field("Dis_Chk", &RCC_BehaviourChanger::Dis_Chk)
      .op("SetBehaviour", &RCC_BehaviourChanger::SetBehaviour)
      .op("SetDistance", &RCC_BehaviourChanger::SetDistance)
      .op("SetHeight", &RCC_BehaviourChanger::SetHeight)
      .op("CameraReset", &RCC_BehaviourChanger::CameraReset);
}

void RCC_BehaviourChanger::OnEnable() {
  // Must come before SetBehaviour, which does nothing to behaviour or camera without a controller.
  car = gameObject()->GetComponent<svc::CarController>();
  SetBehaviour();
}

void RCC_BehaviourChanger::SetBehaviour() {
  // Recorded before the early returns, so it is renewed even when nothing else changes; this also
  // means Cam must be set in every case. CameraResetFun reads it later to choose its direction,
  // and an equal distance counts as not closer.
  Dis_Chk = Cam->distance < Distance;
  // Without a controller of its own there is nothing to drive: behaviour and
  // camera stay as they are, as for a vehicle that cannot be controlled.
  if (!car) {
    eng::LogWarning(eng::Cat("RCC_BehaviourChanger on '", gameObject()->name(),
                             "' finds no car controller on its object; behaviour and camera left as they are"));
    return;
  }
  // A vehicle that is not under control must not change the behaviour and camera that the driven
  // one uses.
  if (!car->canControl) return;
  if (svc::DrivingSceneManager::Instance) {
    svc::DrivingSceneManager::Instance->SetBehavior(Type);
  } else {
    // Only the behaviour is skipped here; the camera is still set up below.
    eng::LogWarning(eng::Cat("RCC_BehaviourChanger on '", gameObject()->name(),
                             "': no driving scene manager to select behaviour ", Type));
  }
  if (SetCamera) {
    // The routine begins with a wait, so auto-focus is already off when it first moves the camera.
    StartCoroutine(CameraResetFun());
    Cam->autoFocus = false;
  } else {
    Cam->autoFocus = true;
  }
}

void RCC_BehaviourChanger::PointAtCar() { Cam->SetTarget(car ? car->gameObject() : nullptr); }

eng::Routine RCC_BehaviourChanger::CameraResetFun() {
  co_await eng::WaitForSeconds(0.5);
  // Whole metres toward Distance from the side the camera started on, so a
  // fractional Distance ends on the whole number beyond it.
  auto step = [&]() { return std::clamp(eng::Time::deltaTime() * 2.f, 0.f, 1.f); };
  if (Dis_Chk) {
    while (Cam->distance < Distance) {
      const float d = Cam->distance;
      // Rounding up gives at least a whole metre per pass, where the plain blend would creep ever
      // more slowly. From 5 toward 8 with a blend of 0.04, 5.12 becomes 6, then 7, then 8, and the
      // loop ends.
      Cam->distance = std::ceil(d + (Distance - d) * step());
      co_await eng::WaitForSeconds(0.02);
    }
  } else {
    while (Cam->distance > Distance) {
      const float d = Cam->distance;
      // Mirror of the loop above, rounding down: from 10 toward 8 with a blend of 0.04, 9.92
      // becomes 9, then 8.
      Cam->distance = std::floor(d + (Distance - d) * step());
      co_await eng::WaitForSeconds(0.02);
    }
  }
  Cam->height = Height;
  PointAtCar();
}

void RCC_BehaviourChanger::SetDistance(float distance) { StartCoroutine(SmoothDistance(distance, 2.f)); }

void RCC_BehaviourChanger::SetHeight(float hieght) { StartCoroutine(SmoothHeight(hieght, 2.f)); }

eng::Routine RCC_BehaviourChanger::SmoothDistance(float targetDistance, float duration) {
  const double start = eng::Time::time();
  // The start value is taken once and each frame blends from it, so the path depends on elapsed
  // time and not on the frame rate.
  const float d0 = Cam->distance;
  // Reaches the target at half the duration and holds it for the rest.
  while (eng::Time::time() < start + duration) {
    Cam->rotationDamping = 0.02f;
    // With a duration of 2 s, f is 0.5 after half a second and 1 from the first second on; a move
    // from 6 to 10 is then at 8 and at 10.
    const float f = std::clamp(static_cast<float>((eng::Time::time() - start) / duration) * 2.f, 0.f, 1.f);
    Cam->distance = d0 + f * (targetDistance - d0);
    co_await eng::NextFrame();
  }
  // Sets the exact target even when a long frame skips the end of the blend or the duration is
  // zero.
  Cam->distance = targetDistance;
  PointAtCar();
}

// Same timing as SmoothDistance, but it writes only the height, so the two can run side by side.
eng::Routine RCC_BehaviourChanger::SmoothHeight(float targetHeight, float duration) {
  const double start = eng::Time::time();
  const float h0 = Cam->height;
  while (eng::Time::time() < start + duration) {
    const float f = std::clamp(static_cast<float>((eng::Time::time() - start) / duration) * 2.f, 0.f, 1.f);
    Cam->height = h0 + f * (targetHeight - h0);
    co_await eng::NextFrame();
  }
  Cam->height = targetHeight;
  PointAtCar();
}

// Jumps straight to the scene's Distance and Height, with no blending and no rounding to whole
// metres.
void RCC_BehaviourChanger::CameraReset() {
  Cam->distance = Distance;
  Cam->height = Height;
  PointAtCar();
}

// --- ShowRCCValues -------------------------------------------------------------------

void ShowRCCValues::Bind(eng::TypeBuilder<ShowRCCValues>& t) {
  t.field("RCC_Vehicle", &ShowRCCValues::RCC_Vehicle)
      .field("Gear", &ShowRCCValues::Gear)
      .field("SteeringAngle", &ShowRCCValues::SteeringAngle)
      .field("Speed", &ShowRCCValues::Speed)
      .field("BrakeTorque", &ShowRCCValues::BrakeTorque)
      .field("RPM", &ShowRCCValues::RPM)
      .field("RPM_Raw", &ShowRCCValues::RPM_Raw);
}

void ShowRCCValues::Update() {
  if (!RCC_Vehicle) {
    if (!warned_) eng::LogWarning(eng::Cat("ShowRCCValues on '", gameObject()->name(), "' has no RCC_Vehicle to show"));
    warned_ = true;
    // The fields keep the values last copied while there is no vehicle.
    return;
  }
  const svc::CarController& c = *RCC_Vehicle;
  Gear = static_cast<float>(c.currentGear);
  SteeringAngle = c.steerAngle;
  Speed = c.speed;
  BrakeTorque = c.brakeTorque;
  RPM = c.engineRPM;
  RPM_Raw = c.rawEngineRPM;
}

}  // namespace game
