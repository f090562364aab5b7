/*
 * Pins down when a component's coroutines run, resume and end, by driving the engine one frame at
 * a time at 1/60 s per frame. StartCoroutine runs the body up to its first wait before it returns,
 * and the handle it gives back is empty if the routine is already over or was refused. Later
 * frames resume the waits: conditions are checked after Update, and end-of-frame waits follow the
 * render. The remaining tests cover what ends a routine, how exceptions are contained and logged,
 * and how slots and coroutine frames are reused. Recorder writes its callbacks to the shared
 * journal, so order can be checked line by line.
 */
#include <gtest/gtest.h>

#include "tests/engine/core/test_support.h"

namespace eng::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Coroutines take their state as parameters (copied into the frame), never
// through lambda captures, which would dangle once the lambda is gone.

Routine TwoSteps(Journal* j) {
  j->Add("step1");
  co_await NextFrame();
  j->Add("step2");
}

// Writes the frame number only after the wait, so an empty vector means the routine did not
// resume.
Routine ResumeAndRecord(detail::WaitAwaiter wait, std::vector<uint64_t>* frames) {
  co_await wait;
  frames->push_back(Time::frameCount());
}

// Has no end of its own, so a count that stops rising shows that something else ended it. Nothing
// is counted in the step that runs inside StartCoroutine.
Routine CountFrames(int* count) {
  for (;;) {
    co_await NextFrame();
    ++*count;
  }
}

// The line is taken by value because it has to outlive the wait; a reference to the caller's
// temporary would be dead by the time it is used.
Routine NoteAfter(detail::WaitAwaiter wait, Journal* j, std::string line) {
  co_await wait;
  j->Add(std::move(line));
}

class RoutineTest : public EngineTest {};

TEST_F(RoutineTest, FirstStepRunsInsideStartCoroutine) {
  Recorder* r = MakeRecorder("r");
  const RoutineHandle h = r->StartCoroutine(TwoSteps(&journal));
  // step1 is present before any frame has run, and it follows the callbacks made while the
  // recorder was created.
  EXPECT_THAT(journal.lines, ElementsAre("r.Awake", "r.OnEnable", "step1"));
  EXPECT_TRUE(r->IsRunning(h));
  Frames(1);
  EXPECT_EQ(journal.Count("step2"), 1u);
  EXPECT_FALSE(r->IsRunning(h));
  EXPECT_EQ(engine.routines().count(), 0u);
}

// --- How long each wait takes --------------------------------------------------

struct WaitCase {
  const char* name;
  friend void PrintTo(const WaitCase& c, std::ostream* os) { *os << c.name; }
  // A function and not a ready-made awaiter, so each test builds its wait at the moment it starts.
  // Lambdas without captures convert to this pointer type.
  detail::WaitAwaiter (*wait)();
  float scale;
  int frames;  // frames after the one that started the wait; -1: not within 200
};

class WaitTest : public EngineTest, public ::testing::WithParamInterface<WaitCase> {};

// The wait starts inside Update of frame 1, the way game code starts them.
TEST_P(WaitTest, OnTime) {
  const WaitCase& c = GetParam();
  engine.SetTimeScale(c.scale);
  Recorder* r = MakeRecorder("r");
  std::vector<uint64_t> resumed;
  r->onUpdate = [&](Recorder& self) {
    // The guard starts a single routine although Update runs 200 times.
    if (Time::frameCount() == 1) self.StartCoroutine(ResumeAndRecord(c.wait(), &resumed));
  };
  Frames(200);
  if (c.frames < 0) {
    EXPECT_THAT(resumed, IsEmpty());
  } else {
    // The count is relative to frame 1: a 30-frame wait resumes in frame 31. Matching the whole
    // vector also shows that it resumed just once.
    EXPECT_THAT(resumed, ElementsAre(1u + static_cast<uint64_t>(c.frames)));
  }
}

