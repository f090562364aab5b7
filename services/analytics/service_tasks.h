#pragma once
// The task system of the analytics, remote-configuration and crash-reporting
// stand-in: its asynchronous calls return a Task that completes later, and a
// caller continues either on a worker thread or on the main thread.
//
//   svc::ServiceApp::CheckAndFixDependenciesAsync().ContinueWith([](auto task) {
//     // a worker thread: touch only the service and the log
//   });
//   svc::RemoteConfig::DefaultInstance().FetchAsync(0).ContinueWithOnMainThread(...);
//
// Time is the engine's real time, kept by the ServiceClock module: a call
// whose reply takes 1.5 s completes in the frame 1.5 real seconds on, and its
// continuations run in that frame's module update. A worker continuation runs
// on its own thread and the frame waits for it, so whatever it starts lands
// at the same point of the frame order in every headless run.
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <variant>
#include <vector>

#include "engine/core/engine.h"

namespace svc {

class ServiceClock final : public eng::EngineModule {
 public:
  // The engine's clock, added the first time it is asked for.
  static ServiceClock& Of(eng::Engine& engine);
  // The clock of the newest engine that has one, or null.
  static ServiceClock* Current();
  ~ServiceClock() override;

  // Real seconds since the clock was added; readable from any thread.
  double now() const { return now_.load(); }
  // From any thread: `job` runs on the main thread once now() reaches `time`.
  void At(double time, std::function<void()> job);
  // From any thread: `job` runs on the main thread at the next module update
  // (in this one, when posted while it runs).
  void OnMainThread(std::function<void()> job);
  // `job` runs on a worker thread; the posting thread waits for it to end.
  static void OnWorker(const std::function<void()>& job);
  // True on the thread that runs the engine's frames.
  static bool OnMainThreadNow();

  void FrameUpdate(double realDt) override;

 private:
  struct Timed {
    double time;
    uint64_t order;
    std::function<void()> job;
  };
  std::atomic<double> now_{0.0};
  std::mutex mutex_;
  std::vector<Timed> timed_;
  std::vector<std::function<void()>> main_;
  uint64_t nextOrder_ = 0;
};

enum class TaskStatus { Running, RanToCompletion, Faulted, Canceled };

// A value that comes later. Copies share one state; the producer completes it
// once, with SetResult, SetException or SetCanceled.
template <class T>
class Task {
  template <class>
  friend class Task;

 public:
  Task() : s_(std::make_shared<State>()) {}

  TaskStatus Status() const {
    std::lock_guard<std::mutex> lock(s_->mutex);
    return s_->status;
  }
  // Completed in any way: with a result, a failure or a cancellation.
  bool IsCompleted() const { return Status() != TaskStatus::Running; }
  bool IsFaulted() const { return Status() == TaskStatus::Faulted; }
  bool IsCanceled() const { return Status() == TaskStatus::Canceled; }
  T Result() const {
    std::lock_guard<std::mutex> lock(s_->mutex);
    return s_->result;
  }
  // The failure's full text; empty when the task carries none.
  std::string Exception() const {
    std::lock_guard<std::mutex> lock(s_->mutex);
    return s_->exception;
  }

  // Runs `next` on a worker thread once the task has completed. The task
  // returned completes when `next` has run (faulted when it threw).
  Task<std::monostate> ContinueWith(std::function<void(Task)> next) const { return Add(false, std::move(next)); }
  // Runs `next` on the main thread once the task has completed.
  Task<std::monostate> ContinueWithOnMainThread(std::function<void(Task)> next) const {
    return Add(true, std::move(next));
  }

  void SetResult(T value) const { Finish(TaskStatus::RanToCompletion, std::move(value), {}); }
  void SetException(std::string text) const { Finish(TaskStatus::Faulted, T{}, std::move(text)); }
  void SetCanceled() const { Finish(TaskStatus::Canceled, T{}, {}); }
  // Hands the task to its continuations before it completes (a reply that
  // never comes while the caller stops waiting); it stays Running.
  void ReleaseUnfinished() const { Dispatch(Take()); }

 private:
  struct Continuation {
    bool mainThread;
    std::function<void(Task)> next;
  };
  struct State {
    mutable std::mutex mutex;
    TaskStatus status = TaskStatus::Running;
    T result{};
    std::string exception;
    std::vector<Continuation> continuations;
    bool released = false;
  };

  Task<std::monostate> Add(bool mainThread, std::function<void(Task)> next) const {
    Task<std::monostate> done;
    auto run = [next = std::move(next), done](Task self) {
      try {
        next(self);
      } catch (const std::exception& e) {
        done.SetException(e.what());
        throw;
      }
      done.SetResult({});
    };
    {
      std::lock_guard<std::mutex> lock(s_->mutex);
      if (s_->status == TaskStatus::Running && !s_->released) {
        s_->continuations.push_back({mainThread, std::move(run)});
        return done;
      }
    }
    Dispatch({{mainThread, std::move(run)}});
    return done;
  }
  std::vector<Continuation> Take() const {
    std::lock_guard<std::mutex> lock(s_->mutex);
    s_->released = true;
    return std::exchange(s_->continuations, {});
  }
  void Finish(TaskStatus status, T value, std::string exception) const {
    {
      std::lock_guard<std::mutex> lock(s_->mutex);
      if (s_->status != TaskStatus::Running) return;
      s_->status = status;
      s_->result = std::move(value);
      s_->exception = std::move(exception);
    }
    Dispatch(Take());
  }
  void Dispatch(std::vector<Continuation> list) const {
    for (Continuation& c : list) {
      Task self = *this;
      auto job = [next = std::move(c.next), self] { next(self); };
      if (!c.mainThread) {
        ServiceClock::OnWorker(job);
      } else if (ServiceClock* clock = ServiceClock::Current()) {
        clock->OnMainThread(std::move(job));
      } else {
        eng::LogWarning("Service tasks: no service clock; a main-thread continuation is dropped");
      }
    }
  }

  std::shared_ptr<State> s_;
};

using VoidTask = Task<std::monostate>;

}  // namespace svc
