/*
 * Checks calls scheduled by method name on a component: one-shot and repeating delays, cancelling,
 * time scale, destruction, exceptions, and scheduling from inside a running call. A test asks an
 * Alarm for a call, steps the engine with Frames, and compares the frame numbers the Alarm stored
 * with ones worked out by hand. Those numbers rest on 60 frames a second, so a delay of 0.5 s
 * falls due in frame 30. Hooks on the Alarm let a test act in the middle of a frame, and they have
 * to be set before the frames run.
 */
#include <gtest/gtest.h>

#include "tests/engine/core/test_support.h"

namespace eng::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Records the frame of every call it receives.
class Alarm : public Component {
  FH_COMPONENT(Alarm, Component)
 public:
  // Invoke takes the method's name as text and matches it against the names given here. A name
  // that is absent, such as "Explode", is refused, and so is Set, which is listed but needs an
  // argument.
  static void Bind(TypeBuilder<Alarm>& t) {
    t.op("Ring", &Alarm::Ring)
        .op("Snooze", &Alarm::Snooze)
        .op("Tick", &Alarm::Tick)
        .op("Done", &Alarm::Done)
        .op("Set", &Alarm::Set)
        .op("Fail", &Alarm::Fail)
        .op("FailOddly", &Alarm::FailOddly);
  }
  std::vector<uint64_t> rings, snoozes, ticks, dones;
  int* external = nullptr;  // counts rings where the test can still see it after a destroy
  // Empty unless a test sets them. The callers check first, because calling an empty std::function
  // throws.
  std::function<void(Alarm&)> onUpdate, onLateUpdate, onTick, onRing;

  void Update() override {
    if (onUpdate) onUpdate(*this);
  }
  void LateUpdate() override {
    if (onLateUpdate) onLateUpdate(*this);
  }
  void Ring() {
    // Stored before the hook runs, so onRing already finds the current call counted: rings.size()
    // is 1 during the first ring. Tick keeps the same order for onTick.
    rings.push_back(Time::frameCount());
    if (external) ++*external;
    if (onRing) onRing(*this);
  }
  void Snooze() { snoozes.push_back(Time::frameCount()); }
  void Tick() {
    ticks.push_back(Time::frameCount());
    if (onTick) onTick(*this);
  }
  void Done() { dones.push_back(Time::frameCount()); }
  void Set(int) {}
  void Fail() { throw NullReference("NullReferenceException: alarm wire"); }
  // An int is not a std::exception, so a handler for that type alone would let it through.
  void FailOddly() { throw 7; }
};

class DelayedCallTest : public EngineTest {
 protected:
  Alarm* MakeAlarm(const char* name = "alarm") { return engine.CreateObject(name)->AddComponent<Alarm>(); }
};

TEST_F(DelayedCallTest, FiresOnceAfterItsDelay) {
  Alarm* a = MakeAlarm();
  a->Invoke("Ring", 1.f);
  EXPECT_TRUE(a->IsInvoking("Ring"));
  EXPECT_FALSE(a->IsInvoking("Snooze"));
  // Twice the delay, so a second ring at frame 120 would show up if the call wrongly repeated.
  Frames(120);
  EXPECT_THAT(a->rings, ElementsAre(60u));
  EXPECT_FALSE(a->IsInvoking("Ring"));
  EXPECT_EQ(engine.delayedCalls().count(), 0u);
}

TEST_F(DelayedCallTest, RepeatsAtItsRate) {
  Alarm* a = MakeAlarm();
  a->InvokeRepeating("Ring", 0.5f, 0.25f);
  Frames(80);
  // The first delay is 0.5 s, or 30 frames, and the rate of 0.25 s adds 15 each time. The next
  // ring would come at frame 90, after the 80 frames run here.
  EXPECT_THAT(a->rings, ElementsAre(30u, 45u, 60u, 75u));
  EXPECT_TRUE(a->IsInvoking("Ring"));
  a->CancelInvoke("Ring");
  Frames(30);
  EXPECT_EQ(a->rings.size(), 4u);
  EXPECT_FALSE(a->IsInvoking("Ring"));
}

