#include "services/vehicle/path_driver.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace svc {
namespace {

constexpr float kKmh = 3.6f;

glm::vec2 Flat(eng::Vec3 v) { return {v.x, v.z}; }

// Angle between two directions on the ground, 0..pi.
float TurnAngle(glm::vec2 in, glm::vec2 out) {
  const float li = glm::length(in), lo = glm::length(out);
  if (li < 1e-4f || lo < 1e-4f) return 0.f;
  return std::acos(std::clamp(glm::dot(in, out) / (li * lo), -1.f, 1.f));
}

}  // namespace

// --- PathFollower ------------------------------------------------------------------

void PathFollower::SetPath(std::vector<PathPoint> points, const PathDriverSettings& settings) {
  settings_ = settings;
  points_.clear();
  for (const PathPoint& p : points) {
    if (!std::isfinite(p.position.x) || !std::isfinite(p.position.y) || !std::isfinite(p.position.z)) continue;
    // Two points on top of each other make a segment with no direction.
    if (!points_.empty() && glm::length(Flat(p.position) - Flat(points_.back().position)) < 0.05f) continue;
    PathPoint q = p;
    q.speedKmh = std::isfinite(q.speedKmh) ? std::max(q.speedKmh, 0.f) : 0.f;
    points_.push_back(q);
  }
  lengths_.assign(points_.size(), 0.f);
  for (std::size_t i = 1; i < points_.size(); ++i) {
    lengths_[i] = lengths_[i - 1] + glm::length(Flat(points_[i].position) - Flat(points_[i - 1].position));
  }
  Restart();
}

void PathFollower::Restart() {
  segment_ = 0;
  progress_ = 0.f;
  targetKmh_ = 0.f;
  aim_ = points_.empty() ? eng::Vec3(0.f) : points_.front().position;
  finished_ = points_.empty();
}

eng::Vec3 PathFollower::PointAt(float s) const {
  if (points_.empty()) return eng::Vec3(0.f);
  if (points_.size() == 1 || s <= 0.f) return points_.front().position;
  const std::size_t last = points_.size() - 1;
  // Past the end: on along the last segment, so the aim stays steady there.
  std::size_t i = last - 1;
  if (s < lengths_[last]) {
    i = static_cast<std::size_t>(std::upper_bound(lengths_.begin(), lengths_.end(), s) - lengths_.begin()) - 1;
  }
  const float len = lengths_[i + 1] - lengths_[i];
  const float t = len > 1e-4f ? (s - lengths_[i]) / len : 0.f;
  return points_[i].position + (points_[i + 1].position - points_[i].position) * t;
}

float PathFollower::CornerKmh(std::size_t v) const {
  if (v == 0 || v + 1 >= points_.size()) return std::numeric_limits<float>::infinity();
  const glm::vec2 in = Flat(points_[v].position) - Flat(points_[v - 1].position);
  const glm::vec2 out = Flat(points_[v + 1].position) - Flat(points_[v].position);
  const float theta = TurnAngle(in, out);
  if (theta < 0.02f) return std::numeric_limits<float>::infinity();
  // The arc it drives: tangent to both legs a little before and after the corner.
  const float round = std::min({settings_.cornerRoundMetres, glm::length(in) * 0.5f, glm::length(out) * 0.5f});
  const float radius = round / std::tan(theta * 0.5f);
  const float v2 = std::max(settings_.cornerAccel, 0.1f) * radius;
  return std::max(std::sqrt(v2) * kKmh, settings_.minCornerKmh);
}

