#pragma once
// The runtime's pool of worker threads for short tasks: Run queues a task and
// returns at once; a few workers, started on first use, take tasks in the
// order queued. Tasks must not touch scene objects: they hand their results
// to the main thread through a job queue.
#include <cstddef>
#include <functional>

namespace eng {

class TaskPool {
 public:
  // From any thread. A task that throws is logged; the worker goes on.
  static void Run(std::function<void()> task);
  // Blocks until every task queued so far has finished (tests, shutdown).
  static void WaitIdle();
  // Tasks queued or running.
  static std::size_t pending();
};

}  // namespace eng
