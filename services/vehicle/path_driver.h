#pragma once
// A driver that follows a list of waypoints with the inputs a player has:
// throttle, brake and steer. It looks ahead along the path (pure pursuit),
// plans its speed so it can brake in time for corners, for slower points and
// for the end of the path, and stops at the last point.
//
// PathFollower is the arithmetic (no engine objects, testable on its own);
// PathDriver is the component that puts it at the wheel of a CarController.
#include <vector>

#include "engine/core/engine.h"
#include "services/vehicle/car_controller.h"
#include "services/vehicle/driving_input.h"

namespace svc {

struct PathPoint {
  eng::Vec3 position{0.f};
  // km/h from this point to the next; 0 keeps the path's cruise speed.
  float speedKmh = 0.f;
};

struct PathDriverSettings {
  float cruiseKmh = 30.f;          // wherever nothing asks for less
  float cornerAccel = 2.5f;        // m/s² sideways it allows itself in a corner
  float brakeDecel = 3.f;          // m/s² it plans its braking with
  float cornerRoundMetres = 5.f;   // how far before a corner it starts turning
  float minCornerKmh = 6.f;        // never plans a corner slower than this
  float lookAheadMin = 4.f;        // m
  float lookAheadSeconds = 0.6f;   // plus this much of the distance covered per second
  float arriveRadius = 2.f;        // m from the last point that counts as there
  float throttleGain = 0.5f;       // throttle per km/h below the target
  float brakeGain = 0.25f;         // brake per km/h above the target (past a 1 km/h band)
};

// What the follower needs to know about the car this step.
struct DriverView {
  eng::Vec3 position{0.f};           // the rear axle's centre, world
  eng::Vec3 forward{0.f, 0.f, 1.f};  // the car's heading, world
  float forwardSpeed = 0.f;          // m/s along the heading, signed
  float wheelbase = 2.5f;            // m between the axles
  float steerLock = 0.6f;            // rad of wheel angle that full steer gives now
};

class PathFollower {
 public:
  void SetPath(std::vector<PathPoint> points, const PathDriverSettings& settings);
  void SetSettings(const PathDriverSettings& settings) { settings_ = settings; }
  void Restart();  // back to the first point, not finished
  const std::vector<PathPoint>& points() const { return points_; }
  const PathDriverSettings& settings() const { return settings_; }

  // The inputs for this step: throttle 0..1, brake 0..1, steer -1..1
  // (+1 toward the car's +X side). An empty path holds the brake.
  DriveAxes Step(const DriverView& car);

  bool finished() const { return finished_; }
  float progress() const { return progress_; }  // metres along the path
  float length() const { return lengths_.empty() ? 0.f : lengths_.back(); }
  float targetKmh() const { return targetKmh_; }  // the speed it aimed for last step
  eng::Vec3 aimPoint() const { return aim_; }     // the look-ahead point of the last step

  // The speed plan on its own: what it would aim for at `s` metres along the path.
  float PlannedKmh(float s) const;

 private:
  eng::Vec3 PointAt(float s) const;
  float CornerKmh(std::size_t vertex) const;

  std::vector<PathPoint> points_;
  std::vector<float> lengths_;  // arc length at each point
  PathDriverSettings settings_;
  std::size_t segment_ = 0;
  float progress_ = 0.f;
  float targetKmh_ = 0.f;
  eng::Vec3 aim_{0.f};
  bool finished_ = false;
};

class PathDriver : public eng::Component, public CarDriver {
  FH_COMPONENT(PathDriver, eng::Component)
 public:
  eng::Ref<CarController> car;  // the car it drives; the one on its own object when unset
  PathDriverSettings settings;

  // Read-outs.
  bool finished = false;
  float targetSpeed = 0.f;  // km/h
  float progress = 0.f;     // metres along the path

  // Takes the path and starts from its beginning. `settings` are read every
  // step, so a cruise speed can change on the way.
  void SetPath(std::vector<PathPoint> points);
  void SetPathPoints(const std::vector<eng::Vec3>& points);
  void Restart();
  const PathFollower& follower() const { return follower_; }

  DriveAxes Drive(const CarController& car) override;

  void OnEnable() override;
  void OnDisable() override;
  static void Bind(eng::TypeBuilder<PathDriver>& t);

 private:
  PathFollower follower_;
};

}  // namespace svc
