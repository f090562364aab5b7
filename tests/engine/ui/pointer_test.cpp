/*
 * Feeds pointer, wheel and text input into the UI and checks how widgets answer, mostly by the
 * order of entries in the shared journal. The press picks the widget, and later moves and the
 * release go to it wherever the pointer is, until the release, a cancel, a drag that turns into a
 * scroll or the loss of the widget ends it. Some changes, such as hiding a held button, are
 * checked after a frame has run, since the UI reacts to them in its update.
 */
#include "engine/ui/pointer_handler.h"
#include "tests/engine/ui/ui_test_support.h"

namespace eng::ui::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// A steering-wheel-like widget that writes what it hears.
class Wheel : public Component, public PointerHandler {
  FH_COMPONENT(Wheel, Component)
 public:
  // Must be set before the first pointer event, since the handlers write through it without a null
  // check.
  std::vector<std::string>* journal = nullptr;
  void OnPointerDown(const PointerEvent& e) override { journal->push_back(Cat("down ", e.position.x)); }
  // The delta counts from the pointer's previous position, not from where the press began.
  void OnPointerDrag(const PointerEvent& e) override { journal->push_back(Cat("drag ", e.delta.x)); }
  void OnPointerUp(const PointerEvent&, bool inside) override { journal->push_back(inside ? "up inside" : "up outside"); }
};

class PointerTest : public UiTest {
 protected:
  // Play spans x 540..740, y 310..410; Other sits to its right.
  void SetUp() override {
    probe = AddProbe();
    play = ButtonAt(canvas, "Play", {640, 360});
    // The press and release events go to the journal by way of the probe, and clicks through the
    // listener below, so one list shows the order of all three.
    play->onPointerDown.Add(probe, "A");
    play->onPointerUp.Add(probe, "B");
    play->AddListener([this] { journal.push_back("click"); });
    other = ButtonAt(canvas, "Other", {1000, 360});
    other->AddListener([this] { journal.push_back("other click"); });
  }
  Probe* probe = nullptr;
  Button* play = nullptr;
  Button* other = nullptr;
};

TEST_F(PointerTest, AButtonClicksOnReleaseOverItself) {
  ui.PointerDown({600, 350});
  EXPECT_TRUE(play->held());
  EXPECT_TRUE(play->pressed());
  EXPECT_THAT(journal, ElementsAre("A")) << "nothing clicks on the way down";
  // A move within the button keeps the press alive; the release need not be at the point of the
  // press.
  ui.PointerMove({700, 380});
  ui.PointerUp({700, 380});
  EXPECT_THAT(journal, ElementsAre("A", "B", "click")) << "down, up, then the click";
  EXPECT_FALSE(play->held());
  EXPECT_FALSE(play->pressed());
}

TEST_F(PointerTest, DraggingOffAButtonCancelsPressAndClick) {
  ui.PointerDown({600, 350});
  ui.PointerMove({900, 350});
  // `held` means that the pointer still belongs to the button, `pressed` that it is also over it.
  // Leaving the button clears the second and keeps the first.
  EXPECT_TRUE(play->held());
  EXPECT_FALSE(play->pressed());
  ui.PointerMove({610, 350});
  EXPECT_TRUE(play->pressed()) << "back over it";
  // A click needs press and release on the same button. The release event still comes, so a
  // listener that paired it with the press is not left waiting.
  ui.PointerUp({1000, 360});  // over the other button
  EXPECT_THAT(journal, ElementsAre("A", "B")) << "neither button clicks";
}

TEST_F(PointerTest, EachPointerHoldsItsOwnButton) {
  ui.PointerDown({600, 350}, 1);
  ui.PointerDown({1000, 360}, 2);
  EXPECT_TRUE(play->held());
  EXPECT_TRUE(other->held());
  ui.PointerUp({1000, 360}, 2);
  EXPECT_TRUE(play->held());
  EXPECT_FALSE(other->held());
  EXPECT_THAT(journal, ElementsAre("A", "other click"));
  // The cancel names pointer 1, the one still holding Play; pointer 2 is already up.
  ui.PointerCancel(1);
  EXPECT_FALSE(play->held());
  EXPECT_THAT(journal, ElementsAre("A", "other click", "B")) << "a cancelled press lets go without a click";
}

