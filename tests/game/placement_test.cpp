/*
 * Checks where the tractor is put for a saved level index and when its body is let go again. The
 * fixture lays out five spots along X and five attaching spots along Z, ten units apart, so the
 * position read back shows which index was used. Each test runs a frame before it places anything.
 * The timing tests then advance the clock to just before and just after a release.
 */
#include "engine/physics/components/rigidbody.h"
#include "game/vehicle/vehicle_manager.h"
#include "tests/game/game_test_support.h"

namespace game::testing {
namespace {

class PlacementTest : public GameTest {
 protected:
  PlacementTest() {
    // The expected index comes from Mode2UnlockLevels under this SceneValue; both are written
    // before the controller is created.
    eng::Prefs::SetInt("SceneValue", 2);
    eng::Prefs::SetInt("Mode2UnlockLevels", 3);
    gm = MakeController();
    auto scope = engine.Build();
    gm->Tracketer = engine.CreateObject("Tractor");
    tractorBody = gm->Tracketer->AddComponent<eng::Rigidbody>();
    // Without gravity the body cannot fall once it is released, so only placement moves it.
    tractorBody->useGravity = false;
    for (int i = 0; i < 5; ++i) {
      eng::GameObject* spot = engine.CreateObject("Spot" + std::to_string(i));
      // Spot 3, for example, stands at (30, 0, 0) with a yaw of 90 degrees.
      spot->transform().SetPositionAndRotation(eng::Vec3(10.f * i, 0.f, 0.f), eng::QuatFromEuler(eng::Vec3(0, 30.f * i, 0)));
      gm->Tracker_Poisiton.push_back(spot);
      eng::GameObject* attach = engine.CreateObject("Attach" + std::to_string(i));
      attach->transform().SetPosition(eng::Vec3(0.f, 0.f, 10.f * i));
      gm->Tracker_Poisiton_Attaching.push_back(attach);
    }
  }
  eng::Vec3 TractorAt() const { return gm->Tracketer->transform().position(); }
  GameManager* gm = nullptr;
  eng::Rigidbody* tractorBody = nullptr;
};

TEST_F(PlacementTest, SavedLevelPicksTheSpotResetReturns) {
  Frames(1);
  gm->Tracter_Position();
  EXPECT_EQ(gm->Trackter_Position, 3);
  EXPECT_NEAR(glm::length(TractorAt() - eng::Vec3(30.f, 0.f, 0.f)), 0.f, 1e-4f);
  EXPECT_NEAR(gm->Tracketer->transform().eulerAngles().y, 90.f, 1e-3f);
  // Moved off the spot first, so the check below passes only if the reset brings it back.
  gm->Tracketer->transform().SetPosition(eng::Vec3(-50.f, 0.f, -50.f));
  gm->ResetTracter_Position();
  EXPECT_NEAR(glm::length(TractorAt() - eng::Vec3(30.f, 0.f, 0.f)), 0.f, 1e-4f);
  EXPECT_TRUE(tractorBody->IsKinematic());
}

TEST_F(PlacementTest, ActiveTrollyPlacesLikeTracterPosition) {
  Frames(1);
  // All three arguments end at spot 3: the saved level picks the spot, not the argument.
  for (int arg : {-4, 0, 17}) {
    gm->Tracketer->transform().SetPosition(eng::Vec3(1.f, 2.f, 3.f));
    gm->ActiveTrolly(arg);
    EXPECT_NEAR(glm::length(TractorAt() - eng::Vec3(30.f, 0.f, 0.f)), 0.f, 1e-4f) << arg;
    EXPECT_TRUE(gm->Tracketer->activeSelf());
  }
}

TEST_F(PlacementTest, TwoQuickResetsReleaseAfterTheFirst) {
  Frames(1);
  gm->ResetTracter_Position();
  // The second reset comes at 0.25 s. The body is still held at 0.45 s and free at 0.55 s, so the
  // release counts from the first reset and the second does not extend it. The check at 1.05 s
  // shows that nothing freezes it again.
  Seconds(0.25);
  gm->ResetTracter_Position();
  Seconds(0.2);
  EXPECT_TRUE(tractorBody->IsKinematic());
  Seconds(0.1);
  EXPECT_FALSE(tractorBody->IsKinematic());
  Seconds(0.5);
  EXPECT_FALSE(tractorBody->IsKinematic());
}

TEST_F(PlacementTest, AttachingSpotFreezesForHalfASecond) {
  Frames(1);
  gm->Tracter_Position();
  gm->Tracter_Attaching_Trolly();
  // Index 3 again, but from the attaching list, hence 30 along Z instead of X.
  EXPECT_NEAR(glm::length(TractorAt() - eng::Vec3(0.f, 0.f, 30.f)), 0.f, 1e-4f);
  EXPECT_TRUE(tractorBody->IsKinematic());
  Seconds(0.55);
  EXPECT_FALSE(tractorBody->IsKinematic());
}

TEST_F(PlacementTest, DummySpotFreezesUntilReleased) {
  Frames(1);
  eng::GameObject* dummy = engine.CreateObject("Dummy");
  dummy->transform().SetPosition(eng::Vec3(5.f, 1.f, 5.f));
  gm->Tracter_Dummy_Position(dummy);
  EXPECT_TRUE(tractorBody->IsKinematic());
  // Well past the half second of the other placements: this freeze has no timer.
  Seconds(3);
  EXPECT_TRUE(tractorBody->IsKinematic());
  // This call clears the kinematic flag, whatever its name suggests.
  gm->TracterKinematicTrue();
  EXPECT_FALSE(tractorBody->IsKinematic());
}

TEST_F(PlacementTest, IndexPastTheSpotsUsesTheLastAndWarns) {
  // Replaces the fixture's 3 before the first frame. With five spots the last index is 4, so 9
  // lands at x = 40.
  eng::Prefs::SetInt("Mode2UnlockLevels", 9);
  Frames(1);
  gm->Tracter_Position();
  EXPECT_NEAR(glm::length(TractorAt() - eng::Vec3(40.f, 0.f, 0.f)), 0.f, 1e-4f);
  EXPECT_EQ(LogLines("is past the last entry of Tracker_Poisiton"), 1);
  // With no spots at all the tractor stays where it is, and a different message is logged.
  gm->Tracker_Poisiton.clear();
  gm->Tracketer->transform().SetPosition(eng::Vec3(1.f, 1.f, 1.f));
  gm->Tracter_Position();
  EXPECT_NEAR(glm::length(TractorAt() - eng::Vec3(1.f, 1.f, 1.f)), 0.f, 1e-4f);
  EXPECT_EQ(LogLines("has no spot for level index 9"), 1);
}

TEST_F(PlacementTest, NegativeIndexUsesTheFirstSpotAndWarns) {
  eng::Prefs::SetInt("Mode2UnlockLevels", -4);
  Frames(1);
  gm->Tracketer->transform().SetPosition(eng::Vec3(1.f, 1.f, 1.f));
  gm->Tracter_Position();
  EXPECT_NEAR(glm::length(TractorAt() - eng::Vec3(0.f, 0.f, 0.f)), 0.f, 1e-4f);
  EXPECT_EQ(LogLines("Level index -4 is negative; using the first spot of Tracker_Poisiton"), 1);
  // The reset must fall back to the first spot as well, so the tractor is moved off the origin
  // again.
  gm->Tracketer->transform().SetPosition(eng::Vec3(1.f, 1.f, 1.f));
  gm->ResetTracter_Position();
  EXPECT_NEAR(glm::length(TractorAt() - eng::Vec3(0.f, 0.f, 0.f)), 0.f, 1e-4f);
}

TEST_F(PlacementTest, MotionStopHoldsThenReleasesEveryRecord) {
  eng::Rigidbody* otherBody = nullptr;
  {
    auto scope = engine.Build();
    auto* vm = engine.CreateObject("VehicleManager")->AddComponent<VehicleManager>();
    eng::GameObject* other = engine.CreateObject("Other");
    otherBody = other->AddComponent<eng::Rigidbody>();
    // Starts kinematic, so the release is seen to clear the flag on a body that was held
    // beforehand.
    otherBody->isKinematic = true;
    PlayerData a, b;
    a.Car = gm->Tracketer;
    b.Car = other;
    vm->Car_Data = {a, b};
  }
  Frames(1);
  gm->Vehicle_MotionStop();
  EXPECT_FLOAT_EQ(tractorBody->GetDrag(), 50.f);
  // The hold lasts about two seconds: drag is still 50 at 1.9 s and down to 0.1 at 2.1 s, for both
  // records.
  Seconds(1.9);
  EXPECT_FLOAT_EQ(tractorBody->GetDrag(), 50.f);
  EXPECT_TRUE(otherBody->IsKinematic());
  Seconds(0.2);
  EXPECT_FLOAT_EQ(tractorBody->GetDrag(), 0.1f);
  EXPECT_FLOAT_EQ(otherBody->GetDrag(), 0.1f);
  EXPECT_FALSE(otherBody->IsKinematic());
}

}  // namespace
}  // namespace game::testing
