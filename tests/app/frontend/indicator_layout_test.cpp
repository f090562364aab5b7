/*
 * Checks that the marker for a world point sits on the point itself when the camera sees it, and
 * otherwise on an inset frame near the screen's edge with a heading towards the point. Each case
 * gives an offset in the camera's own frame. The single test body turns it into a world point
 * through a moved and rotated camera, so the expected values do not depend on the camera's pose.
 */
#include "app/frontend/indicator_layout.h"

#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "app/frontend/camera_math.h"

namespace app::frontend {
namespace {

constexpr float kPi = 3.14159265f;
const glm::vec2 kScreen(1280.f, 720.f);
// On the 1280 x 720 screen this leaves a frame from x 190 to 1090 and y 140 to 660, with y growing
// downwards.
const EdgeInsets kInsets{190.f, 140.f, 190.f, 60.f};

struct IndicatorCase {
  const char* name;
  eng::Vec3 offset;  // from the camera, in its own frame: +X right, +Y up, +Z ahead
  bool onScreen;
  float heading;     // expected edge heading (radians, 0 up, + clockwise) when off screen
  glm::vec2 at;      // expected edge position, -1 for "any" on that axis
};

class PlaceTest : public ::testing::TestWithParam<IndicatorCase> {};

TEST_P(PlaceTest, OverOrAtTheEdge) {
  const IndicatorCase& c = GetParam();
  const eng::Vec3 position(5.f, 3.f, -8.f);
  const eng::Quat rotation = eng::QuatFromEuler(eng::Vec3(10.f, 30.f, 0.f));
  const glm::mat4 view = ViewMatrix(position, rotation);
  const glm::mat4 projection = ProjectionMatrix(CameraLens{55.f, 0.3f, 600.f}, kScreen.x / kScreen.y);
  // Rotating the offset and adding the camera's position undoes the view transform: {0, 0, 30}
  // ends up 30 units straight ahead whatever the rotation.
  const eng::Vec3 world = position + rotation * c.offset;
  const IndicatorPlacement p = PlaceIndicator(view, projection, world, kScreen, kInsets);
  ASSERT_EQ(p.onScreen, c.onScreen);
  if (c.onScreen) {
    glm::vec2 expected;
    ASSERT_TRUE(WorldToScreen(view, projection, world, kScreen, expected));
    EXPECT_NEAR(p.position.x, expected.x, 0.5f);
    EXPECT_NEAR(p.position.y, expected.y, 0.5f);
    return;
  }
  // Headings compare round the circle (straight down is pi and -pi alike).
  const float turn = std::atan2(std::sin(p.heading - c.heading), std::cos(p.heading - c.heading));
  // BehindRight passes anywhere from about 1.5 to 2.5 radians; the other off-screen cases must
  // come within 0.15.
  EXPECT_NEAR(turn, 0.f, c.name == std::string("BehindRight") ? 0.5f : 0.15f) << p.heading;
  // A negative coordinate leaves that axis to the frame checks below: FarRight pins x to 1090 and
  // lets y float.
  if (c.at.x >= 0.f) {
    EXPECT_NEAR(p.position.x, c.at.x, 1.f);
  }
  if (c.at.y >= 0.f) {
    EXPECT_NEAR(p.position.y, c.at.y, 1.f);
  }
  // Always inside the inset frame.
  EXPECT_GE(p.position.x, kInsets.left - 0.5f);
  EXPECT_LE(p.position.x, kScreen.x - kInsets.right + 0.5f);
  EXPECT_GE(p.position.y, kInsets.top - 0.5f);
  EXPECT_LE(p.position.y, kScreen.y - kInsets.bottom + 0.5f);
}

INSTANTIATE_TEST_SUITE_P(
    Indicators, PlaceTest,
    ::testing::Values(IndicatorCase{"Ahead", {0.f, 0.f, 30.f}, true, 0.f, {}},
                      IndicatorCase{"AheadLeft", {-6.f, -2.f, 30.f}, true, 0.f, {}},
                      IndicatorCase{"FarRight", {80.f, 0.f, 5.f}, false, kPi / 2.f, {1280.f - 190.f, -1.f}},
                      IndicatorCase{"FarLeft", {-80.f, 0.f, 5.f}, false, -kPi / 2.f, {190.f, -1.f}},
                      IndicatorCase{"HighAbove", {0.f, 200.f, 10.f}, false, 0.f, {640.f, 140.f}},
                      IndicatorCase{"BehindRight", {20.f, 0.f, -30.f}, false, 2.f, {-1.f, -1.f}},
                      IndicatorCase{"StraightBehind", {0.f, 0.f, -30.f}, false, kPi, {640.f, 720.f - 60.f}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace app::frontend
