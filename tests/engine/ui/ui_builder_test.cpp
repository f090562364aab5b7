/*
 * Builds buttons, panels, progress bars and text with the builder functions, then checks the
 * rectangles, colours, child objects and log lines they leave behind. The fixture gives every test
 * its own engine and canvas, and rectangles come from a layout computed at 1280x720. Children such
 * as the padlock, icon and video badge are looked up by name, so renaming one in the builder fails
 * these tests.
 */
#include "tests/engine/ui/ui_test_support.h"

namespace eng::ui::testing {
namespace {

class UiBuilderTest : public UiTest {};

TEST_F(UiBuilderTest, ButtonsAreTouchSizedInTheArtColours) {
  struct Case {
    Placement place;
    Rect want;  // at 1280x720
  };
  // The screen centre is (640, 360) and the minimum side is 88. A 40x40 button becomes 88x88 and
  // starts at 640 - 44 = 596, 360 - 44 = 316; a 300x60 one keeps its width, so x is 640 - 150 =
  // 490. The stretched one keeps its height of 30.
  const Case cases[] = {
      {Placement::Centered({40, 40}), {596, 316, 88, 88}},           // grown around its centre
      {Placement::Centered({300, 60}), {490, 316, 300, 88}},         // only the short side grows
      {Placement::Anchored({0, 0}, {0.5f, 0}, {0, 0}, {0, 30}), {0, 0, 640, 30}},  // stretched: the caller's call
  };
  for (const Case& c : cases) {
    Button* b = MakeButton(canvas, "B", c.place);
    const Rect r = RectOf(b->gameObject());
    EXPECT_EQ(r, c.want);
  }
  struct Style {
    ButtonStyle style;
    Color color;
  };
  for (const Style s : {Style{ButtonStyle::Primary, Color::Hex("#43A047")}, Style{ButtonStyle::Secondary, Color::Hex("#1E88E5")},
                        Style{ButtonStyle::Danger, Color::Hex("#E53935")}, Style{ButtonStyle::Locked, Color::Hex("#9E9E9E")}}) {
    Button* b = MakeButton(canvas, "Styled", Placement::Centered({200, 100}), {"Go", s.style});
    const Color c = b->gameObject()->GetComponent<Image>()->color;
    EXPECT_NEAR(c.r, s.color.r, 1e-6);
    EXPECT_NEAR(c.g, s.color.g, 1e-6);
    EXPECT_NEAR(c.b, s.color.b, 1e-6);
    EXPECT_EQ(b->gameObject()->Find("Padlock") != nullptr, s.style == ButtonStyle::Locked);
  }
}

TEST_F(UiBuilderTest, AButtonCarriesItsLabelIconAndBadges) {
  ButtonOptions options("Double coins", ButtonStyle::Secondary);
  options.icon = sprites::kCoin;
  options.rewardedBadge = true;
  Button* b = MakeButton(canvas, "Double", Placement::Centered({320, 100}), options);
  ASSERT_NE(LabelOf(b), nullptr);
  EXPECT_EQ(LabelOf(b)->text, "Double coins");
  EXPECT_TRUE(LabelOf(b)->bold);
  ASSERT_NE(b->gameObject()->Find("Icon"), nullptr);
  EXPECT_EQ(b->gameObject()->Find("Icon")->GetComponent<Image>()->sprite, "coin");
  EXPECT_NE(b->gameObject()->Find("VideoBadge"), nullptr);
  EXPECT_TRUE(b->started() || b->awoken());
}

TEST_F(UiBuilderTest, APanelIsACentredCardOverADimLayer) {
  Panel p = MakePanel(canvas, "WinPanel", "Level Complete");
  ASSERT_TRUE(p.root && p.card && p.title && p.body);
  EXPECT_EQ(p.title->text, "Level Complete");
  EXPECT_EQ(RectOf(p.root), (Rect{0, 0, 1280, 720}));
  // A 760x520 card centred on 1280x720 starts at (1280 - 760) / 2 = 260 and (720 - 520) / 2 = 100.
  // The body sits 32 in from the left, right and bottom edges and 104 below the top, which leaves
  // room for the title.
  EXPECT_EQ(RectOf(p.card->gameObject()), (Rect{260, 100, 760, 520}));
  EXPECT_EQ(RectOf(p.body), (Rect{292, 204, 696, 384}));
  EXPECT_TRUE(p.root->GetComponent<Image>()->raycastTarget) << "the dim layer keeps taps off the world and HUD";
  // With false as the last argument the root carries no Image, so there is no dim layer.
  Panel open = MakePanel(canvas, "Tip", "Tip", Placement::Centered({400, 300}), false);
  EXPECT_EQ(open.root->GetComponent<Image>(), nullptr);
}

TEST_F(UiBuilderTest, ProgressBarReturnsItsFill) {
  Image* fill = MakeProgressBar(canvas, "Loading", Placement::Centered({600, 40}), 0.4f);
  EXPECT_FLOAT_EQ(fill->fillAmount, 0.4f);
  EXPECT_EQ(fill->gameObject()->parent()->name(), "Loading");
  EXPECT_FALSE(fill->gameObject()->parent()->GetComponent<Image>()->raycastTarget);
  // The point is the middle of the 600x40 bar, so it would hit if either the track or the fill
  // were a raycast target.
  EXPECT_FALSE(ui.IsOverUi({640, 360})) << "a progress bar does not take taps";
}

TEST_F(UiBuilderTest, AMissingParentMakesASceneRootAndSaysSo) {
  Text* t = MakeText(nullptr, "Lost", Placement::Fill(), "hi");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->gameObject()->parent(), nullptr);
  EXPECT_TRUE(log::Contains("'Lost' has no parent"));
}

}  // namespace
}  // namespace eng::ui::testing
