/*
 * Pins down the order of phases inside one engine frame, with components, coroutines, delayed
 * calls, engine modules, rendering, destruction and a scene load all writing to one shared
 * journal. JournalModule adds the module's lines and recorders add those of the components. Tests
 * run a first frame and clear the journal where Start lines would get in the way, then compare the
 * lines of the next frame. A last test lets a module throw in its physics step and checks that the
 * frame carries on.
 */
#include <gtest/gtest.h>

#include "tests/engine/core/test_support.h"

namespace eng::testing {
namespace {

using ::testing::ElementsAre;

// The parameters are taken by value because a coroutine outlives the call that made it. The
// journal is held by pointer and has to last until the wait is over.
Routine NoteAfter(detail::WaitAwaiter wait, Journal* j, std::string line) {
  co_await wait;
  j->Add(std::move(line));
}

class JournalModule : public EngineModule {
 public:
  explicit JournalModule(Journal& j) : j_(j) {}
  void FixedStep(float dt) override {
    j_.Add("module.FixedStep");
    dts.push_back(dt);
    // Kept beside the argument so that a test can compare the two: inside a physics step the
    // global delta should equal the step, not the length of the frame.
    timeDts.push_back(Time::deltaTime());
  }
  void FrameUpdate(double) override { j_.Add("module.FrameUpdate"); }
  void BeforeSceneUnload() override { j_.Add("module.BeforeSceneUnload"); }
  void AfterSceneLoad() override { j_.Add("module.AfterSceneLoad"); }
  std::vector<float> dts, timeDts;

 private:
  Journal& j_;
};

class FrameOrderTest : public EngineTest {};

TEST_F(FrameOrderTest, OneFrameRunsEveryPhaseInOrder) {
  engine.AddModule(std::make_unique<JournalModule>(journal));
  engine.scenes().Register("Next", [this](Engine& e) { AddRecorder(e.CreateObject("new"), "new"); });
  Recorder* a = MakeRecorder("a");
  Recorder* v = MakeRecorder("v");
  // Gets Start for both recorders over with, so the frame under test holds no Start lines for
  // them.
  engine.Frame(0.02);
  journal.Clear();

  // Started before the other routine yet expected after rendering: the kind of wait decides the
  // place, not the order of starting.
  a->StartCoroutine(NoteAfter(WaitForEndOfFrame(), &journal, "a.endOfFrame"));
  a->StartCoroutine(NoteAfter(NextFrame(), &journal, "a.routine"));
  a->Invoke("Ping", 0.f);
  engine.Destroy(v->gameObject());
  // Only queues the load. The old scene still runs its whole frame, and the swap comes last.
  ASSERT_TRUE(engine.scenes().Load("Next"));

  // 0.02 s of frame time: exactly one physics step.
  engine.Frame(0.02, [this] { journal.Add("render"); });
  // The destroyed v still gets its updates and is torn down after the end-of-frame routines. The
  // scene swap follows, and the new object wakes and starts within this same frame, before
  // AfterSceneLoad, but has no Update yet.
  EXPECT_THAT(journal.lines, ElementsAre("a.FixedUpdate", "v.FixedUpdate", "module.FixedStep",  //
                                         "a.Update", "v.Update",                                //
                                         "a.Ping", "a.routine",                                 //
                                         "a.LateUpdate", "v.LateUpdate", "module.FrameUpdate",  //
                                         "render", "a.endOfFrame",                              //
                                         "v.OnDisable", "v.OnDestroy",                          //
                                         "module.BeforeSceneUnload", "a.OnDisable", "a.OnDestroy", "new.Awake",
                                         "new.OnEnable", "new.Start", "module.AfterSceneLoad"));
}

TEST_F(FrameOrderTest, ModuleStepFollowsEachStepsFixedUpdates) {
  auto* module = engine.AddModule(std::make_unique<JournalModule>(journal));
  MakeRecorder("a");
  MakeRecorder("b");
  // Passes no time, but lets the Start calls happen before the journal is cleared.
  engine.Frame(0.0);
  journal.Clear();
  engine.Frame(0.06);                                                                           // three steps of 0.02 s
  EXPECT_THAT(journal.lines, ElementsAre("a.FixedUpdate", "b.FixedUpdate", "module.FixedStep",  //
                                         "a.FixedUpdate", "b.FixedUpdate", "module.FixedStep",  //
                                         "a.FixedUpdate", "b.FixedUpdate", "module.FixedStep",  //
                                         "a.Update", "b.Update", "a.LateUpdate", "b.LateUpdate", "module.FrameUpdate"));
  EXPECT_THAT(module->dts, ElementsAre(0.02f, 0.02f, 0.02f));
  EXPECT_THAT(module->timeDts, ElementsAre(0.02f, 0.02f, 0.02f)) << "Time::deltaTime() is the fixed step there";
  EXPECT_EQ(engine.clock().physicsSteps, 3u);
}

struct ThrowingModule : EngineModule {
  void FixedStep(float) override { throw NullReference("NullReferenceException: no body"); }
};

TEST_F(FrameOrderTest, ThrowingModuleStepIsLoggedFrameGoesOn) {
  engine.AddModule(std::make_unique<ThrowingModule>());
  Recorder* r = MakeRecorder("r");
  engine.Frame(0.02);
  engine.Frame(0.02);
  EXPECT_EQ(r->fixedUpdates, 2);
  EXPECT_EQ(r->updates, 2);
  EXPECT_EQ(r->lateUpdates, 2);
  // Two frames of 0.02 s hold one step each, hence two lines. The counters above show that the
  // updates after the failed step still ran.
  EXPECT_EQ(LogCount(LogLevel::Error, "no body (engine, physics step)"), 2);
}

}  // namespace
}  // namespace eng::testing
