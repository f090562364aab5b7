// What tools and scenario scripts reach in the engine between frames: records
// inside component lists, list lengths, destroys carried out at once, and the
// process reset hooks.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/process_state.h"
#include "engine/core/type_builder.h"
#include "tests/engine/core/test_support.h"

namespace eng::testing {
namespace {

// Bind is a template over the record type, so a derived record can inherit it and bind the
// inherited members as its own.
struct Crate {
  Ref<GameObject> Owner;
  int weight = 0;
  std::vector<int> slots;
  template <class R>
  static void Bind(RecordBuilder<R>& r) {
    r.field("Owner", &R::Owner).field("weight", &R::weight).field("slots", &R::slots);
  }
};
struct BigCrate : Crate {};

class Depot : public Component {
  FH_COMPONENT(Depot, Component)
 public:
  // Holds the derived record, so the fields are reached through a type that declares none of them
  // itself.
  std::vector<BigCrate> crates;
  std::vector<Ref<GameObject>> doors;
  static void Bind(TypeBuilder<Depot>& t) { t.field("crates", &Depot::crates).field("doors", &Depot::doors); }
};

class ScriptAccess : public EngineTest {};

TEST_F(ScriptAccess, RecordFieldsAreReadAndSetThroughTheEntry) {
  Depot* depot = engine.CreateObject("Depot")->AddComponent<Depot>();
  GameObject* owner = engine.CreateObject("Owner");
  depot->crates.resize(2);
  const FieldInfo* f = depot->type().FindField("crates");
  ASSERT_NE(f, nullptr);
  ASSERT_TRUE(f->isList && f->recordAt);
  EXPECT_EQ(f->size(*depot), 2u);
  // With two entries the last index is 1; index 2 gives null instead of a pointer past the end.
  EXPECT_EQ(f->recordAt(*depot, 2), nullptr);

  const RecordFieldInfo* ownerField = f->FindRecordField("Owner");
  const RecordFieldInfo* weight = f->FindRecordField("weight");
  const RecordFieldInfo* slots = f->FindRecordField("slots");
  ASSERT_TRUE(ownerField && weight && slots);
  EXPECT_EQ(f->FindRecordField("missing"), nullptr);
  EXPECT_EQ(ownerField->kind, FieldKind::Object);
  EXPECT_EQ(weight->kind, FieldKind::Int);
  EXPECT_TRUE(slots->isList);

  // Points straight into the vector's storage, so crates must not be resized while it is in use.
  // Resizing the slots inside the entry doesn't move the entry.
  void* second = f->recordAt(*depot, 1);
  EXPECT_TRUE(ownerField->set(second, Value::Of(owner)));
  EXPECT_TRUE(weight->set(second, Value(40)));
  EXPECT_TRUE(slots->resize(second, 3));
  EXPECT_TRUE(slots->setAt(second, 2, Value(7)));
  // The list has just been given 3 slots, so 2 is the last valid index. A refused write returns
  // false and leaves 0, 0, 7 as they were.
  EXPECT_FALSE(slots->setAt(second, 3, Value(7)));
  EXPECT_EQ(depot->crates[1].Owner.get(), owner);
  EXPECT_EQ(depot->crates[1].weight, 40);
  EXPECT_EQ(depot->crates[1].slots, (std::vector<int>{0, 0, 7}));
  // Entry 0 keeps its default, which shows that the writes reached entry 1 alone.
  EXPECT_EQ(weight->get(f->recordAt(*depot, 0)), Value(0));
  EXPECT_EQ(slots->getAt(second, 2), Value(7));
}

TEST_F(ScriptAccess, ListsCanBeResized) {
  Depot* depot = engine.CreateObject("Depot")->AddComponent<Depot>();
  const FieldInfo* doors = depot->type().FindField("doors");
  ASSERT_TRUE(doors->resize);
  EXPECT_TRUE(doors->resize(*depot, 4));
  EXPECT_EQ(depot->doors.size(), 4u);
  // Entries added by a resize are empty references, which read back as a default ObjectId.
  EXPECT_TRUE(doors->getAt(*depot, 3).AsObject() == ObjectId{});
  EXPECT_TRUE(depot->type().FindField("crates")->resize(*depot, 1));
  EXPECT_EQ(depot->crates.size(), 1u);
}

class Destroyer : public Component {
  FH_COMPONENT(Destroyer, Component)
 public:
  // Static because the component no longer exists when the test reads the count.
  static inline int refusals = 0;
  void Update() override {
    engine().Destroy(gameObject());
    // Carrying out the destroy here would delete the object while its own Update is still running,
    // so the engine has to refuse.
    if (!engine().DestroyPendingNow()) ++refusals;
  }
};

TEST_F(ScriptAccess, PendingDestroysRunOnlyBetweenFrames) {
  GameObject* go = engine.CreateObject("Doomed");
  Ref<GameObject> ref(go);
  engine.Destroy(go);
  // Destroy only queues the object, so the reference holds until the pending destroys are carried
  // out. Between frames that can be done at once, without stepping one.
  EXPECT_TRUE(ref);
  EXPECT_TRUE(engine.DestroyPendingNow());
  EXPECT_FALSE(ref);

  Ref<Destroyer> inside(engine.CreateObject("Inside")->AddComponent<Destroyer>());
  // Two frames but a single refusal: the object is gone before a second Update could run.
  Frames(2);
  EXPECT_EQ(Destroyer::refusals, 1) << "refused inside Update";
  EXPECT_FALSE(inside) << "the end of the frame destroys it as usual";
}

int g_resets = 0;
// The name given here is the one under which the hook appears in ResetHookNames.
FH_ON_PROCESS_RESET(ScriptAccessTest) { ++g_resets; }

TEST_F(ScriptAccess, ResetHooksRunEachTime) {
  // The hook may have run before in this process, so the test compares with the count at its
  // start.
  const int before = g_resets;
  ResetProcessState();
  ResetProcessState();
  EXPECT_EQ(g_resets, before + 2);
  const auto names = ResetHookNames();
  EXPECT_NE(std::find(names.begin(), names.end(), "ScriptAccessTest"), names.end());
  // This hook isn't registered by the test, so the list has to take in those of other code too.
  EXPECT_NE(std::find(names.begin(), names.end(), "log_lines"), names.end());
}

}  // namespace
}  // namespace eng::testing
