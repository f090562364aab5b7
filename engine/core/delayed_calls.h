#pragma once
// Delayed calls of a component's bound operation by name, on scaled time:
// once after a delay, or repeating. Like routines, a call scheduled during a
// frame comes due no sooner than the next frame.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/clock.h"
#include "engine/core/object.h"

namespace eng {

class Component;
struct OperationInfo;

class DelayedCalls {
 public:
  explicit DelayedCalls(const Clock& clock) : clock_(clock) {}

  void Schedule(Component& target, std::string_view operation, float delay, float repeatRate);
  void Cancel(const Component& target, std::string_view operation);
  void CancelAll(const Component& target);
  bool IsScheduled(const Component& target, std::string_view operation) const;
  void RunDue();
  std::size_t count() const { return live_; }

 private:
  struct Call {
    ObjectId target;
    const OperationInfo* op = nullptr;
    std::string name;
    float repeatRate = 0;
    uint64_t queuedFrame = 0;
    uint64_t seq = 0;
    bool used = false;
  };
  struct Timed {
    double due;
    uint64_t seq;
    uint32_t call;
  };

  const Clock& clock_;
  std::vector<Call> calls_;
  std::vector<uint32_t> free_;
  std::vector<Timed> heap_, deferred_;
  uint64_t seq_ = 0;
  std::size_t live_ = 0;
};

}  // namespace eng
