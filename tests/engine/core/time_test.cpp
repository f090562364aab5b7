/*
 * Steps the engine with chosen frame lengths and time scales, then compares the clock, the Time
 * functions and the number of physics steps with worked values. A frame's real length feeds
 * unscaled time directly; for scaled time it is first clamped to 1/3 s and then multiplied by the
 * scale. Scaled time is what pays for physics steps of 0.02 s. Recorder callbacks sample deltaTime
 * from inside a frame, because its value depends on the callback that asks.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "tests/engine/core/test_support.h"

namespace eng::testing {
namespace {

class TimeTest : public EngineTest {};

struct StepCase {
  const char* name;
  float scale;
  int steps;  // physics steps in one second of 60 frames
  friend void PrintTo(const StepCase& c, std::ostream* os) { *os << c.name; }
};

class FixedStepTest : public EngineTest, public ::testing::WithParamInterface<StepCase> {};

TEST_P(FixedStepTest, OneSecondGivesScaledSteps) {
  // Set before the first frame, so the whole second runs at this scale. At 0.5, 60 frames give 0.5
  // s of scaled time, and 0.5 / 0.02 = 25 steps.
  engine.SetTimeScale(GetParam().scale);
  Recorder* r = MakeRecorder("r");
  std::vector<float> stepDts;
  r->onFixedUpdate = [&](Recorder&) { stepDts.push_back(Time::deltaTime()); };
  Frames(60);
  EXPECT_EQ(r->fixedUpdates, GetParam().steps);
  EXPECT_EQ(engine.clock().physicsSteps, static_cast<uint64_t>(GetParam().steps));
  // The scale changes how many steps run, not how long each one is, so the length is compared
  // exactly.
  for (float dt : stepDts) EXPECT_EQ(dt, 0.02f);
  EXPECT_NEAR(engine.clock().fixedTime, 0.02 * GetParam().steps, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(Scales, FixedStepTest,
                         ::testing::Values(StepCase{"Normal", 1.f, 50}, StepCase{"Half", 0.5f, 25},
                                           StepCase{"Double", 2.f, 100}, StepCase{"Paused", 0.f, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// The expected values follow from realDt and scale. A frame of 1 s at scale 2 is clamped to 1/3 s
// and then doubled, so scaled is 2/3, while unscaled keeps the full 1 s. Clamping after scaling
// would give 1/3 instead.
struct DeltaCase {
  const char* name;
  friend void PrintTo(const DeltaCase& c, std::ostream* os) { *os << c.name; }
  double realDt;
  float scale;
  float scaled;    // Time::deltaTime() in Update
  float unscaled;  // Time::unscaledDeltaTime()
};

class DeltaTimeTest : public EngineTest, public ::testing::WithParamInterface<DeltaCase> {};

TEST_P(DeltaTimeTest, Clamped) {
  const DeltaCase& c = GetParam();
  engine.SetTimeScale(c.scale);
  Recorder* r = MakeRecorder("r");
  // Starts at a value no case expects, so an Update that never ran can't pass for a delta of zero.
  float seen = -1, seenUnscaled = -1;
  r->onUpdate = [&](Recorder&) {
    seen = Time::deltaTime();
    seenUnscaled = Time::unscaledDeltaTime();
  };
  engine.Frame(c.realDt);
  EXPECT_NEAR(seen, c.scaled, 1e-6);
  EXPECT_NEAR(seenUnscaled, c.unscaled, 1e-6);
  // This is the first frame, so the total time equals its one delta.
  EXPECT_NEAR(Time::time(), c.scaled, 1e-6);
  EXPECT_NEAR(Time::unscaledTime(), c.unscaled, 1e-6);
}

// Negative and NaN lengths count as a frame of zero length: Update still runs, but neither clock
// moves. A NaN let through would spoil the running totals for good.
INSTANTIATE_TEST_SUITE_P(Dt, DeltaTimeTest,
                         ::testing::Values(DeltaCase{"Normal", 1.0 / 60, 1.f, 1.f / 60, 1.f / 60},
                                           DeltaCase{"Half", 1.0 / 60, 0.5f, 1.f / 120, 1.f / 60},
                                           DeltaCase{"Paused", 1.0 / 60, 0.f, 0.f, 1.f / 60},
                                           DeltaCase{"LongClamped", 1.0, 1.f, 1.f / 3, 1.f},
                                           DeltaCase{"LongClampedHalved", 1.0, 0.5f, 1.f / 6, 1.f},
                                           DeltaCase{"LongClampedDoubled", 1.0, 2.f, 2.f / 3, 1.f},
                                           DeltaCase{"NegativeFrame", -1.0, 1.f, 0.f, 0.f},
                                           DeltaCase{"NaNFrame", std::numeric_limits<double>::quiet_NaN(), 1.f, 0.f,
                                                     0.f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TimeTest, LongFrameStepsPhysicsOnlyForTheClampedTime) {
  engine.Frame(1.0);  // clamped to 1/3 s: 16 whole steps
  // 16 steps use 0.32 s; a 17th would need 0.34 s, more than the 0.333 s available.
  EXPECT_EQ(engine.clock().physicsSteps, 16u);
}

TEST_F(TimeTest, RealTimeRunsOnWhileScaledTimeIsFrozen) {
  engine.SetTimeScale(0.f);
  Frames(60);
  EXPECT_EQ(Time::time(), 0.0);
  EXPECT_NEAR(Time::unscaledTime(), 1.0, 1e-9);
  EXPECT_EQ(Time::frameCount(), 60u);
  EXPECT_EQ(engine.clock().physicsSteps, 0u);
  engine.SetTimeScale(1.f);
  Frames(60);
  EXPECT_NEAR(Time::time(), 1.0, 1e-5);
  EXPECT_NEAR(Time::unscaledTime(), 2.0, 1e-9);
  // Frozen frames build up no debt: the second at normal scale gives its own 50 steps and nothing
  // extra for the second before it.
  EXPECT_EQ(engine.clock().physicsSteps, 50u);
}

TEST_F(TimeTest, DeltaTimeIsTheFixedStepOnlyInsideFixedUpdate) {
  Recorder* r = MakeRecorder("r");
  std::vector<float> inFixed, inUpdate, inLate;
  r->onFixedUpdate = [&](Recorder&) { inFixed.push_back(Time::deltaTime()); };
  r->onUpdate = [&](Recorder&) { inUpdate.push_back(Time::deltaTime()); };
  r->onLateUpdate = [&](Recorder&) { inLate.push_back(Time::deltaTime()); };
  // 0.05 s is below the clamp and pays for two steps of 0.02 s, with 0.01 s left over. Both steps
  // come before Update, so deltaTime has to return to the frame's length once they are done.
  engine.Frame(0.05);  // two steps
  EXPECT_THAT(inFixed, ::testing::ElementsAre(0.02f, 0.02f));
  EXPECT_THAT(inUpdate, ::testing::ElementsAre(0.05f));
  EXPECT_THAT(inLate, ::testing::ElementsAre(0.05f));
}

struct ScaleCase {
  const char* name;
  friend void PrintTo(const ScaleCase& c, std::ostream* os) { *os << c.name; }
  float value;
  bool accepted;
};

class SetTimeScaleTest : public EngineTest, public ::testing::WithParamInterface<ScaleCase> {};

TEST_P(SetTimeScaleTest, NonNegative) {
  const ScaleCase& c = GetParam();
  // None of the cases uses 0.75, so finding it afterwards shows that a refused value left the
  // scale alone.
  Time::SetTimeScale(0.75f);
  // Limits the count of warnings below to the call under test.
  log::Clear();
  Time::SetTimeScale(c.value);
  if (c.accepted) {
    EXPECT_EQ(Time::timeScale(), c.value);
    EXPECT_EQ(LogCount(LogLevel::Warning, "Time scale"), 0);
  } else {
    EXPECT_EQ(Time::timeScale(), 0.75f);
    EXPECT_EQ(LogCount(LogLevel::Warning, "Time scale"), 1);
  }
}

// -1e-4 shows that there is no tolerance below zero. NaN needs its own case because comparisons
// with it are false, so a plain test for less than zero would let it in.
INSTANTIATE_TEST_SUITE_P(Set, SetTimeScaleTest,
                         ::testing::Values(ScaleCase{"Zero", 0.f, true}, ScaleCase{"Half", 0.5f, true},
                                           ScaleCase{"Four", 4.f, true}, ScaleCase{"MinusOne", -1.f, false},
                                           ScaleCase{"JustBelowZero", -1e-4f, false},
                                           ScaleCase{"NaN", std::numeric_limits<float>::quiet_NaN(), false},
                                           ScaleCase{"Infinity", std::numeric_limits<float>::infinity(), false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace eng::testing
