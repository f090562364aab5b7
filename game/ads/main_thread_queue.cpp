/*
 * Carries jobs from any thread to the main thread: Post finds the registered job list and appends
 * to it, and the owning component's Update runs the jobs in order of arrival. One lock guards
 * which list is registered, another guards each list's contents. The list is shared, so a Post
 * that has already fetched it can finish after the component is gone.
 */
#include "game/ads/main_thread_queue.h"

#include "engine/core/process_state.h"

namespace game {
namespace {

std::mutex g_registration;  // guards Registered()
std::atomic<uint64_t> g_dropped{0};
uint64_t g_reported = 0;  // main thread only

}  // namespace

eng::Ref<MainThreadQueue> MainThreadQueue::wkr;
FH_ON_PROCESS_RESET(MainThreadQueue) {
  MainThreadQueue::ResetRegistration();
}

std::shared_ptr<MainThreadQueue::Jobs>& MainThreadQueue::Registered() {
  static std::shared_ptr<Jobs> jobs;
  return jobs;
}

void MainThreadQueue::Bind(eng::TypeBuilder<MainThreadQueue>& t) { t.singleton(&MainThreadQueue::wkr); }

void MainThreadQueue::Awake() {
  if (wkr) return;  // a queue is registered and alive: this one stays unregistered
  wkr = this;
  {
    std::lock_guard lock(g_registration);
    Registered() = jobs;
  }
  // One counter holds all drops and the other those already logged, so 5 dropped with 3 reported
  // warns of 2.
  const uint64_t dropped = g_dropped.load();
  if (dropped > g_reported) {
    eng::LogWarning(eng::Cat("MainThreadQueue: ", dropped - g_reported, " jobs posted while no job queue was registered were dropped"));
    g_reported = dropped;
  }
}

void MainThreadQueue::OnDestroy() {
  // A spare queue that never registered must not withdraw the active one's list.
  if (wkr.get() != this) return;
  std::lock_guard lock(g_registration);
  if (Registered() == jobs) Registered().reset();
}

void MainThreadQueue::AddJob(Job newJob) {
  if (!newJob) return;
  std::lock_guard lock(jobs->lock);
  jobs->queue.push_back(std::move(newJob));
}

bool MainThreadQueue::Post(Job newJob) {
  if (!newJob) return false;
  std::shared_ptr<Jobs> target;
  {
    std::lock_guard lock(g_registration);
    target = Registered();
  }
  if (!target) {
    g_dropped.fetch_add(1);
    return false;
  }
  std::lock_guard lock(target->lock);
  target->queue.push_back(std::move(newJob));
  return true;
}

std::size_t MainThreadQueue::pending() const {
  std::lock_guard lock(jobs->lock);
  return jobs->queue.size();
}

uint64_t MainThreadQueue::droppedJobs() { return g_dropped.load(); }

void MainThreadQueue::ResetRegistration() {
  wkr.reset();
  {
    std::lock_guard lock(g_registration);
    Registered().reset();
  }
  // Both counters restart together; an old g_reported would hide new drops until g_dropped passed
  // it.
  g_dropped = 0;
  g_reported = 0;
}

void MainThreadQueue::Update() {
  // Each job runs with the lock released, so it may itself call AddJob or Post without deadlock.
  // What it adds to this queue runs in the same Update, since the loop goes on until the queue is
  // empty.
  for (;;) {
    Job job;
    {
      std::lock_guard lock(jobs->lock);
      if (jobs->queue.empty()) break;
      job = std::move(jobs->queue.front());
      jobs->queue.pop_front();
    }
    // One failing job must not keep the rest waiting.
    engine().Guarded(this, "job", job);
  }
}

}  // namespace game
