// The waypoint driver: its speed plan and steering on their own, then at the
// wheel of the tractor (trolley hitched) on the test ground.
#include "services/vehicle/path_driver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <ostream>

#include "services/vehicle/trailer.h"
#include "tests/services/vehicle/test_ground_fixture.h"

namespace svc {
namespace {

using test::TestGround;

// A speed of 0 means the point sets no limit of its own, so the cruise speed applies to its leg.
std::vector<PathPoint> Points(std::initializer_list<eng::Vec3> ps) {
  std::vector<PathPoint> out;
  for (const eng::Vec3& p : ps) out.push_back(PathPoint{p, 0.f});
  return out;
}

// Takes km/h like the tests do and converts to the m/s the view holds: 36 becomes 10.
DriverView At(eng::Vec3 pos, eng::Vec3 forward, float kmh) {
  DriverView v;
  v.position = pos;
  v.forward = forward;
  v.forwardSpeed = kmh / 3.6f;
  return v;
}

// --- the follower on its own ---------------------------------------------------------

TEST(PathFollower, WithoutAPathItHoldsTheBrake) {
  PathFollower f;
  f.SetPath({}, {});
  const DriveAxes in = f.Step(At({0, 0, 0}, {0, 0, 1}, 10.f));
  EXPECT_TRUE(f.finished());
  EXPECT_FLOAT_EQ(in.brake, 1.f);
  EXPECT_FLOAT_EQ(in.throttle, 0.f);
}

TEST(PathFollower, SteersTowardThePathOnEitherSide) {
  PathFollower f;
  // The car faces +Z while the route leads off diagonally to +X; the second path mirrors it to -X.
  f.SetPath(Points({{0, 0, 0}, {10, 0, 10}, {10, 0, 60}}), {});
  EXPECT_GT(f.Step(At({0, 0, 0}, {0, 0, 1}, 5.f)).steer, 0.2f) << "+X is to the right, steer +1";
  f.SetPath(Points({{0, 0, 0}, {-10, 0, 10}, {-10, 0, 60}}), {});
  EXPECT_LT(f.Step(At({0, 0, 0}, {0, 0, 1}, 5.f)).steer, -0.2f);
  // Facing away from the path: full lock round toward it.
  f.SetPath(Points({{0, 0, 0}, {0, 0, -30}}), {});
  // With the path straight behind, left and right are equally good, so just the size of the
  // steering is checked.
  EXPECT_FLOAT_EQ(std::abs(f.Step(At({0, 0, 0}, {0, 0, 1}, 0.f)).steer), 1.f);
}

TEST(PathFollower, PlansForCornersSlowLegsAndTheEnd) {
  PathDriverSettings s;
  s.cruiseKmh = 30.f;
  PathFollower f;
  std::vector<PathPoint> path = Points({{0, 0, 0}, {0, 0, 100}, {100, 0, 100}, {100, 0, 200}, {100, 0, 300}});
  path[3].speedKmh = 10.f;  // the leg from (100,200) to (100,300), 300 to 400 m along
  f.SetPath(path, s);
  EXPECT_FLOAT_EQ(f.PlannedKmh(10.f), 30.f) << "far from anything: cruise";
  // The first leg is 100 m long, so this is the corner itself. The second corner is at 200 m and
  // the path ends at 400 m.
  const float corner = f.PlannedKmh(100.f);
  EXPECT_LT(corner, 16.f) << "a right angle is taken slowly";
  EXPECT_GE(corner, s.minCornerKmh);
  EXPECT_FLOAT_EQ(f.PlannedKmh(102.f), corner) << "and left slowly";
  EXPECT_LT(f.PlannedKmh(95.f), f.PlannedKmh(80.f)) << "it brakes toward the corner";
  EXPECT_NEAR(f.PlannedKmh(350.f), 10.f, 1e-3f) << "a point's speed holds to the next point";
  // Just 5 cm before the slow leg the plan must already be down to its speed, so the braking has
  // to be planned ahead of the point.
  EXPECT_LT(f.PlannedKmh(299.95f), 10.5f) << "and is reached by that point";
  EXPECT_LT(f.PlannedKmh(399.5f), 7.f) << "it stops at the end";
  // Past the 400 m the path is long, the plan stays at a stop.
  EXPECT_FLOAT_EQ(f.PlannedKmh(450.f), 0.f);
}

TEST(PathFollower, ThrottleBelowTheTargetBrakeWellAbove) {
  PathDriverSettings s;
  s.cruiseKmh = 20.f;
  PathFollower f;
  f.SetPath(Points({{0, 0, 0}, {0, 0, 200}}), s);
  // One follower is stepped through made-up positions and speeds with no physics, so each result
  // depends on the view passed in and on what the follower remembers.
  DriveAxes in = f.Step(At({0, 0, 5}, {0, 0, 1}, 0.f));
  EXPECT_FLOAT_EQ(in.throttle, 1.f);
  EXPECT_FLOAT_EQ(in.brake, 0.f);
  in = f.Step(At({0, 0, 6}, {0, 0, 1}, 35.f));
  EXPECT_FLOAT_EQ(in.throttle, 0.f);
  EXPECT_GT(in.brake, 0.5f);
  // Inside the arrival circle: done, brake held from then on.
  in = f.Step(At({0, 0, 199}, {0, 0, 1}, 3.f));
  // One metre from the end counts as arrived even though the car still rolls at 3 km/h.
  EXPECT_TRUE(f.finished());
  EXPECT_FLOAT_EQ(in.brake, 1.f);
  EXPECT_TRUE(f.finished());
  // Clears the finished state without the path being set again.
  f.Restart();
  EXPECT_FALSE(f.finished());
}

// --- at the wheel on the test ground -----------------------------------------------------

struct GroundPath {
  // Also becomes the test's name suffix, so it must be unique and use just letters, digits and
  // underscores.
  const char* name;
  std::vector<eng::Vec3> points;
  float cruiseKmh;
  float slowLegKmh;   // > 0: the second point's leg is this slow
  float maxOffPath;   // metres the rear axle may stray from the line
  double seconds;     // to get there and stop
  bool trolley;       // hitched, or left parked out of the way
};
void PrintTo(const GroundPath& c, std::ostream* os) { *os << c.name; }

// Shortest distance on the ground plane to any segment of the path. With fewer than two points
// there is no segment and the result stays 1e9.
float DistanceToPath(eng::Vec3 p, const std::vector<eng::Vec3>& path) {
  float best = 1e9f;
  for (std::size_t i = 0; i + 1 < path.size(); ++i) {
    const glm::vec2 a(path[i].x, path[i].z), b(path[i + 1].x, path[i + 1].z), q(p.x, p.z);
    const glm::vec2 ab = b - a;
    // The share of the way along the segment, clamped to its ends. From (0,0) to (0,50), the point
    // (3,60) gives 1.2, clamped to 1, and so 10.4 m to the end point. The small minimum avoids
    // dividing by zero when two points coincide.
    const float t = glm::clamp(glm::dot(q - a, ab) / std::max(glm::dot(ab, ab), 1e-6f), 0.f, 1.f);
    best = std::min(best, glm::length(q - (a + ab * t)));
  }
  return best;
}

class PathDriverOnGround : public test::TestGround, public ::testing::WithParamInterface<GroundPath> {};

TEST_P(PathDriverOnGround, StopsAtEnd) {
  const GroundPath& c = GetParam();
  if (!c.trolley) {
    // Unhooked before the move, or the tractor would still be joined to a trolley parked far from
    // the routes.
    trolley->GetComponent<Trailer>()->Detach();
    trolley->transform().SetPosition(eng::Vec3(120.f, 0.6f, 120.f));
  }
  auto* driver = tractor->AddComponent<PathDriver>();
  driver->settings.cruiseKmh = c.cruiseKmh;
  std::vector<PathPoint> path;
  for (const eng::Vec3& p : c.points) path.push_back(PathPoint{p, 0.f});
  // The second point's speed governs the leg from there to the third point, so a slow case needs
  // at least three points.
  if (c.slowLegKmh > 0.f) path[1].speedKmh = c.slowLegKmh;
  driver->SetPath(path);
  ASSERT_TRUE(car->HasDriver());

  float off = 0.f, top = 0.f, slowLegTop = 0.f;
  double took = -1.0;
  for (int i = 0; i < static_cast<int>(c.seconds * 60.0); ++i) {
    Frame();
    const eng::Vec3 p = Pos();
    // The first 3 m are left out, so the way the tractor stands at the start does not count as
    // straying.
    if (driver->progress > 3.f) off = std::max(off, DistanceToPath(p, c.points));
    top = std::max(top, car->speed);
    // Counts the speed while within 1 m of the slow leg and more than 4 m from its start. For
    // SlowLeg that begins at about z = 19, which leaves out the approach and the last of the
    // braking.
    if (c.slowLegKmh > 0.f && DistanceToPath(p, {c.points[1], c.points[2]}) < 1.f &&
        glm::length(p - c.points[1]) > 4.f) {
      slowLegTop = std::max(slowLegTop, car->speed);
    }
    // The driver reports arrival while still rolling, so the car must have nearly stopped as well.
    // Without both, took stays at -1 and the check after the loop fails.
    if (driver->finished && car->speed < 0.5f) {
      took = (i + 1) / 60.0;
      break;
    }
  }
  ASSERT_GT(took, 0.0) << c.name << ": not there after " << c.seconds << " s; at (" << Pos().x << ", " << Pos().z
                       << "), " << driver->progress << " m along";
  EXPECT_LT(glm::length(glm::vec2(Pos().x, Pos().z) - glm::vec2(c.points.back().x, c.points.back().z)), 4.f);
  EXPECT_LT(off, c.maxOffPath) << c.name;
  EXPECT_LT(top, c.cruiseKmh + 3.f) << c.name;
  if (c.slowLegKmh > 0.f) {
    EXPECT_LT(slowLegTop, c.slowLegKmh + 3.f) << c.name;
  }
  if (c.trolley) {
    EXPECT_LT(glm::length(trolley->transform().position() - Pos()), 7.f) << "the trolley came along";
  }
  std::printf("[ figures  ] %s: %.1f s, top %.1f km/h, at most %.2f m off the line\n", c.name, took, top, off);
}

// The limits follow the shape of the route: 1 m on the straight ones, 3 to 3.5 m where corners get
// cut, and 9 m for TurnAround, where the tractor must swing off the line to face the other way.
INSTANTIATE_TEST_SUITE_P(
    Go, PathDriverOnGround,
    ::testing::Values(GroundPath{"Straight", {{0, 0, 0}, {0, 0, 50}}, 30.f, 0.f, 1.f, 20.0, true},
                      GroundPath{"SlowLeg", {{0, 0, 0}, {0, 0, 15}, {0, 0, 35}, {0, 0, 50}}, 30.f, 8.f, 1.f, 30.0, true},
                      GroundPath{"RightAngle", {{0, 0, 0}, {0, 0, 30}, {30, 0, 30}}, 25.f, 0.f, 3.5f, 25.0, false},
                      GroundPath{"LeftLoop", {{0, 0, 0}, {0, 0, 25}, {-25, 0, 25}, {-25, 0, 0}, {-8, 0, 0}}, 25.f, 0.f,
                                 3.5f, 40.0, false},
                      GroundPath{"Slalom", {{0, 0, 0}, {0, 0, 8}, {5, 0, 20}, {-5, 0, 34}, {0, 0, 46}}, 20.f, 0.f, 3.f, 25.0,
                                 false},
                      GroundPath{"TurnAround", {{0, 0, 2}, {0, 0, -25}}, 15.f, 0.f, 9.f, 40.0, false}),
    [](const ::testing::TestParamInfo<GroundPath>& info) { return std::string(info.param.name); });

TEST_F(TestGround, PathDriverHandsTheWheelBackWhenDisabled) {
  auto* driver = tractor->AddComponent<PathDriver>();
  driver->SetPathPoints({{0, 0, 0}, {0, 0, 80}});
  Seconds(2);
  // Shows that the driver really was at the wheel, so the handover below has something to take
  // back.
  EXPECT_GT(car->speed, 5.f);
  driver->SetEnabled(false);
  EXPECT_FALSE(car->HasDriver());
  // The player's inputs count again: brake to a stop.
  input().brake = 1.f;
  Seconds(4);
  EXPECT_LT(car->speed, 0.5f);
  // Nor does a car take the wheel from a driver that is not one.
  car->SetDriver(trolley->GetComponent<eng::Rigidbody>());
  EXPECT_FALSE(car->HasDriver());
}

TEST_F(TestGround, CanControlOffLeavesTheDriverNoSay) {
  auto* driver = tractor->AddComponent<PathDriver>();
  driver->SetPathPoints({{0, 0, 0}, {0, 0, 80}});
  // The driver stays attached with a path to follow; what is tested is that the car ignores it.
  car->SetCanControl(false);
  Seconds(3);
  EXPECT_LT(car->speed, 1.f);
}

}  // namespace
}  // namespace svc
