// The main-thread job queue, the interval settings and the forced-advert timer.
#include <atomic>
#include <chrono>
#include <map>
#include <thread>

#include "engine/ui/widgets.h"
#include "game/ads/timer_ad_forced_ad.h"
#include "tests/game/ads_test_support.h"

namespace game::testing {
namespace {

using svc::ads::AdFormat;

class QueueTest : public ::testing::Test {
 protected:
  QueueTest() {
    // These tests provoke log messages on purpose, so the global level is turned off, and the
    // destructor puts it back to Info.
    eng::log::SetStderrLevel(eng::LogLevel::Off);
    eng::log::Clear();
  }
  ~QueueTest() override { eng::log::SetStderrLevel(eng::LogLevel::Info); }
  MainThreadQueue* MakeQueue(const char* name = "Queue") {
    return engine.CreateObject(name)->AddComponent<MainThreadQueue>();
  }
  eng::Engine engine;
};

TEST_F(QueueTest, ManyThreadsOnceInOrderOnMain) {
  MainThreadQueue* q = MakeQueue();
  engine.Frame(1.0 / 60.0);
  constexpr int kThreads = 8, kJobs = 2000;
  std::vector<std::vector<int>> seen(kThreads);  // main thread only
  const std::thread::id main = std::this_thread::get_id();
  std::atomic<int> offMain{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int j = 0; j < kJobs; ++j) {
        auto job = [&, t, j] {
          if (std::this_thread::get_id() != main) ++offMain;
          seen[static_cast<std::size_t>(t)].push_back(j);
        };
        // Half through the registered queue, half straight to this one.
        if (j % 2 == 0) MainThreadQueue::Post(job);
        else q->AddJob(job);
      }
    });
  }
  // Frames drain while the threads post.
  while (q->pending() > 0 || std::any_of(threads.begin(), threads.end(), [](std::thread& t) { return t.joinable(); })) {
    engine.Frame(1.0 / 60.0);
    // The threads stay joinable until the join below, so the loop's own condition does not turn
    // false; it ends here, once each of the 8 lists holds its 2000 jobs.
    bool all = true;
    for (auto& s : seen) all = all && s.size() == kJobs;
    if (all) break;
  }
  for (std::thread& t : threads) t.join();
  // One more drain: a job run twice would make its list longer than 2000.
  engine.Frame(1.0 / 60.0);
  EXPECT_EQ(offMain.load(), 0);
  for (int t = 0; t < kThreads; ++t) {
    ASSERT_EQ(seen[static_cast<std::size_t>(t)].size(), static_cast<std::size_t>(kJobs)) << t;
    // Only the order within one thread is checked; between threads any mixture is fine. It also
    // shows that Post and AddJob feed the same queue in turn.
    for (int j = 0; j < kJobs; ++j) ASSERT_EQ(seen[static_cast<std::size_t>(t)][static_cast<std::size_t>(j)], j) << t;
  }
}

TEST_F(QueueTest, JobFromJobSameDrainFailingStopsNone) {
  MainThreadQueue* q = MakeQueue();
  engine.Frame(1.0 / 60.0);
  std::vector<std::string> order;
  // The queue holds first, the throwing job and second. First adds its own job behind them, and
  // the one drain runs all four, so the list reads first, second, posted by the first.
  q->AddJob([&] {
    order.push_back("first");
    q->AddJob([&] { order.push_back("posted by the first"); });
  });
  q->AddJob([] { throw std::runtime_error("a broken job"); });
  q->AddJob([&] { order.push_back("second"); });
  engine.Frame(1.0 / 60.0);
  EXPECT_EQ(order, (std::vector<std::string>{"first", "second", "posted by the first"}));
  EXPECT_TRUE(eng::log::Contains("a broken job"));
  EXPECT_EQ(q->pending(), 0u);
}

TEST_F(QueueTest, FirstQueueRegistersLaterAfterItGoes) {
  MainThreadQueue* first = MakeQueue("First");
  MainThreadQueue* second = MakeQueue("Second");
  EXPECT_EQ(MainThreadQueue::wkr.get(), first);
  int ran = 0;
  MainThreadQueue::Post([&] { ++ran; });
  EXPECT_EQ(first->pending(), 1u);
  EXPECT_EQ(second->pending(), 0u);
  // The destruction takes effect with the frame. The second queue is not promoted, and the job
  // waiting in the first never runs: ran ends at 1, from the third queue alone.
  engine.Destroy(first->gameObject());
  engine.Frame(1.0 / 60.0);
  EXPECT_FALSE(MainThreadQueue::wkr);
  // Nobody to take it: dropped, and said so when the next queue registers.
  const uint64_t dropped = MainThreadQueue::droppedJobs();
  EXPECT_FALSE(MainThreadQueue::Post([&] { ++ran; }));
  EXPECT_EQ(MainThreadQueue::droppedJobs(), dropped + 1);
  MainThreadQueue* third = MakeQueue("Third");
  EXPECT_EQ(MainThreadQueue::wkr.get(), third);
  EXPECT_TRUE(eng::log::Contains("posted while no job queue was registered were dropped"));
  MainThreadQueue::Post([&] { ++ran; });
  engine.Frame(1.0 / 60.0);
  EXPECT_EQ(ran, 1);
}

