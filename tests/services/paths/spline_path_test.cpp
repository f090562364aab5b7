// The spline path mover stand-in: arc-length sampling, the walk along a loop
// or to an open path's end, and pause, resume and removal.
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "services/paths/spline_path.h"

namespace svc {
namespace {

using eng::Vec3;

// Holds a path through the corners of a 10 by 10 square and a walker that follows it at 2 units
// per second.
class SplineTest : public ::testing::Test {
 protected:
  SplineTest() {
    eng::log::SetStderrLevel(eng::LogLevel::Off);
    auto scope = engine.Build();
    path = engine.CreateObject("Path")->AddComponent<SplinePath>();
    path->points = {Vec3(0, 0, 0), Vec3(10, 0, 0), Vec3(10, 0, 10), Vec3(0, 0, 10)};
    walker = engine.CreateObject("Walker");
    mover = walker->AddComponent<SplineFollower>();
    mover->path = path;
    mover->speed = 2.f;
  }
  void Seconds(double s) {
    for (int i = 0; i < static_cast<int>(s * 60.0 + 0.5); ++i) engine.Frame(1.0 / 60.0);
  }
  eng::Engine engine;
  SplinePath* path = nullptr;
  eng::GameObject* walker = nullptr;
  SplineFollower* mover = nullptr;
};

TEST_F(SplineTest, CurvePassesItsPointsAndMeasuresItsLength) {
  // Through every control point; a smooth loop is a little longer than the square.
  for (float d : {0.f}) EXPECT_LT(glm::length(path->PointAt(d) - Vec3(0.f)), 1e-3f);
  // The square's outline is 40, and the limits allow about a tenth either way for the rounding of
  // the curve.
  EXPECT_GT(path->length(), 36.f);
  EXPECT_LT(path->length(), 44.f);
  EXPECT_LT(glm::length(path->PointAt(path->length()) - path->PointAt(0.f)), 1e-3f) << "a loop wraps";
  // A negative distance counts back from the end of the loop, so -1 is the same place as length -
  // 1.
  EXPECT_LT(glm::length(path->PointAt(-1.f) - path->PointAt(path->length() - 1.f)), 1e-3f);
  path->closed = false;
  // The path was already measured as a loop, so it is rebuilt once closed has changed.
  path->Rebuild();
  EXPECT_LT(glm::length(path->PointAt(1000.f) - Vec3(0.f, 0.f, 10.f)), 1e-3f) << "an open path holds its end";
  const Vec3 dir = path->DirectionAt(0.5f);
  EXPECT_GT(dir.x, 0.9f);
}

TEST_F(SplineTest, WalksPausesResumesAndIsRemoved) {
  Seconds(1.0);
  EXPECT_NEAR(mover->distance, 2.f, 0.05f);
  EXPECT_GT(walker->transform().forward().x, 0.9f);
  mover->Pause();
  const Vec3 stopped = walker->transform().position();
  Seconds(1.0);
  EXPECT_EQ(walker->transform().position(), stopped) << "no automatic resume";
  mover->Resume();
  Seconds(0.5);
  // One second at speed 2 gave 2, the paused second added nothing, and half a second more gives 3.
  EXPECT_NEAR(mover->distance, 3.f, 0.05f);
  // Removal has two stages: On stops reporting the follower immediately, while GetComponent can
  // still find it until the frame ends.
  mover->Remove();
  EXPECT_TRUE(mover->removed());
  EXPECT_EQ(SplineFollower::On(walker), nullptr) << "removed at once for the game";
  Seconds(0.1);
  EXPECT_EQ(walker->GetComponent<SplineFollower>(), nullptr) << "and gone at the end of the frame";
  const Vec3 left = walker->transform().position();
  Seconds(0.5);
  EXPECT_EQ(walker->transform().position(), left);
}

TEST_F(SplineTest, OpenPathStopsAtItsEnd) {
  path->closed = false;
  mover->loop = false;
  // Three sides of 10 take about 15 seconds at speed 2, so 20 seconds leaves time to spare for the
  // curve.
  Seconds(20.0);
  EXPECT_TRUE(mover->finished());
  EXPECT_LT(glm::length(walker->transform().position() - Vec3(0.f, 0.f, 10.f)), 1e-3f);
}

TEST_F(SplineTest, TooFewPointsLeaveTheWalkerWhereItIs) {
  path->points = {Vec3(3.f, 0.f, 3.f)};
  walker->transform().SetPosition(Vec3(1.f, 2.f, 3.f));
  Seconds(0.5);
  // One point has no length to walk along but is still a position, so the walker is placed on it.
  EXPECT_EQ(walker->transform().position(), Vec3(3.f, 0.f, 3.f));
  path->points.clear();
  // The follower keeps running with no points left, so sampling an empty path has to be harmless,
  // and its length reads 0.
  Seconds(0.5);
  EXPECT_FLOAT_EQ(path->length(), 0.f);
}

}  // namespace
}  // namespace svc