TEST_F(DelayedCallTest, CancelByNameLeavesTheOthers) {
  Alarm* a = MakeAlarm();
  Alarm* b = MakeAlarm("other");
  a->Invoke("Ring", 0.5f);
  a->InvokeRepeating("Ring", 0.2f, 0.2f);
  a->Invoke("Snooze", 0.5f);
  b->Invoke("Ring", 0.5f);
  // Removes both the one-shot and the repeating Ring of this component. The call of the same name
  // on the other Alarm stays, since calls are matched by target as well as by name.
  a->CancelInvoke("Ring");
  EXPECT_FALSE(a->IsInvoking("Ring"));
  EXPECT_TRUE(b->IsInvoking("Ring"));
  Frames(40);
  EXPECT_THAT(a->rings, IsEmpty());
  EXPECT_THAT(a->snoozes, ElementsAre(30u));
  EXPECT_THAT(b->rings, ElementsAre(30u));
}

TEST_F(DelayedCallTest, CancelAllOfOneComponent) {
  Alarm* a = MakeAlarm();
  Alarm* b = MakeAlarm("other");
  a->Invoke("Ring", 0.5f);
  a->InvokeRepeating("Snooze", 0.1f, 0.1f);
  b->Invoke("Snooze", 0.5f);
  // Without a name, the cancel covers both methods of this component, while the other Alarm's
  // Snooze still fires in frame 30.
  a->CancelInvoke();
  EXPECT_FALSE(a->IsInvoking("Ring"));
  EXPECT_FALSE(a->IsInvoking("Snooze"));
  Frames(40);
  EXPECT_THAT(a->rings, IsEmpty());
  EXPECT_THAT(a->snoozes, IsEmpty());
  EXPECT_THAT(b->snoozes, ElementsAre(30u));
}

struct ScaleCase {
  const char* name;
  // Lets a failing case be reported by its name instead of as raw bytes.
  friend void PrintTo(const ScaleCase& c, std::ostream* os) { *os << c.name; }
  float scale;
  std::vector<uint64_t> rings;  // within 100 frames
};

class DelayedCallScaleTest : public DelayedCallTest, public ::testing::WithParamInterface<ScaleCase> {};

TEST_P(DelayedCallScaleTest, RunsOnScaledTime) {
  engine.SetTimeScale(GetParam().scale);
  Alarm* a = MakeAlarm();
  a->Invoke("Ring", 0.5f);
  Frames(100);
  // The delay counts scaled seconds. At half speed 0.5 s takes 1 s of frames, hence frame 60; at
  // double speed it takes 0.25 s, hence 15; at scale 0 the delay never runs down.
  EXPECT_EQ(a->rings, GetParam().rings);
}

