/*
 * Places overlapping buttons, panels, images and a scroll view on canvases and checks which of
 * them a point in window pixels reaches. HitTest and WidgetAt show the choice itself. Tap shows
 * its effect through the shared journal, which Clicks fills with button names, so a button left
 * unwrapped would leave no trace of a click.
 */
#include <limits>

#include "tests/engine/ui/ui_test_support.h"

namespace eng::ui::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class HitTestTest : public UiTest {
 protected:
  // Records a click of the button into the journal under its name.
  Button* Clicks(Button* b) {
    b->AddListener([this, name = b->name()] { journal.push_back(name); });
    return b;
  }
};

TEST_F(HitTestTest, TheLaterSiblingIsOnTop) {
  Button* under = Clicks(ButtonAt(canvas, "Under", {300, 300}));
  Button* over = Clicks(ButtonAt(canvas, "Over", {350, 300}));
  // The buttons are 200 wide: Under spans x 200..400 and Over 250..450. So 340 lies in both, 210
  // in Under alone and 900 in neither.
  EXPECT_EQ(ui.WidgetAt({340, 300}), over);
  EXPECT_EQ(ui.WidgetAt({210, 300}), under);
  EXPECT_EQ(ui.WidgetAt({900, 300}), nullptr);
  Tap({340, 300});
  EXPECT_THAT(journal, ElementsAre("Over"));
}

TEST_F(HitTestTest, AHigherCanvasTakesThePointerFirst) {
  GameObject* overlay = MakeCanvas(engine, "Overlay", 10)->gameObject();
  Button* top = Clicks(ButtonAt(overlay, "Top", {300, 300}));
  Clicks(ButtonAt(canvas, "Later", {300, 300}));  // later in scene order, lower canvas
  EXPECT_EQ(ui.WidgetAt({300, 300}), top);
}

TEST_F(HitTestTest, ARaycastPanelBlocksTheButtonsBelowIt) {
  Button* play = Clicks(ButtonAt(canvas, "Play", {640, 360}));
  Panel pause = MakePanel(canvas, "PausePanel", "Paused");
  Tap({640, 360});  // on the card
  Tap({100, 100});  // on the dim layer
  EXPECT_THAT(journal, IsEmpty());
  // The card is the hit object although it is no widget; the search stops at it instead of going
  // on to Play.
  const UiSystem::Hit hit = ui.HitTest({640, 360});
  EXPECT_EQ(hit.object, pause.card->gameObject());
  EXPECT_EQ(hit.widget, nullptr);
  EXPECT_TRUE(ui.IsOverUi({100, 100}));

  pause.root->SetActive(false);
  Tap({640, 360});
  EXPECT_THAT(journal, ElementsAre("Play"));
  EXPECT_EQ(ui.WidgetAt({640, 360}), play);
}

TEST_F(HitTestTest, NonRaycastImageLetsThePointerThrough) {
  Clicks(ButtonAt(canvas, "Play", {640, 360}));
  Image* glow = MakeImage(canvas, "Glow", Placement::Fill());
  // Both images fill the canvas above Play. One opts out by its flag, the other by being disabled.
  glow->raycastTarget = false;
  Image* disabled = MakeImage(canvas, "Disabled", Placement::Fill());
  disabled->SetEnabled(false);
  Tap({640, 360});
  EXPECT_THAT(journal, ElementsAre("Play"));
  EXPECT_FALSE(ui.IsOverUi({50, 50}));
}

TEST_F(HitTestTest, APressOnAPartOfAButtonGoesToTheButton) {
  Button* shop = Clicks(ButtonAt(canvas, "Shop", {640, 360}, {300, 120}));
  Image* icon = MakeImage(shop->gameObject(), "Coin", Placement::Centered({60, 60}), style::kGold, sprites::kCoin);
  // The topmost object is the icon, yet the press goes to the button that is its parent.
  EXPECT_EQ(ui.HitTest({640, 360}).object, icon->gameObject());
  Tap({640, 360});
  EXPECT_THAT(journal, ElementsAre("Shop"));
}

TEST_F(HitTestTest, ANonInteractableButtonSwallowsTheTap) {
  Clicks(ButtonAt(canvas, "Below", {640, 360}));
  Button* locked = Clicks(MakeButton(canvas, "Locked", Placement::Centered({200, 100}), {"Locked", ButtonStyle::Locked}));
  locked->interactable = false;
  // HitTest reports a widget even when it cannot be used, while WidgetAt gives null for it and
  // does not offer Below instead.
  EXPECT_EQ(ui.HitTest({640, 360}).widget, locked);
  EXPECT_EQ(ui.WidgetAt({640, 360}), nullptr);
  Tap({640, 360});
  EXPECT_THAT(journal, IsEmpty()) << "neither the locked button nor the one below clicks";
}

TEST_F(HitTestTest, ScrolledAwayContentCannotBeTapped) {
  Clicks(ButtonAt(canvas, "Behind", {640, 120}, {400, 100}));  // y 70..170
  ScrollView* sv = MakeScrollView(canvas, "List", Placement::Centered({400, 300}), {400, 900});
  Clicks(MakeButton(sv->content.get(), "Row0", Placement::At({0, 0}, {400, 100}, {0, 0}, {0, 0})));
  // The content is 900 high in a 300 high view, so it can scroll 600. At the top of the list Row5
  // starts at 210 + 500 = 710.
  Button* row5 = Clicks(MakeButton(sv->content.get(), "Row5", Placement::At({0, 0}, {400, 100}, {0, 500}, {0, 0})));
  // The view spans y 210..510; Row5 lies at 710..810, below it and clipped.
  Tap({640, 750});
  EXPECT_THAT(journal, IsEmpty());
  sv->SetVerticalPosition(0.f);  // content moved up 600: Row5 at 110..210, Row0 far above
  Tap({640, 150});
  EXPECT_THAT(journal, ElementsAre("Behind")) << "outside the view the tap reaches what is behind it";
  // This is position 1/3, with 400 of the 600 scrolled, so Row5 starts at 710 - 400 = 310.
  sv->SetVerticalPosition(1.f - 400.f / 600.f);  // Row5 at 310..410
  EXPECT_EQ(ui.WidgetAt({640, 350}), row5);
}

TEST_F(HitTestTest, BadPointerPositionsHitNothing) {
  Clicks(ButtonAt(canvas, "Play", {640, 360}));
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // One NaN coordinate is enough to miss, though the other lies within Play.
  EXPECT_EQ(ui.HitTest({nan, 360}).object, nullptr);
  Tap({nan, nan});
  EXPECT_THAT(journal, IsEmpty());
  EXPECT_FALSE(ui.isPointerDown());
}

}  // namespace
}  // namespace eng::ui::testing
