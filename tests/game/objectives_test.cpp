// Objective messages, hints, the target arrow and the follow-up objective of
// GameManager, on the real forest scene.
#include "engine/physics/components/rigidbody.h"
#include "game/ads/max_ads_manager.h"
#include "game/level/level_manager.h"
#include "game/sound/sound_manager.h"
#include "services/arrows/target_arrows.h"
#include "tests/game/scene_test_support.h"

namespace game::testing {
namespace {

using Kind = eng::audio::RecordingBackend::Event::Kind;

// The length matters: one second of waiting plus 40 * 0.05 s of typing makes the three seconds the
// timing tests count on.
const std::string kForty = "Bring the hay bales to the old red barn!";  // 40 characters

// Runs on the real forest level, whose own opening message would get in the way. PlayQuietLevel
// waits it out first, so that a test's message is the one being typed.
class ObjectivesTest : public SceneTest {
 protected:
  // The second forest level, once its own opening message has typed out.
  void PlayQuietLevel() {
    Play(content::kFarmingForest, 1);
    // The opening text has 32 characters and is finished well within this wait.
    Seconds(6.0);
    ASSERT_TRUE(gm().OkBtn->activeSelf());
    // Hidden by hand, so a visible button later means that the tested message has ended.
    gm().OkBtn->SetActive(false);
  }
  // Counts since the recorder began, including sounds of the opening message, so tests compare
  // with a count taken beforehand.
  int Starts(std::string_view clip) const {
    int n = 0;
    for (const auto& e : recorder->events()) n += e.kind == Kind::Start && e.clip == clip;
    return n;
  }
  const std::string& Shown() { return gm().ObjectiveDescription->text; }
  // The tractor is kinematic while the objective is up, which keeps it from being moved by physics
  // until the message is closed.
  bool TractorHeld() { return gm().Tracketer->GetComponent<eng::Rigidbody>()->IsKinematic(); }
};

// Until OK is pressed the tractor is held and the driving controls are hidden; closing reverses
// both. With no ad service the close still goes through and logs the skipped advert.
TEST_F(ObjectivesTest, LevelOpensWithItsObjective) {
  Play(content::kFarmingForest, 1);
  EXPECT_TRUE(TractorHeld());
  EXPECT_FALSE(gm().RccCanvas->activeSelf());
  EXPECT_EQ(gm().hint_Text->text, "Slow down before the crossing and turn right.");
  svc::TargetArrowRegistry* arrows = svc::TargetArrowRegistry::Instance.get();
  ASSERT_NE(arrows, nullptr);
  ASSERT_EQ(arrows->indicatorCount(), 1);
  EXPECT_EQ(arrows->indicators()[0].target->name(), "Goal2");
  EXPECT_EQ(arrows->indicators()[0].kind, svc::IndicatorKind::Waypoint);
  Seconds(4.0);
  EXPECT_EQ(Shown(), "Take the load to the east field.");
  gm().OkBtn->GetComponent<eng::ui::Button>()->Press();
  EXPECT_FALSE(TractorHeld());
  EXPECT_TRUE(gm().RccCanvas->activeSelf());
  EXPECT_FALSE(gm().ObjectivePanel->activeSelf());
  EXPECT_EQ(LogLines("ObjectiveClose: no ad service, interstitial skipped"), 1);
  EXPECT_TRUE(svc::Analytics::Logged("ObjectiveClose"));
}

TEST_F(ObjectivesTest, ClosingAsksTheAdServiceWhenThereIsOne) {
  PlayQuietLevel();
  // The service as the ad work registers it.
  MaxAdsManager::instance = engine.CreateObject("Ads")->AddComponent<MaxAdsManager>();
  Frames(1);
  ASSERT_TRUE(MaxAdsManager::instance);
  // Taken after the service has started, so the one extra line comes from closing the objective.
  const int asked = LogLines("MaxAdsManager");
  gm().ObjectiveClose();
  EXPECT_EQ(LogLines("MaxAdsManager"), asked + 1) << "the interstitial request reached the service";
  EXPECT_EQ(LogLines("interstitial skipped"), 0);
  // The instance is static, so the service is removed here and does not reach later tests.
  engine.Destroy(MaxAdsManager::instance->gameObject());
  Frames(1);
}

// Follows the timing step by step: silence for one second, then the panel, the greeting and the
// first letter together, then a letter every 0.05 s with its own key sound. OK appears after the
// last letter, at about 3 s.
TEST_F(ObjectivesTest, FortyCharactersTakeThreeSeconds) {
  PlayQuietLevel();
  ASSERT_EQ(kForty.size(), 40u);
  const int greetings = Starts("pop");
  const int keys = Starts("typing");
  gm().DeliverMsg(kForty);
  Seconds(0.98);
  EXPECT_EQ(Starts("pop"), greetings) << "nothing in the first second";
  Frames(2);
  EXPECT_TRUE(gm().ObjectivePanel->activeSelf());
  EXPECT_EQ(Starts("pop"), greetings + 1);
  EXPECT_EQ(Shown(), "B");
  Seconds(1.95);
  EXPECT_FALSE(gm().OkBtn->activeSelf());
  Frames(3);
  EXPECT_TRUE(gm().OkBtn->activeSelf());
  EXPECT_EQ(Shown(), kForty);
  EXPECT_EQ(Starts("typing"), keys + 40);
}

// The delay used is max(timeLapse, 0.05). Ten letters therefore end at 1.5 s for the first three
// rows and at 2 s for 0.1; the checks look 0.04 s before and 0.02 s after that.
TEST_F(ObjectivesTest, DelayIsNeverBelowFiveHundredths) {
  const struct {
    float timeLapse;
    float perCharacter;
  } cases[] = {{-1.f, 0.05f}, {0.f, 0.05f}, {0.02f, 0.05f}, {0.1f, 0.1f}};
  for (const auto& c : cases) {
    PlayQuietLevel();
    gm().timeLapse = c.timeLapse;
    gm().DeliverMsg("abcdefghij");
    Seconds(1.0 + 10 * c.perCharacter - 0.04);
    EXPECT_FALSE(gm().OkBtn->activeSelf()) << c.timeLapse;
    Seconds(0.06);
    EXPECT_TRUE(gm().OkBtn->activeSelf()) << c.timeLapse;
  }
}

// The second message comes half a second into the typing and is dropped, not queued: the last wait
// would be long enough for it to show.
TEST_F(ObjectivesTest, SecondMessageWhileTypingRefused) {
  PlayQuietLevel();
  gm().DeliverMsg(kForty);
  Seconds(1.5);
  gm().DeliverMsg("Forget the hay.");
  EXPECT_EQ(LogLines("Another message is currently being displayed."), 1);
  Seconds(2.0);
  EXPECT_EQ(Shown(), kForty);
  Seconds(2.0);
  EXPECT_EQ(Shown(), kForty);
}

// Typing has not begun at 0.5 s, so the newer message takes over without a log line. At 3.5 s the
// first one would have been complete, so it was really cancelled.
TEST_F(ObjectivesTest, FirstSecondMessageReplaced) {
  PlayQuietLevel();
  gm().DeliverMsg(kForty);
  Seconds(0.5);
  gm().DeliverMsg("Now the silo.");
  Seconds(3.0);
  EXPECT_EQ(Shown(), "Now the silo.");
  EXPECT_EQ(LogLines("Another message is currently being displayed."), 0);
}

TEST_F(ObjectivesTest, EmptyMessageShowsOkAfterASecond) {
  PlayQuietLevel();
  // The opening message left the panel up; hiding it shows that an empty text opens it too.
  gm().ObjectivePanel->SetActive(false);
  const int greetings = Starts("pop");
  gm().DeliverMsg("");
  Seconds(1.02);
  EXPECT_TRUE(gm().ObjectivePanel->activeSelf());
  EXPECT_TRUE(gm().OkBtn->activeSelf());
  EXPECT_EQ(Shown(), "");
  EXPECT_EQ(Starts("pop"), greetings + 1);
}

// Closing hides the panel but does not stop the typing, which ends at 3 s as planned. The running
// flag is lowered there, and a new message would be refused before that.
TEST_F(ObjectivesTest, ClosingWhileTypingTypesOn) {
  PlayQuietLevel();
  gm().DeliverMsg(kForty);
  Seconds(1.5);
  gm().ObjectiveClose();
  EXPECT_FALSE(gm().ObjectivePanel->activeSelf());
  Seconds(2.0);
  EXPECT_EQ(Shown(), kForty);
  // The flag came down at the end: the next message is taken.
  gm().DeliverMsg("Next!");
  Seconds(1.5);
  EXPECT_EQ(Shown(), "Next!");
}

// The running flag is static, so leaving a scene in the middle of a message could block every
// message of the next one. Loading has to lower it.
TEST_F(ObjectivesTest, NextSceneIsNotSilenced) {
  PlayQuietLevel();
  gm().DeliverMsg(kForty);
  Seconds(1.5);
  ASSERT_TRUE(GameManager::isMessageRunning);
  engine.scenes().Load(content::kFarmingForest);
  Frames(1);
  EXPECT_FALSE(GameManager::isMessageRunning);
  // The new scene's level message types as usual.
  Seconds(5.0);
  EXPECT_EQ(Shown(), "Take the load to the east field.");
  EXPECT_EQ(LogLines("Another message is currently being displayed."), 0);
}

// The loading panel stays for five seconds, then gives way to the objective. The text has 50
// characters, so it needs 1 + 50 * 0.05 = 3.5 s more.
TEST_F(ObjectivesTest, FollowUpObjectiveFiveSecondsLater) {
  PlayQuietLevel();
  gm().LoadingPanel->SetActive(true);
  gm().ObjectivePanel->SetActive(false);
  gm().DelayforNextObjective();
  Seconds(4.9);
  EXPECT_TRUE(gm().LoadingPanel->activeSelf());
  Seconds(0.15);
  EXPECT_FALSE(gm().LoadingPanel->activeSelf());
  EXPECT_TRUE(gm().ObjectivePanel->activeSelf());
  EXPECT_EQ(gm().hint_Text->text, "Great work! Let's discover more exciting missions!");
  Seconds(1.0 + 50 * 0.05);
  EXPECT_EQ(Shown(), "Great work! Let's discover more exciting missions!");
}

// A new target replaces the old one, so the count stays at 1. A null target removes the arrow and
// is logged, and without a registry the call does nothing.
TEST_F(ObjectivesTest, OneArrowSkippedWithoutRegistry) {
  PlayQuietLevel();
  svc::TargetArrowRegistry* arrows = svc::TargetArrowRegistry::Instance.get();
  eng::GameObject* barn = engine.CreateObject("Barn");
  eng::GameObject* silo = engine.CreateObject("Silo");
  gm().SetDirectionIndicator(barn);
  gm().SetDirectionIndicator(silo);
  ASSERT_EQ(arrows->indicatorCount(), 1);
  EXPECT_EQ(arrows->indicators()[0].target.get(), silo);
  gm().SetDirectionIndicator(nullptr);
  EXPECT_EQ(arrows->indicatorCount(), 0);
  EXPECT_EQ(LogLines("an indicator needs a target"), 1);
  engine.Destroy(arrows->gameObject());
  Frames(1);
  gm().SetDirectionIndicator(barn);  // no registry: nothing, no failure
  EXPECT_EQ(LogLines("NullReference"), 0);
}

TEST_F(ObjectivesTest, HintGirlSoundAndTheNoEffectOperations) {
  PlayQuietLevel();
  gm().Set_Hint("Mind the ditch.");
  EXPECT_EQ(gm().hint_Text->text, "Mind the ditch.");
  const int greetings = Starts("pop");
  gm().GirlSound();
  EXPECT_EQ(Starts("pop"), greetings + 1);
  const std::size_t events = svc::Analytics::Events().size();
  // These two calls must change nothing: the arrow set by the level stays and no event is added.
  gm().Clear_Indicator();
  gm().ActivateRccTutorial();
  EXPECT_EQ(svc::TargetArrowRegistry::Instance->indicatorCount(), 1);
  EXPECT_EQ(svc::Analytics::Events().size(), events);
}

// Plays six levels in both timed scenes. Six seconds give each opening message time to start, so
// an empty text means that the level has none.
TEST_F(ObjectivesTest, EveryTimedLevelHasItsTexts) {
  for (const char* scene : {content::kFarmingForest, content::kDesert}) {
    for (int level = 0; level < 6; ++level) {
      Play(scene, level);
      Seconds(6.0);
      EXPECT_FALSE(Shown().empty()) << scene << " level " << level + 1;
      EXPECT_FALSE(gm().hint_Text->text.empty()) << scene << " level " << level + 1;
      EXPECT_EQ(svc::TargetArrowRegistry::Instance->indicatorCount(), 1) << scene << " level " << level + 1;
    }
  }
}

}  // namespace
}  // namespace game::testing
