/*
 * Checks when components get Awake, OnEnable, Start, the updates, OnDisable and OnDestroy, and
 * what an exception in one of them does to the rest. Recorders write their callbacks to a shared
 * journal, and their hooks let a test toggle, add or throw from inside a callback. A component
 * added outside a build scope to an active object wakes at once, so hooks for Awake have to be set
 * while a scope is open. Start waits for a frame. Many tests filter out FixedUpdate, since physics
 * steps of 0.02 s do not line up with frames of 1/60 s.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "tests/engine/core/test_support.h"

namespace eng::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The journal lines of one recorder, in order.
std::vector<std::string> LinesOf(const Journal& j, const std::string& label) {
  std::vector<std::string> out;
  for (const auto& l : j.lines) {
    // rfind from position 0 matches a prefix only. The dot keeps label "n" from also picking up
    // lines of a label such as "new".
    if (l.rfind(label + ".", 0) == 0) out.push_back(l);
  }
  return out;
}

// The function is taken by value and so lives in the coroutine until the wait ends. Whatever it
// captured by reference still has to outlive that.
Routine RunAfter(detail::WaitAwaiter wait, std::function<void()> fn) {
  co_await wait;
  fn();
}

class LifecycleTest : public EngineTest {};

TEST_F(LifecycleTest, BuildScopeWakesEverythingBeforeAnyStart) {
  GameObject* a = engine.CreateObject("a");
  GameObject* b = engine.CreateObject("b");
  {
    auto scope = engine.Build();
    AddRecorder(a, "a");
    AddRecorder(b, "b");
    EXPECT_TRUE(journal.lines.empty()) << "nothing wakes while the scope is open";
  }
  // Closing the scope wakes component by component, in order of creation: a gets Awake and
  // OnEnable before b gets Awake.
  EXPECT_THAT(journal.lines, ElementsAre("a.Awake", "a.OnEnable", "b.Awake", "b.OnEnable"));
  journal.Clear();
  Frames(1);
  // No FixedUpdate is expected, as a single frame of 1/60 s is shorter than the physics step of
  // 0.02 s.
  EXPECT_THAT(journal.lines, ElementsAre("a.Start", "b.Start", "a.Update", "b.Update", "a.LateUpdate", "b.LateUpdate"));
}

// Scene builders hide and show panels while they build; nothing may wake early.
TEST_F(LifecycleTest, TogglingInABuildScopeWakesWhenItCloses) {
  {
    auto scope = engine.Build();
    Recorder* panel = MakeRecorder("panel");
    Recorder* button = MakeRecorder("button", panel->gameObject());
    // Switching off must not write OnDisable either, because the panel has not been woken. Only
    // the state at the close of the scope counts, and by then the panel and its button are on
    // again.
    panel->gameObject()->SetActive(false);
    panel->gameObject()->SetActive(true);
    button->SetEnabled(false);
    button->SetEnabled(true);
    MakeRecorder("last");
    EXPECT_THAT(journal.lines, IsEmpty());
  }
  EXPECT_THAT(journal.lines, ElementsAre("panel.Awake", "panel.OnEnable", "button.Awake", "button.OnEnable",
                                         "last.Awake", "last.OnEnable"));
}

TEST_F(LifecycleTest, EveryStartOfASceneLoadSeesEveryAwake) {
  bool laterWasAwake = false;
  engine.scenes().Register("Yard", [&](Engine& e) {
    Recorder* first = AddRecorder(e.CreateObject("first"), "first");
    Recorder* later = AddRecorder(e.CreateObject("later"), "later");
    // later is captured by value, since the builder's locals are gone when Start runs. The flag
    // lives in the test and can be taken by reference.
    first->onStart = [&laterWasAwake, later](Recorder&) { laterWasAwake = later->awoken(); };
  });
  engine.scenes().Load("Yard");
  // The load happens at the end of this frame. Awake, OnEnable and Start run there, and the
  // updates begin one frame later.
  Frames(1);
  EXPECT_TRUE(laterWasAwake);
  EXPECT_THAT(journal.Without(".FixedUpdate"), ElementsAre("first.Awake", "first.OnEnable", "later.Awake",
                                                           "later.OnEnable", "first.Start", "later.Start"));
  journal.Clear();
  Frames(1);
  EXPECT_THAT(journal.Without(".FixedUpdate"),
              ElementsAre("first.Update", "later.Update", "first.LateUpdate", "later.LateUpdate"));
}

TEST_F(LifecycleTest, ReactivationEnablesWithoutASecondAwake) {
  Recorder* r = MakeRecorder("r");
  Frames(2);
  r->gameObject()->SetActive(false);
  Frames(2);
  r->gameObject()->SetActive(true);
  Frames(1);
  r->SetEnabled(false);
  Frames(1);
  r->SetEnabled(true);
  Frames(1);
  // Two frames of updates, then silence while the object is off. Both ways back, through the
  // object and through the component, bring OnEnable and no second Awake or Start.
  EXPECT_THAT(journal.Without(".FixedUpdate"),
              ElementsAre("r.Awake", "r.OnEnable", "r.Start", "r.Update", "r.LateUpdate", "r.Update", "r.LateUpdate",
                          "r.OnDisable", "r.OnEnable", "r.Update", "r.LateUpdate", "r.OnDisable", "r.OnEnable",
                          "r.Update", "r.LateUpdate"));
}

TEST_F(LifecycleTest, OffBeforeFirstFrameStartsWhenBackOn) {
  Recorder* r = MakeRecorder("r");
  // Awake and OnEnable already ran when the recorder was made, but no frame has passed, so Start
  // is still owed.
  r->gameObject()->SetActive(false);
  Frames(3);
  EXPECT_FALSE(r->started());
  r->gameObject()->SetActive(true);
  Frames(2);
  // The pending Start survives the time spent off and comes once, after the second OnEnable and
  // before the first Update.
  EXPECT_THAT(journal.Without(".FixedUpdate"),
              ElementsAre("r.Awake", "r.OnEnable", "r.OnDisable", "r.OnEnable", "r.Start", "r.Update", "r.LateUpdate",
                          "r.Update", "r.LateUpdate"));
}

TEST_F(LifecycleTest, InactiveObjectsSleepUntilActiveInScene) {
  GameObject* parent = engine.CreateObject("parent");
  // Switched off before the children exist, so their components are added without waking.
  parent->SetActive(false);
  GameObject* child = engine.CreateObject("child", parent);
  GameObject* hidden = engine.CreateObject("hidden", parent);
  hidden->SetActive(false);
  AddRecorder(child, "child");
  AddRecorder(hidden, "hidden");
  // activeSelf is the object's own flag, while activeInHierarchy also needs its ancestors to be
  // on. Waking follows the second.
  EXPECT_FALSE(child->activeInHierarchy());
  EXPECT_TRUE(child->activeSelf());

  // Toggling the child's own flag does not wake it while the parent is off.
  child->SetActive(false);
  child->SetActive(true);
  Frames(2);
  EXPECT_THAT(journal.Without(".FixedUpdate"), IsEmpty());

  parent->SetActive(true);
  EXPECT_THAT(journal.Without(".FixedUpdate"), ElementsAre("child.Awake", "child.OnEnable"))
      << "hidden keeps its own flag off";
  journal.Clear();
  Frames(1);
  EXPECT_THAT(journal.Without(".FixedUpdate"), ElementsAre("child.Start", "child.Update", "child.LateUpdate"));

  journal.Clear();
  // The ancestors are on by now, so its own flag was all that held it back. It wakes inside this
  // call, without a frame.
  hidden->SetActive(true);
  EXPECT_THAT(journal.Without(".FixedUpdate"), ElementsAre("hidden.Awake", "hidden.OnEnable"));
}

TEST_F(LifecycleTest, ReparentingUnderInactivePutsItToSleep) {
  GameObject* off = engine.CreateObject("off");
  off->SetActive(false);
  Recorder* r = MakeRecorder("r");
  Frames(1);
  journal.Clear();
  r->gameObject()->SetParent(off);
  // The component's own flag was not touched; it goes off because its new parent is off, and this
  // holds before another frame has run.
  EXPECT_FALSE(r->isActiveAndEnabled());
  Frames(1);
  EXPECT_THAT(journal.lines, ElementsAre("r.OnDisable"));
}

TEST_F(LifecycleTest, DisabledAwakesButWaitsForEnable) {
  Recorder* r = nullptr;
  {
    auto scope = engine.Build();
    r = MakeRecorder("r");
    r->SetEnabled(false);
  }
  Frames(3);
  // Awake depends on the object being active, whereas OnEnable and Start also need the component
  // to be enabled.
  EXPECT_THAT(journal.Without(".FixedUpdate"), ElementsAre("r.Awake"));
  EXPECT_FALSE(r->started());

  journal.Clear();
  r->SetEnabled(true);
  EXPECT_THAT(journal.Without(".FixedUpdate"), ElementsAre("r.OnEnable"));
  Frames(1);
  EXPECT_THAT(journal.Without(".FixedUpdate"), ElementsAre("r.OnEnable", "r.Start", "r.Update", "r.LateUpdate"));
}

TEST_F(LifecycleTest, ComponentDisabledInAwakeGetsNoOnEnable) {
  {
    auto scope = engine.Build();
    Recorder* r = MakeRecorder("r");
    // Set while the scope is open, because Awake runs as it closes. Whether the component is
    // enabled is looked at after Awake, so no OnEnable follows, and no OnDisable either.
    r->onAwake = [](Recorder& self) { self.SetEnabled(false); };
  }
  Frames(2);
  EXPECT_THAT(journal.lines, ElementsAre("r.Awake"));
}

TEST_F(LifecycleTest, NeverWokenComponentGetsNoOnDestroy) {
  GameObject* go = engine.CreateObject("sleeper");
  go->SetActive(false);
  AddRecorder(go, "sleeper");
  // Its object was inactive from the start, so Awake never ran. OnDestroy is paired with Awake and
  // is skipped as well.
  engine.Destroy(go);
  Frames(1);
  EXPECT_THAT(journal.lines, IsEmpty());
}

// --- Components created during a frame -----------------------------------

enum class Phase { FixedUpdate, Update, Routine, LateUpdate, Render, EndOfFrame };

struct PhaseCase {
  const char* name;
  friend void PrintTo(const PhaseCase& c, std::ostream* os) { *os << c.name; }
  Phase phase;
};

class AddedDuringFrameTest : public EngineTest, public ::testing::WithParamInterface<PhaseCase> {};

// Frames of 0.02 s, so each one has exactly one physics step.
TEST_P(AddedDuringFrameTest, NextFrame) {
  Recorder* host = MakeRecorder("host");
  Frames(1);
  bool added = false;
  auto add = [&] {
    // Hooks run each frame and render is passed to both frames, so without this check a second "n"
    // would appear.
    if (added) return;
    added = true;
    AddRecorder(engine.CreateObject("n"), "n");
  };
  // Stays empty except in the Render case, so Frame is also called with an empty function.
  std::function<void()> render;
  switch (GetParam().phase) {
    case Phase::FixedUpdate:
      host->onFixedUpdate = [&](Recorder&) { add(); };
      break;
    case Phase::Update:
      host->onUpdate = [&](Recorder&) { add(); };
      break;
    case Phase::Routine:
      host->StartCoroutine(RunAfter(NextFrame(), add));
      break;
    case Phase::LateUpdate:
      host->onLateUpdate = [&](Recorder&) { add(); };
      break;
    case Phase::Render:
      render = add;
      break;
    case Phase::EndOfFrame:
      host->StartCoroutine(RunAfter(WaitForEndOfFrame(), add));
      break;
  }
  engine.Frame(0.02, render);
  ASSERT_TRUE(added);
  // Holds even when the object is added in FixedUpdate, ahead of that frame's Update: it gets none
  // of the later phases.
  EXPECT_THAT(LinesOf(journal, "n"), ElementsAre("n.Awake", "n.OnEnable")) << "woken at once, started next frame";
  journal.Clear();
  engine.Frame(0.02, render);
  // Start comes before the first FixedUpdate, so a physics step does not see a component that has
  // not started.
  EXPECT_THAT(LinesOf(journal, "n"), ElementsAre("n.Start", "n.FixedUpdate", "n.Update", "n.LateUpdate"));
}

INSTANTIATE_TEST_SUITE_P(Phases, AddedDuringFrameTest,
                         ::testing::Values(PhaseCase{"FixedUpdate", Phase::FixedUpdate},
                                           PhaseCase{"Update", Phase::Update}, PhaseCase{"Routine", Phase::Routine},
                                           PhaseCase{"LateUpdate", Phase::LateUpdate},
                                           PhaseCase{"Render", Phase::Render},
                                           PhaseCase{"EndOfFrame", Phase::EndOfFrame}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- A callback that throws --------------------------------------------------

enum class Callback { FixedUpdate, Update, LateUpdate };

struct ThrowCase {
  const char* name;
  friend void PrintTo(const ThrowCase& c, std::ostream* os) { *os << c.name; }
  Callback callback;
  void (*fault)();
  const char* logged;  // expected in the error line
};

void ThroughAbsentRef() {
  // Refers to nothing, so using it throws NullReference.
  Ref<GameObject> gone;
  (void)gone->name();
}
void PastTheEnd() {
  std::vector<int> lamps{1, 2};
  (void)At(lamps, 2);
}
void NotAStdException() { throw 42; }

class ThrowingCallback : public EngineTest, public ::testing::WithParamInterface<ThrowCase> {};

TEST_P(ThrowingCallback, Logged) {
  const ThrowCase& c = GetParam();
  Recorder* before = MakeRecorder("before");
  // Placed between two others: before and after show that an exception stops neither the rest of
  // its own phase nor the phases that follow.
  Recorder* thrower = MakeRecorder("thrower");
  Recorder* after = MakeRecorder("after");
  auto fault = [f = c.fault](Recorder&) { f(); };
  switch (c.callback) {
    case Callback::FixedUpdate:
      thrower->onFixedUpdate = fault;
      break;
    case Callback::Update:
      thrower->onUpdate = fault;
      break;
    case Callback::LateUpdate:
      thrower->onLateUpdate = fault;
      break;
  }
  engine.Frame(0.02);
  engine.Frame(0.02);
  // The thrower is held to the same counts, so it must be called again in the second frame rather
  // than be switched off.
  for (Recorder* r : {before, thrower, after}) {
    EXPECT_EQ(r->fixedUpdates, 2) << r->label;
    EXPECT_EQ(r->updates, 2) << r->label;
    EXPECT_EQ(r->lateUpdates, 2) << r->label;
  }
  const char* where = c.callback == Callback::FixedUpdate ? "FixedUpdate"
                      : c.callback == Callback::Update    ? "Update"
                                                          : "LateUpdate";
  // One line per frame. The first check looks for the cause, and the second for the component,
  // object and phase it came from.
  EXPECT_EQ(LogCount(LogLevel::Error, c.logged), 2);
  EXPECT_EQ(LogCount(LogLevel::Error, Cat("Recorder on 'thrower', ", where, ")")), 2);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, ThrowingCallback,
    ::testing::Values(ThrowCase{"UpdateAbsentRef", Callback::Update, ThroughAbsentRef, "NullReferenceException"},
                      ThrowCase{"UpdatePastTheEnd", Callback::Update, PastTheEnd, "IndexOutOfRangeException"},
                      ThrowCase{"UpdateNonStd", Callback::Update, NotAStdException, "unknown exception"},
                      ThrowCase{"FixedAbsentRef", Callback::FixedUpdate, ThroughAbsentRef, "NullReferenceException"},
                      ThrowCase{"FixedNonStd", Callback::FixedUpdate, NotAStdException, "unknown exception"},
                      ThrowCase{"LateAbsentRef", Callback::LateUpdate, ThroughAbsentRef, "NullReferenceException"},
                      ThrowCase{"LatePastTheEnd", Callback::LateUpdate, PastTheEnd, "IndexOutOfRangeException"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LifecycleTest, ThrowingAwakeOrStartIsLoggedAndRunsOn) {
  {
    auto scope = engine.Build();
    Recorder* r = MakeRecorder("r");
    // Has to be set before the scope closes, or Awake would already have run without it.
    r->onAwake = [](Recorder&) { ThroughAbsentRef(); };
    r->onStart = [](Recorder&) { PastTheEnd(); };
  }
  Frames(1);
  EXPECT_EQ(LogCount(LogLevel::Error, "(Recorder on 'r', Awake)"), 1);
  EXPECT_EQ(LogCount(LogLevel::Error, "(Recorder on 'r', Start)"), 1);
  // A failed Awake does not stop OnEnable or Start, and a failed Start does not stop the updates.
  EXPECT_THAT(journal.lines, ElementsAre("r.Awake", "r.OnEnable", "r.Start", "r.Update", "r.LateUpdate"));
}

// --- Types that override little or nothing -----------------------------------

// Inherits every callback from Recorder without overriding any itself.
class QuietRecorder : public Recorder {
  FH_COMPONENT(QuietRecorder, Recorder)
};

TEST_F(LifecycleTest, TypeOverridingNothingLivesQuietly) {
  GameObject* go = engine.CreateObject("inert");
  auto* inert = go->AddComponent<Inert>();
  Recorder* witness = AddRecorder(go, "witness");
  Frames(3);
  EXPECT_TRUE(inert->awoken());
  EXPECT_TRUE(inert->started());
  EXPECT_EQ(witness->updates, 3);
  // With no callbacks overridden the type has nothing to run, yet the component still counts as
  // awake and started, and a Ref to it empties on destruction.
  EXPECT_EQ(Inert::StaticType().callbacks, 0u) << "nothing to schedule";
  const Ref<Inert> ref = inert;
  engine.Destroy(inert);
  Frames(1);
  EXPECT_FALSE(ref);
  // The witness ran in the frame of the destruction too, so 3 becomes 4.
  EXPECT_EQ(witness->updates, 4);
}

TEST_F(LifecycleTest, InheritedCallbacksAreScheduled) {
  {
    auto scope = engine.Build();
    auto* q = engine.CreateObject("q")->AddComponent<QuietRecorder>();
    // Filled in while the scope is open, since Awake writes to the journal when it closes.
    q->journal = &journal;
    q->label = "q";
  }
  engine.Frame(0.02);
  // The type overrides nothing itself, so its callbacks have to be found through its base. A frame
  // of 0.02 s holds one physics step, hence the FixedUpdate.
  EXPECT_THAT(journal.lines,
              ElementsAre("q.Awake", "q.OnEnable", "q.Start", "q.FixedUpdate", "q.Update", "q.LateUpdate"));
}

}  // namespace
}  // namespace eng::testing
