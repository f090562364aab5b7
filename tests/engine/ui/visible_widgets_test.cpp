/*
 * Collects what ForEachVisible reports for a window size and checks which widgets appear, in what
 * order and with what look. Each test builds widgets on the fixture's canvas, gathers the list
 * through All, and finds entries by name or by the component they came from. The entries are
 * snapshots holding resolved values such as scaled sizes, tinted colours and input state, so a
 * test has to gather again after changing a widget or moving the pointer.
 */
#include "engine/ui/visible_widgets.h"
#include "tests/engine/ui/ui_test_support.h"

namespace eng::ui::testing {
namespace {

using ::testing::ElementsAre;

class VisibleWidgetsTest : public UiTest {
 protected:
  std::vector<VisibleWidget> All(float w = 1280, float h = 720) {
    std::vector<VisibleWidget> out;
    ForEachVisible(engine, w, h, [&](const VisibleWidget& v) { out.push_back(v); });
    return out;
  }
  std::vector<std::string> Names(float w = 1280, float h = 720) {
    std::vector<std::string> out;
    for (const VisibleWidget& v : All(w, h)) out.push_back(v.object->name());
    return out;
  }
  // Returns a pointer into the vector passed in, so it is valid while that vector lives and is not
  // reassigned. Null means the component was not reported as visible.
  const VisibleWidget* Of(const std::vector<VisibleWidget>& all, const Component* c) {
    for (const VisibleWidget& v : all) {
      if (v.component == c) return &v;
    }
    return nullptr;
  }
};

TEST_F(VisibleWidgetsTest, DrawnBackToFrontInLayoutOrder) {
  // Top is created before Back, so creation order alone would give the wrong result: the sorting
  // orders -1 and 5 place them around the fixture's canvas. Within a canvas a parent comes before
  // its child and siblings follow in creation order, giving A, A1, B.
  GameObject* top = MakeCanvas(engine, "Top", 5)->gameObject();
  GameObject* back = MakeCanvas(engine, "Back", -1)->gameObject();
  MakeImage(top, "T", Placement::Fill());
  Image* a = MakeImage(canvas, "A", Placement::Fill());
  MakeText(a->gameObject(), "A1", Placement::Fill(), "over A");
  MakeImage(canvas, "B", Placement::Fill());
  MakeImage(back, "K", Placement::Fill());
  EXPECT_THAT(Names(), ElementsAre("K", "A", "A1", "B", "T"));
}

TEST_F(VisibleWidgetsTest, WhatIsNotSeenIsNotListed) {
  // Each widget after this one is left out for a single reason: zero alpha, a disabled component,
  // an inactive object, no height, nothing filled or an empty string. Only one cause per widget
  // keeps a failure easy to place.
  MakeImage(canvas, "Shown", Placement::Fill());
  MakeImage(canvas, "Clear", Placement::Fill(), Color(1, 1, 1, 0));
  MakeImage(canvas, "Off", Placement::Fill())->SetEnabled(false);
  MakeImage(canvas, "Hidden", Placement::Fill())->gameObject()->SetActive(false);
  MakeImage(canvas, "Flat", Placement::Anchored({0, 0}, {1, 0}));
  MakeImage(canvas, "Empty bar", Placement::Fill())->SetFillAmount(0.f);
  MakeText(canvas, "No text", Placement::Fill(), "");
  ScrollView* sv = MakeScrollView(canvas, "List", Placement::Centered({400, 300}), {400, 900});
  MakeImage(sv->content.get(), "Row", Placement::At({0, 0}, {400, 100}, {0, 0}, {0, 0}));
  // The viewport is 300 high, so a row starting at 700 in the 900 high content lies wholly outside
  // it. The first row, from 0 to 100, is inside and is reported with its clipped flag set.
  MakeImage(sv->content.get(), "Far row", Placement::At({0, 0}, {400, 100}, {0, 700}, {0, 0}));
  EXPECT_THAT(Names(), ElementsAre("Shown", "Row"));
  const auto all = All();
  EXPECT_TRUE(all[1].clipped);
}

TEST_F(VisibleWidgetsTest, SizesScaleWithTheWindow) {
  Text* t = MakeText(canvas, "Timer", Placement::Centered({200, 60}), "01:30", TitleText(40));
  Image* pill = MakeImage(canvas, "Pill", Placement::Centered({220, 70}), style::kPill);
  pill->cornerRadius = 35;
  // At k = 2 the window is 2560x1440, so the font size becomes 80, the corner radius 70 and the
  // width 440. The components keep their reference values; the scaling appears in the reported
  // entries.
  for (float k : {1.f, 2.f}) {
    const auto all = All(1280 * k, 720 * k);
    const VisibleWidget* text = Of(all, t);
    const VisibleWidget* image = Of(all, pill);
    ASSERT_TRUE(text && image);
    EXPECT_FLOAT_EQ(text->fontSize, 40 * k);
    EXPECT_TRUE(text->bold);
    EXPECT_EQ(text->text, "01:30");
    EXPECT_FLOAT_EQ(image->cornerRadius, 35 * k);
    EXPECT_FLOAT_EQ(image->scale, k);
    EXPECT_FLOAT_EQ(image->rect.width, 220 * k);
  }
}

TEST_F(VisibleWidgetsTest, AButtonShowsItsStateOnEveryPart) {
  Button* b = MakeButton(canvas, "Play", Placement::Centered({240, 100}), {"Play"});
  Image* face = b->gameObject()->GetComponent<Image>();
  Text* label = LabelOf(b);
  ASSERT_NE(label, nullptr);

  auto all = All();
  EXPECT_EQ(Of(all, face)->owner, OwnerKind::Button);
  EXPECT_TRUE(Of(all, face)->ownGraphic);
  EXPECT_FALSE(Of(all, label)->ownGraphic);
  EXPECT_EQ(Of(all, face)->color, style::kPrimary);

  // The press is held at the centre of the button while the list is gathered again. State reaches
  // the label as well as the face, but the 0.85 tint applies to the face alone.
  ui.PointerDown({640, 360});
  all = All();
  EXPECT_TRUE(Of(all, face)->state.pressed);
  EXPECT_TRUE(Of(all, label)->state.pressed) << "the label drops with the button";
  EXPECT_NEAR(Of(all, face)->color.g, style::kPrimary.g * 0.85f, 1e-6);
  EXPECT_EQ(Of(all, label)->color, style::kTextLight) << "only the button's own graphic is tinted";
  ui.PointerUp({640, 360});

  // The pointer is already up, so the halved alpha comes from the disabled state and not from a
  // press.
  b->interactable = false;
  all = All();
  EXPECT_FALSE(Of(all, face)->state.interactable);
  EXPECT_NEAR(Of(all, face)->color.a, 0.5f, 1e-6);
}

TEST_F(VisibleWidgetsTest, InputFieldShowsTextOrPlaceholder) {
  InputField* f = MakeInputField(canvas, "Name", Placement::Centered({400, 80}), "Your name");
  auto all = All();
  const VisibleWidget* v = Of(all, f);
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->kind, WidgetKind::InputText);
  EXPECT_TRUE(v->placeholder);
  EXPECT_EQ(v->text, "Your name");
  EXPECT_EQ(v->color, f->placeholderColor);
  // A 400 wide field centred on 1280 starts at 640 - 200 = 440. The text rectangle is inset on
  // both sides, so it loses twice the inset in width.
  EXPECT_FLOAT_EQ(v->rect.x, 440 + kInputTextInset);
  EXPECT_FLOAT_EQ(v->rect.width, 400 - 2 * kInputTextInset);

