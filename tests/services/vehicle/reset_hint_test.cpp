// The reset hint on the test ground: it shows 3 s after the tractor ends up on
// its side or stuck against something, pulses, and never resets anything.
#include "services/vehicle/reset_hint.h"

#include <gtest/gtest.h>

#include "engine/physics/components/colliders.h"
#include "engine/ui/ui_builder.h"
#include "services/vehicle/trailer.h"
#include "tests/services/vehicle/test_ground_fixture.h"

namespace svc {
namespace {

class Hint : public test::TestGround {
 protected:
  Hint() {
    auto scope = engine.Build();
    eng::ui::Canvas* canvas = eng::ui::MakeCanvas(engine, "Canvas", 0);
    eng::ui::Image* glow = eng::ui::MakeImage(canvas->gameObject(), "Glow",
                                              eng::ui::Placement::At({1.f, 0.5f}, {120.f, 96.f}), eng::ui::style::kGold);
    glow->gameObject()->SetActive(false);
    glowObject = glow->gameObject();
    watcher = canvas->gameObject()->AddComponent<ResetHint>();
    watcher->hint = glowObject;
  }
  void FlipOntoItsRoof() {
    // Unhooked first: the hitch's roll stop would right it again.
    trolley->GetComponent<Trailer>()->Detach();
    trolley->SetActive(false);
    tractor->transform().SetPositionAndRotation(Pos() + eng::Vec3(0.f, 2.f, 0.f),
                                                tractor->transform().rotation() * eng::QuatFromEuler(eng::Vec3(0.f, 0.f, 180.f)));
  }
  bool Shown() const { return glowObject->activeSelf(); }

  eng::GameObject* glowObject = nullptr;
  ResetHint* watcher = nullptr;
};

TEST_F(Hint, ShowsThreeSecondsAfterTheTractorEndsUpOnItsRoof) {
  FlipOntoItsRoof();
  Seconds(1);
  ASSERT_TRUE(ResetHint::Flipped(*tractor));
  const eng::Vec3 lying = Pos();
  Seconds(1.8);
  EXPECT_FALSE(Shown());
  Seconds(0.4);
  EXPECT_TRUE(Shown());
  EXPECT_TRUE(watcher->showing);
  // It pulses: the glow changes size from frame to frame.
  auto* rect = glowObject->GetComponent<eng::ui::UIRect>();
  const eng::Vec2 a = rect->size();
  Seconds(0.3);
  EXPECT_NE(rect->size().x, a.x);
  // Nothing resets by itself.
  Seconds(10);
  EXPECT_TRUE(Shown());
  EXPECT_TRUE(ResetHint::Flipped(*tractor));
  EXPECT_LT(glm::length(Pos() - lying), 1.f);
  // Back on its wheels (the reset button's job): the hint goes.
  tractor->transform().SetPositionAndRotation(eng::Vec3(0.f, 0.6f, 0.f), eng::Quat(1.f, 0.f, 0.f, 0.f));
  Seconds(0.5);
  EXPECT_FALSE(Shown());
}

TEST_F(Hint, ShowsWhenStuckAgainstAWallWithTheThrottleHeld) {
  {
    auto scope = engine.Build();
    eng::GameObject* wall = engine.CreateObject("Wall");
    wall->transform().SetPosition(eng::Vec3(0.f, 2.f, 8.f));
    wall->AddComponent<eng::BoxCollider>()->size = eng::Vec3(20.f, 4.f, 1.f);
  }
  input().throttle = 1.f;
  Seconds(4);  // up against it by now
  EXPECT_LT(car->speed, 1.5f);
  EXPECT_GT(watcher->troubleTime, 0.5f);
  Seconds(3);
  EXPECT_TRUE(Shown());
  // Backing away from the wall: not stuck any more.
  input().throttle = -1.f;
  Seconds(1.5);
  EXPECT_FALSE(Shown());
}

TEST_F(Hint, StandingStillOrHeldOnItsSpotIsNoTrouble) {
  Seconds(6);  // parked, nothing pressed
  EXPECT_FALSE(Shown());
  tractor->GetComponent<eng::Rigidbody>()->SetKinematic(true);
  input().throttle = 1.f;  // held on a spot (the level's end): pressing gas is no trouble either
  Seconds(5);
  EXPECT_FALSE(Shown());
  EXPECT_FLOAT_EQ(watcher->troubleTime, 0.f);
}

TEST_F(Hint, WaitsOutAPause) {
  FlipOntoItsRoof();
  Seconds(2);
  engine.SetTimeScale(0.f);
  Seconds(5);
  EXPECT_FALSE(Shown()) << "paused time does not count";
  engine.SetTimeScale(1.f);
  Seconds(1.2);
  EXPECT_TRUE(Shown());
}

}  // namespace
}  // namespace svc
