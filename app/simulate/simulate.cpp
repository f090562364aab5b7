/*
 * Runs the simulate-ads command: many bot sessions under one or two remote configurations, spread
 * over worker processes, then written out as CSV files, a JSON report and plots. SimulateMain
 * checks the options and input files first, and for each configuration builds the specs, runs
 * them, appends the CSV rows and makes a summary. Workers are forked, take session numbers from a
 * shared counter and send each result back as one line on a pipe; the parent files it by session
 * index, so the order of arrival does not matter. Both configurations get the same session seeds,
 * which lets the report subtract one summary from the other.
 */
#include "app/simulate/simulate.h"

#include <poll.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <new>
#include <numeric>

#include <nlohmann/json.hpp>

#include "app/runner/numbers.h"
#include "content/level_data.h"
#include "engine/core/log.h"

// POSIX leaves this declaration to the program; RunPlots hands it to the plot process so that it
// inherits our environment.
extern char** environ;

namespace app::simulate {
namespace {

using nlohmann::json;
using ordered = nlohmann::ordered_json;

constexpr int kMaxSessions = 1'000'000;
constexpr int kMaxJobs = 64;

// Nearest-rank percentile: the result is a value from the list, never an interpolation. With five
// values, q = 0.9 gives ceil(4.5) = 5, so the fifth smallest, and q = 0.5 gives ceil(2.5) = 3, the
// middle one. Takes the list by value because it sorts it; an empty list gives 0.
double Percentile(std::vector<double> v, double q) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const std::size_t rank = static_cast<std::size_t>(std::ceil(q * static_cast<double>(v.size())));
  return v[std::clamp<std::size_t>(rank == 0 ? 0 : rank - 1, 0, v.size() - 1)];
}
double Mean(const std::vector<double>& v) {
  return v.empty() ? 0 : std::accumulate(v.begin(), v.end(), 0.0) / static_cast<double>(v.size());
}
ordered Spread(const std::vector<double>& v) {
  ordered o;
  o["mean"] = Mean(v);
  o["p50"] = Percentile(v, 0.5);
  o["p90"] = Percentile(v, 0.9);
  return o;
}

// Matched as text against what SlotFormat returns, so the spelling must agree with it; the same
// words become keys in the report.
const char* const kFormats[] = {"banner", "mrec", "interstitial", "rewarded", "app_open"};
const Slot kInterstitialSlots[] = {Slot::Interstitial, Slot::Forced, Slot::ActingAppOpen};

// Sums up the impressions whose slot `belongs` accepts. Each session adds one entry to every list,
// even with no such impression, so the spreads describe all sessions and not just those that saw
// the format.
ordered FormatFigures(const std::vector<SessionResult>& rs, const std::string& key,
                      const std::function<bool(Slot)>& belongs) {
  std::vector<double> perMinute, counts, revenue;
  int saw = 0;
  for (const SessionResult& r : rs) {
    double n = 0, rev = 0;
    for (const Impression& i : r.impressions) {
      if (!belongs(i.slot)) continue;
      ++n;
      rev += i.revenue;
    }
    // Adds 1 for a session with at least one impression, however many it had.
    saw += n > 0;
    counts.push_back(n);
    revenue.push_back(rev);
    // Three impressions in 90 seconds are 3 / 1.5 = 2 a minute. A session of zero length counts as
    // 0 rather than dividing by zero.
    perMinute.push_back(r.seconds > 0 ? n / (r.seconds / 60.0) : 0);
  }
  ordered o;
  o["impressionsPerSessionMinute"] = Spread(perMinute);
  o["shareOfSessions"] = rs.empty() ? 0.0 : static_cast<double>(saw) / static_cast<double>(rs.size());
  o["impressions"] = std::accumulate(counts.begin(), counts.end(), 0.0);
  o["revenue"] = std::accumulate(revenue.begin(), revenue.end(), 0.0);
  (void)key;
  return o;
}

// Six significant digits, so large values lose their tail: 1234567 is written as 1.23457e+06.
std::string Csv(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.6g", v);
  return buf;
}

// Numbers in `b` less the same numbers in `a`, member by member.
ordered Difference(const ordered& a, const ordered& b) {
  // The sign is that of b: 0.12 in `a` and 0.15 in `b` give 0.03, a rise. Any pair that is neither
  // two numbers nor two objects gives null, which the caller one level up drops.
  if (a.is_number() && b.is_number()) return b.get<double>() - a.get<double>();
  if (a.is_object() && b.is_object()) {
    ordered o = ordered::object();
    for (auto it = b.begin(); it != b.end(); ++it) {
      // A member that only one side has is left out, for instance a remote value set in just one
      // of the files.
      if (a.contains(it.key())) {
        ordered d = Difference(a[it.key()], *it);
        if (!d.is_null()) o[it.key()] = std::move(d);
      }
    }
    // An object with nothing left in it turns into null, so that no empty shells stay in the
    // report.
    return o.empty() ? ordered() : o;
  }
  return ordered();
}

std::filesystem::path PlotScript() { return content::AssetsDir().parent_path() / "tools" / "plot_ad_sim.py"; }

// Runs the plot script on the output directory and waits for it. True only when the script exits
// by itself with status 0; a missing interpreter or a failed script costs the plots and nothing
// else.
bool RunPlots(const std::filesystem::path& dir, bool quiet) {
  const std::string script = PlotScript().string();
  const std::string out = dir.string();
  // Debian's own python3 has python3-matplotlib; another python3 first on the PATH may not.
  const char* python = std::filesystem::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
  // The spawn call wants non-const pointers but does not write through them. They point into
  // `script` and `out`, which must live until the call returns.
  std::vector<char*> argv = {const_cast<char*>(python), const_cast<char*>(script.c_str()), const_cast<char*>(out.c_str()),
                             nullptr};
  pid_t pid = 0;
  // Returns an error number directly instead of setting errno, so 0 means success. The p variant
  // looks along the PATH when `python` has no slash.
  if (posix_spawnp(&pid, python, nullptr, nullptr, argv.data(), environ) != 0) {
    std::fprintf(stderr, "simulate-ads: python3 is not there; no plots (scripts/setup installs python3-matplotlib)\n");
    return false;
  }
  int status = 0;
  waitpid(pid, &status, 0);
  const bool ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  if (!ok) std::fprintf(stderr, "simulate-ads: %s failed; no plots\n", script.c_str());
  else if (!quiet) std::fprintf(stderr, "simulate-ads: plots in %s\n", out.c_str());
  return ok;
}

// One spec per session, with `index` equal to its place in the list; RunSessions relies on that
// when it files results by index.
std::vector<SessionSpec> Specs(const RunOptions& o, const Profile& profile, const RemoteValues& remote,
                               const svc::ads::SdkSettings& sdk) {
  std::vector<SessionSpec> specs;
  specs.reserve(static_cast<std::size_t>(o.sessions));
  for (int i = 0; i < o.sessions; ++i) {
    SessionSpec s;
    s.index = i;
    // The same session seeds under every configuration, so a comparison plays the same players.
    s.seed = (o.seed * 0x9E3779B97F4A7C15ull) ^ (static_cast<uint64_t>(i + 1) * 0xBF58476D1CE4E5B9ull);
    // The XOR of the two products can come out as 0, and this keeps the seed nonzero. Nothing in
    // the seed depends on the configuration, only on --seed and the session number.
    if (s.seed == 0) s.seed = 1;
    s.profile = profile;
    s.remote = remote;
    s.sdk = sdk;
    s.frameSeconds = o.frameSeconds;
    specs.push_back(std::move(s));
  }
  return specs;
}

// Appends one configuration's rows to the three CSV files. The columns must stay in step with the
// header lines that SimulateMain writes, so a column added here needs its name there, in the same
// place.
void WriteSessions(std::ofstream& csv, std::ofstream& imps, std::ofstream& gaps, const std::string& config,
                   const std::vector<SessionResult>& rs) {
  for (const SessionResult& r : rs) {
    int slots[kSlotCount] = {};
    double revenue = 0;
    for (const Impression& i : r.impressions) {
      ++slots[static_cast<int>(i.slot)];
      revenue += i.revenue;
      imps << config << "," << r.index << "," << Csv(i.at / 60.0) << "," << SlotKey(i.slot) << "," << SlotFormat(i.slot) << ","
           << Csv(i.revenue) << "\n";
    }
    for (double g : r.interstitialGaps) gaps << config << "," << r.index << "," << Csv(g) << "\n";
    const BotCounts& b = r.bot;
    const GameCounts& g = r.game;
    csv << config << "," << r.index << "," << r.seed << "," << Csv(r.seconds / 60.0) << "," << Csv(r.awaySeconds / 60.0) << ","
        << b.levels << "," << b.wins << "," << b.fails << "," << b.racesLost << "," << b.pauses << "," << b.restarts << "," << b.homes << ","
        << b.nexts << "," << b.skips << "," << b.leaves << "," << b.noVideoPanels << "," << b.coveredTaps << "," << b.winPanels;
    // Slot columns come in enum order, as in the header, so a new slot shows up in both once
    // kSlotCount grows.
    for (int s = 0; s < kSlotCount; ++s) csv << "," << slots[s];
    // The last column holds only the word "error" or nothing; the message itself is not written,
    // so its commas or quotes cannot upset the row.
    csv << "," << r.rewards << "," << Csv(revenue) << "," << r.breaches.minInterval << "," << r.breaches.nearLevelStart << ","
        << r.breaches.appOpenAfterOwn << "," << g.levelWin << "," << g.levelFailed << "," << g.pause << "," << g.restart << ","
        << g.home << "," << g.next << "," << g.impressionsReported << "," << g.adImpressionEvents << ","
        << Csv(r.minInterval) << "," << Csv(r.forcedInterval) << "," << (r.error.empty() ? "" : "error") << "\n";
  }
}

}  // namespace

