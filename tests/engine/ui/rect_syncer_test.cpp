// The UI sync that keeps the scene's UI trees between frames (RectSyncer) against
// the one that walks the whole world each time (SyncRectTransforms): two copies of
// one scene get the same change, one is synced each way, and every transform and
// rectangle must come out the same to the bit, in the call right after the change.
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>

#include "tests/engine/ui/ui_test_support.h"

namespace eng::ui::testing {
namespace {

// One copy of the scene: a canvas under a plain root, a card with children, a
// scroll view, a second canvas with a nested one, and a non-UI object.
EngineConfig Quiet() {
  // The test runs two engines at once; both keep their log off stderr.
  EngineConfig c;
  c.quietStderr = true;
  return c;
}

// Each copy owns its engine, so the two share no objects, and the pointers are valid as long as
// the copy lives. Both are built by the same code in the same order, which is what allows
// ExpectSame to pair objects by index.
struct Scene {
  Engine engine{Quiet()};
  float width = 1280.f, height = 720.f;
  Canvas* canvas = nullptr;
  GameObject* card = nullptr;
  GameObject* badge = nullptr;
  GameObject* hidden = nullptr;
  GameObject* plain = nullptr;  // under the card, no UIRect of its own
  GameObject* leaf = nullptr;   // under `plain`
  ScrollView* scroll = nullptr;
  GameObject* row = nullptr;    // in the scroll view's content
  Canvas* hud = nullptr;
  Canvas* nested = nullptr;
  GameObject* counter = nullptr;

