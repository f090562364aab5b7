/*
 * Checks how widgets behave when driven from code, by registered name and through bound events.
 * Values go in through setters or registry fields, are clamped or rejected, and then reach
 * listeners, which mostly record what they hear in the fixture's journal; comparing the whole
 * journal checks order, count and absence of calls at once. A recurring rule is that listeners may
 * change the listener list while it is being notified. Several tests also read the log, since bad
 * bindings and bad input are reported there instead of being thrown.
 */
#include <cmath>
#include <limits>

#include "tests/engine/ui/ui_test_support.h"

namespace eng::ui::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class WidgetsTest : public UiTest {};

// --- Registry ----------------------------------------------------------------------

TEST_F(WidgetsTest, FieldsAndOperationsRegisteredByName) {
  // Scene data and scripts reach widgets by these strings, so renaming a member without keeping
  // its registered name breaks them. The flag picks which lookup is used, as fields and operations
  // are found separately.
  struct Case {
    const char* type;
    const char* name;
    bool field;  // else an operation
  };
  const Case cases[] = {
      {"Text", "text", true},          {"Text", "fontSize", true},       {"Text", "SetText", false},
      {"Image", "fillAmount", true},   {"Image", "SetColor", false},     {"Image", "SetFillAmount", false},
      {"Button", "interactable", true}, {"Button", "onClick", true},     {"Button", "Press", false},
      {"Slider", "value", true},       {"Slider", "SetValue", false},    {"Slider", "interactable", true},
      {"InputField", "text", true},    {"InputField", "SetText", false}, {"InputField", "Submit", false},
      {"Canvas", "sortingOrder", true}, {"ScrollView", "content", true},
  };
  for (const Case& c : cases) {
    const TypeInfo* t = types::Find(c.type);
    ASSERT_NE(t, nullptr) << c.type;
    if (c.field) {
      EXPECT_NE(t->FindField(c.name), nullptr) << c.type << "." << c.name;
    } else {
      EXPECT_NE(t->FindOperation(c.name), nullptr) << c.type << "." << c.name;
    }
  }
  EXPECT_TRUE(types::Find("Button")->IsA("Selectable"));
}

TEST_F(WidgetsTest, ScriptsDriveWidgetsThroughTheRegistry) {
  Slider* s = MakeSlider(canvas, "Volume", Placement::Centered({400, 60}), 0.f, 10.f);
  Text* t = MakeText(canvas, "Label", Placement::Centered({400, 60}), "before");
  std::string error;
  // On a component the operation name stands alone. On a GameObject, as in the next call, it is
  // prefixed with the component type, "Text.SetText", to say which component takes it.
  ASSERT_TRUE(CallOperation(s, "SetValue", Value(25.f), &error)) << error;
  EXPECT_FLOAT_EQ(s->value(), 10.f) << "clamped on the way in";
  ASSERT_TRUE(CallOperation(t->gameObject(), "Text.SetText", Value("after"), &error)) << error;
  EXPECT_EQ(t->text, "after");
  EXPECT_TRUE(s->type().FindField("interactable")->set(*s, Value(false)));
  EXPECT_FALSE(s->interactable);
}

TEST_F(WidgetsTest, MisspeltClickBindingIsReportedAtCheck) {
  Probe* p = AddProbe();
  Button* b = ButtonAt(canvas, "Play", {300, 300});
  // Add accepts the unknown name without failing. The mistake surfaces when the scene's events are
  // validated, which returns the number of problems: 1 here, as "A" is good.
  b->onClick.Add(p, "A").Add(p, "Missing");
  EXPECT_EQ(engine.ValidateSceneEvents(), 1);
  EXPECT_TRUE(log::Contains("has no operation 'Missing'"));
}

// --- Button ------------------------------------------------------------------------

TEST_F(WidgetsTest, PressFiresBoundOpsInOrderThenListeners) {
  Probe* p = AddProbe();
  Button* b = ButtonAt(canvas, "Play", {300, 300});
  // The throwing operation sits in the middle on purpose: A and both code listeners come after it
  // and must still run. The last binding targets the GameObject, so its operation name carries the
  // component type.
  b->onClick.Add(p, "B").Add(p, "Throw").Add(p->gameObject(), "Probe.A");
  b->AddListener([&] { journal.push_back("code 1"); });
  b->AddListener([&] { journal.push_back("code 2"); });
  b->Press();
  EXPECT_THAT(journal, ElementsAre("B", "A", "code 1", "code 2")) << "a failing call does not stop the rest";
  EXPECT_TRUE(log::Contains("probe failed"));
}

