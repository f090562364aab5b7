#pragma once
// Runs the timed routines of every component. Waiting routines sit in
// queues by what they wait for (heaps ordered by due time for the timed
// waits), so a routine that waits costs nothing until it is due.
#include <cstdint>
#include <vector>

#include "engine/core/clock.h"
#include "engine/core/routine.h"

namespace eng {

class Component;

class RoutineScheduler {
 public:
  explicit RoutineScheduler(const Clock& clock) : clock_(clock) {}
  ~RoutineScheduler();
  RoutineScheduler(const RoutineScheduler&) = delete;
  RoutineScheduler& operator=(const RoutineScheduler&) = delete;

  // Runs the first step at once; the handle is empty when the routine
  // finished within that step.
  RoutineHandle Start(Component& owner, Routine routine);
  void Stop(RoutineHandle handle);
  void StopAll(Component& owner);
  bool IsRunning(RoutineHandle handle) const;

  // Resumes every routine whose wait is over (frame phase after Update).
  void ResumeDue();
  // Resumes routines waiting for the end of this frame.
  void ResumeEndOfFrame();

  std::size_t count() const { return live_; }

 private:
  struct Slot {
    Routine::Handle handle;
    Component* owner = nullptr;
    uint32_t generation = 1;
    uint64_t waitSeq = 0;
    uint64_t queuedFrame = 0;
    bool used = false;
    bool running = false;
    bool stopRequested = false;
  };
  struct Entry {
    uint32_t slot;
    uint64_t seq;
  };
  struct Timed {
    double due;
    uint64_t seq;
    uint32_t slot;
  };

  bool Valid(const Entry& e) const { return slots_[e.slot].used && slots_[e.slot].waitSeq == e.seq; }
  bool Valid(const Timed& t) const { return slots_[t.slot].used && slots_[t.slot].waitSeq == t.seq; }
  bool QueuedThisFrame(uint32_t slot) const { return slots_[slot].queuedFrame >= clock_.frameCount; }
  void Run(uint32_t slot);
  void File(uint32_t slot);
  void Finish(uint32_t slot);
  void DrainHeap(std::vector<Timed>& heap, double now);

  const Clock& clock_;
  std::vector<Slot> slots_{Slot{}};  // slot 0 stands for "none"
  std::vector<uint32_t> free_;
  std::vector<Timed> scaled_, real_, deferred_;
  std::vector<Entry> nextFrame_, endOfFrame_, conditions_, processing_;
  std::vector<uint32_t> stopScratch_;  // StopAll's copy of an owner's list
  bool stopping_ = false;
  uint64_t seq_ = 0;
  std::size_t live_ = 0;
};

}  // namespace eng
