#include "services/character/third_person_camera.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/components/physics_system.h"
#include "services/character/on_foot_controls.h"
#include "services/character/third_person_controller.h"

namespace svc {
namespace {
float WrapDegrees(float a) {
  while (a > 180.f) a -= 360.f;
  while (a < -180.f) a += 360.f;
  return a;
}
}  // namespace

void ThirdPersonCamera::Bind(eng::TypeBuilder<ThirdPersonCamera>& t) {
  t.field("target", &ThirdPersonCamera::target)
      .field("distance", &ThirdPersonCamera::distance)
      .field("height", &ThirdPersonCamera::height)
      .field("yaw", &ThirdPersonCamera::yaw)
      .op("SnapBehind", &ThirdPersonCamera::SnapBehind);
}

void ThirdPersonCamera::OnEnable() {
  // The figure may come back in the same frame, after this camera: the snap
  // waits for the first frame both are there.
  snapPending_ = true;
}

void ThirdPersonCamera::SnapBehind() {
  snapPending_ = false;
  sinceLook_ = 1e9f;
  if (!target) return;
  const eng::Vec3 tp = target->transform().position();
  const float heading = target->transform().eulerAngles().y;
  yaw = heading;
  lastTarget_ = tp;
  // Right behind the figure, unless something (the vehicle it just left)
  // stands there: then from the nearest side that is clear at waist height.
  if (eng::PhysicsSystem* sys = eng::PhysicsSystem::Find(engine())) {
    float bestFree = -1.f;
    for (float turn : {0.f, 45.f, -45.f, 90.f, -90.f, 135.f, -135.f, 180.f}) {
      const eng::Vec3 back = -eng::Forward(eng::QuatFromEuler(eng::Vec3(0.f, heading + turn, 0.f)));
      const auto hit = sys->world().Raycast(tp + eng::Vec3(0.f, 1.f, 0.f), back, distance,
                                            ~(1u << ThirdPersonController::kLayer));
      const float free = hit ? hit->distance : distance;
      if (free > bestFree + 0.5f) {
        bestFree = free;
        yaw = heading + turn;
      }
      if (!hit) break;
    }
  }
  LateUpdate();
}

void ThirdPersonCamera::LateUpdate() {
  if (!target || !target->activeInHierarchy()) return;
  const eng::Vec3 tp = target->transform().position();
  // Placed somewhere else (out of a vehicle): start from behind it again.
  if (snapPending_ || glm::length(tp - lastTarget_) > 3.f) {
    SnapBehind();
    return;
  }
  const float dt = eng::Time::deltaTime();
  const float dragged = OnFootLookPad::TakeYaw();
  if (dragged != 0.f) {
    yaw += dragged;
    sinceLook_ = 0.f;
  } else {
    sinceLook_ += dt;
  }
  // Swing behind a figure walked by the keys (which turn it), unless it walks
  // towards the camera (following it round then would spin the view) or the
  // player just looked. A figure walked by the stick goes where the stick
  // points, relative to this view: turning the view with it would send it
  // round in circles.
  const float moved = glm::length(eng::Vec2(tp.x - lastTarget_.x, tp.z - lastTarget_.z));
  const float heading = target->transform().eulerAngles().y;
  const float behind = WrapDegrees(heading - yaw);
  const auto* walker = target->GetComponent<ThirdPersonController>();
  const bool byStick = walker && walker->walkingByStick;
  if (!byStick && sinceLook_ > holdAfterLook && moved > 0.2f * dt && std::abs(behind) < 110.f) {
    yaw += behind * std::min(1.f, followDamping * dt);
  }
  lastTarget_ = tp;

  const eng::Quat rot = eng::QuatFromEuler(eng::Vec3(0.f, yaw, 0.f));
  const eng::Vec3 look = tp + eng::Vec3(0.f, lookHeight, 0.f);
  eng::Vec3 pos = tp - eng::Forward(rot) * distance + eng::Vec3(0.f, height, 0.f);
  // Keep something solid from coming between the camera and the figure.
  if (eng::PhysicsSystem* sys = eng::PhysicsSystem::Find(engine())) {
    const eng::Vec3 d = pos - look;
    const float len = glm::length(d);
    if (len > 0.1f) {
      const auto hit = sys->world().Raycast(look, d, len, ~(1u << ThirdPersonController::kLayer));
      if (hit) pos = look + d / len * std::max(0.8f, hit->distance - 0.3f);
    }
  }
  transform().SetPosition(pos);
  transform().SetRotation(eng::LookRotation(look - pos));
}

}  // namespace svc