TEST_F(WidgetsTest, PressDoesNothingWhereATapCannotReach) {
  struct Case {
    const char* name;
    // A plain function pointer is enough because the lambdas capture nothing; the button to change
    // is passed in.
    void (*spoil)(Button&);
  };
  const Case cases[] = {
      {"not interactable", [](Button& b) { b.interactable = false; }},
      {"object inactive", [](Button& b) { b.gameObject()->SetActive(false); }},
      {"parent inactive", [](Button& b) { b.gameObject()->parent()->SetActive(false); }},
      {"component disabled", [](Button& b) { b.SetEnabled(false); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets its own holder, because one case deactivates the button's parent. Using the
    // shared canvas for that would leave every later case unreachable too, and it would pass for
    // the wrong reason.
    GameObject* holder = MakeRect(canvas, c.name, Placement::Fill());
    Button* b = ButtonAt(holder, "Button", {300, 300});
    int clicks = 0;
    Probe* p = AddProbe();
    b->onClick.Add(p, "A");
    b->AddListener([&] { ++clicks; });
    c.spoil(*b);
    journal.clear();
    b->Press();
    EXPECT_EQ(clicks, 0);
    EXPECT_THAT(journal, IsEmpty());
  }
}

TEST_F(WidgetsTest, ButtonListenersMayBeRemovedWhileTheyRun) {
  Button* b = ButtonAt(canvas, "Play", {300, 300});
  int second = 0, late = 0;
  int secondToken = 0;
  int selfToken = 0;
  // The tokens are captured by reference because they are assigned after this lambda is created; a
  // copy would hold 0. On the first press it removes itself and the second listener and adds a
  // third, so the first press records "once" and the second press reaches the added listener
  // alone.
  selfToken = b->AddListener([&] {
    journal.push_back("once");
    b->RemoveListener(selfToken);
    b->RemoveListener(secondToken);
    b->AddListener([&] { ++late; });
  });
  secondToken = b->AddListener([&] { ++second; });
  b->Press();
  EXPECT_THAT(journal, ElementsAre("once"));
  EXPECT_EQ(second, 0) << "removed before its turn";
  EXPECT_EQ(late, 0) << "added during the notification: heard from the next one";
  b->Press();
  EXPECT_THAT(journal, ElementsAre("once"));
  EXPECT_EQ(late, 1);
  EXPECT_EQ(b->listenerCount(), 1u);
}

// --- ValueEvent --------------------------------------------------------------------

TEST_F(WidgetsTest, BoundListenersCompareLikeDelegates) {
  Probe* p = AddProbe();
  Probe* other = AddProbe("Other");
  ValueEvent<float> ev;
  ev.AddListener(p, "OnValue");
  ev.AddListener(p, "OnValue");
  ev.AddListener(other, "OnValue");
  EXPECT_EQ(ev.listenerCount(), 3u);
  ev.Invoke(0.5f);
  EXPECT_THAT(journal, ElementsAre("value 0.5", "value 0.5", "value 0.5")) << "the same listener twice is called twice";

  // Listeners match on target and operation together. This removes both entries for p and leaves
  // the one on the other probe, taking the count from 3 to 1.
  ev.RemoveListener(p, "OnValue");
  EXPECT_EQ(ev.listenerCount(), 1u) << "RemoveListener removes every match";
  EXPECT_FALSE(ev.HasListener(p, "OnValue"));
  EXPECT_TRUE(ev.HasListener(other, "OnValue"));
  ev.RemoveListener(other, "A");
  EXPECT_EQ(ev.listenerCount(), 1u) << "a different operation does not match";
}

TEST_F(WidgetsTest, BoundListenerMustTakeTheValue) {
  Probe* p = AddProbe();
  ValueEvent<float> ev;
  // All three are refused when added, so the count stays 0: an unknown operation, one whose
  // parameter type differs from the event's, and a null target. This is stricter than onClick,
  // where a wrong name is accepted first and found by validation.
  ev.AddListener(p, "Nope");
  ev.AddListener(p, "OnText");
  ev.AddListener(nullptr, "OnValue");
  EXPECT_EQ(ev.listenerCount(), 0u);
  EXPECT_TRUE(log::Contains("has no operation 'Nope'"));
  EXPECT_TRUE(log::Contains("takes string, the event gives float"));
  ValueEvent<std::string> texts;
  texts.AddListener(p, "Probe.OnText");
  texts.Invoke("hi");
  EXPECT_THAT(journal, ElementsAre("text hi"));
}

TEST_F(WidgetsTest, ListenerOfADestroyedTargetIsSkipped) {
  Probe* gone = AddProbe("Gone");
  Probe* kept = AddProbe("Kept");
  ValueEvent<float> ev;
  ev.AddListener(gone, "OnValue");
  ev.AddListener(kept, "OnValue");
  // One frame runs between the destruction and the call, so the target is gone by the time the
  // event fires. Invoke then logs the stale entry and carries on to the next listener.
  engine.Destroy(gone->gameObject());
  Frames(1);
  ev.Invoke(2.f);
  EXPECT_THAT(journal, ElementsAre("value 2"));
  EXPECT_TRUE(log::Contains("skipped: its target is gone"));
}

TEST_F(WidgetsTest, ListenersRemovedWhileNotifyingAreSkipped) {
  Probe* p = AddProbe();
  ValueEvent<float> ev;
  int t2 = 0;
  // This callback runs first and removes two entries that are still waiting their turn, one bound
  // and one by token. t2 is captured by reference since it gets its value further down. The
  // remaining callbacks are "first" and "third", hence a count of 2.
  ev.AddCallback([&](float) {
    journal.push_back("first");
    ev.RemoveListener(p, "OnValue");
    ev.RemoveCallback(t2);
  });
  ev.AddListener(p, "OnValue");
  t2 = ev.AddCallback([&](float) { journal.push_back("second"); });
  ev.AddCallback([&](float) { journal.push_back("third"); });
  ev.Invoke(1.f);
  EXPECT_THAT(journal, ElementsAre("first", "third"));
  EXPECT_EQ(ev.listenerCount(), 2u);

  journal.clear();
  // On this second round "first" and "third" run before the list is cleared. The callback added
  // last is still pending at that point and must not run. Removing the already removed listeners
  // again has no effect.
  ev.AddCallback([&](float) { ev.Clear(); });
  ev.AddCallback([&](float) { journal.push_back("never"); });
  ev.Invoke(1.f);
  EXPECT_THAT(journal, ElementsAre("first", "third"));
  EXPECT_EQ(ev.listenerCount(), 0u);
}

// --- Slider ------------------------------------------------------------------------

TEST_F(WidgetsTest, SliderClampsItsValue) {
  struct Case {
    float min, max;
    bool whole;
    float in, want;
  };
  // The case with bounds 10 and 0 shows that reversed limits still form a range: 12 is clamped to
  // 10. With whole numbers 3.6 rounds to 4, and 11 is held at 10.
  const Case cases[] = {
      {0, 1, false, 0.25f, 0.25f}, {0, 1, false, -3, 0},   {0, 1, false, 7, 1},
      {-5, 5, false, -5, -5},      {10, 0, false, 12, 10}, {0, 10, true, 3.6f, 4},
      {0, 10, true, 11, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Cat("[", c.min, ",", c.max, "] ", c.in));
    Slider* s = MakeSlider(canvas, "S", Placement::Centered({400, 60}), c.min, c.max);
    // Set before the value goes in, because the rounding is expected to happen inside SetValue.
    s->wholeNumbers = c.whole;
    s->SetValue(c.in);
    EXPECT_FLOAT_EQ(s->value(), c.want);
  }
}

TEST_F(WidgetsTest, SliderNotifiesOnlyWhenTheValueChanges) {
  Probe* p = AddProbe();
  // The slider starts at 0, so 0.5 is a change and the repeat is not; 1 is a change and 3 clamps
  // back to 1. Setting 0.2 without notifying changes the value silently, and NaN is ignored, so
  // 0.2 remains.
  Slider* s = MakeSlider(canvas, "S", Placement::Centered({400, 60}), 0.f, 1.f, 0.f);
  s->onValueChanged.AddListener(p, "OnValue");
  s->SetValue(0.5f);
  s->SetValue(0.5f);
  s->SetValue(1.f);
  s->SetValue(3.f);  // clamps to the value it already has
  s->SetValueWithoutNotify(0.2f);
  s->SetValue(std::numeric_limits<float>::quiet_NaN());
  EXPECT_THAT(journal, ElementsAre("value 0.5", "value 1"));
  EXPECT_FLOAT_EQ(s->value(), 0.2f);
}

TEST_F(WidgetsTest, SliderValueByNameClampsAndMovesVisuals) {
  Slider* s = MakeSlider(canvas, "S", Placement::Centered({400, 60}), 0.f, 4.f, 1.f);
  // A value of 1 on a 0 to 4 range gives a share of 0.25, used for both the fill amount and the
  // handle's anchor.
  EXPECT_FLOAT_EQ(s->fillImage->fillAmount, 0.25f);
  EXPECT_FLOAT_EQ(s->handleRect->anchorMin.x, 0.25f);
  ASSERT_TRUE(s->type().FindField("value")->set(*s, Value(9.f)));
  EXPECT_FLOAT_EQ(s->value(), 4.f);
  // Writing the field by name clamps 9 to 4 at once, while the visuals are checked after a frame
  // has run, in which the slider brings them up to date.
  Frames(1);
  EXPECT_FLOAT_EQ(s->fillImage->fillAmount, 1.f) << "kept in step before drawing";
  EXPECT_FLOAT_EQ(s->handleRect->anchorMax.x, 1.f);
}

// --- InputField --------------------------------------------------------------------

TEST_F(WidgetsTest, InputFieldKeepsToItsCharacterLimit) {
  struct Case {
    int limit;
    const char* in;
    const char* want;
  };
  // A limit of 0 means no limit. Otherwise characters are counted, not bytes: a limit of 3 keeps
  // four bytes in the second-language name, and a limit of 2 keeps six bytes of euro signs.
  // Cutting by bytes would split a character and leave invalid UTF-8.
  const Case cases[] = {
      {0, "Farmer Joe", "Farmer Joe"},
      {6, "Farmer Joe", "Farmer"},
      {3, "J\xC3\xB6rg", "J\xC3\xB6r"},       // "Jörg": ö is one character of two bytes
      {2, "\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC", "\xE2\x82\xAC\xE2\x82\xAC"},  // three euro signs
      {5, "abc", "abc"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    InputField* f = MakeInputField(canvas, "Name", Placement::Centered({400, 80}), "Your name", c.limit);
    f->SetText(c.in);
    EXPECT_EQ(f->text, c.want);
  }
}

TEST_F(WidgetsTest, TypingAppendsDeletesAndNotifiesChanges) {
  Probe* p = AddProbe();
  InputField* f = MakeInputField(canvas, "Name", Placement::Centered({400, 80}), "", 4);
  f->onValueChanged.AddListener(p, "OnText");
  // Without the newline this is "abcd", which exactly fills the limit of 4 and is heard as one
  // change. Deleting makes room for one more character, so the later insert succeeds. Four
  // effective edits give four journal entries.
  f->InsertText("ab\ncd");  // one line: the newline goes
  f->InsertText("ef");       // past the limit: nothing changes, nothing heard
  f->DeleteLastCharacter();
  f->InsertText("\xC3\xB6");
  f->DeleteLastCharacter();  // the whole two-byte character
  EXPECT_THAT(journal, ElementsAre("text abcd", "text abc", "text abc\xC3\xB6", "text abc"));
}

TEST_F(WidgetsTest, SubmitSendsTextUnlessOutOfReach) {
  Probe* p = AddProbe();
  InputField* f = MakeInputField(canvas, "Name", Placement::Centered({400, 80}));
  f->onSubmit.AddListener(p, "OnText");
  std::string heard;
  // The callback takes its own copy of the string, so moving from it does not disturb what other
  // listeners receive.
  f->onSubmit.AddCallback([&](std::string t) { heard = std::move(t); });
  f->SetText("Joe");
  f->Submit();
  EXPECT_THAT(journal, ElementsAre("text Joe"));
  EXPECT_EQ(heard, "Joe");
  f->interactable = false;
  f->Submit();
  // Restored so that the next Submit is blocked by the inactive object alone. The journal still
  // holds the single entry from the first Submit.
  f->interactable = true;
  f->gameObject()->SetActive(false);
  f->Submit();
  EXPECT_THAT(journal, ElementsAre("text Joe"));
}

// --- Image, ScrollView ------------------------------------------------------------

TEST_F(WidgetsTest, FillAndPositionsClampAndRejectBadNumbers) {
  Image* img = MakeImage(canvas, "Bar", Placement::Centered({100, 20}));
  img->SetFillAmount(1.5f);
  EXPECT_FLOAT_EQ(img->fillAmount, 1.f);
  // NaN is dropped and the earlier 1 stays. It needs its own check, as comparisons with NaN are
  // false and an ordinary clamp could let it through.
  img->SetFillAmount(std::nanf(""));
  EXPECT_FLOAT_EQ(img->fillAmount, 1.f);
  img->fillAmount = -2.f;  // written by name, unclamped
  // A direct write to the field bypasses the setter, so fill() clamps again when read: -2 is read
  // as 0.
  EXPECT_FLOAT_EQ(img->fill(), 0.f);
  img->SetColorHex("#FF000080");
  EXPECT_FLOAT_EQ(img->color.r, 1.f);
  // The last two digits are alpha: hex 80 is 128, and 128 / 255 is about 0.502.
  EXPECT_NEAR(img->color.a, 128.f / 255.f, 1e-6);
  img->SetColorHex("red");
  EXPECT_FLOAT_EQ(img->color.r, 1.f) << "kept";
  EXPECT_TRUE(log::Contains("'red' is not a #RRGGBB[AA] colour"));

  ScrollView* sv = MakeScrollView(canvas, "List", Placement::Centered({400, 300}), {400, 900});
  sv->SetVerticalPosition(-1.f);
  EXPECT_EQ(sv->normalizedPosition, Vec2(0.f, 0.f));
  // Each axis is clamped separately: x goes from 2 to 1 while y, already in range, stays at 0.5.
  sv->SetNormalizedPosition({2.f, 0.5f});
  EXPECT_EQ(sv->normalizedPosition, Vec2(1.f, 0.5f));
}

}  // namespace
}  // namespace eng::ui::testing