const char* SimulateUsage() {
  return "usage: farmhaul simulate-ads --sessions N --remote FILE --seed S --out DIR\n"
         "                            [--compare FILE] [--profile FILE] [--sdk FILE] [--jobs J]\n"
         "                            [--frame-seconds DT] [--no-plots] [--quiet]\n"
         "  N bot sessions through the whole game headless under the remote configuration FILE\n"
         "  (the remote configuration's server file, or an object of its values); --compare runs\n"
         "  the same sessions under a second one. docs/ad_simulator.md tells the rest.\n";
}

// Fills `o` from the arguments in any order, and a repeated option takes its last value. On false
// `why` says what was wrong, and `o` may already be partly filled.
bool ParseRunOptions(const std::vector<std::string>& args, RunOptions& o, std::string* why) {
  bool sawSessions = false, sawRemote = false, sawSeed = false, sawOut = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Moves `i` on to the value, so the loop's own step then lands on the next option. Whatever
    // follows is taken as the value, even if it begins with dashes.
    auto value = [&]() -> const std::string* {
      if (i + 1 >= args.size()) {
        *why = a + " needs a value";
        return nullptr;
      }
      return &args[++i];
    };
    std::string err;
    if (a == "--sessions" || a == "--jobs" || a == "--seed") {
      const std::string* v = value();
      if (!v) return false;
      // Sessions and jobs start from 1, but a seed may be 0. The seed is parsed as a signed
      // number, so its top is the largest long long although it is stored unsigned.
      const long long hi = a == "--sessions" ? kMaxSessions : a == "--jobs" ? kMaxJobs : std::numeric_limits<long long>::max();
      auto n = ParseWhole(*v, a == "--seed" ? 0 : 1, hi, &err);
      if (!n) {
        *why = a + ": " + err;
        return false;
      }
      if (a == "--sessions") o.sessions = static_cast<int>(*n), sawSessions = true;
      else if (a == "--jobs") o.jobs = static_cast<int>(*n);
      else o.seed = static_cast<uint64_t>(*n), sawSeed = true;
    } else if (a == "--frame-seconds") {
      const std::string* v = value();
      if (!v) return false;
      auto d = ParseDecimal(*v, 0.005, 0.1, &err);
      if (!d) {
        *why = a + ": " + err;
        return false;
      }
      o.frameSeconds = *d;
    } else if (a == "--remote" || a == "--compare" || a == "--profile" || a == "--sdk" || a == "--out") {
      const std::string* v = value();
      if (!v) return false;
      if (a == "--remote") o.remote = *v, sawRemote = true;
      else if (a == "--compare") o.compare = *v;
      else if (a == "--profile") o.profile = *v;
      else if (a == "--sdk") o.sdk = *v;
      else o.out = *v, sawOut = true;
    } else if (a == "--no-plots") {
      o.plots = false;
    } else if (a == "--quiet") {
      o.quiet = true;
    } else {
      *why = "unknown option '" + a + "'";
      return false;
    }
  }
  // Tested by flags and not by the stored values, since a default or a seed of 0 could not be told
  // from an option that was given.
  if (!sawSessions || !sawRemote || !sawSeed || !sawOut) {
    *why = "--sessions, --remote, --seed and --out are needed";
    return false;
  }
  return true;
}

