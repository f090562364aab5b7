// The advert-pacing simulator's speed: bot sessions a second through the whole
// game headless, over worker processes (default 4), and the CPU time one session
// takes. Ten-minute sessions under the default remote values.
//
//   build/ci/bench/simulate/ad_sim_bench [SESSIONS] [JOBS] [MINUTES]
//
// Target (kept here, not in tests): 1,000 ten-minute sessions in under 2 minutes
// on 4 cores, that is at least 8.3 sessions a second with 4 workers.
//
// A ten-minute session is about 17,300 frames of 1/30 s (the time away from the
// app runs none) and about a millisecond of set-up; nearly all of its CPU time is
// the game's own frame, so `us_per_frame` is the figure to watch. The machine's
// load average is printed with each run: on a shared machine the figures move
// with it.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/simulate/simulate.h"
#include "content/level_data.h"
#include "engine/core/log.h"

namespace {

double ChildCpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_CHILDREN, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
  const int sessions = argc > 1 ? std::atoi(argv[1]) : 200;
  const int jobs = argc > 2 ? std::atoi(argv[2]) : 4;
  const double minutes = argc > 3 ? std::atof(argv[3]) : 10.0;
  if (sessions < 1 || jobs < 1 || !(minutes > 0)) {
    std::fprintf(stderr, "usage: ad_sim_bench [SESSIONS] [JOBS] [MINUTES]\n");
    return 2;
  }
  eng::log::SetStderrLevel(eng::LogLevel::Off);
  std::string why;
  auto remote = app::simulate::LoadRemote((content::AssetsDir() / "simulate" / "remote_default.json").string(), &why);
  if (!remote) {
    std::fprintf(stderr, "ad_sim_bench: %s\n", why.c_str());
    return 1;
  }
  std::vector<app::simulate::SessionSpec> specs;
  for (int i = 0; i < sessions; ++i) {
    app::simulate::SessionSpec s;
    s.index = i;
    s.seed = 77 + static_cast<uint64_t>(i);
    s.profile.sessionMinutes = {minutes, minutes};
    s.remote = *remote;
    s.sdk = svc::ads::SdkSettings::SimulatedDefaults();
    specs.push_back(s);
  }
  const auto start = std::chrono::steady_clock::now();
  const auto results = app::simulate::RunSessions(specs, jobs, true);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const double cpu = ChildCpuSeconds();
  int64_t frames = 0;
  int failed = 0;
  for (const auto& r : results) {
    frames += r.frames;
    failed += !r.error.empty();
  }
  double load[1] = {0};
  if (getloadavg(load, 1) != 1) load[0] = -1;
  std::printf("BENCH simulate-ads sessions=%d jobs=%d minutes=%.1f wall_s=%.2f sessions_per_s=%.2f cpu_s_per_session=%.3f "
              "frames_per_session=%.0f us_per_frame=%.1f failed=%d projected_1000_s=%.0f load=%.1f\n",
              sessions, jobs, minutes, seconds, sessions / seconds, cpu / sessions, static_cast<double>(frames) / sessions,
              frames ? 1e6 * cpu / frames : 0.0, failed, 1000.0 / (sessions / seconds), load[0]);
  return failed == 0 ? 0 : 1;
}
