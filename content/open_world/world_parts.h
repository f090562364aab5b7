#pragma once
// Small behaviours of the open-world scene: figures that swing their limbs as
// they walk, animals that graze, turning sails, a tractor parked until the
// farmer climbs in, the pick panels' button rows, the rewarded-video request
// of the on-foot pick, the arrow over the driven vehicle, passing traffic and
// a farm hand's tractor that keeps to its round.
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/core/engine.h"
#include "services/paths/spline_path.h"
#include "services/vehicle/path_driver.h"

namespace content {

// Swings legs and arms with the speed its object moves over the ground; waves
// while the animator's "alert" is on, and lies still once "die" is.
class FigureMotion : public eng::Component {
  FH_COMPONENT(FigureMotion, eng::Component)
 public:
  eng::Ref<eng::GameObject> legLeft, legRight, armLeft, armRight;
  float stride = 1.6f;  // metres per full step cycle
  void Start() override;
  void Update() override;

 private:
  eng::Vec3 last_{0.f};
  float phase_ = 0.f;
  float waving_ = 0.f;
};

// Sways slowly about its vertical axis, head down to the grass.
class Graze : public eng::Component {
  FH_COMPONENT(Graze, eng::Component)
 public:
  float degrees = 12.f;
  float period = 7.f;
  void Start() override;
  void Update() override;

 private:
  float baseYaw_ = 0.f, phase_ = 0.f;
};

// Turns about its own Z axis (windmill sails).
class AxleSpin : public eng::Component {
  FH_COMPONENT(AxleSpin, eng::Component)
 public:
  float degreesPerSecond = 30.f;
  void Update() override;
};

// A vehicle parked with its car controller off: the controller sets the
// vehicle up on its wheels when it starts, then this switches it off until a
// pick switches it on again.
class StartParked : public eng::Component {
  FH_COMPONENT(StartParked, eng::Component)
 public:
  void Start() override;
};

// A pick panel with one row of buttons for a driven vehicle and one for the
// farmer on foot: the row that fits shows whenever the panel opens.
class PickPanelMode : public eng::Component {
  FH_COMPONENT(PickPanelMode, eng::Component)
 public:
  eng::Ref<eng::GameObject> drivingButtons;
  eng::Ref<eng::GameObject> onFootButtons;
  void OnEnable() override;
  static void Bind(eng::TypeBuilder<PickPanelMode>& t);
};

// The video half of an on-foot pick: asks the ad service for a rewarded
// video whose reward does nothing (the vehicle is handed over at once, by the
// pick the same button calls).
class RewardedVideoRequest : public eng::Component {
  FH_COMPONENT(RewardedVideoRequest, eng::Component)
 public:
  void Request();
  static void Bind(eng::TypeBuilder<RewardedVideoRequest>& t);
};

// Floats over the driven vehicle and points at the first of its targets
// that is active (the mission's goal while one runs, else the truck).
class DirectionArrow : public eng::Component {
  FH_COMPONENT(DirectionArrow, eng::Component)
 public:
  std::vector<eng::Ref<eng::GameObject>> targets;
  float height = 3.9f;
  void LateUpdate() override;
};

// Sends a car down a road path every `interval` seconds, at most `most` at
// once; a despawn zone at the road's end takes them away.
class TrafficSpawner : public eng::Component {
  FH_COMPONENT(TrafficSpawner, eng::Component)
 public:
  eng::Ref<svc::SplinePath> road;
  float interval = 9.f;
  int most = 4;
  float speed = 14.f;
  void Start() override;
  void Update() override;
  void Spawn();
  static void Bind(eng::TypeBuilder<TrafficSpawner>& t);

 private:
  float timer_ = 0.f;
  int count_ = 0;
  std::vector<eng::Ref<eng::GameObject>> cars_;
};

// Starts a path driver's round again once it has finished.
class PathLoop : public eng::Component {
  FH_COMPONENT(PathLoop, eng::Component)
 public:
  eng::Ref<svc::PathDriver> driver;
  void Update() override;
};

// A short startled cry for the pedestrians, synthesised once.
eng::audio::ClipPtr ScreamClip();

}  // namespace content