// At scale 1 a half second is 30 steps of 1/60 s. Scaled time moves by 1/60 times the scale, which
// gives 60 frames at 0.5, 15 at 2 and no end at 0. Realtime waits ignore the scale and stay at 30.
// A wait of zero seconds still lasts until the next frame, even while paused.
INSTANTIATE_TEST_SUITE_P(
    Waits, WaitTest,
    ::testing::Values(WaitCase{"HalfSecond", [] { return WaitForSeconds(0.5); }, 1.f, 30},
                      WaitCase{"HalfSecondAtHalfSpeed", [] { return WaitForSeconds(0.5); }, 0.5f, 60},
                      WaitCase{"HalfSecondAtDoubleSpeed", [] { return WaitForSeconds(0.5); }, 2.f, 15},
                      WaitCase{"HalfSecondPaused", [] { return WaitForSeconds(0.5); }, 0.f, -1},
                      WaitCase{"RealtimeHalfSecond", [] { return WaitForSecondsRealtime(0.5); }, 1.f, 30},
                      WaitCase{"RealtimeHalfSecondPaused", [] { return WaitForSecondsRealtime(0.5); }, 0.f, 30},
                      WaitCase{"RealtimeHalfSecondHalfSpeed", [] { return WaitForSecondsRealtime(0.5); }, 0.5f, 30},
                      WaitCase{"ZeroSeconds", [] { return WaitForSeconds(0); }, 1.f, 1},
                      WaitCase{"ZeroSecondsPaused", [] { return WaitForSeconds(0); }, 0.f, 1},
                      WaitCase{"ZeroSecondsRealtime", [] { return WaitForSecondsRealtime(0); }, 1.f, 1},
                      WaitCase{"NextFrame", [] { return NextFrame(); }, 1.f, 1},
                      WaitCase{"NextFramePaused", [] { return NextFrame(); }, 0.f, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RoutineTest, WaitBeforeAnyFrameCountsFromTimeZero) {
  Recorder* r = MakeRecorder("r");
  std::vector<uint64_t> resumed;
  // Started outside any frame, so the clock stands at zero and the wait ends in frame 30, not in
  // frame 31 as when it starts during frame 1.
  r->StartCoroutine(ResumeAndRecord(WaitForSeconds(0.5), &resumed));
  Frames(40);
  EXPECT_THAT(resumed, ElementsAre(30u)) << "frame 30 reaches 0.5 s, frame 29 does not";
}

TEST_F(RoutineTest, PausedWaitResumesOnceTimeRunsAgain) {
  Recorder* r = MakeRecorder("r");
  std::vector<uint64_t> resumed;
  r->StartCoroutine(ResumeAndRecord(WaitForSeconds(0.5), &resumed));
  // These 15 frames use up 0.25 s. The 100 paused ones add nothing, so 15 more are needed after
  // time runs again: 15 + 100 + 15 = 130.
  Frames(15);
  engine.SetTimeScale(0.f);
  Frames(100);
  EXPECT_THAT(resumed, IsEmpty());
  engine.SetTimeScale(1.f);
  Frames(20);
  EXPECT_THAT(resumed, ElementsAre(130u));
}

TEST_F(RoutineTest, WaitUntilIsCheckedOncePerFrameAfterUpdate) {
  Recorder* r = MakeRecorder("r");
  bool ready = false;
  int checks = 0;
  r->onUpdate = [&](Recorder&) {
    if (Time::frameCount() == 5) ready = true;
  };
  std::vector<uint64_t> resumed;
  auto routine = [](bool* flag, int* n, std::vector<uint64_t>* out) -> Routine {
    co_await WaitUntil([flag, n] {
      ++*n;
      return *flag;
    });
    out->push_back(Time::frameCount());
  };
  r->StartCoroutine(routine(&ready, &checks, &resumed));
  Frames(8);
  EXPECT_THAT(resumed, ElementsAre(5u)) << "the flag set in Update is seen the same frame";
  // One check in each of frames 1 to 5. The co_await itself does not check, and the condition is
  // not called again once it has held.
  EXPECT_EQ(checks, 5);
}

TEST_F(RoutineTest, TrueConditionStillWaitsForTheNextFrame) {
  Recorder* r = MakeRecorder("r");
  std::vector<uint64_t> resumed;
  auto routine = [](std::vector<uint64_t>* out) -> Routine {
    co_await WaitUntil([] { return true; });
    out->push_back(Time::frameCount());
    co_await WaitWhile([] { return false; });
    out->push_back(Time::frameCount());
  };
  r->onUpdate = [&](Recorder& self) {
    if (Time::frameCount() == 2) self.StartCoroutine(routine(&resumed));
  };
  Frames(6);
  // Started in frame 2, the first wait ends in 3 and the second in 4. Checking a new wait in the
  // pass that just resumed its routine would give 3 twice.
  EXPECT_THAT(resumed, ElementsAre(3u, 4u));
}

TEST_F(RoutineTest, EndOfFrameComesAfterTheRender) {
  Recorder* r = MakeRecorder("r");
  r->StartCoroutine(NoteAfter(WaitForEndOfFrame(), &journal, "endOfFrame"));
  // Drops the lines written while the recorder was created, so only the frame's own order is
  // compared.
  journal.Clear();
  // Calls Frame directly because the test needs to mark the moment of rendering, which it does
  // with the second argument.
  engine.Frame(1.0 / 60, [this] { journal.Add("render"); });
  EXPECT_THAT(journal.lines, ElementsAre("r.Start", "r.Update", "r.LateUpdate", "render", "endOfFrame"));
}

TEST_F(RoutineTest, EndOfFrameWaitAtEndOfFrameWaitsForNext) {
  Recorder* r = MakeRecorder("r");
  auto routine = [](Journal* j) -> Routine {
    co_await WaitForEndOfFrame();
    j->Add(Cat("end ", Time::frameCount()));
    // This wait begins while the end-of-frame waits are being served, and must not be served in
    // that same pass.
    co_await WaitForEndOfFrame();
    j->Add(Cat("end ", Time::frameCount()));
  };
  r->StartCoroutine(routine(&journal));
  journal.Clear();
  Frames(3);
  EXPECT_EQ(journal.Count("end 1"), 1u);
  // Had the second wait ended in the first frame, "end 1" would appear twice and "end 2" not at
  // all.
  EXPECT_EQ(journal.Count("end 2"), 1u);
}

// --- What ends a routine -----------------------------------------------------------

struct EndCase {
  const char* name;
  friend void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }
  // Gets the engine, the owner and the handle so that one signature fits every way of ending; each
  // case uses what it needs.
  void (*act)(Engine&, Recorder&, RoutineHandle);
  bool ends;
};

class RoutineEndTest : public EngineTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(RoutineEndTest, Outcome) {
  const EndCase& c = GetParam();
  GameObject* parent = engine.CreateObject("parent");
  Recorder* r = MakeRecorder("r", parent);
  Frames(1);
  int count = 0;
  // Started between frames, so the two frames that follow bring the count to exactly 2 before the
  // action is taken.
  const RoutineHandle h = r->StartCoroutine(CountFrames(&count));
  Frames(2);
  ASSERT_EQ(count, 2);
  c.act(engine, *r, h);
  Frames(1);  // a destroy takes effect at the end of this frame
  // The baseline is read after that frame because a routine whose owner is being destroyed may
  // still run once in it.
  const int after = count;
  Frames(3);
  if (c.ends) {
    EXPECT_EQ(count, after);
    // Asks the scheduler and not the recorder, since several cases have destroyed the recorder by
    // now.
    EXPECT_FALSE(engine.routines().IsRunning(h));
  } else {
    EXPECT_EQ(count, after + 3);
    EXPECT_TRUE(engine.routines().IsRunning(h));
  }
}

// Deactivation ends routines whether it comes from the object or from its parent, but disabling
// the component does not. Stopping an empty handle does nothing and leaves the running routine
// alone.
INSTANTIATE_TEST_SUITE_P(
    Ways, RoutineEndTest,
    ::testing::Values(
        EndCase{"DeactivateObject", [](Engine&, Recorder& r, RoutineHandle) { r.gameObject()->SetActive(false); },
                true},
        EndCase{"DeactivateParent",
                [](Engine&, Recorder& r, RoutineHandle) { r.gameObject()->parent()->SetActive(false); }, true},
        EndCase{"DeactivateAndReactivate",
                [](Engine&, Recorder& r, RoutineHandle) {
                  // Off and on again with no frame between them, so the routine has to end during
                  // SetActive; a check made once per frame would miss it.
                  r.gameObject()->SetActive(false);
                  r.gameObject()->SetActive(true);
                },
                true},
        EndCase{"DisableComponent", [](Engine&, Recorder& r, RoutineHandle) { r.SetEnabled(false); }, false},
        EndCase{"DestroyObject", [](Engine& e, Recorder& r, RoutineHandle) { e.Destroy(r.gameObject()); }, true},
        EndCase{"DestroyParent", [](Engine& e, Recorder& r, RoutineHandle) { e.Destroy(r.gameObject()->parent()); },
                true},
        EndCase{"DestroyComponent", [](Engine& e, Recorder& r, RoutineHandle) { e.Destroy(&r); }, true},
        EndCase{"StopByHandle", [](Engine&, Recorder& r, RoutineHandle h) { r.StopCoroutine(h); }, true},
        EndCase{"StopAll", [](Engine&, Recorder& r, RoutineHandle) { r.StopAllCoroutines(); }, true},
        EndCase{"StopAnEmptyHandle", [](Engine&, Recorder& r, RoutineHandle) { r.StopCoroutine({}); }, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RoutineTest, StopByHandleLeavesTheOwnersOtherRoutines) {
  Recorder* r = MakeRecorder("r");
  int a = 0, b = 0;
  const RoutineHandle ha = r->StartCoroutine(CountFrames(&a));
  const RoutineHandle hb = r->StartCoroutine(CountFrames(&b));
  Frames(1);
  r->StopCoroutine(ha);
  Frames(2);
  EXPECT_EQ(a, 1);
  // One frame before the stop and two after it, so b reaches 3 while a stays at 1.
  EXPECT_EQ(b, 3);
  EXPECT_TRUE(r->IsRunning(hb));
}

TEST_F(RoutineTest, DeactivationEndsADisabledOnesRoutines) {
  Recorder* r = MakeRecorder("r");
  int count = 0;
  r->StartCoroutine(CountFrames(&count));
  // The component is already disabled when its object is switched off below, so ending its
  // routines must not depend on it being enabled.
  r->SetEnabled(false);
  Frames(2);
  EXPECT_EQ(count, 2);
  r->gameObject()->SetActive(false);
  r->gameObject()->SetActive(true);
  Frames(2);
  EXPECT_EQ(count, 2);
}

Routine HideSelfThenWait(Component* self, Journal* j) {
  j->Add("before");
  // Ends the routine from inside its own step. Running code cannot be cut short, so the body goes
  // on to the next co_await and is dropped there.
  self->gameObject()->SetActive(false);
  j->Add("after");
  co_await NextFrame();
  j->Add("never");
}

TEST_F(RoutineTest, DeactivatingItsObjectStopsAtTheNextWait) {
  Recorder* r = MakeRecorder("r");
  Frames(1);
  journal.Clear();
  const RoutineHandle h = r->StartCoroutine(HideSelfThenWait(r, &journal));
  // OnDisable lands between the two lines because SetActive calls it before returning.
  EXPECT_THAT(journal.lines, ElementsAre("before", "r.OnDisable", "after"));
  // The routine was over before StartCoroutine returned, so there is no handle to give. Switching
  // the object on again must not bring it back.
  EXPECT_FALSE(h);
  r->gameObject()->SetActive(true);
  Frames(3);
  EXPECT_EQ(journal.Count("never"), 0u);
  EXPECT_EQ(engine.routines().count(), 0u);
}

TEST_F(RoutineTest, DeactivatingItsObjectLaterStopsIt) {
  Recorder* r = MakeRecorder("r");
  auto later = [](Component* self, Journal* j) -> Routine {
    // Waiting first moves the deactivation out of StartCoroutine and into a resume by the
    // scheduler. It is about 6 frames, well within the 10 that are run.
    co_await WaitForSeconds(0.1);
    j->Add("before");
    self->gameObject()->SetActive(false);
    j->Add("after");
    co_await NextFrame();
    j->Add("never");
  };
  const RoutineHandle h = r->StartCoroutine(later(r, &journal));
  Frames(10);
  EXPECT_EQ(journal.Count("before"), 1u);
  EXPECT_EQ(journal.Count("after"), 1u);
  EXPECT_FALSE(engine.routines().IsRunning(h));
  r->gameObject()->SetActive(true);
  Frames(3);
  EXPECT_EQ(journal.Count("never"), 0u);
}

Routine Child(Journal* j) {
  j->Add("B1");
  co_await NextFrame();
  j->Add("B2");
}

Routine Parent(Component* self, Journal* j) {
  j->Add("A1");
  // The child's first step runs inside the parent's, so B1 is written before A2.
  const RoutineHandle child = self->StartCoroutine(Child(j));
  // Enough routines to move the scheduler's storage while this one runs.
  std::vector<RoutineHandle> crowd;
  for (int i = 0; i < 64; ++i) crowd.push_back(self->StartCoroutine(NoteAfter(NextFrame(), j, "crowd")));
  j->Add("A2");
  // Polls the child's handle, which stops counting as running once the child has finished.
  co_await WaitUntil([self, child] { return !self->IsRunning(child); });
  j->Add("A3");
}

TEST_F(RoutineTest, RoutineCanStartAnotherAndWaitForIt) {
  Recorder* r = MakeRecorder("r");
  journal.Clear();
  const RoutineHandle h = r->StartCoroutine(Parent(r, &journal));
  EXPECT_THAT(journal.lines, ElementsAre("A1", "B1", "A2"));
  EXPECT_TRUE(r->IsRunning(h));
  Frames(1);
  EXPECT_EQ(journal.Count("B2"), 1u);
  EXPECT_EQ(journal.Count("crowd"), 64u);
  // Written in the same frame as B2, so the parent's condition was checked after the child had
  // ended.
  EXPECT_EQ(journal.Count("A3"), 1u);
  EXPECT_FALSE(r->IsRunning(h));
  EXPECT_EQ(engine.routines().count(), 0u);
}

Routine ThrowAfterAFrame(Journal* j) {
  co_await NextFrame();
  j->Add("about to throw");
  // An empty reference: going through it throws, which the log shows as a NullReferenceException.
  Ref<GameObject> gone;
  (void)gone->name();
  j->Add("unreachable");
}

Routine ThrowAtOnce() {
  std::vector<int> empty;
  (void)At(empty, 0);
  // Not reached, but it makes this function a coroutine. Without it the exception would be thrown
  // in the caller, before StartCoroutine is entered.
  co_return;
}

TEST_F(RoutineTest, ExceptionEndsOnlyThatRoutineAndIsLogged) {
  Recorder* r = MakeRecorder("r");
  int count = 0;
  r->StartCoroutine(CountFrames(&count));
  const RoutineHandle bad = r->StartCoroutine(ThrowAfterAFrame(&journal));
  Frames(3);
  EXPECT_EQ(journal.Count("about to throw"), 1u);
  EXPECT_EQ(journal.Count("unreachable"), 0u);
  EXPECT_FALSE(r->IsRunning(bad));
  // The neighbour on the same component gets all three frames, and Update below runs as often, so
  // the failure reaches neither.
  EXPECT_EQ(count, 3);
  EXPECT_EQ(r->updates, 3);
  EXPECT_EQ(LogCount(LogLevel::Error, "NullReferenceException"), 1);
  // Logged once, naming the type of the owner and its object, so the failing routine can be found
  // from the log.
  EXPECT_EQ(LogCount(LogLevel::Error, "routine of Recorder on 'r'"), 1);
}

TEST_F(RoutineTest, FirstStepExceptionStaysInStartCoroutine) {
  Recorder* r = MakeRecorder("r");
  // Starts out non-empty, so the empty result below must come from StartCoroutine.
  RoutineHandle h{7, 7};
  EXPECT_NO_THROW(h = r->StartCoroutine(ThrowAtOnce()));
  EXPECT_FALSE(h);
  EXPECT_EQ(LogCount(LogLevel::Error, "IndexOutOfRangeException"), 1);
  EXPECT_EQ(engine.routines().count(), 0u);
}

TEST_F(RoutineTest, ThrowingConditionLoggedEndsTheRoutine) {
  Recorder* r = MakeRecorder("r");
  auto routine = [](Journal* j) -> Routine {
    // The return type is spelled out because a lambda that only throws would be deduced to return
    // void, which cannot serve as a condition.
    co_await WaitUntil([]() -> bool { throw NullReference("NullReferenceException: no lamp"); });
    j->Add("never");
  };
  const RoutineHandle h = r->StartCoroutine(routine(&journal));
  Frames(2);
  EXPECT_FALSE(r->IsRunning(h));
  EXPECT_EQ(journal.Count("never"), 0u);
  EXPECT_EQ(LogCount(LogLevel::Error, "no lamp"), 1);
}

TEST_F(RoutineTest, ConditionThrowingSomethingOddIsLoggedToo) {
  Recorder* r = MakeRecorder("r");
  auto routine = [](Journal* j) -> Routine {
    // An int is not a std::exception, so it has no message to log and needs a catch-all handler;
    // the log says "unknown exception" instead.
    co_await WaitUntil([]() -> bool { throw 3; });
    j->Add("never");
  };
  const RoutineHandle h = r->StartCoroutine(routine(&journal));
  EXPECT_NO_THROW(Frames(2));
  EXPECT_FALSE(r->IsRunning(h));
  EXPECT_EQ(LogCount(LogLevel::Error, "unknown exception (wait condition of Recorder on 'r')"), 1);
}

Routine WaitWhileHidingSelf(Component* self, Journal* j) {
  // The condition is still on the call stack when its routine ends, so the true it returns
  // afterwards must not resume anything.
  co_await WaitUntil([self] {
    self->gameObject()->SetActive(false);  // ends this very routine
    return true;
  });
  j->Add("never");
}

TEST_F(RoutineTest, ConditionDeactivatingItsObjectEndsSafely) {
  Recorder* r = MakeRecorder("r");
  int other = 0;
  Recorder* bystander = MakeRecorder("bystander");
  bystander->StartCoroutine(CountFrames(&other));
  const RoutineHandle h = r->StartCoroutine(WaitWhileHidingSelf(r, &journal));
  Frames(3);
  EXPECT_FALSE(r->gameObject()->activeSelf());
  EXPECT_FALSE(engine.routines().IsRunning(h));
  EXPECT_EQ(journal.Count("never"), 0u);
  EXPECT_EQ(other, 3);
  // The one left is the bystander's, whose count of 3 shows that it missed no frame.
  EXPECT_EQ(engine.routines().count(), 1u);
}

TEST_F(RoutineTest, StartOnAnInactiveObjectIsRefusedAndLogged) {
  GameObject* parent = engine.CreateObject("parent");
  Recorder* own = MakeRecorder("own");
  Recorder* child = MakeRecorder("child", parent);
  // Two ways of being inactive: this object is switched off itself, while the child stays on under
  // a parent that is switched off.
  own->gameObject()->SetActive(false);
  parent->SetActive(false);
  journal.Clear();
  for (Recorder* r : {own, child}) {
    const RoutineHandle h = r->StartCoroutine(TwoSteps(&journal));
    EXPECT_FALSE(h);
    EXPECT_EQ(LogCount(LogLevel::Error, Cat("'", r->label, "' is inactive")), 1);
  }
  EXPECT_THAT(journal.lines, IsEmpty()) << "not even the first step runs";
  EXPECT_EQ(engine.routines().count(), 0u);
}

TEST_F(RoutineTest, FinishedHandlesStayFinishedOnSlotReuse) {
  Recorder* r = MakeRecorder("r");
  const RoutineHandle first = r->StartCoroutine(TwoSteps(&journal));
  Frames(1);
  ASSERT_FALSE(r->IsRunning(first));
  int count = 0;
  const RoutineHandle second = r->StartCoroutine(CountFrames(&count));
  ASSERT_EQ(second.index, first.index) << "the case needs the freed slot to be reused";
  // Both handles have the same index, so the other part must differ; that is how the old one is
  // known to be finished.
  EXPECT_NE(second, first);
  EXPECT_FALSE(r->IsRunning(first));
  EXPECT_TRUE(r->IsRunning(second));
  r->StopCoroutine(first);  // a stale handle must not stop the new routine
  Frames(2);
  EXPECT_TRUE(r->IsRunning(second));
  EXPECT_EQ(count, 2);
}

TEST_F(RoutineTest, DoneInTheFirstStepGivesAnEmptyHandle) {
  Recorder* r = MakeRecorder("r");
  auto routine = [](Journal* j) -> Routine {
    j->Add("done");
    co_return;
  };
  const RoutineHandle h = r->StartCoroutine(routine(&journal));
  // An empty handle alone does not tell completion from failure: a refused start and a throw in
  // the first step give one too.
  EXPECT_FALSE(h);
  EXPECT_FALSE(r->IsRunning(h));
  EXPECT_EQ(journal.Count("done"), 1u);
}

// A component keeps its first few routines' slots in place and the rest apart:
// routines ending out of order across that boundary, then the object switched
// off, leave none running and every other one untouched.
TEST_F(RoutineTest, ManyRoutinesOnOneComponentEndInAnyOrder) {
  Recorder* r = MakeRecorder("r");
  Recorder* bystander = MakeRecorder("bystander");
  int counts[8] = {};
  int theirs = 0;
  std::vector<RoutineHandle> handles;
  // The loop variable is a reference so that each routine gets the address of its own array
  // element.
  for (int& c : counts) handles.push_back(r->StartCoroutine(CountFrames(&c)));
  const RoutineHandle other = bystander->StartCoroutine(CountFrames(&theirs));
  Frames(1);
  for (int i : {1, 6, 3}) r->StopCoroutine(handles[static_cast<std::size_t>(i)]);  // in place, apart, in place
  Frames(1);
  for (std::size_t i = 0; i < handles.size(); ++i) {
    const bool stopped = i == 1 || i == 6 || i == 3;
    EXPECT_EQ(r->IsRunning(handles[i]), !stopped) << "routine " << i;
    // Every routine counted once in the first frame; the three stopped before the second stay at 1
    // and the others reach 2.
    EXPECT_EQ(counts[i], stopped ? 1 : 2) << "routine " << i;
  }
  r->StartCoroutine(TwoSteps(&journal));  // takes a freed place
  r->gameObject()->SetActive(false);
  for (std::size_t i = 0; i < handles.size(); ++i) EXPECT_FALSE(r->IsRunning(handles[i])) << "routine " << i;
  Frames(1);
  // The late routine ran its first step, then lost its object before the frame that would have
  // resumed it.
  EXPECT_EQ(journal.Count("step2"), 0u);
  EXPECT_TRUE(bystander->IsRunning(other));
  EXPECT_EQ(theirs, 3);
  EXPECT_EQ(engine.routines().count(), 1u);
}

Routine Big(Journal* j) {
  char scratch[6000] = {};  // a frame past the kept sizes
  j->Add("big");
  co_await NextFrame();
  // Reading the array after the wait makes it part of the coroutine frame, which is what pushes
  // the frame's size up.
  j->Add(scratch[0] == 0 ? "big done" : "?");
}

// A routine started again and again takes its frame from the ones that ended
// before it (so repeated effects allocate nothing); a frame too big for the kept
// sizes, one stopped early and one ended by destroying its object all come back.
TEST_F(RoutineTest, EndedFramesAreReusedByTheNextRoutines) {
  if (!detail::RoutineFramesPooled()) GTEST_SKIP() << "frames are not kept under AddressSanitizer";
  Recorder* r = MakeRecorder("r");
  // May be above zero, since routines from earlier tests in the same process can have left frames
  // behind.
  const std::size_t before = detail::RoutineFramesKept();
  r->StartCoroutine(TwoSteps(&journal));
  Frames(1);
  const std::size_t kept = detail::RoutineFramesKept();
  // With nothing kept before, the ended routine must add at least one. Otherwise it may have
  // borrowed a kept frame and returned it, so the number only has to be no lower.
  ASSERT_GE(kept, before + (before == 0 ? 1u : 0u)) << "an ended routine's frame is kept";
  for (int i = 0; i < 5; ++i) {
    r->StartCoroutine(TwoSteps(&journal));
    EXPECT_EQ(detail::RoutineFramesKept(), kept - 1) << "round " << i << ": the kept frame is taken";
    Frames(1);
    EXPECT_EQ(detail::RoutineFramesKept(), kept) << "round " << i << ": and given back";
  }
  EXPECT_EQ(journal.Count("step2"), 6u);
  r->StartCoroutine(Big(&journal));
  Frames(1);
  EXPECT_EQ(journal.Count("big done"), 1u);
  EXPECT_EQ(detail::RoutineFramesKept(), kept) << "a big frame is not kept";
  // Two at once; stopped and destroyed, both frames are kept.
  int count = 0;
  const RoutineHandle h = r->StartCoroutine(CountFrames(&count));
  Recorder* other = MakeRecorder("other");
  other->StartCoroutine(CountFrames(&count));
  // Read while both routines hold their frames, so it does not matter whether those were reused or
  // new; each one given back adds one.
  const std::size_t running = detail::RoutineFramesKept();
  Frames(2);
  // Two routines share the counter, so two frames give 4.
  EXPECT_EQ(count, 4);
  r->StopCoroutine(h);
  engine.Destroy(other->gameObject());
  // Needed for the destroyed owner, whose routine gives its frame back only when the destroy takes
  // effect.
  Frames(1);
  EXPECT_EQ(detail::RoutineFramesKept(), running + 2) << "the stopped and the destroyed one's frames are kept";
}

TEST_F(RoutineTest, SurvivesAnEmptyRoutine) {
  Recorder* r = MakeRecorder("r");
  // A default-made Routine has no coroutine behind it. Starting it gives an empty handle, and the
  // frame that follows checks that nothing unusable was left with the scheduler.
  EXPECT_FALSE(r->StartCoroutine(Routine()));
  Frames(1);
}

}  // namespace
}  // namespace eng::testing
