/*
 * Checks how held driving keys become throttle, steer, brake and handbrake values. The table cases
 * press a set of keys on a fresh object and read the axes once, while a separate test follows one
 * object through a single release and then a release of everything.
 */
#include "app/frontend/keyboard_driving.h"

#include <vector>

#include <gtest/gtest.h>

namespace app::frontend {
namespace {

struct KeysCase {
  const char* name;
  std::vector<DriveKey> held;
  float throttle, steer, brake;
  bool handbrake;
};

class KeyboardTest : public ::testing::TestWithParam<KeysCase> {};

TEST_P(KeyboardTest, GiveAxes) {
  KeyboardDriving k;
  // No key is let go here, so the axes show all held keys combined: Ahead alone gives throttle 1,
  // Back alone -1, and both together 0.
  for (DriveKey key : GetParam().held) k.Set(key, true);
  const svc::DriveAxes a = k.Axes();
  EXPECT_EQ(a.throttle, GetParam().throttle);
  EXPECT_EQ(a.steer, GetParam().steer);
  EXPECT_EQ(a.brake, GetParam().brake);
  EXPECT_EQ(a.handbrake, GetParam().handbrake);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, KeyboardTest,
    ::testing::Values(KeysCase{"Nothing", {}, 0, 0, 0, false}, KeysCase{"Ahead", {DriveKey::Ahead}, 1, 0, 0, false},
                      KeysCase{"BackReverses", {DriveKey::Back}, -1, 0, 0, false},
                      KeysCase{"OppositeKeysCancel", {DriveKey::Ahead, DriveKey::Back}, 0, 0, 0, false},
                      KeysCase{"RightSteersPlus", {DriveKey::Right}, 0, 1, 0, false},
                      KeysCase{"LeftSteersMinus", {DriveKey::Left, DriveKey::Ahead}, 1, -1, 0, false},
                      KeysCase{"BothSidesCancel", {DriveKey::Left, DriveKey::Right}, 0, 0, 0, false},
                      KeysCase{"Handbrake", {DriveKey::Handbrake, DriveKey::Ahead}, 1, 0, 1, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Keyboard, LettingGoAndLosingFocusReleaseKeys) {
  KeyboardDriving k;
  k.Set(DriveKey::Ahead, true);
  k.Set(DriveKey::Left, true);
  k.Set(DriveKey::Ahead, false);
  // Left is still down, so letting go of Ahead must clear the throttle and leave the steering at
  // -1.
  EXPECT_EQ(k.Axes().throttle, 0.f);
  EXPECT_EQ(k.Axes().steer, -1.f);
  k.Set(DriveKey::Count, true);  // a key that drives nothing
  k.ReleaseAll();
  // Left never got a key-up of its own, so only ReleaseAll can have cleared it.
  EXPECT_FALSE(k.IsDown(DriveKey::Left));
  EXPECT_EQ(k.Axes().steer, 0.f);
}

}  // namespace
}  // namespace app::frontend