float PathFollower::PlannedKmh(float s) const {
  if (points_.size() < 2) return 0.f;
  const float cruise = std::max(settings_.cruiseKmh, 1.f);
  auto legKmh = [&](std::size_t i) { return points_[i].speedKmh > 0.f ? std::min(points_[i].speedKmh, cruise) : cruise; };
  const float decel = std::max(settings_.brakeDecel, 0.1f);
  std::size_t i = static_cast<std::size_t>(std::upper_bound(lengths_.begin(), lengths_.end(), std::max(s, 0.f)) -
                                           lengths_.begin());
  i = std::clamp<std::size_t>(i, 1, points_.size() - 1) - 1;
  float v = legKmh(i) / kKmh;  // m/s
  // Still coming out of the corner at the start of this leg.
  if (s - lengths_[i] < settings_.cornerRoundMetres) v = std::min(v, CornerKmh(i) / kKmh);
  const float cruiseMps = cruise / kKmh;
  for (std::size_t j = i + 1; j < points_.size(); ++j) {
    const float d = std::max(lengths_[j] - s, 0.f);
    // Nothing this far ahead can ask for less than cruise speed.
    if (2.f * decel * d > cruiseMps * cruiseMps) break;
    float arrive = 0.f;  // the end of the path: stopped
    if (j + 1 < points_.size()) arrive = std::min(legKmh(j), CornerKmh(j)) / kKmh;
    v = std::min(v, std::sqrt(arrive * arrive + 2.f * decel * d));
  }
  return v * kKmh;
}

DriveAxes PathFollower::Step(const DriverView& car) {
  DriveAxes out;
  if (finished_ || points_.empty()) {
    finished_ = true;
    targetKmh_ = 0.f;
    out.brake = 1.f;
    return out;
  }
  const glm::vec2 pos = Flat(car.position);
  const std::size_t last = points_.size() - 1;

  // Where on the path the car is: the nearest point of the segments around
  // the last known one. Looking only a little ahead keeps a path that passes
  // near itself from skipping a loop; progress never goes back.
  if (last > 0) {
    float best = std::numeric_limits<float>::infinity();
    std::size_t bestSeg = segment_;
    float bestS = progress_;
    for (std::size_t i = segment_; i < last && lengths_[i] <= progress_ + 20.f; ++i) {
      const glm::vec2 a = Flat(points_[i].position), b = Flat(points_[i + 1].position);
      const glm::vec2 ab = b - a;
      const float t = std::clamp(glm::dot(pos - a, ab) / std::max(glm::dot(ab, ab), 1e-6f), 0.f, 1.f);
      const float d = glm::length(pos - (a + ab * t));
      if (d < best - 1e-3f) {
        best = d;
        bestSeg = i;
        bestS = lengths_[i] + t * (lengths_[i + 1] - lengths_[i]);
      }
    }
    segment_ = bestSeg;
    progress_ = std::max(progress_, bestS);
  }

  const float toEnd = glm::length(Flat(points_[last].position) - pos);
  // There, or past the end off to one side.
  bool there = toEnd < settings_.arriveRadius;
  if (!there && last > 0 && progress_ >= lengths_[last] - 0.01f) {
    const glm::vec2 lastLeg = Flat(points_[last].position) - Flat(points_[last - 1].position);
    there = glm::dot(pos - Flat(points_[last].position), lastLeg) >= 0.f;
  }
  if (there) {
    finished_ = true;
    targetKmh_ = 0.f;
    out.brake = 1.f;
    return out;
  }

  // Steer for a point ahead on the path (pure pursuit from the rear axle).
  const float speed = car.forwardSpeed;
  const float look = settings_.lookAheadMin + std::abs(speed) * settings_.lookAheadSeconds;
  aim_ = last > 0 ? PointAt(progress_ + look) : points_[last].position;
  const glm::vec2 fwd = glm::length(Flat(car.forward)) > 1e-4f ? glm::normalize(Flat(car.forward)) : glm::vec2(0.f, 1.f);
  const glm::vec2 right(fwd.y, -fwd.x);  // the car's +X side on the ground
  const glm::vec2 toAim = Flat(aim_) - pos;
  const float dist = std::max(glm::length(toAim), 0.5f);
  const float alpha = std::atan2(glm::dot(toAim, right), glm::dot(toAim, fwd));
  float wheel;
  if (std::abs(alpha) > 1.5707964f) {
    wheel = std::copysign(10.f, alpha);  // behind it: full lock toward it
  } else {
    wheel = std::atan(2.f * std::sin(alpha) * car.wheelbase / dist);
  }
  out.steer = std::clamp(wheel / std::max(car.steerLock, 0.05f), -1.f, 1.f);

  // Speed: the plan along the path, and slow while the nose points well off it.
  float target = last > 0 ? PlannedKmh(progress_) : std::min(settings_.cruiseKmh, std::sqrt(2.f * settings_.brakeDecel * toEnd) * kKmh);
  const float off = std::abs(alpha);
  if (off > 0.5f) {
    const float share = std::clamp((off - 0.5f) / 1.0f, 0.f, 1.f);
    target = std::min(target, settings_.cruiseKmh + (settings_.minCornerKmh - settings_.cruiseKmh) * share);
  }
  target = std::max(target, 0.f);
  targetKmh_ = target;
  const float kmh = speed * kKmh;
  const float error = target - kmh;
  if (error > 0.f) {
    out.throttle = std::clamp(error * settings_.throttleGain, 0.f, 1.f);
  } else if (error < -1.f) {
    out.brake = std::clamp((-error - 1.f) * settings_.brakeGain, 0.f, 1.f);
  }
  return out;
}