// Runs the specs in forked workers and returns one result per spec, in spec order. A worker that
// dies loses the session it was on, which is marked at the end; results it had already sent are
// still read.
std::vector<SessionResult> RunSessions(const std::vector<SessionSpec>& specs, int jobs, bool quiet) {
  const int n = static_cast<int>(specs.size());
  // No more workers than sessions, and at least one even when the list is empty.
  jobs = std::clamp(jobs, 1, std::max(1, n));
  // One child as the parent sees it. An `fd` of -1 means its pipe is finished, and `buffer` holds
  // the start of a line whose end has not arrived yet.
  struct Worker {
    pid_t pid = -1;
    int fd = -1;
    std::string buffer;
  };
  std::vector<Worker> workers(static_cast<std::size_t>(jobs));
  // The next session to run, shared by the workers: each takes one when it is
  // free, so a slow session (or a core busy with something else) holds up only
  // its own worker, and the last sessions end together.
  void* shared = mmap(nullptr, sizeof(std::atomic<int>), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  // An atomic that is not lock-free may use a lock inside the process, which would not protect
  // memory shared between processes.
  static_assert(std::atomic<int>::is_always_lock_free);
  // Built before the fork so that the children inherit the same mapping. If the mapping failed,
  // the sessions are dealt out in fixed steps instead: with 3 workers and 8 sessions, worker 1
  // runs 1, 4 and 7.
  std::atomic<int>* next = shared == MAP_FAILED ? nullptr : new (shared) std::atomic<int>(0);
  // Empties the stdio buffers before forking, since each child gets a copy of whatever is still
  // waiting in them.
  std::fflush(nullptr);
  for (int k = 0; k < jobs; ++k) {
    int fds[2];
    // Running out of pipes or processes is not fatal: the workers already started carry on, and
    // through the shared counter they take the remaining sessions as well.
    if (pipe(fds) != 0) break;
    const pid_t pid = fork();
    if (pid == 0) {
      close(fds[0]);
      // A worker: its sessions one after another, each result a line on the pipe.
      eng::log::SetStderrLevel(eng::LogLevel::Off);
      // Without the shared counter, every jobs-th session from its own.
      for (int i = next ? next->fetch_add(1) : k; i < n; i = next ? next->fetch_add(1) : i + jobs) {
        std::string line = EncodeResult(RunSession(specs[static_cast<std::size_t>(i)])) + "\n";
        const char* p = line.data();
        std::size_t left = line.size();
        // A write may accept only part of the line, so it goes on from where the last one stopped.
        while (left > 0) {
          const ssize_t w = write(fds[1], p, left);
          if (w <= 0) _exit(3);
          p += w;
          left -= static_cast<std::size_t>(w);
        }
      }
      close(fds[1]);
      // Leaves at once, without the exit handlers, static destructors and stdio flushing that
      // belong to the parent.
      _exit(0);
    }
    // The parent must drop its write end before the next fork. If it stayed open here or in a
    // later worker, the read would not see the end of the pipe when this worker finishes.
    close(fds[1]);
    if (pid < 0) {
      close(fds[0]);
      break;
    }
    workers[static_cast<std::size_t>(k)] = Worker{pid, fds[0], {}};
  }
  // Sized up front and filled by index, so the output has the same order whatever the number of
  // jobs.
  std::vector<SessionResult> results(static_cast<std::size_t>(n));
  std::vector<bool> have(static_cast<std::size_t>(n), false);
  int done = 0;
  std::vector<pollfd> polls;
  for (;;) {
    polls.clear();
    for (const Worker& w : workers) {
      // The list is rebuilt every round, without the finished pipes; when none is left, the loop
      // ends.
      if (w.fd >= 0) polls.push_back({w.fd, POLLIN, 0});
    }
    if (polls.empty()) break;
    if (poll(polls.data(), polls.size(), -1) < 0) break;
    for (const pollfd& p : polls) {
      // A hang-up is handled by reading too, because the pipe can still hold results after the
      // worker has gone; the pipe is closed only once a read gives nothing more.
      if (!(p.revents & (POLLIN | POLLHUP | POLLERR))) continue;
      Worker& w = *std::find_if(workers.begin(), workers.end(), [&](const Worker& x) { return x.fd == p.fd; });
      char buf[65536];
      const ssize_t got = read(w.fd, buf, sizeof buf);
      if (got <= 0) {
        close(w.fd);
        w.fd = -1;
        continue;
      }
      w.buffer.append(buf, static_cast<std::size_t>(got));
      // A read can end in the middle of a line or carry several. After "A\nB" the line A is
      // decoded and B waits in the buffer for the rest. This depends on an encoded result having
      // no newline inside.
      for (std::size_t nl; (nl = w.buffer.find('\n')) != std::string::npos;) {
        SessionResult r;
        // The index becomes a subscript below, so a line with one outside 0 to n - 1 is dropped,
        // as is a line that does not decode.
        if (DecodeResult(w.buffer.substr(0, nl), r) && r.index >= 0 && r.index < n) {
          have[static_cast<std::size_t>(r.index)] = true;
          results[static_cast<std::size_t>(r.index)] = std::move(r);
          ++done;
          if (!quiet && done % 100 == 0) std::fprintf(stderr, "simulate-ads: %d of %d sessions\n", done, n);
        }
        w.buffer.erase(0, nl + 1);
      }
    }
  }
  for (const Worker& w : workers) {
    // Collects each ended child so that none remains as a zombie. The exit status is not needed,
    // since a lost result is noticed by its absence.
    if (w.pid > 0) waitpid(w.pid, nullptr, 0);
  }
  if (next) munmap(shared, sizeof(std::atomic<int>));
  // Gives each session without a result its index and an error, so that it still gets a CSV row
  // and is counted as failed in the summary.
  for (int i = 0; i < n; ++i) {
    if (!have[static_cast<std::size_t>(i)]) {
      results[static_cast<std::size_t>(i)].index = i;
      results[static_cast<std::size_t>(i)].error = "the session's worker ended without its result";
    }
  }
  return results;
}

// Makes the summary of one configuration. Sessions with an error are set aside first and only
// counted, so they do not pull the means and shares toward zero.
std::string SummaryJson(const std::vector<SessionResult>& all, const RemoteValues& remote, double seconds, int jobs) {
  std::vector<SessionResult> rs;
  int failed = 0;
  for (const SessionResult& r : all) {
    if (r.error.empty()) rs.push_back(r);
    else ++failed;
  }
  ordered o;
  o["sessions"] = rs.size();
  if (failed > 0) o["sessionsThatFailed"] = failed;
  ordered rv = ordered::object();
  rv["file"] = remote.file;
  if (remote.minInterval) rv["Min_Ads_Interval"] = *remote.minInterval;
  if (remote.forcedInterval) rv["Forced_Ads_Interval"] = *remote.forcedInterval;
  if (remote.hideAds) rv["Hide_Ads"] = *remote.hideAds;
  if (remote.hideMenuAds) rv["Hide_Menu_Ads"] = *remote.hideMenuAds;
  o["remote"] = rv;
  // Read from the first session alone, as all sessions of one call are expected to have run under
  // the same settings.
  if (!rs.empty()) o["intervalSettings"] = {{"AdsTimer", rs.front().minInterval}, {"GamePlayAdInterval", rs.front().forcedInterval}};
  std::vector<double> minutes, away, revenue, revenuePerMinute, rewards, breachSessions;
  for (const SessionResult& r : rs) {
    minutes.push_back(r.seconds / 60.0);
    away.push_back(r.awaySeconds / 60.0);
    double rev = 0;
    for (const Impression& i : r.impressions) rev += i.revenue;
    revenue.push_back(rev);
    revenuePerMinute.push_back(r.seconds > 0 ? rev / (r.seconds / 60.0) : 0);
    rewards.push_back(r.rewards);
    const Breaches& b = r.breaches;
    // One or more breaches of any kind make the session a 1, so the mean of this list is the share
    // of sessions with a breach.
    breachSessions.push_back(b.minInterval + b.nearLevelStart + b.appOpenAfterOwn > 0 ? 1 : 0);
  }
  o["sessionMinutes"] = Spread(minutes);
  o["awayMinutes"] = Spread(away);
  ordered formats;
  for (const char* f : kFormats) {
    const std::string name = f;
    // `name` is a std::string, so this compares text and not pointers.
    formats[name] = FormatFigures(rs, name, [name](Slot s) { return name == SlotFormat(s); });
  }
  o["formats"] = formats;
  ordered units;
  // A split of the "interstitial" format above, not an addition to it: the same impressions are
  // counted again, by unit.
  for (Slot s : kInterstitialSlots) units[SlotKey(s)] = FormatFigures(rs, SlotKey(s), [s](Slot x) { return x == s; });
  o["interstitialUnits"] = units;
  o["rewardsEarned"] = {{"total", std::accumulate(rewards.begin(), rewards.end(), 0.0)}, {"perSession", Mean(rewards)}};
  ordered rev;
  rev["total"] = std::accumulate(revenue.begin(), revenue.end(), 0.0);
  rev["perSession"] = Spread(revenue);
  rev["perSessionMinute"] = Spread(revenuePerMinute);
  ordered byFormat;
  // Copied from the figures above, so `formats` has to be filled before this point.
  for (const char* f : kFormats) byFormat[f] = formats[f]["revenue"];
  rev["byFormat"] = byFormat;
  o["revenueUsd"] = rev;
  ordered br;
  int minInterval = 0, nearStart = 0, appOpen = 0;
  std::array<int, kSlotCount> by{};
  for (const SessionResult& r : rs) {
    minInterval += r.breaches.minInterval;
    nearStart += r.breaches.nearLevelStart;
    appOpen += r.breaches.appOpenAfterOwn;
    for (int s = 0; s < kSlotCount; ++s) by[static_cast<std::size_t>(s)] += r.breaches.minIntervalBy[static_cast<std::size_t>(s)];
  }
  br["interstitialsCloserThanMinimumInterval"] = minInterval;
  ordered byUnit;
  for (Slot s : kInterstitialSlots) byUnit[SlotKey(s)] = by[static_cast<std::size_t>(s)];
  br["closerThanMinimumIntervalByUnit"] = byUnit;
  br["interstitialsWithin5sOfLevelStart"] = nearStart;
  br["appOpenAfterOwnAdvert"] = appOpen;
  br["shareOfSessionsWithABreach"] = Mean(breachSessions);
  o["breaches"] = br;
  // The gaps of all sessions go into one pool, so a session with many interstitials weighs more
  // here than one with few.
  std::vector<double> gaps;
  for (const SessionResult& r : rs) gaps.insert(gaps.end(), r.interstitialGaps.begin(), r.interstitialGaps.end());
  ordered g;
  g["count"] = gaps.size();
  g["mean"] = Mean(gaps);
  g["p10"] = Percentile(gaps, 0.1);
  g["p50"] = Percentile(gaps, 0.5);
  g["p90"] = Percentile(gaps, 0.9);
  // The minimum of an empty list cannot be dereferenced, so no gaps gives 0, as the mean and
  // percentiles do; `count` tells the two cases apart.
  g["min"] = gaps.empty() ? 0.0 : *std::min_element(gaps.begin(), gaps.end());
  o["interstitialGapSeconds"] = g;
  ordered play;
  BotCounts t;
  GameCounts a;
  for (const SessionResult& r : rs) {
    const BotCounts& b = r.bot;
    t.levels += b.levels, t.wins += b.wins, t.fails += b.fails, t.pauses += b.pauses, t.restarts += b.restarts;
    t.homes += b.homes, t.nexts += b.nexts, t.skips += b.skips, t.leaves += b.leaves, t.skipVideosWatched += b.skipVideosWatched;
    t.racesLost += b.racesLost, t.coveredTaps += b.coveredTaps, t.noVideoPanels += b.noVideoPanels;
    t.winPanels += b.winPanels;
    const GameCounts& c = r.game;
    a.levelWin += c.levelWin, a.levelFailed += c.levelFailed, a.pause += c.pause, a.restart += c.restart;
    a.home += c.home, a.next += c.next, a.impressionsReported += c.impressionsReported, a.adImpressionEvents += c.adImpressionEvents;
  }
  play["levelsStarted"] = t.levels;
  play["wins"] = t.wins;
  play["winPanelsSeen"] = t.winPanels;
  play["fails"] = t.fails;
  play["racesLost"] = t.racesLost;
  play["pauses"] = t.pauses;
  play["restarts"] = t.restarts;
  play["homes"] = t.homes;
  play["nexts"] = t.nexts;
  play["skipsByRewardedVideo"] = t.skips;
  play["skipVideosPlayed"] = t.skipVideosWatched;
  play["leftTheApp"] = t.leaves;
  play["noVideoPanelsClosed"] = t.noVideoPanels;
  play["tapsOnACoveredButton"] = t.coveredTaps;
  o["bot"] = play;
  ordered ev;
  ev["LevelWin"] = a.levelWin;
  ev["LevelFailed"] = a.levelFailed;
  ev["Pause"] = a.pause;
  ev["Restart_Game"] = a.restart;
  ev["Home"] = a.home;
  ev["Next"] = a.next;
  ev["impressionsReportedByTheAdService"] = a.impressionsReported;
  ev["ad_impression"] = a.adImpressionEvents;
  o["gameAnalytics"] = ev;
  int64_t frames = 0;
  for (const SessionResult& r : rs) frames += r.frames;
  // The rate counts all sessions, failed ones included, because they took up worker time too;
  // `frames` comes from the good ones only.
  o["speed"] = {{"seconds", seconds},
                {"jobs", jobs},
                {"sessionsPerSecond", seconds > 0 ? static_cast<double>(all.size()) / seconds : 0.0},
                {"frames", frames}};
  return o.dump(2);
}

// Returns 2 for bad options, an unreadable input file or an output directory that cannot be made,
// all found before the first session runs, and 0 otherwise.
int SimulateMain(const std::vector<std::string>& args) {
  RunOptions o;
  std::string why;
  if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
    std::fputs(SimulateUsage(), stdout);
    return 0;
  }
  if (!ParseRunOptions(args, o, &why)) {
    std::fprintf(stderr, "farmhaul simulate-ads: %s\n%s", why.c_str(), SimulateUsage());
    return 2;
  }
  eng::log::SetStderrLevel(o.quiet ? eng::LogLevel::Error : eng::LogLevel::Warning);
  Profile profile;
  const std::string profileFile = o.profile.empty() ? (content::AssetsDir() / "simulate" / "profile.json").string() : o.profile;
  // The default profile may be missing, and then the built-in defaults are used. A file named with
  // --profile is always loaded, so a wrong name stops the run.
  if (!o.profile.empty() || std::filesystem::exists(profileFile)) {
    auto p = LoadProfile(profileFile, &why);
    if (!p) {
      std::fprintf(stderr, "farmhaul simulate-ads: %s\n", why.c_str());
      return 2;
    }
    profile = *p;
  }
  svc::ads::SdkSettings sdk = svc::ads::SdkSettings::SimulatedDefaults();
  if (!o.sdk.empty()) {
    if (!std::filesystem::exists(o.sdk)) {
      std::fprintf(stderr, "farmhaul simulate-ads: no SDK settings file %s\n", o.sdk.c_str());
      return 2;
    }
    sdk = svc::ads::LoadSdkSettings(o.sdk);
  }
  std::vector<std::pair<std::string, RemoteValues>> configs;
  for (const std::string& file : {o.remote, o.compare}) {
    if (file.empty()) continue;
    auto r = LoadRemote(file, &why);
    if (!r) {
      std::fprintf(stderr, "farmhaul simulate-ads: %s\n", why.c_str());
      return 2;
    }
    // The test for an empty list matters when both options name the same file: the first pass is
    // "a", and the second is "b" although its name equals --remote too.
    configs.emplace_back(file == o.remote && configs.empty() ? "a" : "b", *r);
  }
  std::error_code ec;
  std::filesystem::create_directories(o.out, ec);
  if (ec) {
    std::fprintf(stderr, "farmhaul simulate-ads: cannot make %s: %s\n", o.out.c_str(), ec.message().c_str());
    return 2;
  }
  const std::filesystem::path dir = o.out;
  std::ofstream csv(dir / "sessions.csv"), imps(dir / "impressions.csv"), gaps(dir / "gaps.csv");
  csv << "config,session,seed,minutes,away_minutes,levels,wins,fails,races_lost,pauses,restarts,homes,nexts,skips,leaves,"
         "no_video_panels,covered_taps,win_panels";
  for (int s = 0; s < kSlotCount; ++s) csv << "," << SlotKey(static_cast<Slot>(s));
  csv << ",rewards,revenue_usd,breach_min_interval,breach_level_start,breach_app_open_after_own,ev_LevelWin,"
         "ev_LevelFailed,ev_Pause,ev_Restart_Game,ev_Home,ev_Next,ad_service_reports,ev_ad_impression,AdsTimer,"
         "GamePlayAdInterval,error\n";
  imps << "config,session,minute,unit,format,revenue_usd\n";
  gaps << "config,session,gap_seconds\n";

  ordered report;
  std::vector<ordered> summaries;
  for (const auto& [name, remote] : configs) {
    const auto specs = Specs(o, profile, remote, sdk);
    // The steady clock is not moved by changes to the system time, so the measured speed holds.
    // Only the sessions are timed, not the writing.
    const auto start = std::chrono::steady_clock::now();
    const std::vector<SessionResult> results = RunSessions(specs, o.jobs, o.quiet);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    WriteSessions(csv, imps, gaps, name, results);
    // Parsed back into the ordered type, which keeps the members in the order SummaryJson wrote
    // them.
    summaries.push_back(ordered::parse(SummaryJson(results, remote, seconds, o.jobs)));
    if (!o.quiet) {
      std::fprintf(stderr, "simulate-ads: %s: %d sessions in %.1f s (%.1f sessions a second on %d workers)\n",
                   remote.file.c_str(), o.sessions, seconds, seconds > 0 ? o.sessions / seconds : 0.0, o.jobs);
    }
  }
  report["seed"] = o.seed;
  report["profile"] = profileFile;
  report["sdk"] = sdk.mode == svc::ads::SdkMode::Simulated ? "simulated" : "scripted";
  if (summaries.size() == 1) {
    report["result"] = summaries[0];
  } else {
    report["a"] = summaries[0];
    report["b"] = summaries[1];
    report["difference"] = Difference(summaries[0], summaries[1]);
  }
  // The temporary stream is closed at the end of this statement, so the report is complete before
  // the plots are made.
  std::ofstream(dir / "report.json") << report.dump(2) << "\n";
  // Closing writes out the rows still buffered, so the plot script, which is given this directory,
  // finds whole files.
  csv.close();
  imps.close();
  gaps.close();
  if (!o.quiet) std::fprintf(stderr, "simulate-ads: report in %s\n", (dir / "report.json").string().c_str());
  // The result is ignored on purpose of the exit status: the data is already written, so missing
  // plots still end in 0.
  if (o.plots) RunPlots(dir, o.quiet);
  return 0;
}

}  // namespace app::simulate
