/*
 * Fires three scene events in a fixed order, either spaced by delays in a coroutine or back to
 * back through the skip. isSequenceRunning is raised before the first event and lowered after the
 * last on both paths, which keeps a second sequence from starting in between.
 */
#include "game/open_world/event_delay_script.h"

namespace game {

void EventDelayScript::Bind(eng::TypeBuilder<EventDelayScript>& t) {
  t.field("OnStartEvent", &EventDelayScript::OnStartEvent)
      .field("OnMidEvent", &EventDelayScript::OnMidEvent)
      .field("OnEndEvent", &EventDelayScript::OnEndEvent)
      .field("startDelay", &EventDelayScript::startDelay)
      .field("midDelay", &EventDelayScript::midDelay)
      .field("endDelay", &EventDelayScript::endDelay)
      .field("isSequenceRunning", &EventDelayScript::isSequenceRunning)
      .op("TriggerEventSequence", &EventDelayScript::TriggerEventSequence)
      .op("SkipEventSequence", &EventDelayScript::SkipEventSequence);
}

void EventDelayScript::OnTriggerEnter(eng::Collider& other) {
  if (other.CompareTag("Player") && !isSequenceRunning) TriggerEventSequence();
}

void EventDelayScript::TriggerEventSequence() {
  if (!isSequenceRunning) StartCoroutine(EventSequence());
}

eng::Routine EventDelayScript::EventSequence() {
  // Raised before the first wait, so a vehicle driving in again during startDelay starts nothing.
  // The delays add up: the defaults 1, 2 and 3 fire the events about 1, 3 and 6 s after the
  // trigger.
  isSequenceRunning = true;
  // A delay of 0 or less is no wait at all, not a frame's.
  if (startDelay > 0.f) co_await eng::WaitForSeconds(startDelay);
  OnStartEvent.Invoke();
  if (midDelay > 0.f) co_await eng::WaitForSeconds(midDelay);
  OnMidEvent.Invoke();
  if (endDelay > 0.f) co_await eng::WaitForSeconds(endDelay);
  OnEndEvent.Invoke();
  isSequenceRunning = false;
}

void EventDelayScript::SkipEventSequence() {
  // Stopped first, so nothing of the running sequence fires after the skip.
  if (isSequenceRunning) StopAllCoroutines();
  // Needed when nothing was running: a TriggerEventSequence called from one of these events is
  // then refused.
  isSequenceRunning = true;
  OnStartEvent.Invoke();
  OnMidEvent.Invoke();
  OnEndEvent.Invoke();
  isSequenceRunning = false;
}

}  // namespace game
