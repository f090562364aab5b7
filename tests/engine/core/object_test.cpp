/*
 * Checks the lifetime of objects and the references to them. Destroy marks an object, and the
 * removal comes at the end of the frame; until then it keeps running and a Ref to it still
 * resolves. Afterwards the Ref reads as null and throws when used, even if its slot has been given
 * to a new object. The tests hold Refs, not raw pointers, to whatever they look at after the
 * removal. Further tests cover destruction of trees and single components, singletons, engine
 * teardown and component lookup.
 */
#include <gtest/gtest.h>

#include "tests/engine/core/test_support.h"

namespace eng::testing {
namespace {

using ::testing::ElementsAre;

class ObjectTest : public EngineTest {};

TEST_F(ObjectTest, RefStaysUntilTheEndOfTheFrameOfDestroy) {
  Recorder* r = MakeRecorder("r");
  const Ref<GameObject> object = r->gameObject();
  const Ref<Recorder> component = r;
  std::vector<bool> seen;
  r->onUpdate = [&](Recorder& self) {
    // True in the second frame. The entry pushed just after it shows the Ref still good right
    // after Destroy.
    if (Time::frameCount() == 2) self.engine().Destroy(self.gameObject());
    seen.push_back(static_cast<bool>(object));
  };
  r->onLateUpdate = [&](Recorder&) { seen.push_back(static_cast<bool>(component)); };
  Frames(1);
  engine.Frame(1.0 / 60, [&] { seen.push_back(object && component); });
  // Frame 1 adds two entries, from Update and LateUpdate. Frame 2 adds three, the last from the
  // render callback, which runs before the removal.
  EXPECT_THAT(seen, ElementsAre(true, true, true, true, true));
  EXPECT_FALSE(object);
  EXPECT_FALSE(component);
  EXPECT_TRUE(object == nullptr);
  EXPECT_EQ(object.get(), nullptr);
}

TEST_F(ObjectTest, DestroyBetweenFramesActsAtTheNextFrameEnd) {
  Recorder* r = MakeRecorder("r");
  Frames(1);
  const Ref<Recorder> ref = r;
  engine.Destroy(r->gameObject());
  EXPECT_TRUE(ref);
  // The mark is set at once, although the removal waits for the next frame.
  EXPECT_TRUE(r->gameObject()->destroyPending());
  Frames(1);
  EXPECT_FALSE(ref);
  EXPECT_EQ(journal.Count("r.Update"), 2u) << "it still ran that frame";
}

TEST_F(ObjectTest, DestroyedBeforeItsFirstFrameNeverStarts) {
  GameObject* parent = engine.CreateObject("parent");
  MakeRecorder("own");
  MakeRecorder("child", parent);
  engine.Destroy(engine.FindByPath("own"));
  engine.Destroy(parent);
  Frames(1);
  // Unlike a component that has already started, these get neither Start nor an update in their
  // last frame. Teardown follows the order of the Destroy calls.
  EXPECT_THAT(journal.lines, ElementsAre("own.Awake", "own.OnEnable", "child.Awake", "child.OnEnable", "own.OnDisable",
                                         "own.OnDestroy", "child.OnDisable", "child.OnDestroy"));
}

TEST_F(ObjectTest, AbsentRefThrowsNullReferenceWhenUsed) {
  Recorder* r = MakeRecorder("r");
  Ref<Recorder> ref = r;
  engine.Destroy(r);
  Frames(1);
  EXPECT_THROW((void)ref->label, NullReference);
  EXPECT_THROW((void)*ref, NullReference);
  // A Ref that was never set behaves like one whose object is gone.
  Ref<GameObject> never;
  EXPECT_THROW((void)never->name(), NullReference);
}

TEST_F(ObjectTest, AtChecksBothEnds) {
  std::vector<int> v{1, 2, 3};
  EXPECT_EQ(At(v, 2), 3);
  // At returns a reference, so it can be assigned through.
  At(v, 0) = 9;
  EXPECT_EQ(v[0], 9);
  EXPECT_THROW((void)At(v, 3), IndexOutOfRange);
  // A negative index must be caught as such; turned into an unsigned number it would be huge.
  EXPECT_THROW((void)At(v, -1), IndexOutOfRange);
  EXPECT_THROW((void)At(v, std::size_t{100}), IndexOutOfRange);
}

TEST_F(ObjectTest, DestroyingAParentDestroysTheWholeTree) {
  GameObject* root = engine.CreateObject("root");
  Recorder* child = MakeRecorder("child", root);
  Recorder* grandchild = MakeRecorder("grandchild", child->gameObject());
  Recorder* other = MakeRecorder("other");
  const Ref<GameObject> childObject = child->gameObject();
  const Ref<Recorder> childRef = child, grandRef = grandchild;
  Frames(1);
  const std::size_t count = engine.objectCount();
  journal.Clear();
  engine.Destroy(root);
  Frames(1);
  EXPECT_FALSE(childObject);
  EXPECT_FALSE(childRef);
  EXPECT_FALSE(grandRef);
  // Root, child and grandchild make 3, so this count covers GameObjects and leaves out their
  // components.
  EXPECT_EQ(engine.objectCount(), count - 3);
  EXPECT_EQ(engine.FindByPath("root"), nullptr);
  EXPECT_EQ(journal.Count("child.OnDestroy"), 1u);
  EXPECT_EQ(journal.Count("grandchild.OnDestroy"), 1u);
  EXPECT_EQ(other->updates, 2);
}

TEST_F(ObjectTest, OnDestroySeesTheRestOfTheTreeStillThere) {
  GameObject* root = engine.CreateObject("root");
  Recorder* parentRec = AddRecorder(root, "root");
  Recorder* child = MakeRecorder("child", root);
  const Ref<Recorder> childRef = child;
  bool childPresent = false;
  // The parent's OnDestroy may still use its children: nothing in the tree is released until this
  // hook has run.
  parentRec->onDestroy = [&](Recorder&) { childPresent = static_cast<bool>(childRef); };
  engine.Destroy(root);
  Frames(1);
  EXPECT_TRUE(childPresent);
  EXPECT_FALSE(childRef);
}

TEST_F(ObjectTest, DestroyTwiceCallsOnDestroyOnce) {
  Recorder* r = MakeRecorder("r");
  // The object is marked twice and its component once more, all in one frame, and OnDisable and
  // OnDestroy still run once. Null is accepted by both overloads and does nothing; the casts
  // choose which one is called.
  engine.Destroy(r->gameObject());
  engine.Destroy(r->gameObject());
  engine.Destroy(r);
  engine.Destroy(static_cast<GameObject*>(nullptr));
  engine.Destroy(static_cast<Component*>(nullptr));
  Frames(2);
  EXPECT_EQ(journal.Count("r.OnDestroy"), 1u);
  EXPECT_EQ(journal.Count("r.OnDisable"), 1u);
}

TEST_F(ObjectTest, OldRefDoesNotResolveInItsReusedSlot) {
  GameObject* first = engine.CreateObject("first");
  const Ref<GameObject> old = first;
  const ObjectId oldId = first->id();
  engine.Destroy(first);
  Frames(1);
  // Keep creating until the table hands out the same slot again.
  GameObject* reuse = nullptr;
  // The slot may not come back on the first try, so this allows up to 1000 new objects before
  // giving up.
  for (int i = 0; i < 1000 && !reuse; ++i) {
    GameObject* g = engine.CreateObject("fresh");
    if (g->id().index == oldId.index) reuse = g;
  }
  ASSERT_NE(reuse, nullptr) << "the case needs the slot to be reused";
  // Same index but a different id, so an id holds more than the index, and this is what keeps the
  // old Ref from finding the new object.
  EXPECT_NE(reuse->id(), oldId);
  EXPECT_FALSE(old);
  EXPECT_EQ(Object::Resolve(oldId), nullptr);
  EXPECT_FALSE(old == Ref<GameObject>(reuse));
}

class Silo : public Component {
  FH_COMPONENT(Silo, Component)
 public:
  static Ref<Silo> Instance;
  static void Bind(TypeBuilder<Silo>& t) { t.singleton(&Instance); }
  void Awake() override {
    // The first to wake takes the place. A Ref to a destroyed object is false as well, so a later
    // Silo can take over without a reset.
    if (!Instance) Instance = this;
  }
};
Ref<Silo> Silo::Instance;

TEST_F(ObjectTest, SingletonCountsAsAbsentOnceItsObjectIsGone) {
  // The Ref is static and outlives the engine of a single test, so it is cleared before use.
  Silo::Instance.reset();
  auto* silo = engine.CreateObject("silo")->AddComponent<Silo>();
  EXPECT_EQ(Silo::Instance.get(), silo);
  // The type looks up its singleton through the pointer given in Bind, so it must agree with the
  // Ref both here and after the destruction.
  EXPECT_EQ(Silo::StaticType().Instance(), silo);
  engine.Destroy(silo->gameObject());
  Frames(1);
  EXPECT_FALSE(Silo::Instance);
  EXPECT_EQ(Silo::StaticType().Instance(), nullptr);
  // The next one to wake takes over.
  auto* next = engine.CreateObject("silo2")->AddComponent<Silo>();
  EXPECT_EQ(Silo::Instance.get(), next);
}

TEST_F(ObjectTest, DestroyingOneComponentLeavesTheRest) {
  GameObject* go = engine.CreateObject("tractor");
  Recorder* doomed = AddRecorder(go, "doomed");
  Recorder* kept = AddRecorder(go, "kept");
  Frames(1);
  journal.Clear();
  const Ref<Recorder> doomedRef = doomed;
  engine.Destroy(doomed);
  Frames(2);
  EXPECT_FALSE(doomedRef);
  ASSERT_EQ(go->components().size(), 1u);
  EXPECT_EQ(go->GetComponent<Recorder>(), kept);
  // The doomed component still gets its Update and LateUpdate in the frame of the Destroy call. In
  // the next frame only the other one runs.
  EXPECT_THAT(journal.Without(".FixedUpdate"),
              ElementsAre("doomed.Update", "kept.Update", "doomed.LateUpdate", "kept.LateUpdate", "doomed.OnDisable",
                          "doomed.OnDestroy", "kept.Update", "kept.LateUpdate"));
}

TEST_F(ObjectTest, TeardownLeavesNoObjectBehind) {
  // The count spans engines, so whatever already exists is taken as the starting point.
  const std::size_t before = Object::LiveCount();
  {
    Engine local;
    GameObject* root = local.CreateObject("root");
    local.CreateObject("child", root)->AddComponent<Inert>();
    local.CreateObject("other")->AddComponent<Inert>();
    local.Destroy(root);
    local.Frame(1.0 / 60);
    // Five were made: three objects and two components. Destroying root takes away root, child and
    // the child's component, which leaves "other" and its component. LiveCount thus includes
    // components, unlike objectCount.
    EXPECT_EQ(Object::LiveCount(), before + 2);
  }
  // The engine has gone out of scope and must have released the remaining two itself.
  EXPECT_EQ(Object::LiveCount(), before);
}

TEST_F(ObjectTest, GetComponentFamily) {
  GameObject* root = engine.CreateObject("root");
  GameObject* child = engine.CreateObject("child", root);
  GameObject* hidden = engine.CreateObject("hidden", child);
  hidden->SetActive(false);
  auto* inChild = child->AddComponent<Inert>();
  auto* inHidden = hidden->AddComponent<Inert>();
  EXPECT_EQ(root->GetComponent<Inert>(), nullptr);
  EXPECT_EQ(root->GetComponentInChildren<Inert>(), inChild);
  // Inactive objects are skipped unless true is passed, which then adds the component on hidden.
  EXPECT_THAT(root->GetComponentsInChildren<Inert>(), ElementsAre(inChild));
  EXPECT_THAT(root->GetComponentsInChildren<Inert>(true), ElementsAre(inChild, inHidden));
  // The search upwards begins at the object itself, and here it finds the component although the
  // object is inactive.
  EXPECT_EQ(hidden->GetComponentInParent<Inert>(), inHidden);
  EXPECT_EQ(child->GetComponentByTypeName("Inert"), inChild);
  EXPECT_EQ(engine.FindObjectOfType<Inert>(), inChild);
  EXPECT_THAT(engine.FindObjectsOfType<Inert>(true), ElementsAre(inChild, inHidden));
}

}  // namespace
}  // namespace eng::testing
