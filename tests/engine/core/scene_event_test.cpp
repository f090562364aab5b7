/*
 * Builds scene events call by call, fires them with Invoke and reads the result from the shared
 * journal, the state of the objects and the engine log. Small components publish operations by
 * name in Bind, which is how a stored call (target, operation name, optional Value) reaches a
 * method. Their journal or event pointer has to be set before firing, because the operations use
 * it unchecked. The cases cover firing order, name lookup, lost targets, failing calls and a list
 * edited while it fires.
 */
#include "engine/core/scene_event.h"

#include <gtest/gtest.h>

#include "tests/engine/core/test_support.h"

namespace eng::testing {
namespace {

using ::testing::ElementsAre;

// Writes each call it receives into a shared journal.
class Lamp : public Component {
  FH_COMPONENT(Lamp, Component)
 public:
  static void Bind(TypeBuilder<Lamp>& t) {
    t.op("On", &Lamp::On).op("Level", &Lamp::Level).op("Tint", &Lamp::Tint).op("Break", &Lamp::Break);
  }
  Journal* journal = nullptr;
  void On() { journal->Add(name() + ".On"); }
  void Level(int n) { journal->Add(Cat(name(), ".Level(", n, ")")); }
  void Tint(std::string c) { journal->Add(name() + ".Tint(" + c + ")"); }
  // Journals first and then reads through an empty Ref, which raises the NullReferenceException a
  // test looks for. The line left in the journal proves that the operation was entered before it
  // failed.
  void Break() {
    journal->Add(name() + ".Break");
    Ref<GameObject> wire;
    (void)wire->name();
  }
};

// A second type with an operation of the same name.
class Siren : public Component {
  FH_COMPONENT(Siren, Component)
 public:
  static void Bind(TypeBuilder<Siren>& t) { t.op("On", &Siren::On); }
  Journal* journal = nullptr;
  void On() { journal->Add(name() + ".Siren.On"); }
};

// Empties the event that is firing it.
class Clearer : public Component {
  FH_COMPONENT(Clearer, Component)
 public:
  static void Bind(TypeBuilder<Clearer>& t) { t.op("Clear", &Clearer::Clear); }
  // Not owned: the event has to stay alive until the firing that calls Clear is over.
  SceneEvent* ev = nullptr;
  void Clear() { ev->Clear(); }
};

class SceneEventTest : public EngineTest {
 protected:
  Lamp* MakeLamp(const char* name) {
    auto* l = engine.CreateObject(name)->AddComponent<Lamp>();
    l->journal = &journal;
    return l;
  }
};

TEST_F(SceneEventTest, CallsFireInListOrderWithTheirArguments) {
  Lamp* a = MakeLamp("a");
  Lamp* b = MakeLamp("b");
  SceneEvent ev;
  // The targets alternate, so grouping calls by target would change the result. Tint is aimed at
  // the object, not the Lamp, and is still found on its component.
  ev.Add(b, "Level", Value(3)).Add(a, "On").Add(b->gameObject(), "Tint", Value("red")).Add(a, "Level", Value(1));
  ev.Invoke();
  EXPECT_THAT(journal.lines, ElementsAre("b.Level(3)", "a.On", "b.Tint(red)", "a.Level(1)"));
  journal.Clear();
  ev.Invoke();
  EXPECT_EQ(journal.lines.size(), 4u) << "the same calls again";
  EXPECT_EQ(LogCount(LogLevel::Error, ""), 0);
}

TEST_F(SceneEventTest, SetActiveOnASceneObject) {
  GameObject* panel = engine.CreateObject("panel");
  // The recorder sits on a child, so it can only be switched off through its parent's state.
  Recorder* r = AddRecorder(engine.CreateObject("inside", panel), "inside");
  SceneEvent ev;
  ev.Add(panel, "SetActive", Value(false));
  ev.Invoke();
  EXPECT_FALSE(panel->activeSelf());
  EXPECT_FALSE(r->isActiveAndEnabled());
  SceneEvent show;
  show.Add(panel, "GameObject.SetActive", Value(true));
  show.Invoke();
  EXPECT_TRUE(panel->activeSelf());
  EXPECT_THAT(journal.lines, ElementsAre("inside.Awake", "inside.OnEnable", "inside.OnDisable", "inside.OnEnable"));
}

TEST_F(SceneEventTest, ComponentPrefixPicksThatComponent) {
  GameObject* go = engine.CreateObject("pole");
  go->AddComponent<Lamp>()->journal = &journal;
  go->AddComponent<Siren>()->journal = &journal;
  SceneEvent ev;
  // The calls run against the order in which the components were added. Lamp came first, so the
  // bare "On" goes to it and writes "pole.On".
  ev.Add(go, "Siren.On").Add(go, "Lamp.On").Add(go, "On");
  ev.Invoke();
  EXPECT_THAT(journal.lines, ElementsAre("pole.Siren.On", "pole.On", "pole.On")) << "a bare name takes the first";
}

TEST_F(SceneEventTest, DestroyedTargetIsSkippedWithAWarning) {
  Lamp* a = MakeLamp("a");
  Lamp* gone = MakeLamp("gone");
  Lamp* c = MakeLamp("c");
  SceneEvent ev;
  // The lost object is targeted twice, once through its component and once directly, as both kinds
  // of target must be noticed.
  ev.Add(a, "On").Add(gone, "On").Add(gone->gameObject(), "SetActive", Value(true)).Add(c, "On");
  engine.Destroy(gone->gameObject());
  // Destroy takes effect at the end of a frame, so one has to pass before the targets count as
  // gone.
  Frames(1);
  ev.Invoke();
  EXPECT_THAT(journal.lines, ElementsAre("a.On", "c.On"));
  EXPECT_EQ(LogCount(LogLevel::Warning, "Scene event call 'On' skipped: its target is gone"), 1);
  EXPECT_EQ(LogCount(LogLevel::Warning, "Scene event call 'SetActive' skipped"), 1);
}

TEST_F(SceneEventTest, FailingCallsLoggedTheRestStillRun) {
  Lamp* a = MakeLamp("a");
  SceneEvent ev;
  // Four calls fail in different ways: a throw, a wrong argument type, an unknown operation and a
  // SetActive without a bool. The valid call comes last to show that the list is run to its end.
  ev.Add(a, "Break")
      .Add(a, "Level", Value("high"))
      .Add(a, "Dim")
      .Add(a->gameObject(), "SetActive", Value("no"))
      .Add(a, "On");
  EXPECT_NO_THROW(ev.Invoke());
  EXPECT_THAT(journal.lines, ElementsAre("a.Break", "a.On"));
  EXPECT_EQ(LogCount(LogLevel::Error, "NullReferenceException"), 1);
  EXPECT_EQ(LogCount(LogLevel::Error, "Level takes int, given string"), 1);
  EXPECT_EQ(LogCount(LogLevel::Error, "has no operation 'Dim'"), 1);
  EXPECT_EQ(LogCount(LogLevel::Error, "SetActive needs a bool argument"), 1);
  EXPECT_TRUE(a->gameObject()->activeSelf());
}

TEST_F(SceneEventTest, ACallMayEditItsOwnList) {
  Lamp* a = MakeLamp("a");
  SceneEvent ev;
  auto* clearer = engine.CreateObject("clearer")->AddComponent<Clearer>();
  clearer->ev = &ev;
  ev.Add(clearer, "Clear").Add(a, "On");
  ev.Invoke();
  EXPECT_THAT(journal.lines, ElementsAre("a.On")) << "this firing keeps the list it started with";
  EXPECT_TRUE(ev.empty());
}

}  // namespace
}  // namespace eng::testing
