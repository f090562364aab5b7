#pragma once
// Stand-in for the spline path package that walks pedestrians (and drives the
// traffic) along paths: a smooth Catmull-Rom curve through control points,
// sampled by arc length, and a mover that carries its object along one at a
// steady speed, facing where it goes. The game pauses a mover (no automatic
// resume), resumes it, and removes it from its object for good.
#include <vector>

#include "engine/core/engine.h"

namespace svc {

class SplinePath : public eng::Component {
  FH_COMPONENT(SplinePath, eng::Component)
 public:
  std::vector<eng::Vec3> points;  // world positions of the control points
  bool closed = true;             // a loop back to the first point

  // Rebuilds the arc-length table after `points` changed (done on first use).
  void Rebuild();
  float length();
  // The point `distance` metres along the curve (wrapped on a loop, held at
  // the ends otherwise) and the direction it runs there.
  eng::Vec3 PointAt(float distance);
  eng::Vec3 DirectionAt(float distance);
  static void Bind(eng::TypeBuilder<SplinePath>& t);

 private:
  eng::Vec3 Curve(float u) const;  // u in [0, segments]
  float Clamp(float distance);
  std::vector<float> table_;       // arc length at each sample
  std::vector<eng::Vec3> samples_;
  std::size_t builtFor_ = 0;
};

class SplineFollower : public eng::Component {
  FH_COMPONENT(SplineFollower, eng::Component)
 public:
  eng::Ref<SplinePath> path;
  float speed = 1.4f;        // m/s
  float distance = 0.f;      // metres along the path
  bool faceAlong = true;     // turns the object to face where it goes
  bool loop = true;          // a closed path goes round and round; an open one stops at its end
  bool paused = false;

  void Pause() { paused = true; }
  void Resume() { paused = false; }
  // Takes the mover off its object for good (it is destroyed at the end of the
  // frame; from now on it tests as removed).
  void Remove();
  bool removed() const { return removed_; }
  bool finished() const { return finished_; }

  void Start() override;
  void Update() override;
  static void Bind(eng::TypeBuilder<SplineFollower>& t);

  // The live mover on `object`, or null (none, or removed this frame).
  static SplineFollower* On(const eng::GameObject* object);

 private:
  void Apply();
  bool removed_ = false;
  bool finished_ = false;
};

}  // namespace svc
