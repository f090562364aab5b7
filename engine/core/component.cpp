/*
 * Forwards enabling, coroutine and delayed-call requests to the engine, with the component itself
 * as their owner. The engine is reached through gameObject_, so these methods need an attached
 * component and cannot be used in its constructor.
 */
#include "engine/core/component.h"

#include "engine/core/engine.h"

namespace eng {

Component::~Component() = default;

void Component::SetEnabled(bool enabled) {
  // Setting the current value again stops here, so the engine hears only of real changes.
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  engine().OnEnabledChanged(*this);
}

RoutineHandle Component::StartCoroutine(Routine routine) {
  // Only the object's state counts: a disabled component on an active object can still start a
  // routine.
  if (!gameObject_->activeInHierarchy()) {
    LogError(Cat("Coroutine couldn't be started because the game object '", gameObject_->name(), "' is inactive!"));
    return {};
  }
  return engine().routines().Start(*this, std::move(routine));
}

void Component::StopCoroutine(RoutineHandle handle) { engine().routines().Stop(handle); }
void Component::StopAllCoroutines() { engine().routines().StopAll(*this); }
bool Component::IsRunning(RoutineHandle handle) const { return engine().routines().IsRunning(handle); }

void Component::Invoke(std::string_view operation, float delay) {
  engine().delayedCalls().Schedule(*this, operation, delay, 0.f);
}
void Component::InvokeRepeating(std::string_view operation, float delay, float repeatRate) {
  // Zero is refused because the scheduler takes it as a single call, which is how Invoke uses it.
  if (repeatRate <= 0) {
    LogError(Cat("InvokeRepeating ", type().name(), ".", operation, ": repeat rate must be above 0"));
    return;
  }
  engine().delayedCalls().Schedule(*this, operation, delay, repeatRate);
}
void Component::CancelInvoke(std::string_view operation) { engine().delayedCalls().Cancel(*this, operation); }
void Component::CancelInvoke() { engine().delayedCalls().CancelAll(*this); }
bool Component::IsInvoking(std::string_view operation) const {
  return engine().delayedCalls().IsScheduled(*this, operation);
}

}  // namespace eng
