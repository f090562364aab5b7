// What saving costs the game thread. A frame of a small scene whose one component
// changes the wallet every frame, with the game's store (about 40 keys, a real
// file, write-behind on), against the same frame without a change, and against
// flushing the store at once on every change. Per-frame mean, p99 and worst frame
// are reported; the worst includes the frames that hand the store's copy to the
// writer thread (every half second).
//
// Target (kept here, not in tests): a frame that changes a key costs the game
// thread under 5 us more than one that does not, at p99 as well, and the frame that
// hands the copy over stays under 0.2 ms; the write itself (encode, fsync, rename)
// happens on the writer thread.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/engine.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

enum class Mode { NoChange, ChangeEveryFrame, SaveEveryFrame };

class Wallet : public eng::Component {
  FH_COMPONENT(Wallet, eng::Component)
 public:
  Mode mode = Mode::NoChange;
  void Update() override {
    if (mode == Mode::NoChange) return;
    eng::Prefs::SetInt("coin", eng::Prefs::GetInt("coin", 0) + 10);
    if (mode == Mode::SaveEveryFrame) eng::Prefs::Save();
  }
};

fs::path FreshDir() {
  const fs::path dir = fs::temp_directory_path() / "fh_bench_prefs";
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

void BM_Frame(benchmark::State& state, Mode mode) {
  eng::log::SetStderrLevel(eng::LogLevel::Warning);
  eng::Engine engine(eng::EngineConfig{.dataDir = FreshDir()});
  // A store the size of a played game's.
  for (int i = 0; i < 40; ++i) engine.prefs().SetString(eng::Cat("CustomizationItem_Color_", i), "1");
  engine.prefs().Save();
  {
    auto scope = engine.Build();
    for (int i = 0; i < 200; ++i) engine.CreateObject("o")->AddComponent<Wallet>()->mode = Mode::NoChange;
    engine.CreateObject("wallet")->AddComponent<Wallet>()->mode = mode;
  }
  for (int i = 0; i < 60; ++i) engine.Frame(1.0 / 60.0);
  engine.prefs().WaitForWrites();
  const uint64_t writesBefore = engine.prefs().writesStarted();

  std::vector<double> us;
  us.reserve(1 << 16);
  int64_t frames = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    engine.Frame(1.0 / 60.0);
    us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
    ++frames;
  }
  engine.prefs().WaitForWrites();
  std::sort(us.begin(), us.end());
  state.counters["p99_us"] = us[us.size() * 99 / 100];
  state.counters["max_us"] = us.back();
  // Frames run far faster than 60 a second here, and a write in flight holds the
  // next one back, so this counts writes, not a rate.
  state.counters["file_writes"] = static_cast<double>(engine.prefs().writesStarted() - writesBefore);
  state.counters["frames"] = static_cast<double>(frames);
}

void BM_FrameNoChange(benchmark::State& state) { BM_Frame(state, Mode::NoChange); }
void BM_FrameChangeWriteBehind(benchmark::State& state) { BM_Frame(state, Mode::ChangeEveryFrame); }
void BM_FrameChangeSaveAtOnce(benchmark::State& state) { BM_Frame(state, Mode::SaveEveryFrame); }
BENCHMARK(BM_FrameNoChange)->Unit(benchmark::kMicrosecond)->Iterations(6000);
BENCHMARK(BM_FrameChangeWriteBehind)->Unit(benchmark::kMicrosecond)->Iterations(6000);
BENCHMARK(BM_FrameChangeSaveAtOnce)->Unit(benchmark::kMicrosecond)->Iterations(600);

// The one frame in thirty that hands the copy over: Update with a due change,
// timed alone (the waiting for the previous write is left out).
void BM_UpdateHandingTheCopyOver(benchmark::State& state) {
  const fs::path dir = FreshDir();
  eng::PrefStore store(dir / "prefs.json");
  store.EnableWriteBehind(0.0);
  for (int i = 0; i < 40; ++i) store.SetString(eng::Cat("CustomizationItem_Color_", i), "1");
  double now = 0;
  int32_t coin = 0;
  for (auto _ : state) {
    store.WaitForWrites();
    store.SetInt("coin", ++coin);
    now += 1.0;
    const auto t0 = Clock::now();
    store.Update(now);
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());
  }
  store.WaitForWrites();
  if (store.writesStarted() < static_cast<uint64_t>(state.iterations())) state.SkipWithError("a copy was not handed over");
}
BENCHMARK(BM_UpdateHandingTheCopyOver)->Unit(benchmark::kMicrosecond)->UseManualTime()->Iterations(500);

// Of that, the copy of the store alone.
void BM_CopyOfTheStore(benchmark::State& state) {
  eng::PrefMap map;
  for (int i = 0; i < 40; ++i) map.emplace(eng::Cat("CustomizationItem_Color_", i), std::string("1"));
  map.emplace("coin", int32_t{1100});
  for (auto _ : state) {
    eng::PrefMap copy = map;
    benchmark::DoNotOptimize(copy);
  }
}
BENCHMARK(BM_CopyOfTheStore)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
