/*
 * Runs component operations by name once scaled time reaches their due time. Calls live in a pool
 * of reusable slots, while a heap orders entries that hold a slot index and a sequence number.
 * Cancelling frees the slot but leaves its heap entry, which RunDue drops when it surfaces.
 */
#include "engine/core/delayed_calls.h"

#include <algorithm>

#include "engine/core/component.h"
#include "engine/core/log.h"

namespace eng {
namespace {
// Slack for rounding, so a due time a hair above the clock does not wait another frame.
constexpr double kTimeEpsilon = 1e-6;
// Reversed because the standard heap keeps its largest element in front: this puts the earliest
// call there, and on equal times the one scheduled first.
bool Later(const auto& a, const auto& b) { return a.due > b.due || (a.due == b.due && a.seq > b.seq); }
}  // namespace

void DelayedCalls::Schedule(Component& target, std::string_view operation, float delay, float repeatRate) {
  const OperationInfo* op = target.type().FindOperation(operation);
  if (!op) {
    LogError(Cat("Trying to invoke ", target.type().name(), ".", operation, " which does not exist"));
    return;
  }
  if (op->argument != ValueKind::None) {
    LogError(Cat("Trying to invoke ", target.type().name(), ".", operation, " which needs an argument"));
    return;
  }
  if (repeatRate < 0) repeatRate = 0;
  uint32_t index;
  if (!free_.empty()) {
    index = free_.back();
    free_.pop_back();
  } else {
    index = static_cast<uint32_t>(calls_.size());
    calls_.push_back(Call{});
  }
  Call& c = calls_[index];
  // The frame stamp keeps RunDue from running the call in the frame that scheduled it, even with a
  // delay of 0.
  c = Call{target.id(), op, std::string(operation), repeatRate, clock_.frameCount, ++seq_, true};
  ++live_;
  heap_.push_back(Timed{clock_.time + std::max(0.f, delay), c.seq, index});
  std::push_heap(heap_.begin(), heap_.end(), [](const Timed& a, const Timed& b) { return Later(a, b); });
}

void DelayedCalls::Cancel(const Component& target, std::string_view operation) {
  for (std::size_t i = 0; i < calls_.size(); ++i) {
    Call& c = calls_[i];
    if (c.used && c.target == target.id() && c.name == operation) {
      c.used = false;
      --live_;
      free_.push_back(static_cast<uint32_t>(i));
    }
  }
}

void DelayedCalls::CancelAll(const Component& target) {
  for (std::size_t i = 0; i < calls_.size(); ++i) {
    Call& c = calls_[i];
    if (c.used && c.target == target.id()) {
      c.used = false;
      --live_;
      free_.push_back(static_cast<uint32_t>(i));
    }
  }
}

bool DelayedCalls::IsScheduled(const Component& target, std::string_view operation) const {
  return std::any_of(calls_.begin(), calls_.end(),
                     [&](const Call& c) { return c.used && c.target == target.id() && c.name == operation; });
}

void DelayedCalls::RunDue() {
  const auto later = [](const Timed& a, const Timed& b) { return Later(a, b); };
  deferred_.clear();
  while (!heap_.empty() && heap_.front().due <= clock_.time + kTimeEpsilon) {
    std::pop_heap(heap_.begin(), heap_.end(), later);
    const Timed t = heap_.back();
    heap_.pop_back();
    // A cancelled call's slot may have been reused: the sequence number of
    // the slot's newest scheduling tells them apart.
    Call* call = &calls_[t.call];
    if (!call->used || call->seq != t.seq) continue;
    if (call->queuedFrame >= clock_.frameCount) {
      // Set aside until the loop ends; pushed straight back, it would still be due and be popped
      // forever.
      deferred_.push_back(t);
      continue;
    }
    auto* target = dynamic_cast<Component*>(Object::Resolve(call->target));
    if (!target) {
      call->used = false;
      --live_;
      free_.push_back(t.call);
      continue;
    }
    // Copied out first, as the operation may grow the pool or reuse this slot.
    const OperationInfo* op = call->op;
    const float rate = call->repeatRate;
    // A single call gives up its slot before running, so the operation can schedule itself again
    // and is not reported as still pending.
    if (rate <= 0) {
      call->used = false;
      --live_;
      free_.push_back(t.call);
    }
    try {
      op->call(*target, Value());
    } catch (const std::exception& e) {
      LogError(Cat(e.what(), " (delayed call ", target->type().name(), ".", op->name, ")"));
    } catch (...) {
      LogError(Cat("unknown exception (delayed call ", target->type().name(), ".", op->name, ")"));
    }
    call = &calls_[t.call];  // the call may have scheduled more and grown the pool
    // Re-arm only the same call: it may have cancelled itself and its slot gone to a new one.
    if (rate > 0 && call->used && call->seq == t.seq) {
      call->queuedFrame = clock_.frameCount;
      call->seq = ++seq_;
      // Counted from the last due time, not from now, so late frames add no drift: due at 1.0 with
      // rate 0.5 and run at 1.1, it is next due at 1.5. After a long frame, missed repeats catch
      // up one per frame.
      heap_.push_back(Timed{t.due + rate, call->seq, t.call});
      std::push_heap(heap_.begin(), heap_.end(), later);
    }
  }
  for (const Timed& t : deferred_) {
    heap_.push_back(t);
    std::push_heap(heap_.begin(), heap_.end(), later);
  }
  deferred_.clear();
}

}  // namespace eng
