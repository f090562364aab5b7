/*
 * Builds a small menu and steers it with a FocusNavigator as a gamepad would, checking which
 * widget has the focus and what a press does. Clicks reach a probe, and the tests read them back
 * from the journal. The navigator is not told when widgets are hidden, covered or destroyed; the
 * tests change the scene and then call Refresh, Move or Press, which must notice. Layout is
 * computed afresh whenever targets are listed.
 */
#include "engine/ui/focus_navigation.h"

#include "tests/engine/ui/ui_test_support.h"

namespace eng::ui::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Two rows of buttons (Play and Shop above, Settings and Quit below), a pedal
// that only holds, a slider under them and a covering panel that starts hidden.
class FocusTest : public UiTest {
 protected:
  void SetUp() override {
    probe = AddProbe();
    play = Clicks(ButtonAt(canvas, "Play", {400, 200}), "A");
    // Five units higher than Play, to test that small offsets do not split a row.
    shop = Clicks(ButtonAt(canvas, "Shop", {800, 205}), "B");
    settings = Clicks(ButtonAt(canvas, "Settings", {400, 400}), "A");
    quit = Clicks(ButtonAt(canvas, "Quit", {800, 400}), "B");
    pedal = ButtonAt(canvas, "Gas", {1150, 600}, {120, 160});  // hold-to-drive: no click
    volume = MakeSlider(canvas, "Volume", Placement::At({0.f, 0.f}, {400, 60}, {600, 560}), 0.f, 1.f, 0.5f);
    // A canvas of its own, so the panel can lie over everything on the first one.
    Canvas* top = MakeCanvas(engine, "Panels", 10);
    panel = MakePanel(top->gameObject(), "PausePanel", "Paused", Placement::Centered({640, 520}));
    resume = Clicks(MakeButton(panel.body, "Resume", Placement::At({0.5f, 0.f}, {300, 96}, {0, 10}, {0.5f, 0.f})), "A");
    // Hidden at first; while shown it would leave Resume as the one target.
    panel.root->SetActive(false);
  }
  // Hands the button back so that it can be created, wired and stored in one expression.
  Button* Clicks(Button* b, const char* op) {
    b->onClick.Add(probe, op);
    return b;
  }
  // Keeps the order FocusTargets returns, so ElementsAre checks the order as well as the set.
  std::vector<std::string> Names() {
    std::vector<std::string> out;
    for (const FocusTarget& t : FocusTargets(ui.ComputeLayout())) out.push_back(t.widget->gameObject()->name());
    return out;
  }
  std::string Focused(const FocusNavigator& nav) {
    return nav.focused() ? nav.focused()->gameObject()->name() : "none";
  }

  Probe* probe = nullptr;
  Button *play = nullptr, *shop = nullptr, *settings = nullptr, *quit = nullptr, *pedal = nullptr, *resume = nullptr;
  Slider* volume = nullptr;
  Panel panel;
};

TEST_F(FocusTest, TargetsAreWhatATapReachesAndDoesSomething) {
  EXPECT_THAT(Names(), ElementsAre("Play", "Shop", "Settings", "Quit", "Volume")) << "the pedal has no click";
  // Two ways to drop out: a button that is visible but disabled, and one whose object is inactive.
  quit->interactable = false;
  settings->gameObject()->SetActive(false);
  EXPECT_THAT(Names(), ElementsAre("Play", "Shop", "Volume"));
  panel.root->SetActive(true);
  EXPECT_THAT(Names(), ElementsAre("Resume")) << "the panel's backdrop covers the rest";
}

TEST_F(FocusTest, FirstMoveGoesTopLeftOnTopCanvas) {
  FocusNavigator nav(engine);
  EXPECT_EQ(Focused(nav), "none");
  // With nothing focused, a move picks the starting target whatever its direction: Down gives Play
  // here, and Right gives Resume further on.
  EXPECT_TRUE(nav.Move(NavDirection::Down));
  EXPECT_EQ(Focused(nav), "Play") << "a few pixels higher does not make Shop the first row";
  panel.root->SetActive(true);
  // Showing the panel does not touch the navigator; this call makes it look again at what can be
  // reached.
  nav.Refresh();
  EXPECT_EQ(Focused(nav), "none") << "covered, so the focus goes";
  EXPECT_TRUE(nav.Move(NavDirection::Right));
  EXPECT_EQ(Focused(nav), "Resume");
}

