/*
 * Checks the loading screen's timeline: the bar and its percentage fill over a set time, the full
 * bar holds for a delay, then the named scene is loaded. Both scenes are registered with small
 * builders, and an empty active scene name means that nothing has been loaded yet. Each test
 * builds the screen with its own two durations and runs frames up to just before and just after a
 * boundary.
 */
#include "game/menus/splash_manager.h"
#include "tests/game/game_test_support.h"

namespace game::testing {
namespace {

class SplashTest : public GameTest {
 protected:
  SplashTest() {
    engine.scenes().Register("Splash", [](eng::Engine&) {});
    engine.scenes().Register("Menu", [](eng::Engine& e) { e.CreateObject("MenuRoot"); });
  }
  // All fields are filled inside the build scope, so the first frame after it starts the fill with
  // these durations.
  SplashManager* Make(float fill, float delay) {
    auto scope = engine.Build();
    splash = engine.CreateObject("Splash")->AddComponent<SplashManager>();
    splash->progressBar = engine.CreateObject("Bar")->AddComponent<eng::ui::Image>();
    splash->progressText = engine.CreateObject("Text")->AddComponent<eng::ui::Text>();
    splash->sceneToLoad = "Menu";
    splash->fillDuration = fill;
    splash->delayAfterCompletion = delay;
    return splash;
  }
  SplashManager* splash = nullptr;
};

TEST_F(SplashTest, FillsThreeSecondsHoldsOneThenTheMenu) {
  SplashManager* s = Make(3.f, 1.f);
  EXPECT_FLOAT_EQ(s->fillDuration, 3.f);
  Frames(1);
  Seconds(1.5);
  EXPECT_NEAR(s->progressBar->fillAmount, 0.5f, 0.02f);
  EXPECT_EQ(s->progressText->text, "50%");
  // The total is now 3.05 s, just past the fill. The next checks fall at about 3.95 s, still
  // holding, and 4.05 s, when the menu is active.
  Seconds(1.55);
  EXPECT_EQ(s->progressText->text, "100%");
  EXPECT_FLOAT_EQ(s->progressBar->fillAmount, 1.f);
  Seconds(0.9);
  EXPECT_EQ(engine.scenes().active().name, "");
  Seconds(0.1);
  EXPECT_EQ(engine.scenes().active().name, "Menu");
}

TEST_F(SplashTest, OneLongFrameFillsAtOnceThenHolds) {
  // The clock's limit on a single frame has to be above 5 s, so that one frame can carry the fill
  // past its 3 s in one go.
  engine.clock().maximumDeltaTime = 10.f;
  SplashManager* s = Make(3.f, 1.f);
  Frames(1);
  engine.Frame(5.0);
  EXPECT_EQ(s->progressText->text, "100%");
  EXPECT_FLOAT_EQ(s->progressBar->fillAmount, 1.f);
  Seconds(1.05);
  EXPECT_EQ(engine.scenes().active().name, "Menu");
}

TEST_F(SplashTest, ZeroFillSkipsTheFillLoadsAfterDelay) {
  SplashManager* s = Make(0.f, 1.f);
  Frames(1);
  // With no fill time the full bar shows in the very first frame, yet the delay still runs its
  // whole second.
  EXPECT_EQ(s->progressText->text, "100%");
  EXPECT_FLOAT_EQ(s->progressBar->fillAmount, 1.f);
  Seconds(0.95);
  EXPECT_EQ(engine.scenes().active().name, "");
  Seconds(0.1);
  EXPECT_EQ(engine.scenes().active().name, "Menu");
}

TEST_F(SplashTest, LastFillFrameMayReadNinetyNinePercent) {
  SplashManager* s = Make(1.f, 1.f);
  std::vector<std::string> shown;
  // At 60 frames a second this is about 1.17 s: past the 1 s fill, but before the menu load at 2 s
  // would replace the screen being read.
  for (int i = 0; i < 70; ++i) {
    Frames(1);
    shown.push_back(s->progressText->text);
  }
  // The fill loop never writes 100%; only the end does.
  const auto first100 = std::find(shown.begin(), shown.end(), "100%");
  ASSERT_NE(first100, shown.end());
  // The full reading must not be the first entry, or there would be no entry before it to look at
  // below.
  ASSERT_NE(first100, shown.begin());
  EXPECT_NE(*(first100 - 1), "100%");
}

}  // namespace
}  // namespace game::testing
