/*
 * Checks how a camera pose and lens turn world positions into screen pixels and world directions
 * into arrow angles. The projection tests run the whole chain from pose and lens through both
 * matrices to a pixel, so a mirrored axis shows up on the wrong side of the screen. Other tests
 * look at the view matrix alone, or at the projection with damaged lens values. The heading tests
 * need only a rotation and a direction.
 */
#include "app/frontend/camera_math.h"

#include <cmath>

#include <gtest/gtest.h>

namespace app::frontend {
namespace {

constexpr float kPi = 3.14159265f;
const glm::vec2 kScreen(1280.f, 720.f);

struct ProjectCase {
  const char* name;
  float yaw, pitch;      // degrees, the camera's
  eng::Vec3 offset;      // from the camera, in its own frame: +X right, +Y up, +Z ahead
  int side;              // -1 left of centre, +1 right, 0 on the centre line
  int height;            // -1 above centre, +1 below, 0 on it
};

class ProjectTest : public ::testing::TestWithParam<ProjectCase> {};

// The world is left-handed: what lies to the camera's +X must show on the right of
// the screen, whichever way the camera is turned.
TEST_P(ProjectTest, OntoScreen) {
  const ProjectCase& c = GetParam();
  const eng::Vec3 position(10.f, 4.f, -20.f);
  const eng::Quat rotation = eng::QuatFromEuler(eng::Vec3(c.pitch, c.yaw, 0.f));
  const glm::mat4 view = ViewMatrix(position, rotation);
  const glm::mat4 projection = ProjectionMatrix(CameraLens{55.f, 0.3f, 600.f}, kScreen.x / kScreen.y);
  // The offset is turned with the camera before it is added, so a row expects the same side of the
  // screen whatever the yaw and pitch.
  const eng::Vec3 world = position + rotation * c.offset;
  glm::vec2 p;
  ASSERT_TRUE(WorldToScreen(view, projection, world, kScreen, p));
  const float dx = p.x - kScreen.x * 0.5f, dy = p.y - kScreen.y * 0.5f;
  // The expected sign folds left and right into one check: for side -1 a dx of -200 becomes 200
  // and passes, while a mirrored 200 becomes -200 and fails.
  if (c.side == 0) EXPECT_NEAR(dx, 0.f, 0.5f);
  else EXPECT_GT(dx * static_cast<float>(c.side), 50.f) << p.x;
  if (c.height == 0) EXPECT_NEAR(dy, 0.f, 0.5f);
  else EXPECT_GT(dy * static_cast<float>(c.height), 50.f) << p.y;
}

INSTANTIATE_TEST_SUITE_P(
    Camera, ProjectTest,
    ::testing::Values(ProjectCase{"Ahead", 0, 0, {0, 0, 10}, 0, 0}, ProjectCase{"Right", 0, 0, {3, 0, 10}, 1, 0},
                      ProjectCase{"Left", 0, 0, {-3, 0, 10}, -1, 0}, ProjectCase{"Up", 0, 0, {0, 3, 10}, 0, -1},
                      ProjectCase{"RightWhenTurned", 90, 0, {3, 0, 10}, 1, 0},
                      ProjectCase{"LeftWhenTurnedBack", 180, 0, {-3, -1, 10}, -1, 1},
                      ProjectCase{"RightLookingDown", 35, 15, {2, -2, 8}, 1, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CameraMath, PlusXIsOnTheRightLookingAlongPlusZ) {
  const glm::mat4 view = ViewMatrix(eng::Vec3(0.f), eng::QuatIdentity());
  const glm::mat4 projection = ProjectionMatrix({}, 16.f / 9.f);
  glm::vec2 p;
  ASSERT_TRUE(WorldToScreen(view, projection, {5.f, 0.f, 20.f}, kScreen, p));
  EXPECT_GT(p.x, kScreen.x * 0.5f);
  EXPECT_FALSE(WorldToScreen(view, projection, {0.f, 0.f, -5.f}, kScreen, p)) << "behind the camera";
}

TEST(CameraMath, ViewPutsCameraAtOriginLookingDownMinusZ) {
  const eng::Quat r = eng::QuatFromEuler(eng::Vec3(10.f, 70.f, 0.f));
  const eng::Vec3 pos(3.f, 2.f, 1.f);
  // Its determinant is checked to be +1, so it does not mirror: the step from the left-handed
  // world to a screen with +X on the right has to come after it.
  const glm::mat4 view = ViewMatrix(pos, r);
  const glm::vec4 eye = view * glm::vec4(pos, 1.f);
  EXPECT_NEAR(glm::length(glm::vec3(eye)), 0.f, 1e-4f);
  const glm::vec4 ahead = view * glm::vec4(pos + eng::Forward(r) * 5.f, 1.f);
  EXPECT_NEAR(ahead.z, -5.f, 1e-4f);
  EXPECT_NEAR(ahead.x, 0.f, 1e-4f);
  // A proper rotation: the renderer's billboards and sorting rely on it.
  EXPECT_NEAR(glm::determinant(glm::mat3(view)), 1.f, 1e-4f);
}

TEST(CameraMath, BadLensValuesFallBackToUsableOnes) {
  for (const CameraLens& lens : {CameraLens{0.f, 0.3f, 600.f}, CameraLens{55.f, 0.f, 600.f}, CameraLens{55.f, 10.f, 5.f},
                                 CameraLens{std::nanf(""), std::nanf(""), std::nanf("")}}) {
    const glm::mat4 p = ProjectionMatrix(lens, 0.f);
    for (int c = 0; c < 4; ++c) {
      for (int r = 0; r < 4; ++r) EXPECT_TRUE(std::isfinite(p[c][r]));
    }
    // A point one unit ahead in view space; a positive w keeps it in front of the camera after
    // projection.
    const glm::vec4 clip = p * glm::vec4(0.f, 0.f, -1.f, 1.f);
    EXPECT_GT(clip.w, 0.f);
  }
}

struct HeadingCase {
  const char* name;
  float cameraYaw;
  eng::Vec3 direction;
  float expected;  // radians, clockwise from straight up
};

class HeadingTest : public ::testing::TestWithParam<HeadingCase> {};

TEST_P(HeadingTest, AtTarget) {
  const HeadingCase& c = GetParam();
  const float h = ScreenHeading(eng::QuatFromEuler(eng::Vec3(15.f, c.cameraYaw, 0.f)), c.direction);
  // Headings a full turn apart are equal: for Behind, -pi against the expected pi differs by 2 pi,
  // which the remainder and the shorter way round bring to 0.
  float diff = std::fmod(std::abs(h - c.expected), 2.f * kPi);
  diff = std::min(diff, 2.f * kPi - diff);
  EXPECT_NEAR(diff, 0.f, 1e-3f) << h;
}

// At yaw 90 the camera looks along +X, which puts +Z on its left, hence -pi/2. A zero direction
// has no angle and must give 0.
INSTANTIATE_TEST_SUITE_P(
    Arrow, HeadingTest,
    ::testing::Values(HeadingCase{"Ahead", 0, {0, 0, 1}, 0.f}, HeadingCase{"Right", 0, {1, 0, 0}, kPi / 2},
                      HeadingCase{"Left", 0, {-1, 0, 0}, -kPi / 2}, HeadingCase{"Behind", 0, {0, 0, -1}, kPi},
                      HeadingCase{"AheadOfATurnedCamera", 90, {1, 0, 0}, 0.f},
                      HeadingCase{"LeftOfATurnedCamera", 90, {0, 0, 1}, -kPi / 2},
                      HeadingCase{"NoDirection", 40, {0, 0, 0}, 0.f}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace app::frontend