// --- PathDriver --------------------------------------------------------------------

void PathDriver::Bind(eng::TypeBuilder<PathDriver>& t) {
  t.field("car", &PathDriver::car)
      .field("finished", &PathDriver::finished)
      .field("targetSpeed", &PathDriver::targetSpeed)
      .field("progress", &PathDriver::progress)
      .op("Restart", &PathDriver::Restart);
}

void PathDriver::SetPath(std::vector<PathPoint> points) {
  follower_.SetPath(std::move(points), settings);
  finished = follower_.finished();
  progress = 0.f;
  targetSpeed = 0.f;
}

void PathDriver::SetPathPoints(const std::vector<eng::Vec3>& points) {
  std::vector<PathPoint> path;
  path.reserve(points.size());
  for (const eng::Vec3& p : points) path.push_back(PathPoint{p, 0.f});
  SetPath(std::move(path));
}

void PathDriver::Restart() {
  // The points are kept as they were cleaned when set: back to the start without
  // copying them (looping traffic restarts often).
  follower_.SetSettings(settings);
  follower_.Restart();
  finished = follower_.finished();
}

void PathDriver::OnEnable() {
  if (!car) car = gameObject()->GetComponent<CarController>();
  if (!car) {
    eng::LogWarning(eng::Cat("PathDriver on '", gameObject()->name(), "' has no car to drive"));
    return;
  }
  car->SetDriver(this);
}

void PathDriver::OnDisable() {
  if (car) car->ReleaseDriver(this);
}

DriveAxes PathDriver::Drive(const CarController& c) {
  DriverView view;
  const eng::Transform& t = c.transform();
  view.forward = t.forward();
  // The rear axle's centre and the wheelbase from where the wheels sit.
  eng::Vec3 front(0.f), rear(0.f);
  int steered = 0, fixed = 0;
  if (const eng::phys::Vehicle* v = c.vehicle()) {
    for (int i = 0; i < v->WheelCount(); ++i) {
      const eng::phys::WheelDesc& w = v->GetWheelDesc(i);
      (w.steer ? front : rear) += w.connection;
      ++(w.steer ? steered : fixed);
    }
  }
  if (steered > 0 && fixed > 0) {
    front /= static_cast<float>(steered);
    rear /= static_cast<float>(fixed);
    view.wheelbase = std::max(front.z - rear.z, 0.5f);
    view.position = t.TransformPoint(eng::Vec3(rear.x, 0.f, rear.z));
  } else {
    view.position = t.position();
  }
  const eng::phys::VehicleState* s = c.State();
  view.forwardSpeed = s ? s->forwardSpeed : 0.f;
  view.steerLock = c.SteerLock();
  follower_.SetSettings(settings);
  const DriveAxes in = follower_.Step(view);
  finished = follower_.finished();
  targetSpeed = follower_.targetKmh();
  progress = follower_.progress();
  return in;
}

}  // namespace svc