  Scene() {
    UiSystem::Of(engine);
    auto scope = engine.Build();
    GameObject* holder = engine.CreateObject("Holder");
    // With the canvas's parent away from the origin, local and world positions differ, and a sync
    // that mixed them up would show.
    holder->transform().SetLocalPosition(Vec3(3.f, 4.f, 0.f));
    canvas = MakeCanvas(engine, "Canvas", 0, holder);
    card = MakeRect(canvas->gameObject(), "Card", Placement::At({0.5f, 0.5f}, {400.f, 200.f}));
    badge = MakeRect(card, "Badge", Placement::At({1.f, 0.f}, {40.f, 40.f}, {0.f, 0.f}, {1.f, 0.f}));
    hidden = MakeRect(card, "Hidden", Placement::At({0.f, 1.f}, {20.f, 20.f}, {0.f, 0.f}, {0.f, 1.f}));
    // An inactive object takes part from the start, since the sync places those too.
    hidden->SetActive(false);
    plain = engine.CreateObject("Plain", card);
    leaf = MakeRect(plain, "Leaf", Placement::Fill(10.f));
    MakeRect(leaf, "Dot", Placement::At({1.f, 1.f}, {8.f, 8.f}));
    scroll = MakeScrollView(canvas->gameObject(), "List", Placement::At({0.f, 0.f}, {300.f, 200.f}, {20.f, 20.f}, {0.f, 0.f}),
                            {300.f, 900.f}, true, false);
    row = MakeRect(scroll->content.get(), "Row", Placement::At({0.5f, 0.f}, {280.f, 60.f}, {0.f, 300.f}, {0.5f, 0.f}));
    hud = MakeCanvas(engine, "Hud", 1);
    counter = MakeRect(hud->gameObject(), "Counter", Placement::At({1.f, 0.f}, {60.f, 60.f}, {-20.f, 20.f}, {1.f, 0.f}));
    nested = MakeCanvas(engine, "Nested", 2, counter);
    MakeRect(nested->gameObject(), "Inner", Placement::Fill(5.f));
    engine.CreateObject("Ground");
  }
};

// Stricter than ==, which takes 0 and -0 for equal, and usable for NaN, which is never equal to
// itself. The comparison is made on float members only, so no padding bytes come into it.
bool SameBits(const void* a, const void* b, std::size_t n) { return std::memcmp(a, b, n) == 0; }

// Every object of both copies, pairwise in scene order.
void ExpectSame(const GameObject& a, const GameObject& b, const std::string& step) {
  const std::string where = step + ": '" + a.name() + "'";
  // ASSERT leaves just this call, not the callers above it. The names must match before anything
  // else, or the later differences would be between unrelated objects.
  ASSERT_EQ(a.name(), b.name()) << where;
  const Vec3 pa = a.transform().localPosition(), pb = b.transform().localPosition();
  EXPECT_TRUE(SameBits(&pa, &pb, sizeof pa)) << where << " at " << pa.x << "," << pa.y << " and " << pb.x << "," << pb.y;
  const UIRect* ra = a.GetComponent<UIRect>();
  const UIRect* rb = b.GetComponent<UIRect>();
  // Either both have a UIRect or neither has, so testing `ra` alone below is enough to use both.
  ASSERT_EQ(ra == nullptr, rb == nullptr) << where;
  if (ra) {
    // The offsets are compared besides the position because the sync writes them as well: a move
    // of the transform is folded into them.
    EXPECT_TRUE(SameBits(&ra->offsetMin, &rb->offsetMin, sizeof(Vec2)) && SameBits(&ra->offsetMax, &rb->offsetMax, sizeof(Vec2)))
        << where << ": offsets differ";
  }
  // The counts must agree before the loop uses one index for both lists.
  ASSERT_EQ(a.children().size(), b.children().size()) << where;
  for (std::size_t i = 0; i < a.children().size(); ++i) ExpectSame(*a.children()[i], *b.children()[i], step);
}

// One change to the scene, given as a function so that it can be applied to both copies in the
// same way.
struct Step {
  const char* name;
  std::function<void(Scene&)> change;
  bool reshapes;  // the scene's structure changes: the trees are collected again
};

using RectSyncerTest = UiTest;

TEST_F(RectSyncerTest, SameAsTheWorldWalkAfterEachChange) {
  // The steps build on each other: every one starts from what the earlier ones left, and some
  // exist to undo the one before, such as "mended". Their order therefore matters, and a new step
  // has to fit the state at its place. The last column is false for changes of values, of activity
  // or of a scroll view's content reference, and true when objects, UIRects or canvases come, go
  // or change place. The first step is true because the syncer has collected nothing yet.
  const Step steps[] = {
      {"first sync", [](Scene&) {}, true},
      {"nothing changed", [](Scene&) {}, false},
      {"parent resized", [](Scene& s) { s.card->GetComponent<UIRect>()->SetSize({600.f, 320.f}); }, false},
      {"anchors of a child", [](Scene& s) { s.badge->GetComponent<UIRect>()->SetAnchors({0.f, 0.f}, {0.5f, 1.f}); }, false},
      {"an offset written directly", [](Scene& s) { s.leaf->GetComponent<UIRect>()->offsetMin.x += 3.f; }, false},
      {"moved and resized at once",
       [](Scene& s) {
         // The child's own move and its parent's new size are both waiting when the sync runs, so
         // it has to take account of both in one pass.
         s.badge->transform().Translate(Vec3(-4.f, 2.f, 0.f));
         s.card->GetComponent<UIRect>()->SetSize({500.f, 260.f});
       },
       false},
      {"a broken rectangle", [](Scene& s) { s.badge->GetComponent<UIRect>()->anchorMin.x = std::nanf(""); }, false},
      {"mended", [](Scene& s) { s.badge->GetComponent<UIRect>()->anchorMin.x = 1.f; }, false},
      {"window resized", [](Scene& s) { s.width = 1920.f;
                          // The size is kept in the copy and handed to both syncs as arguments;
                          // nothing in the engine changes in this step.
                          s.height = 1080.f; }, false},
      {"canvas scaling", [](Scene& s) { s.canvas->matchWidthOrHeight = 1.f; s.hud->minReferenceWidth = 1600.f; }, false},
      {"moved by game code", [](Scene& s) { s.card->transform().SetPosition(Vec3(100.f, 80.f, 0.f)); }, false},
      {"moved by game code, inactive", [](Scene& s) { s.hidden->transform().Translate(Vec3(7.f, -3.f, 0.f)); }, false},
      {"parent scaled", [](Scene& s) { s.plain->transform().SetLocalScale(Vec3(2.f, 0.5f, 1.f)); }, false},
      {"parent turned", [](Scene& s) { s.plain->transform().SetLocalEulerAngles(Vec3(0.f, 0.f, 30.f)); }, false},
      {"canvas holder moved", [](Scene& s) { s.canvas->transform().parent()->SetLocalPosition(Vec3(-5.f, 9.f, 0.f)); }, false},
      {"scrolled", [](Scene& s) { s.scroll->SetNormalizedPosition({0.f, 0.25f}); }, false},
      {"scroll content swapped", [](Scene& s) { s.scroll->content = s.row; }, false},
      {"scrolled with the new content", [](Scene& s) { s.scroll->SetNormalizedPosition({0.f, 0.75f}); }, false},
      {"scroll content put back", [](Scene& s) { s.scroll->content = s.row->parent(); }, false},
      {"scroll content gone", [](Scene& s) { s.scroll->content = nullptr; }, false},
      {"scroll content back again", [](Scene& s) { s.scroll->content = s.row->parent(); }, false},
      {"activated", [](Scene& s) { s.hidden->SetActive(true); }, false},
      {"deactivated branch", [](Scene& s) { s.card->SetActive(false); }, false},
      {"reparented", [](Scene& s) { s.badge->SetParent(s.counter, false); }, true},
      {"reparented keeping the world pose", [](Scene& s) { s.leaf->SetParent(s.card, true); }, true},
      {"sibling order", [](Scene& s) { s.card->SetAsLastSibling(); }, true},
      {"new child",
       [](Scene& s) {
         // Counter already holds the nested canvas and the badge moved there earlier, so the new
         // child comes after them.
         auto scope = s.engine.Build();
         MakeRect(s.counter, "Fresh", Placement::At({0.f, 0.f}, {10.f, 10.f}));
       },
       true},
      {"UIRect added to a plain object",
       [](Scene& s) {
         // The leaf has moved to the card by now, so this object has no children. It still has the
         // scale and turn from earlier steps.
         auto* r = s.plain->AddComponent<UIRect>();
         r->SetAnchors({0.f, 0.f}, {1.f, 1.f});
         r->SetOffsets({4.f, 4.f}, {-4.f, -4.f});
       },
       true},
      {"nested canvas disabled", [](Scene& s) { s.nested->SetEnabled(false); }, false},
      {"new canvas",
       [](Scene& s) {
         // This canvas has no parent, so the change is a new root with a tree of its own, not a
         // child in a tree already known.
         auto scope = s.engine.Build();
         Canvas* c = MakeCanvas(s.engine, "Late", 3);
         MakeRect(c->gameObject(), "Toast", Placement::At({0.5f, 1.f}, {300.f, 60.f}, {0.f, -40.f}, {0.5f, 1.f}));
       },
       true},
      {"destroyed",
       [](Scene& s) {
         s.engine.Destroy(s.badge);
         // The test runs no frames, so the pending removal is carried out here, before the syncs
         // look at the scene. The ASSERT ends the lambda, not the test.
         ASSERT_TRUE(s.engine.DestroyPendingNow());
       },
       true},
      {"UIRect destroyed",
       [](Scene& s) {
         // The component goes and the object stays, along with its children: the nested canvas
         // below it now has a parent without a rectangle of its own.
         s.engine.Destroy(s.counter->GetComponent<UIRect>());
         ASSERT_TRUE(s.engine.DestroyPendingNow());
       },
       true},
      {"canvas destroyed",
       [](Scene& s) {
         // `hud` is the Canvas component, so the Hud object and what is below it remain. The
         // nested canvas, disabled earlier, has no canvas above it any more.
         s.engine.Destroy(s.hud);
         ASSERT_TRUE(s.engine.DestroyPendingNow());
       },
       true},
  };

  auto walked = std::make_unique<Scene>();
  auto kept = std::make_unique<Scene>();
  // One syncer serves all the steps, so what it collected in one is put to the test by the next. A
  // new one per step would collect each time and prove nothing.
  RectSyncer syncer;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    step.change(*walked);
    step.change(*kept);
    // The counter only grows, so the step's own share is the difference taken around the first
    // sync.
    const uint64_t before = syncer.collections();
    SyncRectTransforms(walked->engine, walked->width, walked->height);
    syncer.Sync(kept->engine, kept->width, kept->height);
    EXPECT_EQ(syncer.collections() - before, step.reshapes ? 1u : 0u) << "collected again only when the shape changed";
    // As with the children, the number of roots must agree before they are paired by index.
    ASSERT_EQ(walked->engine.roots().size(), kept->engine.roots().size());
    for (std::size_t i = 0; i < walked->engine.roots().size(); ++i) {
      ExpectSame(*walked->engine.roots()[i], *kept->engine.roots()[i], step.name);
    }
    // And a second call settles on the same place (the move folded into the offsets).
    SyncRectTransforms(walked->engine, walked->width, walked->height);
    syncer.Sync(kept->engine, kept->width, kept->height);
    for (std::size_t i = 0; i < walked->engine.roots().size(); ++i) {
      ExpectSame(*walked->engine.roots()[i], *kept->engine.roots()[i], std::string(step.name) + ", again");
    }
  }
}

TEST_F(RectSyncerTest, SyncsAChangeTheFrameItIsMade) {
  GameObject* card = MakeRect(canvas, "Card", Placement::At({0.5f, 0.5f}, {400.f, 200.f}));
  GameObject* badge = MakeRect(card, "Badge", Placement::At({0.5f, 0.f}, {40.f, 40.f}, {0.f, 0.f}, {0.5f, 0.f}));
  // The new objects are collected and placed before the count is taken, so later collections
  // belong to later changes.
  Frames(2);
  const uint64_t collected = ui.rectSync().collections();
  card->GetComponent<UIRect>()->SetSize({600.f, 300.f});
  Frames(1);
  // The card is now 300 high around 360, so its top is at 210. The badge hangs from that edge, and
  // its centre is 20 lower, at 230.
  EXPECT_EQ(badge->transform().position(), Vec3(640.f, 230.f, 0.f)) << "a child follows its parent's new size";
  EXPECT_EQ(ui.rectSync().collections(), collected) << "a resize is no change of shape";
  GameObject* late = MakeRect(card, "Late", Placement::At({0.f, 0.f}, {20.f, 20.f}, {0.f, 0.f}, {0.f, 0.f}));
  Frames(1);
  // The card's corner is at {340, 210} after the resize, and half of the 20x20 box leads to {350,
  // 220}.
  EXPECT_EQ(late->transform().position(), Vec3(350.f, 220.f, 0.f)) << "a new object is placed the frame it appears";
  // A frame with no change of shape collects nothing.
  Frames(3);
  // The one collection more is for Late; the three quiet frames add none.
  EXPECT_EQ(ui.rectSync().collections(), collected + 1);
}

}  // namespace
}  // namespace eng::ui::testing
