#include "engine/core/worker_clock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace eng::testing {
namespace {

// A worker that ticks once a second of the engine's real time and notes the
// engine frame it ticked in (read under a lock by the test).
struct Ticker {
  explicit Ticker(WorkerClock& c, double step = 1.0) : clock(c), seconds(step) {
    clock.WorkerStarting();
    thread = std::thread([this] {
      while (running) {
        {
          std::lock_guard lock(m);
          ticks.push_back(frame.load());
        }
        if (!clock.SleepFor(seconds, running)) break;
      }
      clock.WorkerEnded();
    });
  }
  ~Ticker() { Stop(); }
  void Stop() {
    running = false;
    clock.Wake();
    if (thread.joinable()) thread.join();
  }
  std::vector<int> Ticks() {
    std::lock_guard lock(m);
    return ticks;
  }

  WorkerClock& clock;
  double seconds;
  std::atomic<bool> running{true};
  std::atomic<int> frame{0};
  std::mutex m;
  std::vector<int> ticks;
  std::thread thread;
};

// The first tick comes at once, before the first frame's clock step returns
// (the frame it notes may read 0 or 1); the later ones are exact.
void ExpectTicks(const std::vector<int>& ticks, const std::vector<int>& later, const char* what = "") {
  ASSERT_FALSE(ticks.empty()) << what;
  EXPECT_LE(ticks.front(), 1) << what;
  EXPECT_EQ(std::vector<int>(ticks.begin() + 1, ticks.end()), later) << what;
}

class WorkerClockTest : public ::testing::Test {
 protected:
  void Frames(Ticker& t, int n) {
    for (int i = 0; i < n; ++i) {
      t.frame = ++frame_;
      engine.Frame(1.0 / 60.0);
    }
  }
  Engine engine;
  WorkerClock& clock = WorkerClock::Of(engine);
  int frame_ = 0;
};

TEST_F(WorkerClockTest, TicksLandInTheFrameOfTheirSecond) {
  for (int run = 0; run < 3; ++run) {
    Engine e;
    WorkerClock& c = WorkerClock::Of(e);
    Ticker t(c);
    int frame = 0;
    for (int i = 0; i < 190; ++i) {
      t.frame = ++frame;
      e.Frame(1.0 / 60.0);
    }
    // One tick in the frame whose real time reaches each further second.
    ExpectTicks(t.Ticks(), {60, 120, 180});
  }
}

TEST_F(WorkerClockTest, AStopRequestEndsTheSleepAtOnce) {
  Ticker t(clock, 1000.0);
  Frames(t, 2);
  const auto start = std::chrono::steady_clock::now();
  t.Stop();
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_LT(took, std::chrono::milliseconds(500));
  EXPECT_EQ(t.Ticks().size(), 1u);
  EXPECT_EQ(clock.workers(), 0);
}

TEST_F(WorkerClockTest, FramesDoNotWaitWhenNoWorkerIsDue) {
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < 600; ++i) engine.Frame(1.0 / 60.0);
  EXPECT_NEAR(clock.now(), 10.0, 1e-6);
  Ticker t(clock, 3600.0);
  Frames(t, 600);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  EXPECT_EQ(t.Ticks().size(), 1u);
}

TEST_F(WorkerClockTest, SeveralWorkersEachKeepTheirOwnPeriod) {
  Ticker fast(clock, 0.5);
  Ticker slow(clock, 2.0);
  for (int i = 0; i < 125; ++i) {
    fast.frame = slow.frame = ++frame_;
    engine.Frame(1.0 / 60.0);
  }
  ExpectTicks(fast.Ticks(), {30, 60, 90, 120}, "fast");
  ExpectTicks(slow.Ticks(), {120}, "slow");
}

}  // namespace
}  // namespace eng::testing
