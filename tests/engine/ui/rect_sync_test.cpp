// UI transforms that follow the layout: a UI object's world position is the
// centre of its rectangle in window pixels, and moving its transform moves
// the rectangle.
#include "engine/tween/tween.h"
#include "tests/engine/ui/ui_test_support.h"

namespace eng::ui::testing {
namespace {

class RectSyncTest : public UiTest {
 protected:
  // The build scope stays open while the object is made and ends on return, so each box is
  // complete before the next one is added.
  GameObject* Box(GameObject* parent, const char* name, const Placement& place) {
    auto scope = engine.Build();
    return MakeRect(parent, name, place);
  }
  // Computed fresh at the UI's current screen size, so it shows a moved transform even before a
  // frame has run.
  Rect Laid(const GameObject* go) { return Layout(engine, ui.screenWidth(), ui.screenHeight()).RectOf(go).value_or(Rect{}); }
};

TEST_F(RectSyncTest, WorldPositionIsTheRectanglesCentre) {
  GameObject* card = Box(canvas, "Card", Placement::At({0.5f, 0.5f}, {400.f, 200.f}));
  GameObject* corner = Box(card, "Corner", Placement::At({1.f, 0.f}, {40.f, 40.f}, {0.f, 0.f}, {1.f, 0.f}));
  GameObject* hidden = Box(card, "Hidden", Placement::At({0.f, 1.f}, {20.f, 20.f}, {0.f, 0.f}, {0.f, 1.f}));
  hidden->SetActive(false);
  Frames(1);
  EXPECT_EQ(card->transform().position(), Vec3(640.f, 360.f, 0.f));
  // The card spans {440, 260} to {840, 460}. Corner's 40x40 box ends at the card's right edge, so
  // its centre is 840 - 20 and 260 + 20.
  EXPECT_EQ(corner->transform().position(), Vec3(820.f, 280.f, 0.f));
  EXPECT_EQ(hidden->transform().position(), Vec3(450.f, 450.f, 0.f)) << "inactive objects too";
  ui.SetScreenSize(2560.f, 1440.f);
  Frames(1);
  EXPECT_EQ(card->transform().position(), Vec3(1280.f, 720.f, 0.f)) << "window pixels";
}

TEST_F(RectSyncTest, MovingTheTransformMovesTheRectangle) {
  GameObject* card = Box(canvas, "Card", Placement::At({0.5f, 0.5f}, {400.f, 200.f}));
  GameObject* badge = Box(card, "Badge", Placement::At({0.5f, 0.5f}, {40.f, 40.f}));
  Frames(1);
  // The world position names the new centre in window pixels, whatever the anchors and pivot are.
  card->transform().SetPosition(Vec3(100.f, 50.f, 0.f));
  // Drawn there at once, before the next frame folds it into the offsets.
  EXPECT_FLOAT_EQ(Laid(card).center().x, 100.f);
  EXPECT_FLOAT_EQ(Laid(badge).center().y, 50.f) << "children come along";
  Frames(1);
  EXPECT_FLOAT_EQ(Laid(card).center().x, 100.f);
  // The anchor is the canvas centre at 640 and the scale is 1, so the move has become an offset of
  // 100 - 640 = -540.
  EXPECT_FLOAT_EQ(card->GetComponent<UIRect>()->anchoredPosition().x, -540.f);
  EXPECT_EQ(badge->transform().position(), Vec3(100.f, 50.f, 0.f));
}

TEST_F(RectSyncTest, TweenFliesToAnotherCanvasesWidget) {
  GameObject* hud = MakeCanvas(engine, "Hud", 0)->gameObject();
  GameObject* counter = Box(hud, "Counter", Placement::At({1.f, 0.f}, {60.f, 60.f}, {-20.f, 20.f}, {1.f, 0.f}));
  GameObject* coin = Box(canvas, "Coin", Placement::At({0.5f, 0.5f}, {50.f, 50.f}));
  // The counter's transform must follow its layout before its position is read as the target.
  Frames(1);
  auto& tweens = tween::Tweens::Of(engine);
  tweens.Move(coin, counter->transform().position(), 0.5f);
  // Enough frames have to pass to outlast the tween's half second.
  Frames(40);
  // Coin and counter have different anchors, pivots and canvases, so their centres are what can be
  // compared.
  EXPECT_NEAR(Laid(coin).center().x, Laid(counter).center().x, 1e-3f);
  EXPECT_NEAR(Laid(coin).center().y, Laid(counter).center().y, 1e-3f);
}

}  // namespace
}  // namespace eng::ui::testing
