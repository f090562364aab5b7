#pragma once
// Stand-in for the vehicle-physics package's follow camera: frames its
// target (and the trailer it tows) from behind and above, smoothly.
//
// - It follows the target's heading on the ground, and while the target lies
//   on its side or roof it keeps the last upright heading, so it goes on
//   looking from above and behind instead of swinging round with the body.
// - Never inside scenery: when something solid stands between the rig and
//   where the camera wants to be, it pulls in along the line of sight.
// - Showcase: while a result panel is up it circles the rig slowly and
//   frames it in a band of the screen the panel leaves free.
#include <vector>

#include "engine/core/engine.h"

namespace eng {
class MeshRenderer;
}

namespace svc {

class Trailer;

class FollowCamera : public eng::Component {
  FH_COMPONENT(FollowCamera, eng::Component)
 public:
  static eng::Ref<FollowCamera> Instance;

  eng::Ref<eng::GameObject> target;
  float distance = 9.f;
  float height = 4.f;
  // Frames the target's whole extent (tractor and trolley): sets distance and
  // height to what that needs, never below the scene's own values.
  bool autoFocus = false;
  float rotationDamping = 3.f;
  float heightDamping = 2.f;
  float fieldOfView = 55.f;
  float pitchDegrees = 15.f;       // looks down at least half of this
  float collisionMargin = 0.4f;    // metres kept from whatever is in the way
  // Showcase band: where the rig sits on screen, as shares of the screen's
  // height from the top.
  float showcaseTop = 0.66f;
  float showcaseBottom = 0.98f;

  void ResetFocus();  // snaps behind the target
  // A new target is snapped behind at once; the same one again changes nothing.
  void SetTarget(eng::GameObject* t);
  void SetShowcase(bool on);
  bool showcasing = false;  // read-out: SetShowcase sets it
  // Degrees about +Y the camera frames from (its heading on the ground).
  float yaw() const { return yaw_; }

  void Awake() override;
  void LateUpdate() override;
  static void Bind(eng::TypeBuilder<FollowCamera>& t);

 private:
  // How far along `from` -> `to` the camera may go before it would sit in
  // something solid that is not part of the rig.
  float ClearDistance(eng::Vec3 from, eng::Vec3 to) const;
  bool PartOfRig(const eng::GameObject* go) const;

  bool snap_ = true;
  float yaw_ = 0.f;
  float uprightYaw_ = 0.f;
  float y_ = 0.f;
  float pull_ = 1e9f;       // the clear distance it last eased out to
  float orbit_ = 0.f;       // showcase angle, degrees
  eng::Ref<eng::GameObject> focusedOn_;
  eng::Ref<eng::GameObject> towed_;
  // Kept between the once-a-second looks so they allocate nothing. The scene's
  // trailers, active or not, as of the engine's structure version trailersAt_:
  // the list is the same until an object or a component comes or goes.
  std::vector<Trailer*> trailers_;
  uint64_t trailersAt_ = ~uint64_t{0};
  std::vector<eng::MeshRenderer*> meshes_;
  float focusDistance_ = 0.f, focusHeight_ = 0.f, focusRadius_ = 3.f, focusAge_ = 0.f;
  float sceneDistance_ = 9.f, sceneHeight_ = 4.f;  // distance and height as the scene set them
  bool wasFocusing_ = false;
};

// On a result panel: while the panel is up the follow camera showcases the
// rig in the band below the panel.
class FollowCameraShowcase : public eng::Component {
  FH_COMPONENT(FollowCameraShowcase, eng::Component)
 public:
  float top = 0.66f;
  float bottom = 0.98f;
  void OnEnable() override;
  void OnDisable() override;
  static void Bind(eng::TypeBuilder<FollowCameraShowcase>& t);
};

}  // namespace svc
