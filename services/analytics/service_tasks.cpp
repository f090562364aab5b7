/*
 * Queues jobs from any thread and runs them on the thread that drives the engine's frames. At and
 * OnMainThread only append under the mutex; FrameUpdate advances the time, takes what is due and
 * runs it with the mutex released, so a job can post again without deadlock. OnWorker bypasses the
 * queues and blocks its caller. Current returns null until Of has run.
 */
#include "services/analytics/service_tasks.h"

#include <algorithm>

namespace svc {
namespace {

std::atomic<ServiceClock*> g_current{nullptr};
std::atomic<std::thread::id> g_mainThread{};

}  // namespace

ServiceClock& ServiceClock::Of(eng::Engine& engine) {
  ServiceClock* clock = engine.GetModule<ServiceClock>();
  if (!clock) clock = engine.AddModule(std::make_unique<ServiceClock>());
  g_current = clock;
  g_mainThread = std::this_thread::get_id();
  return *clock;
}

ServiceClock* ServiceClock::Current() { return g_current.load(); }

ServiceClock::~ServiceClock() {
  ServiceClock* self = this;
  // Clears the pointer only while it still names this clock, so destroying an older engine leaves
  // a newer one's clock current.
  g_current.compare_exchange_strong(self, nullptr);
}

void ServiceClock::At(double time, std::function<void()> job) {
  std::lock_guard<std::mutex> lock(mutex_);
  timed_.push_back({time, nextOrder_++, std::move(job)});
}

void ServiceClock::OnMainThread(std::function<void()> job) {
  std::lock_guard<std::mutex> lock(mutex_);
  main_.push_back(std::move(job));
}

void ServiceClock::OnWorker(const std::function<void()>& job) {
  // The job can be captured by reference because join keeps the caller waiting until the thread
  // ends. An exception leaving the thread function would terminate the process, hence the catch
  // inside.
  std::thread worker([&job] {
    try {
      job();
    } catch (const std::exception& e) {
      eng::LogError(eng::Cat("Service tasks: a worker continuation failed: ", e.what()));
    }
  });
  worker.join();
}

bool ServiceClock::OnMainThreadNow() { return std::this_thread::get_id() == g_mainThread.load(); }

void ServiceClock::FrameUpdate(double realDt) {
  g_mainThread = std::this_thread::get_id();
  now_ = now_.load() + std::max(realDt, 0.0);
  // Replies that are due, in the order asked for, then what they posted; a
  // job may post more, which run in this update too (bounded, so a job that
  // keeps posting cannot hold the frame).
  for (int round = 0; round < 1000; ++round) {
    std::vector<std::function<void()>> run;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      std::vector<Timed> due;
      const double t = now_.load();
      for (auto it = timed_.begin(); it != timed_.end();) {
        // The tolerance absorbs rounding in the summed frame times: a job set for 1.5 still runs
        // at 1.4999999999.
        if (it->time <= t + 1e-9) {
          due.push_back(std::move(*it));
          it = timed_.erase(it);
        } else {
          ++it;
        }
      }
      std::sort(due.begin(), due.end(), [](const Timed& a, const Timed& b) {
        return a.time != b.time ? a.time < b.time : a.order < b.order;
      });
      for (Timed& d : due) run.push_back(std::move(d.job));
      for (auto& j : main_) run.push_back(std::move(j));
      main_.clear();
    }
    if (run.empty()) return;
    for (auto& job : run) {
      try {
        job();
      } catch (const std::exception& e) {
        eng::LogError(eng::Cat("Service tasks: a main-thread continuation failed: ", e.what()));
      }
    }
  }
  eng::LogWarning("Service tasks: continuations kept posting more; the rest wait for the next frame");
}

}  // namespace svc
