/*
 * Drives the open world's moving details frame by frame: walking figures, grazing animals, the
 * direction arrow and road traffic. Figures take their gait from how far their transform really
 * moved, and their mood from animator flags set elsewhere. The arrow and the pick panels read the
 * GameManager instance and cope without one. The traffic spawner hands each car to a
 * SplineFollower and counts the cars still alive before it makes another.
 */
#include "content/open_world/world_parts.h"

#include <algorithm>
#include <cmath>

#include "content/open_world/shapes.h"
#include "content/prefabs/assets.h"
#include "engine/audio/game_clips.h"
#include "engine/audio/synth.h"
#include "engine/physics/components/colliders.h"
#include "engine/physics/components/rigidbody.h"
#include "engine/render/model/render_model.h"
#include "engine/ui/widgets.h"
#include "game/ads/max_ads_manager.h"
#include "game/level/game_manager.h"
#include "services/vehicle/car_controller.h"

namespace content {
namespace {
constexpr float kTau = 6.2831853f;
}

// --- Figures and animals -------------------------------------------------------------

void FigureMotion::Start() { last_ = transform().position(); }

void FigureMotion::Update() {
  const float dt = eng::Time::deltaTime();
  // With no time passed the speed below would divide by zero; last_ stays as it was, so any
  // movement meanwhile counts in the next step.
  if (dt <= 0.f) return;
  const eng::Animator* anim = gameObject()->GetComponent<eng::Animator>();
  const bool dead = anim && anim->GetBool("die");
  const bool alert = anim && anim->GetBool("alert");
  const eng::Vec3 p = transform().position();
  const float moved = glm::length(eng::Vec2(p.x - last_.x, p.z - last_.z));
  // Stored before the check for a dead figure, so being thrown about while down does not add up to
  // one huge step afterwards.
  last_ = p;
  if (dead) return;
  const float speed = moved / dt;
  // The legs follow distance, not time: one stride of ground is one full cycle, so the feet keep
  // pace at any speed. The wrap by kTau keeps the phase small.
  phase_ = std::fmod(phase_ + moved / std::max(stride, 0.1f) * kTau, kTau);
  // Swing grows with speed up to 2 m/s: at 1 m/s the legs reach 16 degrees, from 2 m/s on 32, and
  // at rest 0.
  const float swing = std::sin(phase_) * std::min(1.f, speed / 2.f) * 32.f;
  waving_ = alert ? waving_ + dt * 9.f : 0.f;
  auto set = [](const eng::Ref<eng::GameObject>& limb, float pitch, float roll = 0.f) {
    if (limb) limb->transform().SetLocalEulerAngles(eng::Vec3(pitch, 0.f, roll));
  };
  set(legLeft, swing);
  set(legRight, -swing);
  // The arms roll between 130 and 170 degrees, mirrored left to right, while the legs keep their
  // walking swing.
  if (alert) {
    // Both arms up, waving at the vehicle.
    set(armLeft, 0.f, -150.f + 20.f * std::sin(waving_));
    set(armRight, 0.f, 150.f - 20.f * std::sin(waving_));
  } else {
    set(armLeft, -swing * 0.8f);
    set(armRight, swing * 0.8f);
  }
}

void Graze::Start() {
  baseYaw_ = transform().localEulerAngles().y;
  // Offsets each animal by its object index so that a herd does not turn in step. Here phase_ is
  // in seconds: index 20 gives 3 * 0.7 = 2.1 s.
  phase_ = static_cast<float>(gameObject()->id().index % 17) * 0.7f;
}

void Graze::Update() {
  phase_ += eng::Time::deltaTime();
  const float yaw = baseYaw_ + degrees * std::sin(phase_ * kTau / std::max(period, 0.1f));
  transform().SetLocalEulerAngles(eng::Vec3(0.f, yaw, 0.f));
}

void AxleSpin::Update() { transform().Rotate(eng::Vec3(0.f, 0.f, degreesPerSecond * eng::Time::deltaTime())); }

void StartParked::Start() {
  if (auto* car = gameObject()->GetComponent<svc::CarController>()) car->SetEnabled(false);
}

// --- Panels and requests ---------------------------------------------------------------

void PickPanelMode::Bind(eng::TypeBuilder<PickPanelMode>& t) {
  t.field("drivingButtons", &PickPanelMode::drivingButtons).field("onFootButtons", &PickPanelMode::onFootButtons);
}

// The choice is made once per opening. Without a manager or a Player object it counts as driving.
void PickPanelMode::OnEnable() {
  const game::GameManager* gm = game::GameManager::Instance.get();
  const bool onFoot = gm && gm->Player && gm->Player->activeSelf();
  if (drivingButtons) drivingButtons->SetActive(!onFoot);
  if (onFootButtons) onFootButtons->SetActive(onFoot);
}

void RewardedVideoRequest::Bind(eng::TypeBuilder<RewardedVideoRequest>& t) {
  t.op("Request", &RewardedVideoRequest::Request);
}

void RewardedVideoRequest::Request() {
  // The callback is empty, so this request itself hands out nothing when the video ends.
  if (game::MaxAdsManager::instance) game::MaxAdsManager::instance->ShowRewardedVideo([] {});
}

// --- Direction arrow ---------------------------------------------------------------------

void DirectionArrow::LateUpdate() {
  const game::GameManager* gm = game::GameManager::Instance.get();
  if (!gm || !gm->Tracketer) return;
  const eng::Vec3 from = gm->Tracketer->transform().position() + eng::Vec3(0.f, height, 0.f);
  transform().SetPosition(from);
  // List order decides, not distance: the first active target wins. With none active the arrow
  // still follows the tractor but keeps its last heading.
  for (const auto& t : targets) {
    if (!t || !t->activeInHierarchy()) continue;
    eng::Vec3 d = t->transform().position() - from;
    // Dropping the height keeps the arrow level; the length check then skips a target straight
    // above or below, which gives no direction.
    d.y = 0.f;
    if (glm::length(d) > 1e-3f) transform().SetRotation(eng::LookRotation(d));
    return;
  }
}

// --- Traffic ---------------------------------------------------------------------------------

void TrafficSpawner::Bind(eng::TypeBuilder<TrafficSpawner>& t) {
  t.field("road", &TrafficSpawner::road)
      .field("interval", &TrafficSpawner::interval)
      .field("most", &TrafficSpawner::most)
      .op("Spawn", &TrafficSpawner::Spawn);
}

// A full timer makes the first Update with a road spawn at once instead of after one interval.
void TrafficSpawner::Start() { timer_ = interval; }

void TrafficSpawner::Update() {
  timer_ += eng::Time::deltaTime();
  if (timer_ < interval) return;
  timer_ = 0.f;
  // Cars destroyed elsewhere leave empty references, which must go before the count or they would
  // use up places under the limit. The timer has already restarted, so a full road waits another
  // whole interval.
  cars_.erase(std::remove_if(cars_.begin(), cars_.end(), [](const auto& c) { return !c; }), cars_.end());
  if (static_cast<int>(cars_.size()) < most) Spawn();
}

void TrafficSpawner::Spawn() {
  if (!road) return;
  static const glm::vec3 colours[] = {{0.12f, 0.53f, 0.9f}, {0.96f, 0.76f, 0.2f}, {0.56f, 0.14f, 0.67f},
                                      {0.9f, 0.9f, 0.9f},   {0.2f, 0.6f, 0.3f}};
  eng::Engine& e = engine();
  auto scope = e.Build();
  eng::GameObject* car = e.CreateObject(eng::Cat("TrafficCar", count_), gameObject());
  car->transform().SetPosition(road->PointAt(0.f));
  auto* rb = car->AddComponent<eng::Rigidbody>();
  // Kinematic and without gravity, because the SplineFollower moves the car, not the physics
  // forces.
  rb->isKinematic = true;
  rb->useGravity = false;
  rb->mass = 1200.f;
  auto* mover = car->AddComponent<svc::SplineFollower>();
  mover->path = road;
  mover->speed = speed;
  mover->loop = false;
  // The despawn zone recognises the car by its body's tag and takes the car.
  eng::GameObject* body = e.CreateObject("Body", car);
  body->SetTag("Trafic");
  auto* box = body->AddComponent<eng::BoxCollider>();
  box->size = eng::Vec3(1.8f, 1.4f, 4.f);
  box->center = eng::Vec3(0.f, 0.8f, 0.f);
  // The 5 must match the length of colours: car 7 takes index 2, the third colour.
  AddMesh(body, "Model", shapes::TrafficCar(colours[count_ % 5]), shapes::PropMaterial());
  cars_.push_back(car);
  ++count_;
}

void PathLoop::Update() {
  if (driver && driver->finished) driver->Restart();
}

// --- Sound ---------------------------------------------------------------------------------

eng::audio::ClipPtr ScreamClip() {
  // Synthesised on the first call only; later callers share the same clip.
  static const eng::audio::ClipPtr clip = [] {
    using namespace eng::audio;
    Mixdown mix(kGameClipRate);
    // "Aaah!": a voiced saw jumping up and sliding down, with breath noise.
    mix.Add(0, Tone{.wave = Wave::Saw, .hz = 520.f, .endHz = 380.f, .seconds = 0.45f,
                    .env = {0.02f, 0.1f, 0.8f, 0.15f}, .vibratoHz = 7.f, .vibratoSemitones = 0.6f,
                    .lowpassHz = 1600.f, .lowpassEnvHz = 1400.f, .filterEnv = {0.03f, 0.2f, 0.5f, 0.1f}});
    mix.Add(0, Tone{.wave = Wave::Noise, .hz = 3000.f, .seconds = 0.4f, .gain = 0.25f,
                    .env = {0.02f, 0.1f, 0.5f, 0.1f}, .lowpassHz = 3500.f, .filterEnv = {}, .seed = 131});
    return mix.ToClip("scream", 0.7f);
  }();
  return clip;
}

}  // namespace content
