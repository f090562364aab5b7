#pragma once
// Timed routines: C++20 coroutines owned by a component.
//
//   eng::Routine GameManager::DelayForLevels() {
//     level->SetActive(false);
//     co_await eng::WaitForSeconds(0.5f);
//     level->SetActive(true);
//   }
//   StartCoroutine(DelayForLevels());
//
// The first step runs inside StartCoroutine. A routine ends when its
// object is deactivated or destroyed, when stopped by its handle, or with
// StopAllCoroutines; disabling the component alone does not end it.
#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

namespace eng {

namespace detail {
// Coroutine frames come from per-thread free lists of a few sizes, so a routine
// started again and again (a coin's effect, a panel's fade) allocates its frame
// only the first time. Frames larger than the biggest size use the heap.
void* AllocateRoutineFrame(std::size_t size);
void FreeRoutineFrame(void* frame, std::size_t size) noexcept;
// Frames kept for reuse on this thread, and whether frames are kept at all
// (not under AddressSanitizer, which then sees each frame's own lifetime).
std::size_t RoutineFramesKept() noexcept;
bool RoutineFramesPooled() noexcept;
}  // namespace detail

enum class WaitKind : uint8_t { None, NextFrame, ScaledSeconds, RealSeconds, EndOfFrame, Condition };

struct RoutineHandle {
  uint32_t index = 0;  // 0 = none
  uint32_t generation = 0;
  explicit operator bool() const noexcept { return index != 0; }
  friend bool operator==(RoutineHandle, RoutineHandle) = default;
};

class Routine {
 public:
  struct promise_type {
    WaitKind wait = WaitKind::None;
    double seconds = 0;
    std::function<bool()> condition;  // for WaitKind::Condition: resume once true
    std::exception_ptr exception;

    static void* operator new(std::size_t size) { return detail::AllocateRoutineFrame(size); }
    static void operator delete(void* frame, std::size_t size) noexcept { detail::FreeRoutineFrame(frame, size); }

    Routine get_return_object() noexcept { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception() noexcept { exception = std::current_exception(); }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) noexcept : h_(h) {}
  Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      if (h_) h_.destroy();
      h_ = std::exchange(o.h_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() {
    if (h_) h_.destroy();
  }

  // Hands the coroutine over to the scheduler.
  Handle release() noexcept { return std::exchange(h_, {}); }
  explicit operator bool() const noexcept { return static_cast<bool>(h_); }

 private:
  Handle h_;
};

namespace detail {
struct WaitAwaiter {
  WaitKind kind;
  double seconds = 0;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept {
    h.promise().wait = kind;
    h.promise().seconds = seconds;
  }
  void await_resume() const noexcept {}
};
struct ConditionAwaiter {
  std::function<bool()> condition;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) noexcept {
    h.promise().wait = WaitKind::Condition;
    h.promise().condition = std::move(condition);
  }
  void await_resume() const noexcept {}
};
}  // namespace detail

// Resume on the next frame, after its per-frame calls.
inline detail::WaitAwaiter NextFrame() { return {WaitKind::NextFrame, 0}; }
// Seconds of scaled game time: frozen while the time scale is 0.
inline detail::WaitAwaiter WaitForSeconds(double s) { return {WaitKind::ScaledSeconds, s}; }
// Seconds of real time: runs on while the game is paused.
inline detail::WaitAwaiter WaitForSecondsRealtime(double s) { return {WaitKind::RealSeconds, s}; }
// After this frame has been rendered.
inline detail::WaitAwaiter WaitForEndOfFrame() { return {WaitKind::EndOfFrame, 0}; }
// Checked once per frame after the per-frame calls; resumes once true.
inline detail::ConditionAwaiter WaitUntil(std::function<bool()> c) { return {std::move(c)}; }
inline detail::ConditionAwaiter WaitWhile(std::function<bool()> c) {
  return {[c = std::move(c)] { return !c(); }};
}

}  // namespace eng
