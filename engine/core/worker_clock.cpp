#include "engine/core/worker_clock.h"

#include <algorithm>
#include <chrono>

namespace eng {

WorkerClock& WorkerClock::Of(Engine& engine) {
  if (auto* c = engine.GetModule<WorkerClock>()) return *c;
  auto* c = engine.AddModule(std::make_unique<WorkerClock>(engine));
  c->now_ = engine.clock().unscaledTime;
  return *c;
}

void WorkerClock::WorkerStarting() {
  std::lock_guard lock(mutex_);
  ++busy_;
  ++workers_;
}

void WorkerClock::WorkerEnded() {
  {
    std::lock_guard lock(mutex_);
    --busy_;
    --workers_;
  }
  mainCv_.notify_all();
}

bool WorkerClock::SleepFor(double seconds, const std::atomic<bool>& keepRunning) {
  std::unique_lock lock(mutex_);
  Sleeper self{now_ + seconds};
  sleepers_.push_back(&self);
  --busy_;
  mainCv_.notify_all();
  workerCv_.wait(lock, [&] { return self.woken || !keepRunning.load(); });
  if (!self.woken) {
    // Woken by a stop request: the frame did not count this worker as busy.
    sleepers_.erase(std::find(sleepers_.begin(), sleepers_.end(), &self));
    ++busy_;
  }
  return keepRunning.load();
}

void WorkerClock::Wake() {
  // Taking the lock orders the caller's store to `keepRunning` before the
  // sleepers' test of it.
  { std::lock_guard lock(mutex_); }
  workerCv_.notify_all();
}

void WorkerClock::WaitIdle(std::unique_lock<std::mutex>& lock) {
  // A worker's tick only posts jobs, so it takes microseconds; a second means
  // something is wrong with it, and the frame goes on rather than hang.
  const auto limit = stallLogged_ ? std::chrono::milliseconds(0) : std::chrono::milliseconds(1000);
  if (!mainCv_.wait_for(lock, limit, [&] { return busy_ == 0; }) && !stallLogged_) {
    stallLogged_ = true;
    LogWarning("Worker clock: a worker thread has not gone back to sleep for a second; frames no longer wait for it");
  }
}

void WorkerClock::AdvanceTo(double now) {
  std::unique_lock lock(mutex_);
  if (workers_ == 0) {
    now_ = now;
    return;
  }
  WaitIdle(lock);  // a worker started this frame finishes its first tick
  now_ = now;
  bool any = false;
  for (auto it = sleepers_.begin(); it != sleepers_.end();) {
    if ((*it)->due <= now_ + 1e-9) {
      (*it)->woken = true;
      ++busy_;
      it = sleepers_.erase(it);
      any = true;
    } else {
      ++it;
    }
  }
  if (!any) return;
  workerCv_.notify_all();
  WaitIdle(lock);
}

void WorkerClock::FrameUpdate(double /*realDt*/) { AdvanceTo(engine_.clock().unscaledTime); }

double WorkerClock::now() const {
  std::lock_guard lock(mutex_);
  return now_;
}

int WorkerClock::workers() const {
  std::lock_guard lock(mutex_);
  return workers_;
}

}  // namespace eng
