// The first-play tutorial in the first forest level: after the intro fly-over
// the gameplay buttons come back one at a time with a pointing hand.
#include "content/gameplay/objective_ui.h"
#include "engine/physics/components/rigidbody.h"
#include "game/level/level_manager.h"
#include "game/vehicle/vehicle_manager.h"
#include "tests/game/scene_test_support.h"

namespace game::testing {
namespace {

using content::TutorialButton;

// Tests move through the tutorial in two ways: Tap presses the real button and so covers its
// wiring, while direct calls to the manager jump to a step. The state is then read back as lists
// of active slots, so an extra button or hand fails as surely as a missing one.
class TutorialTest : public SceneTest {
 protected:
  // The first forest level on a first run, past the 3 s fly-over.
  void StartTutorial() {
    Play(content::kFarmingForest, 0, /*tutorialDone=*/false);
    // A failed ASSERT leaves only this helper; the calling test goes on.
    ASSERT_TRUE(LevelManager::Instance->CutScene->activeSelf());
    Seconds(3.1);
    ASSERT_FALSE(LevelManager::Instance->CutScene->activeSelf());
  }
  bool Button(int i) { return gm().AllGamePlayButtons[static_cast<std::size_t>(i)]->activeSelf(); }
  // Reads the hand's own flag, not whether it can be seen: a hand may be switched on under a
  // hidden button.
  bool Hand(int i) { return gm().AnimatedHand[static_cast<std::size_t>(i)]->activeSelf(); }
  std::vector<int> ShownButtons() {
    std::vector<int> out;
    for (int i = 0; i < static_cast<int>(gm().AllGamePlayButtons.size()); ++i) {
      if (Button(i)) out.push_back(i);
    }
    return out;
  }
  std::vector<int> ShownHands() {
    std::vector<int> out;
    for (int i = 0; i < static_cast<int>(gm().AnimatedHand.size()); ++i) {
      if (Hand(i)) out.push_back(i);
    }
    return out;
  }
  void Tap(int i) { gm().AllGamePlayButtons[static_cast<std::size_t>(i)]->GetComponent<eng::ui::Button>()->Press(); }
  // The vehicle is held by making its body kinematic, so physics does not move it until the
  // tutorial ends.
  bool TractorHeld() { return gm().Tracketer->GetComponent<eng::Rigidbody>()->IsKinematic(); }
};

TEST_F(TutorialTest, ButtonsAndHandsComeInPairs) {
  Play(content::kFarmingForest, 0);
  ASSERT_EQ(gm().AllGamePlayButtons.size(), static_cast<std::size_t>(content::kTutorialButtonCount));
  ASSERT_EQ(gm().AnimatedHand.size(), gm().AllGamePlayButtons.size());
  for (std::size_t i = 0; i < gm().AnimatedHand.size(); ++i) {
    // Hand i sits on button i, so it is seen only with it.
    EXPECT_TRUE(gm().AnimatedHand[i]->IsChildOf(gm().AllGamePlayButtons[i].get())) << i;
  }
}

TEST_F(TutorialTest, WalksThroughTheButtonsToTheEndAndIsSaved) {
  StartTutorial();
  // Comparing whole lists shows that the step hid every other button, not just that it showed this
  // one.
  EXPECT_EQ(ShownButtons(), std::vector<int>{content::kHintSlot});
  EXPECT_EQ(ShownHands(), std::vector<int>{content::kHintSlot});
  EXPECT_TRUE(TractorHeld());
  Tap(content::kHintSlot);
  EXPECT_EQ(ShownButtons(), std::vector<int>{content::kControlsSlot});
  EXPECT_EQ(ShownHands(), std::vector<int>{content::kControlsSlot});
  Tap(content::kControlsSlot);
  // Step 2 brings every button back, the hand on the next-car button.
  EXPECT_EQ(ShownButtons().size(), gm().AllGamePlayButtons.size());
  EXPECT_EQ(ShownHands(), std::vector<int>{content::kNextCarSlot});
  // Six presses take the car index from 0 to 6 without leaving the step. The seventh wraps it to 0
  // and moves on to the driving controls.
  for (int press = 1; press <= 6; ++press) Tap(content::kNextCarSlot);
  EXPECT_EQ(ShownHands(), std::vector<int>{content::kNextCarSlot});
  EXPECT_EQ(gm().Cars, 6);
  Tap(content::kNextCarSlot);
  EXPECT_EQ(gm().Cars, 0);
  EXPECT_EQ(ShownButtons(), (std::vector<int>{content::kGasSlot, content::kBrakeSlot, content::kSteerButtonsSlot,
                                              content::kSteeringWheelSlot}));
  EXPECT_EQ(ShownHands(), std::vector<int>{content::kGasSlot});
  Tap(content::kGasSlot);
  EXPECT_EQ(ShownButtons().size(), gm().AllGamePlayButtons.size());
  EXPECT_TRUE(ShownHands().empty());
  EXPECT_FALSE(TractorHeld());
  // The stored 1 marks the tutorial as done.
  EXPECT_EQ(eng::Prefs::GetInt("Tutorial", 0), 1);
  EXPECT_TRUE(LevelManager::Instance->isTimerRunning);
  EXPECT_NEAR(LevelManager::Instance->remainingTime, 60.f, 0.05f) << "the level starts afresh";
  // Finished: the steps do nothing any more.
  Tap(content::kHintSlot);
  // A direct call to step 1 would hide all buttons but one if the tutorial were still running, so
  // this covers callers other than the buttons.
  gm().TutorialManager(1);
  EXPECT_EQ(ShownButtons().size(), gm().AllGamePlayButtons.size());
  EXPECT_TRUE(ShownHands().empty());
}

TEST_F(TutorialTest, EverySeventhNextCarPressMovesOn) {
  StartTutorial();
  gm().TutorialManager(2);
  // Two full rounds: presses 7 and 14 move on, which shows that the count wraps and does not fire
  // just once.
  for (int press = 1; press <= 14; ++press) {
    gm().NextCarChangeTutorial();
    const bool seventh = press % 7 == 0;
    EXPECT_EQ(Hand(content::kGasSlot), seventh) << press;
    if (seventh) {
      EXPECT_EQ(gm().Cars, 0) << press;
      EXPECT_TRUE(Button(13) && Button(14) && Button(15)) << press;
      // Going back to step 2 takes the hand off the gas button, so the next six presses can be
      // checked for its absence.
      gm().TutorialManager(2);
    }
  }
}

TEST_F(TutorialTest, StepTwoShowsEveryButton) {
  StartTutorial();
  gm().TutorialManager(2);
  EXPECT_EQ(ShownButtons().size(), gm().AllGamePlayButtons.size());
  // The step number is also the index of the hand it shows.
  EXPECT_EQ(ShownHands(), std::vector<int>{2});
}

TEST_F(TutorialTest, TheCountdownWaitsWhileTheTutorialShows) {
  StartTutorial();
  const float left = LevelManager::Instance->remainingTime;
  // Longer than the level's 60 s, so a countdown that kept running would have failed the level by
  // now.
  Seconds(70.0);
  EXPECT_FLOAT_EQ(LevelManager::Instance->remainingTime, left);
  EXPECT_FALSE(gm().LevelFail->activeSelf()) << "a slow first read does not lose the level";
}

TEST_F(TutorialTest, WithoutAVehicleManagerTheEndIsNotSaved) {
  StartTutorial();
  engine.Destroy(gm().vehicleManager->gameObject());
  // The destruction has to take effect before the tutorial is ended, so that the end finds no
  // vehicle manager.
  Frames(1);
  gm().OFFGamePlayTutorial();
  // The hands are hidden even so; only the stored mark is left out, and the tutorial would show
  // again on the next run.
  EXPECT_TRUE(ShownHands().empty());
  EXPECT_EQ(eng::Prefs::GetInt("Tutorial", 0), 0);
}

TEST_F(TutorialTest, StepPastTheButtonsIsLogged) {
  StartTutorial();
  // The guard catches the exception of the bad index and turns it into a log line, so the test can
  // count it and does not end here.
  engine.Guarded(&gm(), "TutorialManager", [&] { gm().TutorialManager(40); });
  EXPECT_EQ(LogLines("IndexOutOfRange"), 1);
}

TEST_F(TutorialTest, FinishedLeavesOnlyTheFlyOver) {
  Play(content::kFarmingForest, 0, /*tutorialDone=*/true);
  EXPECT_TRUE(LevelManager::Instance->CutScene->activeSelf());
  // Just past the 3 s fly-over; from here the buttons are back together, with no step in between.
  Seconds(3.1);
  EXPECT_EQ(ShownButtons().size(), gm().AllGamePlayButtons.size());
  EXPECT_TRUE(ShownHands().empty());
  EXPECT_TRUE(gm().RccCanvas->activeSelf());
}

}  // namespace
}  // namespace game::testing
