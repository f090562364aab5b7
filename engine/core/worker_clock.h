#pragma once
// Real time for worker threads that count in steps of it (the forced-advert
// timer). The engine's real (unscaled) time drives it: each frame the clock
// moves on, wakes the workers whose wait is over and waits until they are
// asleep again. What a worker posts therefore always lands at the same point
// of the frame order, so headless runs of 1/60 s frames stay deterministic;
// in a window the engine's real time is the wall clock.
//
//   clock.WorkerStarting();                 // on the starting thread
//   std::thread t([&] {
//     while (running) {
//       ...one tick...
//       if (!clock.SleepFor(1.0, running)) break;
//     }
//     clock.WorkerEnded();
//   });
//   ...
//   running = false; clock.Wake(); t.join();   // stops at once, mid-sleep
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

#include "engine/core/engine.h"

namespace eng {

class WorkerClock final : public EngineModule {
 public:
  explicit WorkerClock(Engine& engine) : engine_(engine) {}
  // The engine's clock, added the first time it is asked for.
  static WorkerClock& Of(Engine& engine);

  // Bracket a worker's life: WorkerStarting before the thread starts (the
  // frame waits for its first tick), WorkerEnded as the thread's last act.
  void WorkerStarting();
  void WorkerEnded();
  // Worker side: sleeps `seconds` of the engine's real time. Returns false,
  // as soon as Wake() is called, once `keepRunning` reads false.
  bool SleepFor(double seconds, const std::atomic<bool>& keepRunning);
  // Makes every sleeper test its `keepRunning` again (after a stop request).
  void Wake();

  // Main thread: moves the clock to `now` and returns once every worker
  // woken by it has finished its tick.
  void AdvanceTo(double now);
  void FrameUpdate(double realDt) override;

  double now() const;
  int workers() const;

 private:
  struct Sleeper {
    double due;
    bool woken = false;
  };
  void WaitIdle(std::unique_lock<std::mutex>& lock);

  Engine& engine_;
  mutable std::mutex mutex_;
  std::condition_variable workerCv_, mainCv_;
  std::vector<Sleeper*> sleepers_;
  double now_ = 0;
  int busy_ = 0;     // workers running a tick (not inside SleepFor)
  int workers_ = 0;  // between WorkerStarting and WorkerEnded
  bool stallLogged_ = false;
};

}  // namespace eng
