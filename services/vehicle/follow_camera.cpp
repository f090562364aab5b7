#include "services/vehicle/follow_camera.h"

#include <cmath>

#include "engine/render/model/render_model.h"
#include "services/vehicle/trailer.h"

namespace svc {

eng::Ref<FollowCamera> FollowCamera::Instance;

void FollowCamera::Bind(eng::TypeBuilder<FollowCamera>& t) {
  t.singleton(&FollowCamera::Instance)
      .field("target", &FollowCamera::target)
      .field("distance", &FollowCamera::distance)
      .field("height", &FollowCamera::height)
      .field("autoFocus", &FollowCamera::autoFocus)
      .field("rotationDamping", &FollowCamera::rotationDamping)
      .op("ResetFocus", &FollowCamera::ResetFocus)
      .op("SetTarget", &FollowCamera::SetTarget);
}

void FollowCamera::Awake() {
  if (!Instance) Instance = this;
  if (eng::Camera* cam = gameObject()->GetComponent<eng::Camera>()) cam->fieldOfView = fieldOfView;
}

void FollowCamera::ResetFocus() { snap_ = true; }

void FollowCamera::SetTarget(eng::GameObject* t) {
  target = t;
  snap_ = true;
}

namespace {

float WrapDegrees(float a) {
  while (a > 180.f) a -= 360.f;
  while (a < -180.f) a += 360.f;
  return a;
}

// How far behind and above to sit so the whole vehicle and what it tows fits.
void FocusOn(eng::GameObject& target, float& distance, float& height) {
  eng::Vec3 lo(1e9f), hi(-1e9f);
  auto grow = [&](eng::GameObject& root) {
    for (eng::MeshRenderer* r : root.GetComponentsInChildren<eng::MeshRenderer>()) {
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
  for (Trailer* t : target.engine().FindObjectsOfType<Trailer>()) {
    // A disabled trailer has been unhooked and left behind.
    if (t->enabled() && t->attachedTo && t->attachedTo->gameObject()->IsChildOf(&target)) grow(*t->gameObject());
  }
  if (lo.x > hi.x) return;
  const eng::Vec3 size = hi - lo;
  const float extent = std::max(size.x, size.z);
  distance = std::max(distance, extent * 0.9f + 4.f);
  height = std::max(height, size.y + 1.5f);
}

}  // namespace

void FollowCamera::LateUpdate() {
  eng::GameObject* t = target.get();
  if (!t || !t->activeInHierarchy()) return;
  float dist = distance, h = height;
  if (autoFocus) {
    // The framing only changes when the target or what it tows does:
    // measure it again on a new target, a reset, and once a second.
    focusAge_ += eng::Time::unscaledDeltaTime();
    if (focusedOn_ != t || snap_ || focusAge_ >= 1.f) {
      focusDistance_ = distance;
      focusHeight_ = height;
      FocusOn(*t, focusDistance_, focusHeight_);
      focusedOn_ = t;
      focusAge_ = 0.f;
    }
    dist = focusDistance_;
    h = focusHeight_;
  }
  const eng::Vec3 tp = t->transform().position();
  const float targetYaw = t->transform().eulerAngles().y;
  eng::Transform& me = transform();
  const float dt = eng::Time::deltaTime();
  float yaw = targetYaw;
  float y = tp.y + h;
  if (!snap_ && dt > 0.f) {
    const float currentYaw = me.eulerAngles().y;
    yaw = currentYaw + WrapDegrees(targetYaw - currentYaw) * std::min(1.f, rotationDamping * dt);
    y = me.position().y + (tp.y + h - me.position().y) * std::min(1.f, heightDamping * dt);
  }
  snap_ = false;
  const eng::Quat yawRot = eng::QuatFromEuler(eng::Vec3(0.f, yaw, 0.f));
  eng::Vec3 pos = tp - eng::Forward(yawRot) * dist;
  pos.y = y;
  me.SetPosition(pos);
  // Look at a point a little above the target, at least `pitchDegrees` down.
  const eng::Vec3 look = tp + eng::Vec3(0.f, 1.f, 0.f);
  me.SetRotation(eng::LookRotation(look - pos));
  const float pitch = me.eulerAngles().x;
  const float pitchDown = pitch > 180.f ? pitch - 360.f : pitch;
  if (pitchDown < pitchDegrees * 0.5f) me.SetRotation(eng::QuatFromEuler(eng::Vec3(pitchDegrees * 0.5f, yaw, 0.f)));
}

}  // namespace svc
