/*
 * Drives a walking figure's rigidbody from stick or key input on every physics step. FixedUpdate
 * first corrects the height if the transform was moved from outside, then picks a facing and a
 * wanted ground velocity, moves the body's velocity towards it, and finally refreshes the
 * read-outs and the animator. Awake must assign the collision layer before OnEnable casts its ray,
 * since the ground queries exclude the figure by that layer.
 */
#include "services/character/third_person_controller.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/components/physics_system.h"
#include "engine/render/model/render_model.h"
#include "services/character/on_foot_controls.h"
#include "services/vehicle/driving_input.h"

namespace svc {
namespace {
constexpr uint32_t kNotTheFigure = ~(1u << ThirdPersonController::kLayer);

float WrapDegrees(float a) {
  while (a > 180.f) a -= 360.f;
  while (a < -180.f) a += 360.f;
  return a;
}

// Yaw is measured from +z towards +x: (0, 0, 1) gives 0 and (1, 0, 0) gives 90.
float YawOf(eng::Vec3 v) { return glm::degrees(std::atan2(v.x, v.z)); }
}  // namespace

void ThirdPersonController::Bind(eng::TypeBuilder<ThirdPersonController>& t) {
  t.field("cameraObject", &ThirdPersonController::cameraObject)
      .field("walkSpeed", &ThirdPersonController::walkSpeed)
      .field("speed", &ThirdPersonController::speed)
      .field("grounded", &ThirdPersonController::grounded)
      .op("PlaceOnGround", &ThirdPersonController::PlaceOnGround);
}

eng::Rigidbody* ThirdPersonController::Body() { return gameObject()->GetComponent<eng::Rigidbody>(); }

void ThirdPersonController::Awake() {
  eng::Rigidbody* rb = Body();
  if (!rb) {
    eng::LogError(eng::Cat("ThirdPersonController on '", gameObject()->name(), "' needs a Rigidbody"));
    return;
  }
  // Before its first ground query, which must not find the figure itself.
  eng::PhysicsSystem::Of(engine()).world().SetCollisionLayer(rb->EnsureBody(), kLayer, eng::phys::kAllLayers);
}

void ThirdPersonController::OnEnable() {
  // It comes back where game code put it while it was away.
  PlaceOnGround();
  // Drops any velocity left from before it was disabled, which would otherwise carry it away from
  // its new place.
  if (eng::Rigidbody* rb = Body()) rb->SetVelocity(eng::Vec3(0.f));
  speed = 0.f;
}

void ThirdPersonController::OnDisable() { speed = 0.f; }

void ThirdPersonController::PlaceOnGround() {
  eng::PhysicsSystem* sys = eng::PhysicsSystem::Find(engine());
  if (!sys) return;
  const eng::Vec3 feet = transform().position();
  const auto hit = sys->world().Raycast(feet + eng::Vec3(0.f, 3.f, 0.f), eng::Vec3(0.f, -1.f, 0.f), 6.f, kNotTheFigure);
  // The 2 cm lift also ends the correction: once raised, the feet no longer lie below the
  // threshold. A surface under the feet is left for gravity to reach.
  if (hit && hit->point.y > feet.y + 0.02f) transform().SetPosition(eng::Vec3(feet.x, hit->point.y + 0.02f, feet.z));
}

bool ThirdPersonController::TeleportedSinceLastStep() {
  eng::Rigidbody* rb = Body();
  eng::PhysicsSystem* sys = eng::PhysicsSystem::Find(engine());
  if (!rb || !sys || rb->body().IsNull()) return false;
  const eng::Vec3 body = sys->world().GetPose(rb->body()).position;
  // A gap of more than 5 cm between the body's pose and the transform is taken as a move by other
  // code. Without a body or physics there is nothing to compare.
  return glm::length(body - transform().position()) > 0.05f;
}

void ThirdPersonController::FixedUpdate() {
  eng::Rigidbody* rb = Body();
  if (!rb) return;
  if (TeleportedSinceLastStep()) PlaceOnGround();

  const float dt = eng::Time::fixedDeltaTime();
  const DriveAxes keys = DrivingInput::Combined();
  const eng::Vec2 stick = OnFootJoystick::Combined();
  float yaw = transform().eulerAngles().y;
  eng::Vec3 wanted(0.f);

  // Beyond this small dead zone the stick wins and the keys are ignored for the step.
  walkingByStick = glm::length(stick) > 0.05f;
  if (walkingByStick) {
    // Relative to the camera: up the stick is away from the camera.
    float camYaw = yaw;
    if (cameraObject) {
      eng::Vec3 f = cameraObject->transform().forward();
      f.y = 0.f;
      // A camera looking straight down has no ground heading, so the figure's own yaw stands in.
      if (glm::length(f) > 1e-3f) camYaw = YawOf(f);
    }
    const eng::Quat cam = eng::QuatFromEuler(eng::Vec3(0.f, camYaw, 0.f));
    const eng::Vec3 dir = eng::Forward(cam) * stick.y + eng::Right(cam) * stick.x;
    wanted = dir * walkSpeed;
    // Wrapping picks the shorter way round: from 350 to 10 degrees is +20, not -340. At 540
    // degrees per second and a 0.02 s step, 10.8 of those are turned now, while the walking
    // direction applies at once.
    const float turn = WrapDegrees(YawOf(dir) - yaw);
    const float step = faceDegreesPerSecond * dt;
    yaw += std::clamp(turn, -step, step);
  } else {
    // Turned before the heading is computed, so this step already walks along the new facing.
    yaw += std::clamp(keys.steer, -1.f, 1.f) * turnDegreesPerSecond * dt;
    const float ahead = std::clamp(keys.throttle, -1.f, 1.f);
    const eng::Vec3 heading = eng::Forward(eng::QuatFromEuler(eng::Vec3(0.f, yaw, 0.f)));
    wanted = heading * (ahead * walkSpeed * (ahead < 0.f ? backSpeedFactor : 1.f));
  }
  transform().SetRotation(eng::QuatFromEuler(eng::Vec3(0.f, yaw, 0.f)));

  eng::Vec3 v = rb->velocity();
  eng::Vec3 ground(v.x, 0.f, v.z);
  const eng::Vec3 change = wanted - ground;
  const float most = acceleration * dt;
  // Limits the change per step: at 18 m/s² and 0.02 s it is 0.36 m/s, so reaching 4 m/s from rest
  // takes 12 steps. A zero change never reaches normalize, which could not handle it.
  ground += glm::length(change) > most ? glm::normalize(change) * most : change;
  // The vertical part goes back untouched, or falling would be overwritten on each step.
  rb->SetVelocity(eng::Vec3(ground.x, v.y, ground.z));
  speed = glm::length(ground);

  eng::PhysicsSystem* sys = eng::PhysicsSystem::Find(engine());
  const eng::Vec3 feet = transform().position();
  // Starting 0.3 m above the feet still finds ground they have sunk into slightly; the 0.45 m
  // length accepts ground up to 0.15 m below them.
  grounded = sys && sys->world().Raycast(feet + eng::Vec3(0.f, 0.3f, 0.f), eng::Vec3(0.f, -1.f, 0.f), 0.45f, kNotTheFigure).has_value();
  if (eng::Animator* anim = gameObject()->GetComponent<eng::Animator>()) anim->SetFloat("Speed", speed);
}

}  // namespace svc