TEST_F(PointerTest, AHeldButtonThatGoesAwayLetsGo) {
  struct Case {
    const char* name;
    void (*spoil)(Button&);
  };
  // The lambdas capture nothing, which lets them convert to the plain function pointer in Case.
  const Case cases[] = {
      {"hidden", [](Button& b) { b.gameObject()->SetActive(false); }},
      {"made non-interactable", [](Button& b) { b.interactable = false; }},
      {"disabled", [](Button& b) { b.SetEnabled(false); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    journal.clear();
    // Each case starts with all three switches on, whatever the one before it left behind.
    play->gameObject()->SetActive(true);
    play->interactable = true;
    play->SetEnabled(true);
    ui.PointerDown({600, 350});
    c.spoil(*play);
    // The frame gives the UI its chance to notice that the held button can no longer be used.
    Frames(1);
    EXPECT_FALSE(play->held());
    EXPECT_THAT(journal, ElementsAre("A", "B"));
    // The button is made usable again before the pointer is lifted. A missing click then proves
    // that the press was dropped, not that the button refused it.
    play->gameObject()->SetActive(true);
    play->interactable = true;
    play->SetEnabled(true);
    ui.PointerUp({600, 350});
    EXPECT_THAT(journal, ElementsAre("A", "B")) << "the release after it clicks nothing";
  }
}

TEST_F(PointerTest, ASceneLoadEndsEveryPress) {
  engine.scenes().Register("Next", [](Engine&) {});
  ui.PointerDown({600, 350});
  engine.scenes().Load("Next");
  // The load takes place in this frame. What follows reads the journal and the UI instead of
  // `play`, which points into the scene being replaced.
  Frames(1);
  EXPECT_THAT(journal, ElementsAre("A", "B")) << "let go while the scene was still there";
  EXPECT_FALSE(ui.isPointerDown());
}

TEST_F(PointerTest, ASliderFollowsThePointer) {
  Slider* s = MakeSlider(canvas, "Volume", Placement::Centered({400, 60}, {0, 200}));  // x 440..840
  std::vector<float> heard;
  s->onValueChanged.AddCallback([&](float v) { heard.push_back(v); });
  ui.PointerDown({540, 560});
  // The value is the pointer's share of the width: (540 - 440) / 400 = 0.25.
  EXPECT_FLOAT_EQ(s->value(), 0.25f);
  EXPECT_TRUE(s->pressed());
  ui.PointerMove({740, 560});
  ui.PointerMove({2000, 900});  // past the end, and off it
  ui.PointerMove({2100, 900});
  ui.PointerUp({2100, 900});
  // Four moves of the value were possible but three are heard: 2000 is clamped to 1, and 2100
  // gives 1 again, which is no change. The slider follows although the pointer has left it.
  EXPECT_THAT(heard, ElementsAre(0.25f, 0.75f, 1.f));
  EXPECT_FALSE(s->held());

  s->interactable = false;
  // This is the left end, which would set the value to 0 if the slider still listened.
  ui.PointerDown({440, 560});
  ui.PointerUp({440, 560});
  EXPECT_FLOAT_EQ(s->value(), 1.f);
}

TEST_F(PointerTest, DragInAScrollViewScrollsNotClicks) {
  ScrollView* sv = MakeScrollView(canvas, "List", Placement::Centered({400, 300}), {400, 900});  // y 210..510
  Button* row = MakeButton(sv->content.get(), "Row", Placement::At({0, 0}, {400, 100}, {0, 150}, {0, 0}));
  int clicks = 0;
  row->AddListener([&] { ++clicks; });
  // The row spans y 360..460 at the top of the list, so the press lands on it.
  ui.PointerDown({640, 400});
  ui.PointerMove({640, 395});
  EXPECT_TRUE(row->pressed()) << "within the drag threshold it is still a tap";
  ui.PointerMove({640, 385});  // past it: a scroll from here on
  EXPECT_FALSE(row->held());
  // The move that crosses the threshold takes the press from the row but does not scroll.
  // Scrolling counts from 385, so the next move gives 60 / 600 = 0.1; counted from the press it
  // would be 75 pixels.
  EXPECT_FLOAT_EQ(sv->normalizedPosition.y, 1.f);
  ui.PointerMove({640, 325});  // 60 px up of 600 px of overflow
  EXPECT_NEAR(sv->normalizedPosition.y, 0.9f, 1e-5);
  ui.PointerUp({640, 325});
  EXPECT_EQ(clicks, 0);

  ui.Scroll({640, 300}, {0, -1});  // one wheel step towards the user: further down the list
  EXPECT_NEAR(sv->normalizedPosition.y, 0.8f, 1e-5);
  ui.Scroll({100, 100}, {0, -1});  // not over the view
  EXPECT_NEAR(sv->normalizedPosition.y, 0.8f, 1e-5);

  // At 0.8 the content is 120 pixels up and the row at 240..340, so the tap at 400 would miss it
  // without this reset.
  sv->SetVerticalPosition(1.f);
  Tap({640, 400});
  EXPECT_EQ(clicks, 1) << "a still tap on a row clicks it";
}

TEST_F(PointerTest, TappingAnInputFieldFocusesItForTyping) {
  InputField* name = MakeInputField(canvas, "Name", Placement::Centered({400, 80}, {0, -200}), "Name", 8);  // y 120..200
  std::vector<std::string> submitted;
  name->onSubmit.AddCallback([&](std::string t) { submitted.push_back(std::move(t)); });
  // Nothing has the focus yet, so the text is dropped and not kept for the field.
  ui.TextInput("ignored");
  EXPECT_EQ(name->text, "");
  Tap({640, 160});
  EXPECT_TRUE(name->isFocused());
  EXPECT_EQ(ui.focused(), name);
  EXPECT_TRUE(ui.wantsTextInput());
  // The limit of 8 cuts this to "Farmer J", and the backspace then leaves "Farmer " with its
  // trailing space.
  ui.TextInput("Farmer Joe");
  ui.Backspace();
  EXPECT_EQ(name->text, "Farmer ");
  ui.Enter();
  EXPECT_THAT(submitted, ElementsAre("Farmer "));
  EXPECT_FALSE(name->isFocused());

  Tap({640, 160});
  Tap({100, 600});  // on nothing
  EXPECT_FALSE(ui.wantsTextInput()) << "a tap elsewhere ends the focus";
  Tap({640, 160});
  name->gameObject()->SetActive(false);
  Frames(1);
  EXPECT_EQ(ui.focused(), nullptr);
  // Typing after the field is hidden must not reach its text through a stale focus.
  ui.TextInput("x");
  EXPECT_EQ(name->text, "Farmer ");
}

TEST_F(PointerTest, APointerHandlerHearsItsWholePress) {
  GameObject* go = MakeImage(canvas, "Wheel", Placement::Centered({200, 200}, {-400, 0}))->gameObject();  // x 140..340
  auto* wheel = go->AddComponent<Wheel>();
  wheel->journal = &journal;
  ui.PointerDown({240, 360});
  ui.PointerMove({260, 360});
  // 400 is past the wheel's right edge at 340, yet the drag still arrives, and only the release
  // reports being outside.
  ui.PointerMove({400, 360});
  ui.PointerUp({400, 360});
  EXPECT_THAT(journal, ElementsAre("down 240", "drag 20", "drag 140", "up outside"));
  journal.clear();
  Tap({200, 360});
  EXPECT_THAT(journal, ElementsAre("down 200", "up inside"));
  EXPECT_FALSE(ui.IsPointerOverUi());
  ui.PointerDown({200, 360}, 3);
  EXPECT_TRUE(ui.IsPointerOverUi(3));
}

// The primary pointer as a polling widget (a colour picker) reads it: the first
// pointer down while none is, with press and release edges that last until the
// UI's module update at the end of the frame.
TEST_F(PointerTest, PrimaryPointerHasFrameEdges) {
  // This is a reference into the UI, so every check below reads the current state without asking
  // again.
  const auto& p = ui.primaryPointer();
  EXPECT_FALSE(p.held);
  ui.PointerDown({100, 100}, 3);
  EXPECT_TRUE(p.held);
  EXPECT_TRUE(p.pressedThisFrame);
  EXPECT_EQ(p.position, Vec2(100, 100));
  Frames(1);
  EXPECT_TRUE(p.held);
  EXPECT_FALSE(p.pressedThisFrame);
  ui.PointerDown({900, 500}, 4);  // a second finger is not the primary one
  ui.PointerMove({920, 520}, 4);
  EXPECT_FALSE(p.pressedThisFrame);
  EXPECT_EQ(p.position, Vec2(100, 100));
  ui.PointerMove({140, 120}, 3);
  EXPECT_EQ(p.position, Vec2(140, 120));
  // Pointer 4 is still down but does not take over as primary, so its own release later sets no
  // edge.
  ui.PointerUp({150, 130}, 3);
  EXPECT_FALSE(p.held);
  EXPECT_TRUE(p.releasedThisFrame);
  EXPECT_EQ(p.position, Vec2(150, 130));
  Frames(1);
  EXPECT_FALSE(p.releasedThisFrame);
  ui.PointerUp({920, 520}, 4);
  EXPECT_FALSE(p.releasedThisFrame);
  // A tap between two frames shows both edges; a cancel releases too.
  ui.PointerDown({10, 10});
  ui.PointerUp({10, 10});
  EXPECT_TRUE(p.pressedThisFrame && p.releasedThisFrame && !p.held);
  Frames(1);
  ui.PointerDown({10, 10});
  // The cancel gives the release edge without a position or a pointer id.
  ui.CancelAllPointers();
  EXPECT_TRUE(p.releasedThisFrame);
  EXPECT_FALSE(p.held);
}

}  // namespace
}  // namespace eng::ui::testing
