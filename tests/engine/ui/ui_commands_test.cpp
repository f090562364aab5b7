// The UI's scenario commands, run through the real script runner.
#include "app/runner/script_runner.h"
#include "app/runner/ui_commands.h"
#include "tests/engine/ui/ui_test_support.h"

namespace eng::ui::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// Lays out one button per press outcome: Play can be pressed, Locked is not interactable and
// Hidden is inactive. All three are bound to the probe, so an operation that ran by mistake would
// show up in the journal.
class UiCommandsTest : public UiTest {
 protected:
  // The runner advances time through the callback, which forwards each step to engine.Frame. The
  // engine belongs to the base class, so it is already constructed when the runner takes a
  // reference to it.
  UiCommandsTest() : runner(engine, [this](double dt) { engine.Frame(dt); }) {
    app::AddUiCommands(runner, engine);
    probe = AddProbe();
    Button* play = ButtonAt(canvas, "Play", {640, 360});
    play->onClick.Add(probe, "A").Add(probe, "B");
    Button* locked = ButtonAt(canvas, "Locked", {200, 600});
    locked->onClick.Add(probe, "A");
    locked->interactable = false;
    Button* hidden = ButtonAt(canvas, "Hidden", {1000, 600});
    hidden->onClick.Add(probe, "A");
    hidden->gameObject()->SetActive(false);
    MakeText(canvas, "Title", Placement::Centered({400, 60}, {0, -300}), "Farm Haul");
  }
  bool Run(const std::string& script) { return runner.RunText(script, "test.fhs"); }

  app::ScriptRunner runner;
  Probe* probe = nullptr;
};

TEST_F(UiCommandsTest, PressRunsTheBoundOperations) {
  // The two lines reach the same button, once by path and once by type and index: Button#0 is
  // Play, the first button made. Each press runs A then B, hence two pairs.
  ASSERT_TRUE(Run("press Canvas/Play\npress Button#0\n")) << runner.lastError();
  EXPECT_THAT(journal, ElementsAre("A", "B", "A", "B"));
}

TEST_F(UiCommandsTest, PressOnNonInteractableDoesNothing) {
  // The command succeeds although nothing runs. A locked button is a legitimate thing to press,
  // unlike the unreachable targets, which make the script fail.
  ASSERT_TRUE(Run("press Canvas/Locked\n")) << runner.lastError();
  EXPECT_THAT(journal, IsEmpty());
}

TEST_F(UiCommandsTest, PressFailsWhenNoTapCouldReachAButton) {
  struct Case {
    const char* line;
    const char* message;
  };
  const Case cases[] = {
      {"press Canvas/Hidden", "'Canvas/Hidden' is not active in the scene: a tap cannot reach it"},
      {"press Canvas/Title", "'Canvas/Title' has no Button"},
      {"press Canvas/Nope", "has no child 'Nope'"},
      {"press", "usage: press PATH"},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(Run(c.line)) << c.line;
    EXPECT_THAT(runner.lastError(), HasSubstr(c.message));
  }
  // Play itself stays active here, so the failure has to come from looking up the parent chain,
  // and the message says so.
  canvas->SetActive(false);
  EXPECT_FALSE(Run("press Canvas/Play"));
  EXPECT_THAT(runner.lastError(), HasSubstr("(a parent is inactive)"));
  EXPECT_THAT(journal, IsEmpty());
}

TEST_F(UiCommandsTest, ExpectTextReadsTheTextWidget) {
  // The expected text is the rest of the line, spaces included, and may be empty: Play was made
  // without a label text. The comparison is of the whole text, so "Farm" does not match "Farm
  // Haul".
  EXPECT_TRUE(Run("expect text Canvas/Title Farm Haul\nexpect text Canvas/Play/Label \n")) << runner.lastError();
  EXPECT_FALSE(Run("expect text Canvas/Title Farm"));
  EXPECT_THAT(runner.lastError(), HasSubstr("it shows \"Farm Haul\""));
  EXPECT_FALSE(Run("expect text Canvas/Play Play"));
  EXPECT_THAT(runner.lastError(), HasSubstr("has no text widget"));
}

TEST_F(UiCommandsTest, TapGoesThroughHitTesting) {
  ASSERT_TRUE(Run("tap Canvas/Play\n")) << runner.lastError();
  EXPECT_THAT(journal, ElementsAre("A", "B"));
  // The panel's root fills the canvas and is added after Play, so it is hit first. The tap command
  // still succeeds, because it reports that a tap was made and not which widget received it; a
  // script has to check the effect itself.
  MakePanel(canvas, "Cover", "Covered");
  ASSERT_TRUE(Run("tap Canvas/Play\n")) << runner.lastError();
  EXPECT_THAT(journal, ElementsAre("A", "B")) << "the panel on top took the tap";
  EXPECT_FALSE(Run("tap Canvas/Hidden"));
  EXPECT_THAT(runner.lastError(), HasSubstr("is not laid out"));
}

TEST_F(UiCommandsTest, SlideTypeAndSubmitActAsThePlayerWould) {
  Slider* s = MakeSlider(canvas, "Volume", Placement::Centered({400, 60}), 0, 1, 0.5f);
  s->onValueChanged.AddListener(probe, "OnValue");
  InputField* f = MakeInputField(canvas, "Name", Placement::Centered({400, 80}, {0, 150}), "", 6);
  f->onSubmit.AddListener(probe, "OnText");
  // Sliding to 4 on a 0 to 1 slider is clamped and heard as 1. Typing "Farmer Joe" into a field
  // limited to 6 characters leaves "Farmer", and that is what submit sends. The text is heard once
  // because the probe listens to onSubmit and not to value changes.
  ASSERT_TRUE(Run("slide Canvas/Volume 0.25\nslide Canvas/Volume 4\ntype Canvas/Name Farmer Joe\n"
                  "expect text Canvas/Name Farmer\nsubmit Canvas/Name\n"))
      << runner.lastError();
  EXPECT_THAT(journal, ElementsAre("value 0.25", "value 1", "text Farmer"));
  EXPECT_FALSE(Run("slide Canvas/Volume loud"));
  EXPECT_THAT(runner.lastError(), HasSubstr("'loud' is not a number"));
  EXPECT_FALSE(Run("type Canvas/Volume hi"));
  EXPECT_THAT(runner.lastError(), HasSubstr("has no InputField"));
}

}  // namespace
}  // namespace eng::ui::testing
