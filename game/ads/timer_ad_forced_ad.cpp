/*
 * Runs a worker thread that adds one to a shared counter about every second and posts the
 * resulting panel, text and advert work to the main thread. Start copies the interval and launches
 * the worker; disable, destroy, quit and the destructor all go through StopTimerThread, which
 * joins it. The worker and the main thread share only atomics, and posted jobs carry the
 * component's id instead of a pointer.
 */
#include "game/ads/timer_ad_forced_ad.h"

#include <charconv>
#include <system_error>

#include "engine/core/process_state.h"
#include "engine/core/worker_clock.h"
#include "game/ads/main_thread_queue.h"
#include "game/ads/max_ads_manager.h"
#include "game/ads/timer_checker.h"

namespace game {
namespace {

// Called inside a posted job, so the id is looked up when the job runs; a component that has gone
// by then gives null and the job does nothing.
TimerAd_ForcedAd* TimerOf(eng::ObjectId id) { return dynamic_cast<TimerAd_ForcedAd*>(eng::Object::Resolve(id)); }

}  // namespace

eng::Ref<TimerAd_ForcedAd> TimerAd_ForcedAd::instance;
FH_ON_PROCESS_RESET(TimerAd_ForcedAd) { TimerAd_ForcedAd::instance.reset(); }

void TimerAd_ForcedAd::Bind(eng::TypeBuilder<TimerAd_ForcedAd>& t) {
  t.singleton(&TimerAd_ForcedAd::instance)
      .field("Dont_Affect_Panels", &TimerAd_ForcedAd::Dont_Affect_Panels)
      .field("adBreak", &TimerAd_ForcedAd::adBreak)
      .field("TimmerText", &TimerAd_ForcedAd::TimmerText)
      .field("AdAfterTime", &TimerAd_ForcedAd::AdAfterTime)
      .field("elapsedTime", &TimerAd_ForcedAd::elapsedTime)
      .field("IsGamePaused", &TimerAd_ForcedAd::IsGamePaused)
      .field("isRunning", &TimerAd_ForcedAd::isRunning)
      .field("onGameBg", &TimerAd_ForcedAd::onGameBg)
      .op("ResetTimer", &TimerAd_ForcedAd::ResetTimer)
      .op("Check_show_ad", &TimerAd_ForcedAd::Check_show_ad)
      .op("StartTimerThread", &TimerAd_ForcedAd::StartTimerThread)
      .op("StopTimerThread", &TimerAd_ForcedAd::StopTimerThread);
}

TimerAd_ForcedAd::~TimerAd_ForcedAd() {
  // Never let a running worker outlive the component it reads.
  StopTimerThread();
}

void TimerAd_ForcedAd::Awake() {
  // A timer left from an earlier scene has been destroyed with it, so its Ref tests absent.
  if (!instance) instance = this;
}

void TimerAd_ForcedAd::Start() {
  // Copied once, before the worker exists; a later change to GamePlayAdInterval does not reach
  // this timer through here.
  if (TimerChecker::Instance) AdAfterTime = TimerChecker::Instance->GamePlayAdInterval;
  if (!adBreak || !TimmerText) {
    eng::LogWarning("TimerAd_ForcedAd: no advert-break panel or countdown text in the scene; the countdown is not shown");
  }
  StartTimerThread();
}

void TimerAd_ForcedAd::OnDisable() { StopTimerThread(); }
void TimerAd_ForcedAd::OnDestroy() { StopTimerThread(); }
void TimerAd_ForcedAd::OnApplicationQuit() { StopTimerThread(); }
void TimerAd_ForcedAd::OnApplicationPause(bool paused) { onGameBg = paused; }

void TimerAd_ForcedAd::StartTimerThread() {
  // Once stopped, this component's worker does not start again.
  if (threadStarted_ || !isRunning) return;
  // Set before the launch, so a thread that failed to start is not tried again either.
  threadStarted_ = true;
  clock_ = &eng::WorkerClock::Of(engine());
  // Paired with WorkerEnded, which TimeUpdate calls on its way out, or the catch below when no
  // thread was created.
  clock_->WorkerStarting();
  try {
    timerThread = std::thread([this] { TimeUpdate(); });
  } catch (const std::system_error& e) {
    clock_->WorkerEnded();
    eng::LogError(eng::Cat("TimerAd_ForcedAd: the timer thread did not start: ", e.what()));
  }
}

void TimerAd_ForcedAd::StopTimerThread() {
  // The flag must drop before the wake, so that the woken worker sees it and leaves its loop; only
  // then can the join finish. The joinable test lets the several teardown callbacks call this one
  // after another.
  isRunning = false;
  if (clock_) clock_->Wake();
  if (timerThread.joinable()) timerThread.join();
}

void TimerAd_ForcedAd::TimeUpdate() {
  const eng::ObjectId self = id();
  while (isRunning) {
    if (!IsGamePaused && !onGameBg) {
      // fetch_add returns the old value, so one is added again to get the new count.
      const float elapsed = elapsedTime.fetch_add(1.f) + 1.f;
      const float interval = AdAfterTime;
      // With an interval of 30, the panel and text jobs are posted from count 27 on; at 30 the
      // hide, advert check and reset jobs follow them.
      if (elapsed >= interval - 3.f) {
        RunOnMainThread([self] {
          if (auto* t = TimerOf(self); t && t->adBreak) t->adBreak->SetActive(true);
        });
        RunOnMainThread([self] {
          if (auto* t = TimerOf(self); t && t->TimmerText) t->TimmerText->text = Countdown(t->AdAfterTime - t->elapsedTime);
        });
      }
      if (elapsed >= interval) {
        RunOnMainThread([self] {
          if (auto* t = TimerOf(self); t && t->adBreak) t->adBreak->SetActive(false);
        });
        RunOnMainThread([self] {
          if (auto* t = TimerOf(self)) t->Check_show_ad();
        });
        RunOnMainThread([self] {
          if (auto* t = TimerOf(self)) t->ResetTimer();
        });
      }
    }
    // Paused ticks sleep too, so the count holds without the loop spinning.
    if (!clock_->SleepFor(1.0, isRunning)) break;
  }
  clock_->WorkerEnded();
}

void TimerAd_ForcedAd::RunOnMainThread(std::function<void()> action) {
  if (action) MainThreadQueue::Post(std::move(action));
}

void TimerAd_ForcedAd::ResetTimer() {
  if (adBreak) adBreak->SetActive(false);
  elapsedTime = 0.f;
}

void TimerAd_ForcedAd::Check_show_ad() {
  for (const eng::Ref<eng::GameObject>& panel : Dont_Affect_Panels) {
    // Skips only the advert: the reset is a separate job, so a full interval passes before the
    // next attempt.
    if (panel && panel->activeInHierarchy()) return;
  }
  if (MaxAdsManager::instance) MaxAdsManager::instance->ShowForced_Interstitial();
}

std::string TimerAd_ForcedAd::Countdown(float seconds) {
  char buf[32];
  // The shortest exact form is written, so 3.f gives "3"; no terminator is added, hence the end
  // pointer.
  const auto r = std::to_chars(buf, buf + sizeof buf, seconds);
  return std::string(buf, r.ptr);
}

}  // namespace game
