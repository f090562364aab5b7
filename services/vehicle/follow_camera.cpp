#include "services/vehicle/follow_camera.h"
#include "engine/core/process_state.h"

#include <cmath>

#include "engine/physics/components/physics_system.h"
#include "engine/render/model/render_model.h"
#include "services/vehicle/trailer.h"

namespace svc {

eng::Ref<FollowCamera> FollowCamera::Instance;
FH_ON_PROCESS_RESET(FollowCamera) { FollowCamera::Instance.reset(); }

void FollowCamera::Bind(eng::TypeBuilder<FollowCamera>& t) {
  t.singleton(&FollowCamera::Instance)
      .field("target", &FollowCamera::target)
      .field("distance", &FollowCamera::distance)
      .field("height", &FollowCamera::height)
      .field("autoFocus", &FollowCamera::autoFocus)
      .field("rotationDamping", &FollowCamera::rotationDamping)
      .field("showcasing", &FollowCamera::showcasing)
      .op("ResetFocus", &FollowCamera::ResetFocus)
      .op("SetTarget", &FollowCamera::SetTarget)
      .op("SetShowcase", &FollowCamera::SetShowcase);
}

void FollowCamera::Awake() {
  if (!Instance) Instance = this;
  sceneDistance_ = distance;
  sceneHeight_ = height;
  if (eng::Camera* cam = gameObject()->GetComponent<eng::Camera>()) cam->fieldOfView = fieldOfView;
}

void FollowCamera::ResetFocus() { snap_ = true; }

void FollowCamera::SetTarget(eng::GameObject* t) {
  if (target.get() != t) snap_ = true;
  target = t;
}

void FollowCamera::SetShowcase(bool on) {
  if (on && !showcasing) orbit_ = 0.f;
  showcasing = on;
}

namespace {

constexpr float kUpright = 0.6f;       // up·Y above this: on its wheels
constexpr float kTowedShare = 0.3f;    // the look point leans this far toward the trolley
constexpr float kShowcaseTurn = 8.f;   // degrees a second the showcase circles
constexpr float kShowcaseRise = 24.f;  // degrees it looks down on the rig

float WrapDegrees(float a) {
  while (a > 180.f) a -= 360.f;
  while (a < -180.f) a += 360.f;
  return a;
}

// Share of the way to go this frame for an easing at `rate` per second.
float Ease(float rate, float dt) { return rate > 0.f && dt > 0.f ? 1.f - std::exp(-rate * dt) : 0.f; }

eng::Vec3 Flat(eng::Vec3 v) { return eng::Vec3(v.x, 0.f, v.z); }

// How far behind and above to sit so the whole vehicle and what it tows fits;
// also the radius of the whole rig on the ground.
void FocusOn(eng::GameObject& target, eng::GameObject* towed, std::vector<eng::MeshRenderer*>& scratch,
             float& distance, float& height, float& radius) {
  eng::Vec3 lo(1e9f), hi(-1e9f);
  auto grow = [&](eng::GameObject& root) {
    root.GetComponentsInChildren(scratch);
    for (eng::MeshRenderer* r : scratch) {
      if (!r->mesh) continue;
      const eng::Mat4 m = r->transform().localToWorldMatrix();
      for (const eng::Vec3& c : {r->mesh->data.boundsMin, r->mesh->data.boundsMax}) {
        const eng::Vec3 w = eng::Vec3(m * eng::Vec4(c, 1.f));
        lo = glm::min(lo, w);
        hi = glm::max(hi, w);
      }
    }
  };
  grow(target);
  if (towed) grow(*towed);
  if (lo.x > hi.x) return;
  const eng::Vec3 size = hi - lo;
  const float extent = std::max(size.x, size.z);
  distance = std::max(distance, extent * 0.9f + 4.f);
  height = std::max(height, size.y + 1.5f);
  radius = std::max(0.5f * glm::length(glm::vec2(size.x, size.z)), 1.f);
}

}  // namespace

bool FollowCamera::PartOfRig(const eng::GameObject* go) const {
  if (!go) return false;
  for (const eng::GameObject* root : {target.get(), towed_.get()}) {
    if (root && (go == root || go->IsChildOf(root))) return true;
  }
  return false;
}

float FollowCamera::ClearDistance(eng::Vec3 from, eng::Vec3 to) const {
  const float len = glm::length(to - from);
  eng::PhysicsSystem* sys = eng::PhysicsSystem::Find(engine());
  if (!sys || len < 1e-3f) return len;
  const eng::Vec3 dir = (to - from) / len;
  // Rays only report the nearest hit: step past the rig's own colliders.
  float travelled = 0.f;
  for (int i = 0; i < 8 && travelled < len; ++i) {
    const auto hit = sys->world().Raycast(from + dir * travelled, dir, len - travelled);
    if (!hit) return len;
    const eng::Object* o = eng::Object::Resolve(eng::PhysicsSystem::Unpack(hit->colliderUserData));
    const auto* c = dynamic_cast<const eng::Component*>(o);
    if (c && PartOfRig(c->gameObject())) {
      travelled += hit->distance + 0.02f;
      continue;
    }
    return std::max(travelled + hit->distance - collisionMargin, 0.f);
  }
  return len;
}

void FollowCamera::LateUpdate() {
  eng::GameObject* t = target.get();
  if (!t || !t->activeInHierarchy()) return;
  const float dt = eng::Time::deltaTime();

  // What it tows, and how much room the two need. The framing only changes
  // when the target or what it tows does: look again on a new target, a
  // reset, and once a second.
  auto towing = [t](const Trailer* tr) {
    // A disabled trailer has been unhooked and left behind.
    return tr && tr->enabled() && tr->attachedTo && tr->gameObject()->activeInHierarchy() &&
           (tr->attachedTo->gameObject() == t || tr->attachedTo->gameObject()->IsChildOf(t));
  };
  focusAge_ += eng::Time::unscaledDeltaTime();
  const bool refresh = focusedOn_ != t || snap_ || focusAge_ >= 1.f;
  if (refresh) {
    towed_.reset();
    // Inactive ones too: towing() asks for an active one, as the lookup of
    // active objects would, and the list then holds while the structure does.
    if (trailersAt_ != engine().structureVersion()) {
      engine().FindObjectsOfType(trailers_, /*includeInactive=*/true);
      trailersAt_ = engine().structureVersion();
    }
    for (Trailer* tr : trailers_) {
      if (towing(tr)) towed_ = tr->gameObject();
    }
  } else if (towed_ && !towing(towed_->GetComponent<Trailer>())) {
    towed_.reset();  // unhooked since
  }
  eng::GameObject* towed = towed_.get();
  if (autoFocus) {
    // Switched on again: frame afresh from the scene's values, whatever
    // distance and height were set by hand meanwhile.
    if (refresh || !wasFocusing_) {
      focusDistance_ = sceneDistance_;
      focusHeight_ = sceneHeight_;
      FocusOn(*t, towed, meshes_, focusDistance_, focusHeight_, focusRadius_);
    }
    distance = focusDistance_;
    height = focusHeight_;
  }
  wasFocusing_ = autoFocus;
  const float dist = distance, h = height;

  if (refresh) {
    focusedOn_ = t;
    focusAge_ = 0.f;
  }

  // The heading on the ground while it stands on its wheels; on its side or
  // roof the last upright one.
  const eng::Transform& tt = t->transform();
  const eng::Vec3 fwd = tt.forward();
  const eng::Vec3 up = tt.rotation() * eng::Vec3(0.f, 1.f, 0.f);
  if (up.y > kUpright && glm::length(Flat(fwd)) > 0.2f) uprightYaw_ = glm::degrees(std::atan2(fwd.x, fwd.z));

  const eng::Vec3 tp = tt.position();
  eng::Vec3 look = tp;
  if (towed) look += (towed->transform().position() - tp) * kTowedShare;
  look.y = tp.y + 1.f;

  if (snap_) {
    yaw_ = uprightYaw_;
    y_ = tp.y + h;
    pull_ = 1e9f;
  } else {
    yaw_ = WrapDegrees(yaw_ + WrapDegrees(uprightYaw_ - yaw_) * Ease(rotationDamping, dt));
    y_ += (tp.y + h - y_) * Ease(heightDamping, dt);
  }

  eng::Transform& me = transform();
  if (showcasing) {
    // Circle the rig slowly from a front three-quarter view, far enough that
    // it fits the band, tilted so it sits in the band.
    orbit_ += kShowcaseTurn * dt;
    const eng::Camera* cam = gameObject()->GetComponent<eng::Camera>();
    const float tanY = std::tan(glm::radians(cam ? cam->fieldOfView : fieldOfView) * 0.5f);
    const float band = std::clamp(showcaseBottom - showcaseTop, 0.1f, 1.f);
    const float range = std::clamp(focusRadius_ * 0.8f / (band * tanY), 6.f, 60.f);
    const float around = glm::radians(uprightYaw_ + 35.f + orbit_);
    const float rise = glm::radians(kShowcaseRise);
    eng::Vec3 centre = tp;
    if (towed) centre = (tp + towed->transform().position()) * 0.5f;
    centre.y = tp.y + 0.8f;
    eng::Vec3 want = centre + eng::Vec3(std::sin(around) * std::cos(rise), std::sin(rise), std::cos(around) * std::cos(rise)) *
                                  range;
    want = centre + glm::normalize(want - centre) * ClearDistance(centre, want);
    const float k = snap_ ? 1.f : Ease(2.f, dt);
    const eng::Vec3 pos = me.position() + (want - me.position()) * k;
    // Below the centre of the screen by the band's middle.
    const float ndc = 1.f - (showcaseTop + showcaseBottom);
    const eng::Quat aim = eng::LookRotation(centre - pos);
    const eng::Quat lift = glm::angleAxis(std::atan(-ndc * tanY), eng::Vec3(-1.f, 0.f, 0.f));
    me.SetPositionAndRotation(pos, aim * lift);
    snap_ = false;
    return;
  }

  eng::Vec3 want = look - eng::Forward(eng::QuatFromEuler(eng::Vec3(0.f, yaw_, 0.f))) * dist;
  want.y = y_;
  // Never inside a barn or a tree: pull in along the line of sight at once,
  // ease back out when the way is clear again.
  const float full = glm::length(want - look);
  const float clear = ClearDistance(look, want);
  pull_ = std::min(pull_, full);
  pull_ = clear < pull_ ? clear : std::min(full, pull_ + (clear - pull_) * Ease(2.f, dt));
  const eng::Vec3 pos = full > 1e-3f ? look + (want - look) / full * std::max(pull_, 0.5f) : want;
  snap_ = false;
  me.SetPosition(pos);
  // Look at a point a little above the target, at least `pitchDegrees` / 2 down.
  me.SetRotation(eng::LookRotation(look - pos));
  const float pitch = me.eulerAngles().x;
  const float pitchDown = pitch > 180.f ? pitch - 360.f : pitch;
  if (pitchDown < pitchDegrees * 0.5f) me.SetRotation(eng::QuatFromEuler(eng::Vec3(pitchDegrees * 0.5f, yaw_, 0.f)));
}

void FollowCameraShowcase::Bind(eng::TypeBuilder<FollowCameraShowcase>& t) {
  t.field("top", &FollowCameraShowcase::top).field("bottom", &FollowCameraShowcase::bottom);
}

void FollowCameraShowcase::OnEnable() {
  if (!FollowCamera::Instance) return;
  FollowCamera::Instance->showcaseTop = top;
  FollowCamera::Instance->showcaseBottom = bottom;
  FollowCamera::Instance->SetShowcase(true);
}

void FollowCameraShowcase::OnDisable() {
  if (FollowCamera::Instance) FollowCamera::Instance->SetShowcase(false);
}

}  // namespace svc
