// Engine core costs per frame. Targets (kept here, not in tests):
//   10,000 active components with an empty per-frame call: under 100 us a frame
//   10,000 routines waiting on scaled seconds, none due:   under 20 us a frame
//   steady-state frames allocate nothing on the heap
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "engine/core/engine.h"

namespace {

std::atomic<long long> g_allocations{0};

class EmptyUpdate : public eng::Component {
  FH_COMPONENT(EmptyUpdate, eng::Component)
 public:
  void Update() override {}
};

class Waiter : public eng::Component {
  FH_COMPONENT(Waiter, eng::Component)
 public:
  void Start() override { StartCoroutine(Wait()); }

 private:
  eng::Routine Wait() { co_await eng::WaitForSeconds(1e6); }
};

// Holds an engine with `count` objects of component C, warmed up.
template <class C>
struct Scene {
  explicit Scene(int count) {
    eng::log::SetStderrLevel(eng::LogLevel::Off);
    auto scope = engine.Build();
    for (int i = 0; i < count; ++i) engine.CreateObject("o")->AddComponent<C>();
  }
  void Warm() {
    for (int i = 0; i < 120; ++i) engine.Frame(1.0 / 60.0);
  }
  eng::Engine engine;
};

void BM_Frame10kEmptyUpdates(benchmark::State& state) {
  Scene<EmptyUpdate> s(10'000);
  s.Warm();
  for (auto _ : state) s.engine.Frame(1.0 / 60.0);
  state.counters["target_us"] = 100;
}
BENCHMARK(BM_Frame10kEmptyUpdates)->Unit(benchmark::kMicrosecond);

void BM_Frame10kWaitingRoutines(benchmark::State& state) {
  Scene<Waiter> s(10'000);
  s.Warm();
  if (s.engine.routines().count() != 10'000) state.SkipWithError("routines did not all start");
  for (auto _ : state) s.engine.Frame(1.0 / 60.0);
  state.counters["target_us"] = 20;
}
BENCHMARK(BM_Frame10kWaitingRoutines)->Unit(benchmark::kMicrosecond);

// Counts heap allocations across steady-state frames of both scenes.
void BM_SteadyStateAllocations(benchmark::State& state) {
  Scene<EmptyUpdate> updates(10'000);
  Scene<Waiter> waiters(10'000);
  updates.Warm();
  waiters.Warm();
  long long perFrame = 0;
  for (auto _ : state) {
    const long long before = g_allocations.load();
    updates.engine.Frame(1.0 / 60.0);
    waiters.engine.Frame(1.0 / 60.0);
    perFrame = g_allocations.load() - before;
    if (perFrame != 0) {
      state.SkipWithError("a steady-state frame allocated on the heap");
      break;
    }
  }
  state.counters["allocations_per_frame"] = static_cast<double>(perFrame);
}
BENCHMARK(BM_SteadyStateAllocations)->Unit(benchmark::kMicrosecond);

}  // namespace

void* operator new(std::size_t n) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

BENCHMARK_MAIN();