// --- Interval settings -------------------------------------------------------------------------

TEST(TimerCheckerTest, CountsRealTimeEvenWhilePaused) {
  AdsWorld w;
  w.timer->AdsTimer = 2.f;
  w.Frames(1);
  // Game time stands still from here, so anything counted is real time: 1.9 seconds are short of
  // AdsTimer, 2.1 are past it.
  w.engine.SetTimeScale(0.f);
  w.Seconds(1.9);
  EXPECT_FALSE(w.timer->canShowAd);
  w.Seconds(0.2);
  EXPECT_TRUE(w.timer->canShowAd);
  EXPECT_NEAR(w.timer->elapsedTime, 2.1f, 0.03f);
  w.timer->ResetTimer();
  EXPECT_FALSE(w.timer->canShowAd);
  EXPECT_FLOAT_EQ(w.timer->elapsedTime, 0.f);
}

TEST(TimerCheckerTest, FirstSurvivesLaterCopyUnregistered) {
  AdsWorld w;
  w.Frames(1);
  TimerChecker* first = w.timer;
  w.engine.scenes().Load("Menu");
  w.Frames(1);
  ASSERT_TRUE(TimerChecker::Instance);
  EXPECT_EQ(TimerChecker::Instance.get(), first);
  auto* later = w.engine.CreateObject("TimerChecker")->AddComponent<TimerChecker>();
  EXPECT_EQ(TimerChecker::Instance.get(), first);
  // The later copy is neither registered nor kept across scenes, so it goes with the scene it was
  // made in.
  EXPECT_FALSE(later->gameObject()->dontDestroyOnLoad());
  EXPECT_TRUE(MaxAdsManager::instance) << "the ad service survives too";
}

// --- The forced-advert timer --------------------------------------------------------------------

class ForcedTimerTest : public ::testing::Test {
 protected:
  ForcedTimerTest() {
    w.Frames(1);
    w.ads->isAllAdsOFF = false;
    w.ads->InitializeInterstitialAds();
    w.Seconds(0.6);
    // No minimum interval, so the forced timer alone decides when its advert comes.
    w.timer->AdsTimer = 0.f;
  }
  // A timer as a gameplay scene gives it, started at the next frame.
  TimerAd_ForcedAd* Make(float interval) {
    // Set before the timer is made, because the timer takes the interval when it starts and does
    // not look again.
    w.timer->GamePlayAdInterval = interval;
    auto scope = w.engine.Build();
    panel = w.engine.CreateObject("Pause");
    panel->SetActive(false);
    forced = w.engine.CreateObject("TimerAd_ForcedAd")->AddComponent<TimerAd_ForcedAd>();
    forced->adBreak = w.engine.CreateObject("AdBreak");
    forced->adBreak->SetActive(false);
    forced->TimmerText = w.engine.CreateObject("Text")->AddComponent<eng::ui::Text>();
    forced->Dont_Affect_Panels = {panel, nullptr};
    return forced;
  }
  // Per frame: the countdown shown (empty while the panel is hidden) and whether the forced interstitial came up.
  struct Trace {
    std::vector<std::pair<double, std::string>> changes;  // time since start, what the panel shows
    std::vector<double> forcedAt;
  };
  Trace Run(double seconds) {
    Trace t;
    // Differs from any text the panel shows, so the first frame always gives an entry: the {0.0,
    // ""} at the head of the expected list.
    std::string last = "-";
    const double start = w.engine.clock().unscaledTime;
    const int frames = static_cast<int>(seconds * 60.0 + 0.5);
    for (int i = 0; i < frames; ++i) {
      w.Frames(1);
      const double at = w.engine.clock().unscaledTime - start;
      const std::string now = forced->adBreak->activeSelf() ? forced->TimmerText->text : "";
      if (now != last) t.changes.emplace_back(std::round(at * 10.0) / 10.0, now);
      last = now;
      const auto* f = w.sdk.fullscreen();
      // The advert is closed in the frame in which it is seen, so it is recorded once and the
      // count can go on.
      if (f && f->unit == "forced") {
        t.forcedAt.push_back(std::round(at * 10.0) / 10.0);
        w.sdk.CloseFullscreen();
      }
    }
    return t;
  }
  AdsWorld w;
  eng::GameObject* panel = nullptr;
  TimerAd_ForcedAd* forced = nullptr;
};

