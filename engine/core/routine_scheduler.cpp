/*
 * Drives component-owned coroutines from one wait to the next and recycles the memory of their
 * frames. Start puts a coroutine in a slot and runs its first step; after each step Run either
 * ends it through Finish or has File queue it by the wait left in its promise. ResumeDue and
 * ResumeEndOfFrame take entries out of those queues and call Run again. Ending a routine does not
 * search the queues: its entry stays behind and is dropped when it comes up, because its sequence
 * number no longer matches the slot.
 */
#include "engine/core/routine_scheduler.h"

#include <algorithm>
#include <array>
#include <new>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/log.h"

namespace eng {

namespace detail {
namespace {
// Sizes in steps of 64 bytes up to 4 KiB; frames past that are rare and go to the heap.
constexpr std::size_t kFrameStep = 64;
constexpr std::size_t kFrameClasses = 64;
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPoolFrames = false;  // AddressSanitizer sees each frame's own lifetime
#else
constexpr bool kPoolFrames = true;
#endif

// Trivially destroyed, so still readable while the thread's objects are torn down:
// a frame freed after the pool has gone goes straight back to the heap.
thread_local bool t_poolGone = false;
// List c - 1 holds free blocks of c * 64 bytes, and `kept` is the total over all lists.
struct FramePool {
  std::array<std::vector<void*>, kFrameClasses> free;
  std::size_t kept = 0;
  ~FramePool() {
    t_poolGone = true;
    for (auto& list : free) {
      for (void* p : list) ::operator delete(p);
    }
  }
};
thread_local FramePool t_frames;

// Rounds up to whole steps: 1 to 64 bytes give class 1, 65 gives 2 and 4096 gives 64. 4097 gives
// 65, which is past kFrameClasses and so goes to the heap.
std::size_t ClassOf(std::size_t size) { return (size + kFrameStep - 1) / kFrameStep; }
}  // namespace

void* AllocateRoutineFrame(std::size_t size) {
  const std::size_t c = ClassOf(size);
  if (!kPoolFrames || c == 0 || c > kFrameClasses || t_poolGone) return ::operator new(size);
  std::vector<void*>& list = t_frames.free[c - 1];
  if (!list.empty()) {
    void* p = list.back();
    list.pop_back();
    --t_frames.kept;
    return p;
  }
  // Allocates the full class size, not just `size`, because the block may later serve any frame of
  // its class: a 70-byte frame gets 128 bytes.
  return ::operator new(c * kFrameStep);
}

// `size` must be the size the frame was allocated with, since it alone picks the list. A frame
// freed on another thread joins that thread's pool.
void FreeRoutineFrame(void* frame, std::size_t size) noexcept {
  const std::size_t c = ClassOf(size);
  if (!kPoolFrames || c == 0 || c > kFrameClasses || t_poolGone) {
    ::operator delete(frame);
    return;
  }
  try {
    t_frames.free[c - 1].push_back(frame);
    ++t_frames.kept;
  } catch (...) {
    ::operator delete(frame);  // no room to keep it
  }
}

std::size_t RoutineFramesKept() noexcept { return t_poolGone ? 0 : t_frames.kept; }
bool RoutineFramesPooled() noexcept { return kPoolFrames; }
}  // namespace detail

namespace {

// Slack for rounding in summed times: a wait due at 1.0000005 counts as over at 1.0.
constexpr double kTimeEpsilon = 1e-6;

// The standard heap functions keep the greatest element in front, so ordering by "later" puts the
// earliest due time there. Equal times go by sequence number, so the wait filed first resumes
// first.
bool Later(const auto& a, const auto& b) { return a.due > b.due || (a.due == b.due && a.seq > b.seq); }

std::string OwnerName(const Component* c) {
  if (!c) return "?";
  return c->type().name() + " on '" + c->gameObject()->name() + "'";
}

}  // namespace

RoutineScheduler::~RoutineScheduler() {
  for (Slot& s : slots_) {
    if (s.used && s.handle) s.handle.destroy();
  }
}

// Takes the coroutine out of `routine`, so from here on the slot owns the frame and Finish or the
// destructor destroys it. An empty routine gives an empty handle.
RoutineHandle RoutineScheduler::Start(Component& owner, Routine routine) {
  Routine::Handle h = routine.release();
  if (!h) return {};
  uint32_t index;
  if (!free_.empty()) {
    index = free_.back();
    free_.pop_back();
  } else {
    index = static_cast<uint32_t>(slots_.size());
    slots_.push_back(Slot{});
  }
  Slot& s = slots_[index];
  s.handle = h;
  s.owner = &owner;
  s.used = true;
  s.running = false;
  s.stopRequested = false;
  s.waitSeq = 0;
  ++live_;
  owner.routines_.push_back(index);
  // Built before Run, because the first step may finish the routine and raise the slot's
  // generation. IsRunning then fails on this handle and the caller gets an empty one.
  const RoutineHandle handle{index, s.generation};
  Run(index);
  return IsRunning(handle) ? handle : RoutineHandle{};
}

void RoutineScheduler::Run(uint32_t index) {
  Routine::Handle h = slots_[index].handle;
  slots_[index].running = true;
  h.resume();  // may start or stop other routines: no Slot& across this
  Slot& s = slots_[index];
  s.running = false;
  Routine::promise_type& p = h.promise();
  // The promise lives inside the coroutine frame, so the error is logged before Finish destroys
  // it.
  if (p.exception) {
    try {
      std::rethrow_exception(p.exception);
    } catch (const std::exception& e) {
      LogError(Cat(e.what(), " (routine of ", OwnerName(s.owner), ")"));
    } catch (...) {
      LogError(Cat("unknown exception (routine of ", OwnerName(s.owner), ")"));
    }
    Finish(index);
    return;
  }
  if (h.done() || s.stopRequested) {
    Finish(index);
    return;
  }
  File(index);
}

void RoutineScheduler::File(uint32_t index) {
  Slot& s = slots_[index];
  Routine::promise_type& p = s.handle.promise();
  // A fresh number for each wait makes older entries for this slot stale. Numbers start at 1, so
  // the 0 that Start and Finish store matches no entry.
  s.waitSeq = ++seq_;
  s.queuedFrame = clock_.frameCount;
  switch (p.wait) {
    case WaitKind::ScaledSeconds:
      scaled_.push_back(Timed{clock_.time + p.seconds, s.waitSeq, index});
      std::push_heap(scaled_.begin(), scaled_.end(), [](const Timed& a, const Timed& b) { return Later(a, b); });
      break;
    case WaitKind::RealSeconds:
      real_.push_back(Timed{clock_.unscaledTime + p.seconds, s.waitSeq, index});
      std::push_heap(real_.begin(), real_.end(), [](const Timed& a, const Timed& b) { return Later(a, b); });
      break;
    case WaitKind::EndOfFrame: endOfFrame_.push_back(Entry{index, s.waitSeq}); break;
    case WaitKind::Condition: conditions_.push_back(Entry{index, s.waitSeq}); break;
    case WaitKind::NextFrame:
    case WaitKind::None: nextFrame_.push_back(Entry{index, s.waitSeq}); break;
  }
  // Cleared so that a later suspension that sets no wait of its own is filed as None, which means
  // the next frame, and does not repeat this wait.
  p.wait = WaitKind::None;
}

// Frees the slot and unlinks it from the owner before destroying the frame. Destroying runs the
// destructors of the coroutine's locals, which may call back into the scheduler and must find its
// state consistent.
void RoutineScheduler::Finish(uint32_t index) {
  Slot& s = slots_[index];
  Routine::Handle h = s.handle;
  Component* owner = s.owner;
  s.handle = {};
  s.owner = nullptr;
  s.used = false;
  s.running = false;
  s.stopRequested = false;
  s.waitSeq = 0;
  // Makes handles to the ended routine fail in IsRunning even once the slot is reused; 0 is
  // skipped when the counter wraps.
  if (++s.generation == 0) s.generation = 1;
  free_.push_back(index);
  --live_;
  if (owner) {
    auto& list = owner->routines_;
    for (std::size_t i = 0; i < list.size(); ++i) {
      if (list[i] != index) continue;
      list[i] = list[list.size() - 1];
      list.pop_back();
      break;
    }
  }
  if (h) h.destroy();
}

void RoutineScheduler::Stop(RoutineHandle handle) {
  if (!IsRunning(handle)) return;
  Slot& s = slots_[handle.index];
  // A coroutine that is executing cannot be destroyed, so Run or ResumeDue finishes it once
  // control is back there.
  if (s.running) {
    s.stopRequested = true;  // ends when it next suspends
  } else {
    Finish(handle.index);
  }
}

void RoutineScheduler::StopAll(Component& owner) {
  // Finish edits the owner's list, so walk a copy: in kept scratch, or a fresh
  // one if a routine's end stops routines again meanwhile.
  const std::size_t n = owner.routines_.size();
  if (n == 0) return;
  std::vector<uint32_t> fresh;
  std::vector<uint32_t>& list = stopping_ ? fresh : stopScratch_;
  list.clear();
  for (std::size_t i = 0; i < n; ++i) list.push_back(owner.routines_[i]);
  const bool outer = !stopping_;
  stopping_ = true;
  for (uint32_t index : list) {
    // Checked again for each index, since ending one routine may already have ended another in the
    // copy or given its slot to a different owner.
    if (slots_[index].used && slots_[index].owner == &owner) Stop(RoutineHandle{index, slots_[index].generation});
  }
  if (outer) stopping_ = false;
}

bool RoutineScheduler::IsRunning(RoutineHandle handle) const {
  return handle.index != 0 && handle.index < slots_.size() && slots_[handle.index].used &&
         slots_[handle.index].generation == handle.generation && !slots_[handle.index].stopRequested;
}

void RoutineScheduler::DrainHeap(std::vector<Timed>& heap, double now) {
  const auto later = [](const Timed& a, const Timed& b) { return Later(a, b); };
  deferred_.clear();
  while (!heap.empty() && heap.front().due <= now + kTimeEpsilon) {
    std::pop_heap(heap.begin(), heap.end(), later);
    // Copied out because Run may file a new wait into this same heap and move its storage.
    const Timed t = heap.back();
    heap.pop_back();
    if (!Valid(t)) continue;
    // A wait that began this frame is over no sooner than the next frame.
    if (QueuedThisFrame(t.slot)) {
      // Set aside until the loop ends: a wait of 0 seconds pushed straight back would return to
      // the front and the loop would never finish.
      deferred_.push_back(t);
      continue;
    }
    Run(t.slot);
  }
  for (const Timed& t : deferred_) {
    heap.push_back(t);
    std::push_heap(heap.begin(), heap.end(), later);
  }
  deferred_.clear();
}

void RoutineScheduler::ResumeDue() {
  processing_.clear();
  // Swapped out first, so routines that wait for the next frame again land in nextFrame_ and not
  // in the list being walked.
  processing_.swap(nextFrame_);
  for (const Entry& e : processing_) {
    if (!Valid(e)) continue;
    if (QueuedThisFrame(e.slot)) {
      nextFrame_.push_back(e);
      continue;
    }
    Run(e.slot);
  }
  processing_.clear();

  DrainHeap(scaled_, clock_.time);
  DrainHeap(real_, clock_.unscaledTime);

  processing_.swap(conditions_);
  for (const Entry& e : processing_) {
    if (!Valid(e)) continue;
    if (QueuedThisFrame(e.slot)) {
      conditions_.push_back(e);
      continue;
    }
    bool ready = false;
    bool failed = false;
    // This reference points into the coroutine frame and stays good while the condition runs. The
    // slot is indexed anew each time, because a condition that starts a routine may grow slots_.
    Routine::promise_type& p = slots_[e.slot].handle.promise();
    // Marked running so that a condition which stops its own routine (say by
    // deactivating the object) only flags it: the frame holding the condition
    // must outlive the call.
    slots_[e.slot].running = true;
    try {
      ready = p.condition && p.condition();
    } catch (const std::exception& ex) {
      LogError(Cat(ex.what(), " (wait condition of ", OwnerName(slots_[e.slot].owner), ")"));
      failed = true;
    } catch (...) {
      LogError(Cat("unknown exception (wait condition of ", OwnerName(slots_[e.slot].owner), ")"));
      failed = true;
    }
    slots_[e.slot].running = false;
    if (failed || slots_[e.slot].stopRequested) {
      Finish(e.slot);
      continue;
    }
    if (ready) {
      // Released before Run, which may destroy the frame and `p` with it.
      p.condition = nullptr;
      Run(e.slot);
    } else {
      // Put back as it was, without File: the sequence number still matches, and the older
      // queuedFrame lets the next frame test it again.
      conditions_.push_back(e);
    }
  }
  processing_.clear();
}

void RoutineScheduler::ResumeEndOfFrame() {
  processing_.clear();
  processing_.swap(endOfFrame_);
  // There is no QueuedThisFrame check here, as a wait filed during this frame is due at this
  // frame's end. A routine that waits for the end of frame again goes into the emptied endOfFrame_
  // and resumes at the next call.
  for (const Entry& e : processing_) {
    if (Valid(e)) Run(e.slot);
  }
  processing_.clear();
}

}  // namespace eng
