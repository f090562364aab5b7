#pragma once
// The runtime's pool of worker threads for short tasks: Run queues a task and
// returns at once; a few workers, started on first use, take tasks in the
// order queued. Tasks must not touch scene objects: they hand their results
// to the main thread through a job queue.
#include <cstddef>
#include <functional>

#include "engine/core/engine.h"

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

// Once a frame (a module's update) waits for the tasks started so far: a task
// begun during a frame has finished by its end, so what it hands to the main
// thread runs in the next frame, in a window and headless alike.
class TaskPoolFrameSync final : public EngineModule {
 public:
  static TaskPoolFrameSync& Of(Engine& engine);
  void FrameUpdate(double /*realDt*/) override;
};

}  // namespace eng