TEST_F(FocusTest, MovesGoToTheNearestTargetThatWay) {
  FocusNavigator nav(engine);
  nav.FocusFirst();
  struct Step {
    NavDirection dir;
    const char* expected;
  };
  // Each step starts from where the one before ended, so the order matters. A repeated name means
  // there was nothing that way and the focus stayed.
  const Step steps[] = {
      {NavDirection::Right, "Shop"},   {NavDirection::Right, "Shop"},   // nothing further right
      {NavDirection::Down, "Quit"},    {NavDirection::Left, "Settings"}, {NavDirection::Down, "Volume"},
      {NavDirection::Up, "Settings"},  {NavDirection::Up, "Play"},       {NavDirection::Up, "Play"},
  };
  int i = 0;
  for (const Step& s : steps) {
    nav.Move(s.dir);
    EXPECT_EQ(Focused(nav), s.expected) << "step " << i;
    ++i;
  }
}

TEST_F(FocusTest, PressTapsTheFocusedButtonOnItsOwnPointer) {
  FocusNavigator nav(engine);
  EXPECT_FALSE(nav.Press()) << "nothing focused";
  nav.FocusFirst();
  // To Shop, whose click is recorded as B, unlike the A of Play.
  nav.Move(NavDirection::Right);
  // Pointer 1 stays down during the press. If the navigator used the same pointer, its release
  // would let go of the pedal.
  ui.PointerDown(RectOf(pedal->gameObject()).center(), 1);  // a finger on the pedal
  EXPECT_TRUE(nav.Press());
  EXPECT_THAT(journal, ElementsAre("B"));
  EXPECT_TRUE(pedal->held()) << "the pad's press leaves the finger alone";
  // The focus still rests on Shop at this point, so Press itself has to check again before it
  // taps.
  shop->interactable = false;
  EXPECT_FALSE(nav.Press()) << "a button that can no longer be used is not pressed";
  EXPECT_EQ(Focused(nav), "none");
  EXPECT_THAT(journal, ElementsAre("B"));
}

TEST_F(FocusTest, LeftAndRightStepAFocusedSlider) {
  FocusNavigator nav(engine);
  nav.FocusFirst();
  // Play to Settings, then Settings to the slider.
  nav.Move(NavDirection::Down);
  nav.Move(NavDirection::Down);
  ASSERT_EQ(Focused(nav), "Volume");
  nav.Move(NavDirection::Right);
  // One step is a tenth of the range: 0.5 + 0.1.
  EXPECT_NEAR(volume->value(), 0.6f, 1e-5f);
  // Six steps bring 0.6 down to 0; the other two check that it stays there.
  for (int i = 0; i < 8; ++i) nav.Move(NavDirection::Left);
  EXPECT_FLOAT_EQ(volume->value(), 0.f) << "held at the minimum";
  EXPECT_EQ(Focused(nav), "Volume") << "left on a slider does not leave it";
  EXPECT_FALSE(nav.Press()) << "a slider has nothing to press";
  volume->wholeNumbers = true;
  volume->maxValue = 5.f;
  // A tenth of 0 to 5 is 0.5, which is no whole number, so the step has to grow to 1.
  nav.Move(NavDirection::Right);
  EXPECT_FLOAT_EQ(volume->value(), 1.f) << "whole numbers step by at least one";

  // At the end of its track the handle stands out of the slider: the ring takes it in.
  volume->SetValue(5.f);
  // Lets the handle move to the new value before its rectangle is read.
  Frames(1);
  const std::optional<Rect> ring = nav.FocusedRect();
  ASSERT_TRUE(ring.has_value());
  const Layout layout = ui.ComputeLayout();
  const Rect track = layout.Find(volume->gameObject())->rect;
  const Rect handle = layout.Find(volume->handleRect->gameObject())->rect;
  // Makes sure the handle really sticks out; otherwise the ring could pass by matching the track
  // alone.
  ASSERT_GT(handle.x + handle.width, track.x + track.width);
  // The ring takes its right edge from the handle and its left edge from the track, so it encloses
  // both.
  EXPECT_FLOAT_EQ(ring->x + ring->width, handle.x + handle.width);
  EXPECT_FLOAT_EQ(ring->x, track.x);
}

TEST_F(FocusTest, ADestroyedFocusIsDropped) {
  FocusNavigator nav(engine);
  nav.FocusFirst();
  engine.Destroy(play->gameObject());
  // Gives the engine a frame to carry out the destruction before the navigator looks again.
  Frames(1);
  nav.Refresh();
  EXPECT_EQ(Focused(nav), "none");
  EXPECT_FALSE(nav.FocusedRect().has_value());
  EXPECT_THAT(journal, IsEmpty());
}

TEST_F(FocusTest, NoTargetsMeansNoFocus) {
  // The pedal can stay active: it has no click and so is no target. Resume is hidden along with
  // its panel.
  for (Button* b : {play, shop, settings, quit}) b->gameObject()->SetActive(false);
  volume->gameObject()->SetActive(false);
  FocusNavigator nav(engine);
  EXPECT_FALSE(nav.Move(NavDirection::Down));
  EXPECT_FALSE(nav.FocusFirst());
  EXPECT_FALSE(nav.Press());
}

}  // namespace
}  // namespace eng::ui::testing
