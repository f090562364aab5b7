// Costs of the advert pacing on the main thread, per frame:
//   a frame with the forced-advert timer's worker asleep (the worker clock's step)
//   a frame on which the worker ticks and the job queue drains its jobs
//   draining a burst of jobs posted by worker threads
// Target: the pacing adds no more than a few microseconds to a frame of 16.7 ms.
#include <benchmark/benchmark.h>

#include <thread>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/worker_clock.h"
#include "game/ads/main_thread_queue.h"
#include "game/ads/timer_ad_forced_ad.h"

namespace {

struct PacedScene {
  explicit PacedScene(float interval) {
    eng::log::SetStderrLevel(eng::LogLevel::Off);
    auto scope = engine.Build();
    engine.CreateObject("Queue")->AddComponent<game::MainThreadQueue>();
    timer = engine.CreateObject("Timer")->AddComponent<game::TimerAd_ForcedAd>();
    timer->adBreak = engine.CreateObject("AdBreak");
    timer->TimmerText = engine.CreateObject("Text")->AddComponent<eng::ui::Text>();
    timer->AdAfterTime = interval;
  }
  eng::Engine engine;
  game::TimerAd_ForcedAd* timer = nullptr;
};

// Frames of 1/60 s with the worker asleep between its seconds: 59 of every 60.
void BM_FrameWithForcedTimer(benchmark::State& state) {
  PacedScene s(1e9f);
  for (int i = 0; i < 120; ++i) s.engine.Frame(1.0 / 60.0);
  for (auto _ : state) s.engine.Frame(1.0 / 60.0);
}
BENCHMARK(BM_FrameWithForcedTimer);

// The same engine without the timer, for the difference.
void BM_FrameWithoutForcedTimer(benchmark::State& state) {
  eng::log::SetStderrLevel(eng::LogLevel::Off);
  eng::Engine engine;
  eng::WorkerClock::Of(engine);
  engine.CreateObject("Queue")->AddComponent<game::MainThreadQueue>();
  for (int i = 0; i < 120; ++i) engine.Frame(1.0 / 60.0);
  for (auto _ : state) engine.Frame(1.0 / 60.0);
}
BENCHMARK(BM_FrameWithoutForcedTimer);

// A frame on which the worker ticks in the last seconds of its interval
// (two jobs: the panel and its countdown), and the next frame that drains them.
void BM_TickingSecond(benchmark::State& state) {
  PacedScene s(2.5f);  // every tick is within the last three seconds
  for (int i = 0; i < 60; ++i) s.engine.Frame(1.0 / 60.0);
  for (auto _ : state) {
    s.engine.Frame(1.0);  // the clock passes a whole second: the worker ticks
    s.engine.Frame(0.0);  // the queue drains
  }
}
BENCHMARK(BM_TickingSecond);

// 1000 jobs posted from four threads, drained in one frame.
void BM_DrainThousandJobs(benchmark::State& state) {
  eng::log::SetStderrLevel(eng::LogLevel::Off);
  eng::Engine engine;
  engine.CreateObject("Queue")->AddComponent<game::MainThreadQueue>();
  engine.Frame(1.0 / 60.0);
  int ran = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<std::thread> posters;
    for (int t = 0; t < 4; ++t) {
      posters.emplace_back([&ran] {
        for (int j = 0; j < 250; ++j) game::MainThreadQueue::Post([&ran] { ++ran; });
      });
    }
    for (std::thread& t : posters) t.join();
    state.ResumeTiming();
    engine.Frame(1.0 / 60.0);
  }
  benchmark::DoNotOptimize(ran);
}
BENCHMARK(BM_DrainThousandJobs);

}  // namespace

BENCHMARK_MAIN();
