/*
 * Runs a smooth curve through a list of points and moves objects along it. Rebuild samples the
 * curve and records the distance travelled at each sample; PointAt searches that table, so
 * positions are asked for by distance and not by curve parameter. SplineFollower advances its
 * distance in Update and places its object through PointAt and DirectionAt. After a point moves or
 * closed changes, Rebuild has to be called, since length notices only a changed number of points.
 */
#include "services/paths/spline_path.h"

#include <algorithm>
#include <cmath>

namespace svc {
namespace {
constexpr int kSamplesPerSegment = 16;

eng::Vec3 CatmullRom(const eng::Vec3& p0, const eng::Vec3& p1, const eng::Vec3& p2, const eng::Vec3& p3, float t) {
  const float t2 = t * t, t3 = t2 * t;
  return 0.5f * ((2.f * p1) + (-p0 + p2) * t + (2.f * p0 - 5.f * p1 + 4.f * p2 - p3) * t2 +
                 (-p0 + 3.f * p1 - 3.f * p2 + p3) * t3);
}
}  // namespace

void SplinePath::Bind(eng::TypeBuilder<SplinePath>& t) {
  t.field("closed", &SplinePath::closed).field("points", &SplinePath::points).op("Rebuild", &SplinePath::Rebuild);
}

eng::Vec3 SplinePath::Curve(float u) const {
  const int n = static_cast<int>(points.size());
  const int segments = closed ? n : n - 1;
  // The end of the curve belongs to the last segment: with 3 segments, u = 3 gives i = 2 and t =
  // 1. An open path needs two points here, or the clamp's upper bound falls below 0.
  int i = std::clamp(static_cast<int>(std::floor(u)), 0, segments - 1);
  const float t = u - static_cast<float>(i);
  auto at = [&](int k) {
    if (closed) return points[static_cast<std::size_t>(((k % n) + n) % n)];
    return points[static_cast<std::size_t>(std::clamp(k, 0, n - 1))];
  };
  return CatmullRom(at(i - 1), at(i), at(i + 1), at(i + 2), t);
}

void SplinePath::Rebuild() {
  table_.clear();
  samples_.clear();
  builtFor_ = points.size();
  if (points.size() < 2) return;
  const int segments = closed ? static_cast<int>(points.size()) : static_cast<int>(points.size()) - 1;
  const int count = segments * kSamplesPerSegment;
  float total = 0.f;
  // Inclusive, so the end point is sampled too: 3 segments give 49 samples, the first at distance
  // 0.
  for (int s = 0; s <= count; ++s) {
    const eng::Vec3 p = Curve(static_cast<float>(s) / kSamplesPerSegment);
    if (!samples_.empty()) total += glm::length(p - samples_.back());
    samples_.push_back(p);
    table_.push_back(total);
  }
}

float SplinePath::length() {
  if (builtFor_ != points.size() || samples_.empty()) Rebuild();
  return table_.empty() ? 0.f : table_.back();
}

float SplinePath::Clamp(float d) {
  const float len = length();
  if (len <= 0.f) return 0.f;
  if (closed) {
    // fmod keeps the sign of d: on a loop 40 long, 43 becomes 3 and -3 becomes 37.
    d = std::fmod(d, len);
    return d < 0.f ? d + len : d;
  }
  return std::clamp(d, 0.f, len);
}

eng::Vec3 SplinePath::PointAt(float d) {
  if (points.empty()) return transform().position();
  if (points.size() == 1) return points.front();
  // Clamp also rebuilds a stale table through length, so it has to come before the search.
  d = Clamp(d);
  const auto it = std::upper_bound(table_.begin(), table_.end(), d);
  const std::size_t i = std::clamp<std::size_t>(static_cast<std::size_t>(it - table_.begin()), 1, table_.size() - 1);
  const float span = table_[i] - table_[i - 1];
  const float f = span > 1e-6f ? (d - table_[i - 1]) / span : 0.f;
  return glm::mix(samples_[i - 1], samples_[i], f);
}

eng::Vec3 SplinePath::DirectionAt(float d) {
  const eng::Vec3 a = PointAt(d - 0.25f), b = PointAt(d + 0.25f);
  const eng::Vec3 dir = b - a;
  const float len = glm::length(dir);
  return len > 1e-5f ? dir / len : eng::Vec3(0.f, 0.f, 1.f);
}

// --- Mover -------------------------------------------------------------------------

void SplineFollower::Bind(eng::TypeBuilder<SplineFollower>& t) {
  t.field("path", &SplineFollower::path)
      .field("speed", &SplineFollower::speed)
      .field("distance", &SplineFollower::distance)
      .field("paused", &SplineFollower::paused)
      .op("Pause", &SplineFollower::Pause)
      .op("Resume", &SplineFollower::Resume)
      .op("Remove", &SplineFollower::Remove);
}

SplineFollower* SplineFollower::On(const eng::GameObject* object) {
  if (!object) return nullptr;
  SplineFollower* f = object->GetComponent<SplineFollower>();
  return f && !f->removed_ ? f : nullptr;
}

void SplineFollower::Remove() {
  if (removed_) return;
  // Set before Destroy so that On and Update ignore this follower from here on, even while the
  // component still exists.
  removed_ = true;
  engine().Destroy(this);
}

void SplineFollower::Start() { Apply(); }

void SplineFollower::Update() {
  if (removed_ || paused || finished_ || !path) return;
  distance += speed * eng::Time::deltaTime();
  // On a closed, looping path distance keeps growing, and PointAt wraps it.
  if (!path->closed || !loop) {
    const float len = path->length();
    if (distance >= len) {
      distance = len;
      finished_ = true;
    }
  }
  Apply();
}

void SplineFollower::Apply() {
  if (!path) return;
  transform().SetPosition(path->PointAt(distance));
  if (faceAlong) {
    eng::Vec3 dir = path->DirectionAt(distance);
    dir.y = 0.f;
    // The slope is dropped so the object stays level; on a vertical stretch too little is left to
    // aim by, and the old rotation stays.
    if (glm::length(dir) > 1e-4f) transform().SetRotation(eng::LookRotation(dir));
  }
}

}  // namespace svc
