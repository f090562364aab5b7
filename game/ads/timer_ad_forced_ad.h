#pragma once
// The forced-advert timer of a gameplay scene. A background worker counts
// whole seconds of real time while the game is not paused by the scene and
// the app is not in the background; in the last three seconds of the
// interval it shows the advert-break panel counting down, and at the end it
// asks the ad service for the forced interstitial (unless a protected panel
// is open) and starts again. The worker never touches the scene: it posts
// every panel, text and advert action to the main-thread job queue.
//
// The worker sleeps on the engine's worker clock (engine/core/worker_clock.h),
// so a stop request ends it at once rather than after its sleep.
#include <atomic>
#include <functional>
#include <thread>
#include <vector>

#include "engine/core/engine.h"
#include "engine/ui/widgets.h"

namespace eng {
class WorkerClock;
}

namespace game {

class TimerAd_ForcedAd : public eng::Component {
  FH_COMPONENT(TimerAd_ForcedAd, eng::Component)
 public:
  // Protected panels: while one is active, no forced interstitial is asked for.
  std::vector<eng::Ref<eng::GameObject>> Dont_Affect_Panels;
  eng::Ref<eng::GameObject> adBreak;  // the advert-break panel
  eng::Ref<eng::ui::Text> TimmerText;  // its countdown
  // Shared with the worker, so every access is atomic.
  std::atomic<float> AdAfterTime{30.f};
  std::atomic<float> elapsedTime{0.f};
  std::atomic<bool> IsGamePaused{false};
  static eng::Ref<TimerAd_ForcedAd> instance;
  std::thread timerThread;
  std::atomic<bool> isRunning{true};
  std::atomic<bool> onGameBg{false};

  ~TimerAd_ForcedAd() override;
  void Awake() override;
  void Start() override;
  void OnDisable() override;
  void OnDestroy() override;
  void OnApplicationQuit() override;
  void OnApplicationPause(bool paused) override;

  void ResetTimer();
  void Check_show_ad();
  void StartTimerThread();
  void StopTimerThread();
  void TimeUpdate();  // the worker's body
  // Posts `action` to the main-thread job queue when it is not empty.
  void RunOnMainThread(std::function<void()> action);

  static void Bind(eng::TypeBuilder<TimerAd_ForcedAd>& t);

 private:
  // The countdown as a plain number: whole seconds without decimals.
  static std::string Countdown(float seconds);

  eng::WorkerClock* clock_ = nullptr;
  bool threadStarted_ = false;
};

}  // namespace game