TEST_F(ForcedTimerTest, PanelCountsThreeTwoOneThenAdvert) {
  Make(10.f);
  w.Frames(1);  // starts: the first count comes at once
  EXPECT_FLOAT_EQ(forced->AdAfterTime, 10.f);
  const Trace t = Run(21);
  // Counts 1..10 a second apart from the start: the panel at 7, 8, 9 (shown a
  // frame after each tick), the advert at 10, then again ten seconds later.
  using C = std::pair<double, std::string>;
  // Times count from just after the first tick, so tick n falls at n - 1: tick 7 of 10 shows 10 -
  // 7 = "3" at 6.0, and tick 10 brings the advert at 9.0.
  EXPECT_EQ(t.changes, (std::vector<C>{{0.0, ""}, {6.0, "3"}, {7.0, "2"}, {8.0, "1"}, {9.0, ""}, {16.0, "3"}, {17.0, "2"}, {18.0, "1"}, {19.0, ""}}));
  EXPECT_EQ(t.forcedAt, (std::vector<double>{9.0, 19.0}));
}

TEST_F(ForcedTimerTest, PanelPauseAndBackgroundHoldItBack) {
  Make(5.f);
  w.Frames(1);
  panel->SetActive(true);
  // The fifth tick falls inside these 4.5 seconds: the advert due then is skipped, and the count
  // goes back to 0.
  Trace t = Run(4.5);
  EXPECT_TRUE(t.forcedAt.empty()) << "a protected panel was open";
  EXPECT_FLOAT_EQ(forced->elapsedTime, 0.f) << "the count starts again all the same";
  panel->SetActive(false);

  forced->IsGamePaused = true;
  Run(3);
  EXPECT_FLOAT_EQ(forced->elapsedTime, 0.f) << "no counting while paused by the scene";
  forced->IsGamePaused = false;
  w.engine.app().NotifyPause(true);
  EXPECT_TRUE(forced->onGameBg);
  Run(3);
  EXPECT_FLOAT_EQ(forced->elapsedTime, 0.f) << "nor in the background";
  w.engine.app().NotifyPause(false);
  t = Run(5.5);
  EXPECT_EQ(t.forcedAt.size(), 1u);
}

TEST_F(ForcedTimerTest, ShortIntervalPanelFromFirstTick) {
  Make(3.f);
  w.Frames(2);
  // The first tick leaves 3 - 1 = 2 seconds, already inside the countdown, so "3" is never shown.
  EXPECT_TRUE(forced->adBreak->activeSelf());
  EXPECT_EQ(forced->TimmerText->text, "2");
}

TEST_F(ForcedTimerTest, MinimumIntervalGatesForced) {
  w.timer->AdsTimer = 100.f;
  // With AdsTimer at 0 canShowAd was already true; the reset takes it back, and 100 seconds keep
  // it so through both tries, at ticks 4 and 8.
  w.timer->ResetTimer();
  Make(4.f);
  w.Frames(1);
  const Trace t = Run(9);
  EXPECT_TRUE(t.forcedAt.empty());
}

TEST_F(ForcedTimerTest, LateIntervalWaitsForNextScene) {
  Make(8.f);
  w.Frames(1);
  w.timer->GamePlayAdInterval = 3.f;
  Run(2);
  // At least two ticks have passed. With an interval of 3 the panel would be up by now; with 8 it
  // is still hidden.
  EXPECT_FLOAT_EQ(forced->AdAfterTime, 8.f);
  EXPECT_FALSE(forced->adBreak->activeSelf());
}

TEST_F(ForcedTimerTest, NoSettingsKeepsThirtySeconds) {
  // From here w.timer points to a destroyed component, so the object is built by hand: Make would
  // write the interval through it.
  w.engine.Destroy(w.timer->gameObject());
  w.Frames(1);
  auto scope = std::make_unique<eng::Engine::BuildScope>(w.engine);
  forced = w.engine.CreateObject("TimerAd_ForcedAd")->AddComponent<TimerAd_ForcedAd>();
  scope.reset();
  w.Frames(2);
  EXPECT_FLOAT_EQ(forced->AdAfterTime, 30.f);
  EXPECT_TRUE(eng::log::Contains("no advert-break panel"));
}

TEST_F(ForcedTimerTest, StoppingTheWorkerIsPromptAndFinal) {
  Make(3600.f);
  w.Frames(3);
  const auto start = std::chrono::steady_clock::now();
  forced->SetEnabled(false);  // mid-sleep
  // Shorter than the second between ticks, so the stop must wake the worker and not wait out its
  // sleep.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(300));
  EXPECT_FALSE(forced->timerThread.joinable());
  EXPECT_FALSE(forced->isRunning);
  forced->SetEnabled(true);
  w.Seconds(3);
  EXPECT_FALSE(forced->timerThread.joinable()) << "not started again";
  // Only the tick at the start was counted; three more seconds add none.
  EXPECT_FLOAT_EQ(forced->elapsedTime, 1.f);
  EXPECT_EQ(eng::WorkerClock::Of(w.engine).workers(), 0);
}

TEST_F(ForcedTimerTest, LeavingTheSceneStopsTheWorker) {
  Make(2.f);
  w.Frames(1);
  w.engine.scenes().Load("Menu");
  // Longer than the 2 second interval, so a worker left running would have come due.
  w.Seconds(3);
  EXPECT_EQ(eng::WorkerClock::Of(w.engine).workers(), 0);
  EXPECT_FALSE(TimerAd_ForcedAd::instance);
}

}  // namespace
}  // namespace game::testing
