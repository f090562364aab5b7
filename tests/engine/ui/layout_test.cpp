/*
 * Computes layouts of small UI trees for chosen window sizes and compares rectangles, clipping and
 * node order with values worked out by hand. The two scale tests come first because the pixel
 * values in the rest depend on that factor: anchors follow the parent's rectangle, while offsets
 * and sizes in reference pixels are multiplied by it. Most checks go through Laid or Order, which
 * build a fresh Layout per call and so see the scene as it is at that moment. The last test keeps
 * one Layout and computes it again, to show that nothing stale survives.
 */
#include <limits>

#include "tests/engine/ui/ui_test_support.h"

namespace eng::ui::testing {
namespace {

using ::testing::ElementsAre;

class LayoutTest : public UiTest {
 protected:
  // An object the layout does not hold fails the test here, and the caller gets a rectangle of -1s
  // to compare instead of an empty optional to dereference.
  Rect Laid(const GameObject* go, float w, float h) {
    auto r = Layout(engine, w, h).RectOf(go);
    EXPECT_TRUE(r.has_value()) << go->name();
    return r.value_or(Rect{-1, -1, -1, -1});
  }
  // Names come in node order, which is the draw order from back to front. The window size matters
  // little here, as long as it is not empty.
  std::vector<std::string> Order(float w = 1280, float h = 720) {
    std::vector<std::string> names;
    const Layout layout(engine, w, h);
    for (const LayoutNode& n : layout.nodes()) names.push_back(n.object->name());
    return names;
  }
};

// The tolerance of a thousandth of a pixel absorbs float rounding from the scale factor, which
// comes out of a root or power.
void ExpectRect(const Rect& got, const Rect& want) {
  EXPECT_NEAR(got.x, want.x, 1e-3);
  EXPECT_NEAR(got.y, want.y, 1e-3);
  EXPECT_NEAR(got.width, want.width, 1e-3);
  EXPECT_NEAR(got.height, want.height, 1e-3);
}

TEST(CanvasScaleTest, MatchesWidthAndHeightHalfway) {
  struct Case {
    float w, h, match, want;
  };
  // The reference size is 1280x720 and the scale is (w / 1280)^(1 - match) * (h / 720)^match. For
  // 2400x1080 the ratios are 1.875 and 1.5, and halfway gives sqrt(2.8125) = 1.677. Match 0 takes
  // the width ratio and match 1 the height ratio; 7 is clamped to 1. A window with no width gets
  // scale 1 instead of 0.
  const Case cases[] = {
      {1280, 720, 0.5f, 1.f},       {2560, 1440, 0.5f, 2.f},       {1920, 1080, 0.5f, 1.5f},
      {640, 360, 0.5f, 0.5f},       {2560, 360, 0.5f, 1.f},        {2400, 1080, 0.5f, 1.6770510f},
      {1024, 768, 0.5f, 0.9237604f}, {2400, 1080, 0.f, 1.875f},    {2400, 1080, 1.f, 1.5f},
      {2400, 1080, 7.f, 1.5f},      {0, 720, 0.5f, 1.f},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(CanvasScale(c.w, c.h, c.match), c.want, 1e-5) << c.w << "x" << c.h << " match " << c.match;
  }
}

// A canvas with a minimum reference room shrinks in narrow or low windows
// instead of giving its widgets fewer reference pixels.
TEST(CanvasScaleTest, MinimumReferenceRoomShrinksTheScale) {
  struct Case {
    float w, h, minW, minH, want;
  };
  // The result is the smallest of the usual scale, w / minW and h / minH. For 640x700 the usual
  // scale is sqrt(0.5 * 0.972) = 0.697 but 640 / 1000 = 0.64 is lower and wins. For 640x480 the
  // usual 0.577 is already below 0.64 and 0.75, so the minimum changes nothing.
  const Case cases[] = {
      {1280, 720, 1000, 640, 1.f},          // roomy: the usual scale
      {640, 700, 1000, 640, 0.64f},         // narrow: 1000 reference pixels across
      {1280, 480, 1000, 640, 0.75f},        // low: 640 down
      {640, 480, 1000, 640, 0.5773503f},    // the usual scale leaves room both ways
      {640, 700, 0, 0, 0.6972166f},         // no minimum
      {640, 700, -5, std::nanf(""), 0.6972166f},  // nonsense counts as none
  };
  for (const Case& c : cases) {
    // ScaleFor is asked of a canvas that belongs to no object or engine, so the result depends on
    // its fields and the window size alone.
    Canvas canvas;
    canvas.minReferenceWidth = c.minW;
    canvas.minReferenceHeight = c.minH;
    EXPECT_NEAR(canvas.ScaleFor(c.w, c.h), c.want, 1e-5) << c.w << "x" << c.h << " min " << c.minW << "x" << c.minH;
  }
}

// Anchors and offsets across window sizes and shapes. Each window's scale is
// a round number: 1280x720 and the very wide 2560x360 and tall 640x1440 have
// 1, 2560x1440 and 5120x720 have 2.
TEST_F(LayoutTest, AnchorsAndOffsetsAcrossWindowSizes) {
  GameObject* centred = MakeRect(canvas, "Centred", Placement::Centered({200, 100}));
  GameObject* pause = MakeRect(canvas, "Pause", Placement::At({1, 0}, {88, 88}, {-20, 20}, {1, 0}));
  GameObject* bar = MakeRect(canvas, "Bar", Placement::Anchored({0, 1}, {1, 1}, {10, -60}, {-10, -10}));
  GameObject* half = MakeRect(canvas, "Half", Placement::Anchored({0, 0}, {0.5f, 1}));
  struct Case {
    float w, h;
    Rect centred, pause, bar, half;
  };
  // Pause hangs from the top right corner by its own top right corner: at 1280 its left edge is
  // 1280 - 20 - 88 = 1172, and at 2560x1440, scale 2, it is 2560 - 40 - 176 = 2344. Bar stretches
  // with the window, but its margins and height only scale. Half has no offsets, so the scale does
  // not show in it at all.
  const Case cases[] = {
      {1280, 720, {540, 310, 200, 100}, {1172, 20, 88, 88}, {10, 660, 1260, 50}, {0, 0, 640, 720}},
      {2560, 1440, {1080, 620, 400, 200}, {2344, 40, 176, 176}, {20, 1320, 2520, 100}, {0, 0, 1280, 1440}},
      {2560, 360, {1180, 130, 200, 100}, {2452, 20, 88, 88}, {10, 300, 2540, 50}, {0, 0, 1280, 360}},
      {5120, 720, {2360, 260, 400, 200}, {4904, 40, 176, 176}, {20, 600, 5080, 100}, {0, 0, 2560, 720}},
      {640, 1440, {220, 670, 200, 100}, {532, 20, 88, 88}, {10, 1380, 620, 50}, {0, 0, 320, 1440}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Cat(c.w, "x", c.h));
    ExpectRect(Laid(centred, c.w, c.h), c.centred);
    ExpectRect(Laid(pause, c.w, c.h), c.pause);
    ExpectRect(Laid(bar, c.w, c.h), c.bar);
    ExpectRect(Laid(half, c.w, c.h), c.half);
    ExpectRect(Laid(canvas, c.w, c.h), {0, 0, c.w, c.h});
  }
}

TEST_F(LayoutTest, ChildrenSitInParentPlainOnesTakeItsRect) {
  GameObject* panel = MakeRect(canvas, "Panel", Placement::Centered({400, 300}));
  GameObject* child = MakeRect(panel, "Child", Placement::At({0, 0}, {100, 50}, {10, 10}, {0, 0}));
  GameObject* plain = engine.CreateObject("Plain", panel);
  // The anchors cover the right half and the top half of Plain, which has no UIRect and passes on
  // Panel's 400x300: x 440 + 200, size 200x150.
  GameObject* inPlain = MakeRect(plain, "InPlain", Placement::Anchored({0.5f, 0}, {1, 0.5f}));
  ExpectRect(Laid(panel, 1280, 720), {440, 210, 400, 300});
  ExpectRect(Laid(child, 1280, 720), {450, 220, 100, 50});
  ExpectRect(Laid(plain, 1280, 720), {440, 210, 400, 300});
  ExpectRect(Laid(inPlain, 1280, 720), {640, 210, 200, 150});
  // At scale 2 the panel starts at {880, 420}, and the child's offset of 10 becomes 20.
  ExpectRect(Laid(child, 2560, 1440), {900, 440, 200, 100});
}

TEST_F(LayoutTest, InvertedOffsetsGiveAnEmptyRectangle) {
  // The minimum offset lies beyond the maximum one, 50 against 10. The point {30, 30} is between
  // the two and would count as inside if the edges were swapped.
  GameObject* inside_out = MakeRect(canvas, "InsideOut", Placement::Anchored({0, 0}, {0, 0}, {50, 50}, {10, 10}));
  const Rect r = Laid(inside_out, 1280, 720);
  EXPECT_TRUE(r.empty());
  EXPECT_FALSE(r.Contains({30, 30}));
}

TEST_F(LayoutTest, OnlyActiveObjectsOnEnabledCanvasesLaidOut) {
  GameObject* hidden = MakeRect(canvas, "Hidden", Placement::Fill());
  GameObject* below = MakeRect(hidden, "Below", Placement::Fill());
  hidden->SetActive(false);
  GameObject* off = MakeCanvas(engine, "Off")->gameObject();
  MakeRect(off, "InOff", Placement::Fill());
  off->GetComponent<Canvas>()->SetEnabled(false);
  GameObject* loose = engine.CreateObject("Loose");
  loose->AddComponent<UIRect>();
  // This canvas sits inside an enabled one, so it shows that a disabled nested canvas takes its
  // own children out as well.
  GameObject* nestedOff = MakeCanvas(engine, "NestedOff", 0, canvas)->gameObject();
  MakeRect(nestedOff, "InNestedOff", Placement::Fill());
  nestedOff->GetComponent<Canvas>()->SetEnabled(false);

  const Layout layout(engine, 1280, 720);
  EXPECT_EQ(layout.Find(below), nullptr);
  EXPECT_EQ(layout.Find(loose), nullptr) << "a UIRect outside any canvas";
  // Hidden, Off, Loose and NestedOff are each left out for a different reason, which leaves the
  // fixture's canvas alone.
  EXPECT_THAT(Order(), ElementsAre("Canvas"));
}

TEST_F(LayoutTest, CanvasBelowAWorldObjectCoversTheWindow) {
  GameObject* world = engine.CreateObject("Tractor");
  Canvas* hud = MakeCanvas(engine, "Hud", 0, world);
  hud->gameObject()->AddComponent<UIRect>()->Place({0, 0}, {10, 10});  // ignored on a root canvas
  // A canvas is a root when no canvas is above it, not when it has no parent, so one below a world
  // object still gets the whole window.
  ExpectRect(Laid(hud->gameObject(), 1920, 1080), {0, 0, 1920, 1080});
  GameObject* nested = MakeCanvas(engine, "Nested", 9, canvas)->gameObject();
  nested->AddComponent<UIRect>()->Place({0, 0}, {100, 100}, {0, 0}, {0, 0});
  // A nested canvas is an ordinary child.
  ExpectRect(Laid(nested, 1280, 720), {0, 0, 100, 100});
}

TEST_F(LayoutTest, EmptyWindowLaysOutNothing) {
  MakeRect(canvas, "A", Placement::Fill());
  EXPECT_TRUE(Layout(engine, 0, 0).nodes().empty());
  EXPECT_TRUE(Layout(engine, 1280, -5).nodes().empty());
  // NaN needs a case of its own: a check such as width <= 0 is false for it and would let it
  // through.
  EXPECT_TRUE(Layout(engine, std::numeric_limits<float>::quiet_NaN(), 720).nodes().empty());
}

TEST_F(LayoutTest, BrokenOffsetsFallBackToParentWithWarning) {
  GameObject* panel = MakeRect(canvas, "Panel", Placement::Centered({400, 300}));
  GameObject* broken = MakeRect(panel, "Broken", Placement::Fill());
  // One bad component spoils the whole rectangle; the fallback takes over the panel's rectangle in
  // full, not just the left edge.
  broken->GetComponent<UIRect>()->offsetMin.x = std::numeric_limits<float>::quiet_NaN();
  ExpectRect(Laid(broken, 1280, 720), {440, 210, 400, 300});
  EXPECT_TRUE(log::Contains("'Broken': its UIRect has a NaN"));
}

TEST_F(LayoutTest, ScrollViewMovesItsContentAndClipsIt) {
  ScrollView* sv = MakeScrollView(canvas, "List", Placement::Centered({400, 300}), {400, 900});
  GameObject* content = sv->content.get();
  GameObject* row = MakeRect(content, "Row", Placement::At({0, 0}, {400, 100}, {0, 400}, {0, 0}));
  struct Case {
    float y;
    float contentTop;
  };
  // The content overflows the view by 900 - 300 = 600. Position 1 is the top of the list, and the
  // content's top is 210 - (1 - y) * 600, so 0.5 gives -90.
  for (const Case c : {Case{1.f, 210.f}, Case{0.f, -390.f}, Case{0.5f, -90.f}}) {
    SCOPED_TRACE(c.y);
    sv->SetVerticalPosition(c.y);
    ExpectRect(Laid(content, 1280, 720), {440, c.contentTop, 400, 900});
    ExpectRect(Laid(row, 1280, 720), {440, c.contentTop + 400, 400, 100});
  }
  const Layout layout(engine, 1280, 720);
  const LayoutNode* n = layout.Find(row);
  ASSERT_NE(n, nullptr);
  EXPECT_TRUE(n->clipped);
  // The clip is the view's rectangle, not the content's, and it reaches the row two levels below
  // the view.
  ExpectRect(n->clip, {440, 210, 400, 300});
  EXPECT_FALSE(layout.Find(sv->gameObject())->clipped) << "the view itself is not clipped";

  // The position is still 0.5 from the last case, so the content returns to 210 because of the
  // lock alone.
  sv->vertical = false;
  // A locked axis keeps the natural place.
  ExpectRect(Laid(content, 1280, 720), {440, 210, 400, 900});
}

// Canvases by sorting order, equal ones in scene order; inside one, depth
// first in child order.
TEST_F(LayoutTest, DrawOrder) {
  GameObject* top = MakeCanvas(engine, "Top", 5)->gameObject();
  GameObject* back = MakeCanvas(engine, "Back", -1)->gameObject();
  // It shares its order with the fixture's canvas and was created later, so it must come after it.
  MakeCanvas(engine, "Same", 0);
  GameObject* a = MakeRect(canvas, "A", Placement::Fill());
  MakeRect(a, "A1", Placement::Fill());
  MakeRect(a, "A2", Placement::Fill());
  MakeRect(canvas, "B", Placement::Fill());
  MakeRect(top, "T", Placement::Fill());
  MakeRect(back, "K", Placement::Fill());
  EXPECT_THAT(Order(), ElementsAre("Back", "K", "Canvas", "A", "A1", "A2", "B", "Same", "Top", "T"));
  // The move takes the children along: A1 and A2 stay directly behind A.
  a->SetAsLastSibling();
  EXPECT_THAT(Order(), ElementsAre("Back", "K", "Canvas", "B", "A", "A1", "A2", "Same", "Top", "T"));
}

// One Layout computed again as the UI changes (the front end keeps one and computes
// it every frame): what left the UI is not found any more, what came is, each at its
// place in the new draw order.
TEST_F(LayoutTest, RecomputedLayoutForgetsWhatLeft) {
  GameObject* a = MakeRect(canvas, "A", Placement::Centered({100, 100}));
  GameObject* b = MakeRect(canvas, "B", Placement::Fill());
  Layout layout(engine, 1280, 720);
  ASSERT_NE(layout.Find(a), nullptr);
  ASSERT_NE(layout.Find(b), nullptr);
  a->SetActive(false);
  // One object leaves and another comes, so the node count stays the same. B moves up one index
  // and C takes the last, which an index kept from the first run would get wrong.
  GameObject* c = MakeRect(canvas, "C", Placement::Centered({50, 50}));
  layout.Compute(engine, 2560, 1440);
  EXPECT_EQ(layout.Find(a), nullptr);
  EXPECT_EQ(layout.IndexOf(a), -1);
  ASSERT_NE(layout.Find(c), nullptr);
  ExpectRect(*layout.RectOf(c), {1230, 670, 100, 100});
  // The lookup by object and the node list must agree for every node, not just for the objects
  // named above.
  for (std::size_t i = 0; i < layout.nodes().size(); ++i) {
    EXPECT_EQ(layout.IndexOf(layout.nodes()[i].object), static_cast<int>(i)) << layout.nodes()[i].object->name();
  }
  layout.Compute(engine, 0, 720);
  EXPECT_EQ(layout.Find(b), nullptr) << "an empty window lays out nothing, and finds nothing from before";
  EXPECT_EQ(layout.IndexOf(nullptr), -1);
}

}  // namespace
}  // namespace eng::ui::testing
