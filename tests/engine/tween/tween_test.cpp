/*
 * Runs tweens on a real Engine in steps of 1/60 s and reads the result from the transforms, so
 * both the timing and the hookup to the frame loop are tested. The cases cover landing, pausing,
 * killing, parents, destroyed targets and a start in the middle of a frame. Option lists give the
 * ease, unscaled, local and the callback, in that order.
 */
#include <gtest/gtest.h>

#include "engine/tween/tween.h"

namespace eng::tween {
namespace {

class TweenTest : public ::testing::Test {
 protected:
  TweenTest() {
    log::SetStderrLevel(LogLevel::Off);
    go = engine.CreateObject("mover");
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine.Frame(1.0 / 60.0);
  }
  Engine engine;
  // Must stay below engine: members are initialised in the order they are declared, and this one
  // is bound from it.
  Tweens& tweens = Tweens::Of(engine);
  GameObject* go = nullptr;
};

TEST(EaseTest, CurvesGoZeroToOneInOutQuadSymmetric) {
  for (Ease e : {Ease::Linear, Ease::InQuad, Ease::OutQuad, Ease::InOutQuad, Ease::OutBack}) {
    EXPECT_FLOAT_EQ(Evaluate(e, 0.f), 0.f);
    EXPECT_NEAR(Evaluate(e, 1.f), 1.f, 1e-6f);
  }
  EXPECT_FLOAT_EQ(Evaluate(Ease::InOutQuad, 0.5f), 0.5f);
  // The curve mirrors about its middle, so values at 0.25 and 0.75 add up to 1, as 0.125 and 0.875
  // do.
  EXPECT_FLOAT_EQ(Evaluate(Ease::InOutQuad, 0.25f), 1.f - Evaluate(Ease::InOutQuad, 0.75f));
  EXPECT_LT(Evaluate(Ease::InOutQuad, 0.1f), 0.1f) << "slow start";
}

TEST_F(TweenTest, MoveReachesTargetAndCallsBackOnce) {
  int done = 0;
  tweens.Move(go, Vec3(6, 0, 0), 1.f, {Ease::Linear, false, false, [&] { ++done; }});
  Frames(30);
  // Half of 60 frames gives 3. One frame is worth 6 / 60 = 0.1, so the tolerance forgives being
  // one frame off.
  EXPECT_NEAR(go->transform().position().x, 3.f, 0.11f);
  EXPECT_EQ(done, 0);
  // 61 frames in all, one spare in case the summed steps fall just short of 1 s.
  Frames(31);
  EXPECT_FLOAT_EQ(go->transform().position().x, 6.f);
  EXPECT_EQ(done, 1);
  Frames(5);
  EXPECT_EQ(done, 1);
  EXPECT_EQ(tweens.count(), 0u);
}

TEST_F(TweenTest, ScaledStopWhilePausedUnscaledRunOn) {
  GameObject* other = engine.CreateObject("other");
  tweens.Move(go, Vec3(1, 0, 0), 1.f);
  tweens.Move(other, Vec3(1, 0, 0), 1.f, {Ease::Linear, true, false, {}});
  engine.SetTimeScale(0.f);
  Frames(30);
  EXPECT_FLOAT_EQ(go->transform().position().x, 0.f);
  // 30 frames are 0.5 s, so about 0.5 is expected.
  EXPECT_GT(other->transform().position().x, 0.4f);
}

TEST_F(TweenTest, KillStopsWithoutCallbackUnlessComplete) {
  int done = 0;
  tweens.Move(go, Vec3(0, 0, 10), 1.f, {Ease::Linear, false, false, [&] { ++done; }});
  Frames(10);
  tweens.Kill(go);
  const float z = go->transform().position().z;
  Frames(60);
  EXPECT_FLOAT_EQ(go->transform().position().z, z);
  EXPECT_EQ(done, 0);
  tweens.Move(go, Vec3(0, 0, 10), 1.f, {Ease::Linear, false, false, [&] { ++done; }});
  // No frame has run since Move, so both the jump to the target and the callback must come from
  // Kill itself.
  tweens.Kill(go, /*complete=*/true);
  EXPECT_FLOAT_EQ(go->transform().position().z, 10.f);
  EXPECT_EQ(done, 1);
}

TEST_F(TweenTest, RotateGoesTheShortWayLocalMovesInParent) {
  GameObject* parent = engine.CreateObject("parent");
  parent->transform().SetPosition(Vec3(100, 0, 0));
  go->SetParent(parent, false);
  tweens.Move(go, Vec3(0, 5, 0), 0.5f, {Ease::Linear, false, /*local=*/true, {}});
  tweens.Rotate(go, QuatFromEuler(Vec3(0, 350, 0)), 0.5f, {Ease::Linear, false, true, {}});
  Frames(15);
  // Halfway from 0 to 350 degrees the short way is -5 degrees (355).
  EXPECT_NEAR(go->transform().localEulerAngles().y, 355.f, 0.5f);
  Frames(20);
  // The target (0, 5, 0) is relative to the parent at x = 100, so in the world it is (100, 5, 0).
  EXPECT_NEAR(go->transform().position().x, 100.f, 1e-4f);
  EXPECT_NEAR(go->transform().position().y, 5.f, 1e-4f);
}

TEST_F(TweenTest, DestroyedTargetEndsItsTweenSilently) {
  int done = 0;
  tweens.Move(go, Vec3(1, 1, 1), 1.f, {Ease::Linear, false, false, [&] { ++done; }});
  engine.Destroy(go);
  // Longer than the 60 frames of the tween, so a callback that survived the target would have
  // fired by now.
  Frames(90);
  EXPECT_EQ(done, 0);
  EXPECT_EQ(tweens.count(), 0u);
}

// Started inside a frame (as a routine or a button would), a tween has had
// none of that frame's time: it lands exactly its duration later.
TEST_F(TweenTest, StartedMidFrameLandsAfterItsDuration) {
  for (bool unscaled : {false, true}) {
    // The first pass leaves the object at the target; the second has to start from the origin
    // again.
    go->transform().SetPosition(Vec3(0.f));
    int done = 0, frames = 0;
    bool start = true;
    // The limit ends the loop if the callback never comes.
    while (done == 0 && frames < 200) {
      engine.Frame(1.0 / 60.0, [&] {
        if (!start) return;
        // Later frames run this same lambda, and the flag keeps them from starting another tween.
        start = false;
        tweens.Move(go, Vec3(1, 0, 0), 1.f, {Ease::Linear, unscaled, false, [&] { ++done; }});
      });
      ++frames;
    }
    // Started in the render of frame 1; landed 60 frames (1 s) later.
    EXPECT_EQ(frames, 61) << (unscaled ? "unscaled" : "scaled");
  }
}

}  // namespace
}  // namespace eng::tween
