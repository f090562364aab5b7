#pragma once
// The main-thread job queue: work that starts on a worker thread (the forced
// advert timer, revenue reports) must not touch scene objects from there, so
// it hands a job to this queue, which runs its jobs on the main thread each
// frame in the order they arrived. A lock guards the queue; a job runs with
// the lock released, so it may post more jobs, which run in the same drain.
#include <atomic>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

#include "engine/core/engine.h"

namespace game {

class MainThreadQueue : public eng::Component {
  FH_COMPONENT(MainThreadQueue, eng::Component)
 public:
  using Job = std::function<void()>;

  // The registered job queue.
  static eng::Ref<MainThreadQueue> wkr;

  // Appends a job at the tail; callable from any thread.
  void AddJob(Job newJob);
  // AddJob on the registered queue, from any thread. Worker threads come in
  // here: `wkr` resolves through the main thread's object table. A job posted
  // while no queue is registered is dropped (counted, and reported on the
  // main thread when the next queue registers).
  static bool Post(Job newJob);
  std::size_t pending() const;
  static uint64_t droppedJobs();
  // No queue registered and nothing dropped, as when the process starts.
  static void ResetRegistration();

  void Awake() override;
  void Update() override;
  void OnDestroy() override;
  static void Bind(eng::TypeBuilder<MainThreadQueue>& t);

 private:
  struct Jobs {
    mutable std::mutex lock;
    std::deque<Job> queue;
  };
  // Shared with Post's registration, so a worker never holds a pointer into
  // a component that is going away.
  std::shared_ptr<Jobs> jobs = std::make_shared<Jobs>();
  // The registered queue's jobs (guarded by its own lock in the .cpp).
  static std::shared_ptr<Jobs>& Registered();
};

}  // namespace game
