// Cost of one physics step of the peer workload scene, by variant.
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/physics/peer_scene.h"
#include "engine/core/log.h"

namespace {

using eng::phys::bench::PeerScene;
using eng::phys::bench::PeerVariant;

const char* Name(PeerVariant v) {
  switch (v) {
    case PeerVariant::VehicleOnly: return "vehicle_only";
    case PeerVariant::NoTriggers: return "no_triggers";
    case PeerVariant::Full: return "full";
  }
  return "?";
}

// One iteration = one step. The scene is rebuilt (untimed) every 3000 steps
// so the vehicle stays on its calibrated circle and trigger traffic matches
// the peer run.
void BM_PeerStep(benchmark::State& state) {
  eng::log::SetStderrLevel(eng::LogLevel::Warning);
  const auto variant = static_cast<PeerVariant>(state.range(0));
  state.SetLabel(Name(variant));
  auto scene = std::make_unique<PeerScene>(variant);
  uint64_t enters = 0;
  for (auto _ : state) {
    if (scene->steps == 3000) {
      state.PauseTiming();
      enters += scene->enters;
      scene = std::make_unique<PeerScene>(variant);
      state.ResumeTiming();
    }
    scene->Step();
  }
  enters += scene->enters;
  state.counters["enters_per_3000_steps"] =
      3000.0 * static_cast<double>(enters) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_PeerStep)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// The peer run's 3000 steps (60 s of game time) from a fresh scene.
void BM_PeerRun3000(benchmark::State& state) {
  eng::log::SetStderrLevel(eng::LogLevel::Warning);
  const auto variant = static_cast<PeerVariant>(state.range(0));
  state.SetLabel(Name(variant));
  uint64_t enters = 0, exits = 0;
  for (auto _ : state) {
    state.PauseTiming();
    PeerScene scene(variant);
    state.ResumeTiming();
    for (int i = 0; i < 3000; ++i) scene.Step();
    enters = scene.enters;
    exits = scene.exits;
  }
  state.counters["trigger_enters"] = static_cast<double>(enters);
  state.counters["trigger_exits"] = static_cast<double>(exits);
}
BENCHMARK(BM_PeerRun3000)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
