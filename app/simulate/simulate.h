#pragma once
// `farmhaul simulate-ads`: the advert-pacing simulator (docs/ad_simulator.md).
// N bot sessions (bot.h) under a remote configuration, run in parallel worker
// processes (each session single-threaded in its process), summed up into
// DIR/report.json, DIR/sessions.csv, DIR/impressions.csv and PNG plots drawn by
// tools/plot_ad_sim.py; with --compare a second configuration over the same
// sessions, side by side with the difference of every figure.
#include <string>
#include <vector>

#include "app/simulate/bot.h"

namespace app::simulate {

struct RunOptions {
  int sessions = 100;
  uint64_t seed = 1;
  std::string remote;   // the server file of the remote configuration (or an object of its values)
  std::string compare;  // a second one
  std::string profile;  // empty: assets/simulate/profile.json
  std::string sdk;      // ads_sdk.json settings; empty: the simulated defaults
  std::string out;
  int jobs = 4;
  double frameSeconds = 1.0 / 30.0;
  bool plots = true;
  bool quiet = false;
};

// Parses the words after "simulate-ads"; false with the reason in `why`.
bool ParseRunOptions(const std::vector<std::string>& args, RunOptions& out, std::string* why);
const char* SimulateUsage();

// Runs the sessions of one configuration in `jobs` worker processes; results in
// session order. `progress` (may be null) hears each finished session.
std::vector<SessionResult> RunSessions(const std::vector<SessionSpec>& specs, int jobs, bool quiet);

// The summary of one configuration's sessions, as report.json holds it.
std::string SummaryJson(const std::vector<SessionResult>& results, const RemoteValues& remote, double seconds, int jobs);

// `farmhaul simulate-ads ...`; returns the exit status.
int SimulateMain(const std::vector<std::string>& args);

}  // namespace app::simulate