  Tap({640, 360});
  f->SetText("Joe");
  all = All();
  // Reassigning the list leaves the earlier pointer dangling, so the entry has to be looked up
  // again before it is read.
  v = Of(all, f);
  EXPECT_FALSE(v->placeholder);
  EXPECT_EQ(v->text, "Joe");
  EXPECT_TRUE(v->state.focused);
}

TEST_F(VisibleWidgetsTest, ASliderFillShowsItsValue) {
  Slider* s = MakeSlider(canvas, "Volume", Placement::Centered({400, 60}), 0, 10, 3);
  const auto all = All();
  const VisibleWidget* fill = Of(all, s->fillImage.get());
  ASSERT_NE(fill, nullptr);
  // The fill is the value's share of the range, (3 - 0) / (10 - 0) = 0.3. The handle's centre sits
  // at the same share of the 400 wide slider: 440 + 120 = 560.
  EXPECT_FLOAT_EQ(fill->fillAmount, 0.3f);
  EXPECT_EQ(fill->owner, OwnerKind::Slider);
  const VisibleWidget* handle = Of(all, s->handleRect->gameObject()->GetComponent<Image>());
  ASSERT_NE(handle, nullptr);
  EXPECT_FLOAT_EQ(handle->rect.center().x, 440 + 0.3f * 400);
}

}  // namespace
}  // namespace eng::ui::testing