INSTANTIATE_TEST_SUITE_P(Scales, DelayedCallScaleTest,
                         ::testing::Values(ScaleCase{"Normal", 1.f, {30}}, ScaleCase{"Half", 0.5f, {60}},
                                           ScaleCase{"Double", 2.f, {15}}, ScaleCase{"Paused", 0.f, {}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DelayedCallTest, PausedCallFiresOnceTimeRunsAgain) {
  Alarm* a = MakeAlarm();
  a->InvokeRepeating("Ring", 0.1f, 0.1f);
  // Set after scheduling, so it is a waiting call that gets held, not a new one.
  engine.SetTimeScale(0.f);
  Frames(100);
  EXPECT_THAT(a->rings, IsEmpty());
  engine.SetTimeScale(1.f);
  Frames(12);
  // Frames are still counted while time stands still. The 6 frames of delay begin after frame 100,
  // which gives 106 and then 112.
  EXPECT_THAT(a->rings, ElementsAre(106u, 112u));
}

enum class From { BetweenFrames, Update, DelayedCall, LateUpdate };

struct ZeroCase {
  const char* name;
  friend void PrintTo(const ZeroCase& c, std::ostream* os) { *os << c.name; }
  From from;
};

class ZeroDelayTest : public DelayedCallTest, public ::testing::WithParamInterface<ZeroCase> {};

TEST_P(ZeroDelayTest, NextFrame) {
  Alarm* a = MakeAlarm();
  // Moves the frame count off 0, because schedule uses a calledAt of 0 to mean that nothing has
  // been scheduled yet.
  Frames(2);
  uint64_t calledAt = 0;
  auto schedule = [&](Alarm& self) {
    // The hooks run again in later frames, and without this check there would be a new Ring each
    // time.
    if (calledAt != 0) return;
    calledAt = Time::frameCount();
    self.Invoke("Ring", 0.f);
  };
  switch (GetParam().from) {
    case From::BetweenFrames:
      schedule(*a);
      break;
    case From::Update:
      a->onUpdate = schedule;
      break;
    case From::LateUpdate:
      a->onLateUpdate = schedule;
      break;
    case From::DelayedCall:
      a->onTick = schedule;
      // Tick fires in frame 3 and asks for Ring from within the delayed calls of that frame. Ring
      // must then wait for frame 4 rather than join the pass already running.
      a->Invoke("Tick", 0.f);
      break;
  }
  Frames(5);
  // Guards the next check: had the hook not run, calledAt + 1 would be 1 and the comparison would
  // mean nothing.
  ASSERT_NE(calledAt, 0u);
  // Delayed calls come after Update within a frame, so a zero delay asked for in Update could fire
  // at once. The rule is the following frame from wherever it was asked: frame 3 when scheduled
  // between frames, frame 4 from Update.
  EXPECT_THAT(a->rings, ElementsAre(calledAt + 1));
}

INSTANTIATE_TEST_SUITE_P(Callers, ZeroDelayTest,
                         ::testing::Values(ZeroCase{"BetweenFrames", From::BetweenFrames},
                                           ZeroCase{"Update", From::Update}, ZeroCase{"DelayedCall", From::DelayedCall},
                                           ZeroCase{"LateUpdate", From::LateUpdate}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DelayedCallTest, NegativeDelayCountsAsNone) {
  Alarm* a = MakeAlarm();
  a->Invoke("Ring", -5.f);
  Frames(3);
  EXPECT_THAT(a->rings, ElementsAre(1u));
}

TEST_F(DelayedCallTest, BadRequestsAreRefusedWithAnErrorLine) {
  Alarm* a = MakeAlarm();
  a->Invoke("Explode", 1.f);
  a->InvokeRepeating("Explode", 1.f, 1.f);
  a->Invoke("Set", 1.f);
  // A rate of 0 or below is refused outright. It does not fall back to a single call, as the empty
  // count and the silent 90 frames confirm.
  a->InvokeRepeating("Ring", 1.f, 0.f);
  a->InvokeRepeating("Ring", 1.f, -1.f);
  EXPECT_EQ(LogCount(LogLevel::Error, "Trying to invoke Alarm.Explode which does not exist"), 2);
  EXPECT_EQ(LogCount(LogLevel::Error, "Trying to invoke Alarm.Set which needs an argument"), 1);
  EXPECT_EQ(LogCount(LogLevel::Error, "InvokeRepeating Alarm.Ring: repeat rate must be above 0"), 2);
  EXPECT_FALSE(a->IsInvoking("Explode"));
  EXPECT_FALSE(a->IsInvoking("Ring"));
  EXPECT_EQ(engine.delayedCalls().count(), 0u);
  Frames(90);
  EXPECT_THAT(a->rings, IsEmpty());
}

TEST_F(DelayedCallTest, DestroyingTheTargetDropsItsCalls) {
  int rings = 0;
  Alarm* doomed = MakeAlarm("doomed");
  Alarm* kept = MakeAlarm("kept");
  // The doomed Alarm is gone by the time of the check, so its rings are counted in a local
  // variable.
  doomed->external = &rings;
  doomed->Invoke("Ring", 0.1f);
  doomed->InvokeRepeating("Ring", 0.05f, 0.05f);
  kept->Invoke("Ring", 0.5f);
  engine.Destroy(doomed->gameObject());
  // Destruction takes effect at the end of this frame. The shortest delay, 0.05 s, is 3 frames, so
  // nothing was due before that, and the one call left belongs to kept.
  Frames(1);
  EXPECT_EQ(engine.delayedCalls().count(), 1u);
  Frames(60);
  EXPECT_EQ(rings, 0);
  EXPECT_THAT(kept->rings, ElementsAre(30u));
}

TEST_F(DelayedCallTest, DestroyingAComponentDropsOnlyItsCalls) {
  GameObject* go = engine.CreateObject("pole");
  int rings = 0;
  Alarm* doomed = go->AddComponent<Alarm>();
  // Both Alarms sit on the same object, so the calls have to be tied to the component and not to
  // its GameObject.
  Alarm* kept = go->AddComponent<Alarm>();
  doomed->external = &rings;
  doomed->Invoke("Ring", 0.5f);
  kept->Invoke("Ring", 0.5f);
  engine.Destroy(doomed);
  Frames(40);
  EXPECT_EQ(rings, 0);
  EXPECT_THAT(kept->rings, ElementsAre(30u));
}

TEST_F(DelayedCallTest, ThrowingCallIsLoggedAndTheOthersGoOn) {
  Alarm* a = MakeAlarm();
  a->InvokeRepeating("Fail", 0.25f, 0.25f);
  a->InvokeRepeating("FailOddly", 0.25f, 0.25f);
  // Scheduled last and due in the same frames as the two that throw, 15 and 30, so it rings only
  // if their exceptions are contained.
  a->InvokeRepeating("Ring", 0.25f, 0.25f);
  Frames(30);
  EXPECT_THAT(a->rings, ElementsAre(15u, 30u));
  EXPECT_EQ(LogCount(LogLevel::Error, "alarm wire (delayed call Alarm.Fail)"), 2);
  EXPECT_EQ(LogCount(LogLevel::Error, "(delayed call Alarm.FailOddly)"), 2);
  EXPECT_TRUE(a->IsInvoking("Fail")) << "a failing repeat keeps repeating";
}

// A repeating call that cancels itself and schedules something else: the slot it
// leaves may be handed to the new call, which must keep its own timing.
TEST_F(DelayedCallTest, RepeatingCallCancelsAndSchedules) {
  Alarm* a = MakeAlarm();
  a->onTick = [](Alarm& self) {
    // True in frame 60, as the running tick is already counted. Done is then due 60 frames later,
    // in frame 120. If the ending repeat still wrote its own 0.5 s into the reused slot, Done
    // would come in frame 90.
    if (self.ticks.size() == 2) {
      self.CancelInvoke("Tick");
      self.Invoke("Done", 1.f);
    }
  };
  a->InvokeRepeating("Tick", 0.5f, 0.5f);
  Frames(150);
  EXPECT_THAT(a->ticks, ElementsAre(30u, 60u));
  EXPECT_THAT(a->dones, ElementsAre(120u));
}

TEST_F(DelayedCallTest, RepeatingCallRestartsWithNewRate) {
  Alarm* a = MakeAlarm();
  a->onTick = [](Alarm& self) {
    // Restarts just once, in frame 30. The new delay of 60 frames gives 90 and 150; the old rate
    // would have ticked in frame 60.
    if (self.ticks.size() == 1) {
      self.CancelInvoke("Tick");
      self.InvokeRepeating("Tick", 1.f, 1.f);
    }
  };
  a->InvokeRepeating("Tick", 0.5f, 0.5f);
  Frames(160);
  EXPECT_THAT(a->ticks, ElementsAre(30u, 90u, 150u));
}

TEST_F(DelayedCallTest, CallMayScheduleMoreCallsWhileItRuns) {
  Alarm* a = MakeAlarm();
  a->onRing = [](Alarm& self) {
    // The rings in frames 6 and 12 schedule 20 snoozes each, which makes 40. The third, in frame
    // 18, schedules nothing and ends the chain.
    if (self.rings.size() < 3) {
      for (int i = 0; i < 20; ++i) self.Invoke("Snooze", 0.1f);  // grows the call pool
      self.Invoke("Ring", 0.1f);
    }
  };
  a->Invoke("Ring", 0.1f);
  Frames(60);
  EXPECT_THAT(a->rings, ElementsAre(6u, 12u, 18u));
  EXPECT_EQ(a->snoozes.size(), 40u);
}

}  // namespace
}  // namespace eng::testing
