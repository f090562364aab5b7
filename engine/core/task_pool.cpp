/*
 * Runs tasks on two background threads shared by the whole process and lets a frame wait for them.
 * The pool is created on first use and its threads start with the first task. TaskPoolFrameSync, a
 * module of the engine, blocks in its FrameUpdate until no task is pending.
 */
#include "engine/core/task_pool.h"

#include <condition_variable>
#include <cstdio>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>


namespace eng {
namespace {

class Pool {
 public:
  // Tasks still queued are run before the threads end, as Work returns only on an empty queue. The
  // lock is released before joining because the workers need it to get out.
  ~Pool() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : workers_) t.join();
  }
  void Run(std::function<void()> task) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (workers_.empty()) {
        for (int i = 0; i < kWorkers; ++i) workers_.emplace_back([this] { Work(); });
      }
      queue_.push_back(std::move(task));
      ++pending_;
    }
    wake_.notify_one();
  }
  // Must not be called from within a task: that task counts as pending until it returns, so the
  // wait would never end.
  void WaitIdle() {
    std::unique_lock<std::mutex> lock(mutex_);
    idle_.wait(lock, [this] { return pending_ == 0; });
  }
  std::size_t pending() {
    std::lock_guard<std::mutex> lock(mutex_);
    return pending_;
  }

 private:
  static constexpr int kWorkers = 2;
  void Work() {
    for (;;) {
      std::function<void()> task;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        if (queue_.empty()) return;  // stopping, nothing left
        task = std::move(queue_.front());
        queue_.pop_front();
      }
      // Runs without the lock, so other tasks can be queued or run meanwhile.
      try {
        task();
      } catch (const std::exception& e) {
        // The engine's log belongs to the main thread; stderr takes a line from anywhere.
        std::fprintf(stderr, "[error] TaskPool: a task failed: %s\n", e.what());
      }
      {
        std::lock_guard<std::mutex> lock(mutex_);
        // Counted down after the task has run, so pending_ covers tasks in progress as well as
        // queued ones.
        --pending_;
      }
      idle_.notify_all();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_, idle_;
  std::deque<std::function<void()>> queue_;
  std::vector<std::thread> workers_;
  std::size_t pending_ = 0;
  bool stopping_ = false;
};

Pool& ThePool() {
  static Pool pool;
  return pool;
}

}  // namespace

void TaskPool::Run(std::function<void()> task) { ThePool().Run(std::move(task)); }
void TaskPool::WaitIdle() { ThePool().WaitIdle(); }
std::size_t TaskPool::pending() { return ThePool().pending(); }

// Adds the module on the first call for an engine and returns that same one afterwards.
TaskPoolFrameSync& TaskPoolFrameSync::Of(Engine& engine) {
  if (TaskPoolFrameSync* m = engine.GetModule<TaskPoolFrameSync>()) return *m;
  return *engine.AddModule(std::make_unique<TaskPoolFrameSync>());
}

void TaskPoolFrameSync::FrameUpdate(double /*realDt*/) {
  if (TaskPool::pending() > 0) TaskPool::WaitIdle();
}

}  // namespace eng
