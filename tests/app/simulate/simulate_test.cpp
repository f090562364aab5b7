// The advert-pacing simulator: its profile and remote files, and a small run
// of 20 sessions whose counts agree with what the game logged itself.
#include <gmock/gmock.h>

#include <nlohmann/json.hpp>

#include "app/simulate/profile.h"
#include "app/simulate/simulate.h"

namespace app::simulate {
namespace {

using ::testing::HasSubstr;

TEST(SimProfile, RangesReadBadValuesRefused) {
  std::vector<std::string> problems;
  const Profile p = ParseProfile(R"({"sessionMinutes": [2, 3], "fail": 0.5, "skill": 7, "pausePerSecond": "often",
                                     "menuSeconds": [5, 1], "surprise": 1})",
                                 &problems);
  EXPECT_EQ(p.sessionMinutes.min, 2);
  EXPECT_EQ(p.sessionMinutes.max, 3);
  EXPECT_EQ(p.fail, 0.5);
  const Profile defaults;
  EXPECT_EQ(p.skill.min, defaults.skill.min) << "out of bounds: the default";
  EXPECT_EQ(p.pausePerSecond, defaults.pausePerSecond);
  EXPECT_EQ(p.menuSeconds.min, defaults.menuSeconds.min) << "a range upside down";
  ASSERT_EQ(problems.size(), 4u);
  EXPECT_THAT(problems[0], HasSubstr("\"menuSeconds\""));
  EXPECT_THAT(problems[1], HasSubstr("\"skill\""));
  EXPECT_THAT(problems[3], HasSubstr("\"surprise\" is not a profile setting"));
  problems.clear();
  ParseProfile("not json", &problems);
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_THAT(problems[0], HasSubstr("not a JSON object"));
}

TEST(SimProfile, RemoteNumbersReachIntervalsThroughTheGame) {
  // The session's values are served by the remote configuration's server; the
  // game fetches them in the splash and takes them as its interval settings.
  struct Case {
    double in;
    float out;
  };
  for (const Case& c : {Case{45.9, 45.f}, Case{-2.5, -2.f}, Case{0.0, 0.f}, Case{1e300, 2147483647.f}}) {
    SessionSpec s;
    s.seed = 5;
    s.profile.sessionMinutes = {0.05, 0.05};
    s.remote.minInterval = c.in;
    s.remote.forcedInterval = 61.0;
    s.sdk = svc::ads::SdkSettings::SimulatedDefaults();
    const SessionResult r = RunSession(s);
    ASSERT_TRUE(r.error.empty()) << r.error;
    EXPECT_EQ(r.minInterval, c.out) << c.in;
    EXPECT_EQ(r.forcedInterval, 61.f) << c.in;
  }
}

TEST(SimCommandLine, NeedsItsFourOptions) {
  RunOptions o;
  std::string why;
  EXPECT_FALSE(ParseRunOptions({"--sessions", "10", "--seed", "1", "--out", "x"}, o, &why));
  EXPECT_THAT(why, HasSubstr("--remote"));
  EXPECT_FALSE(ParseRunOptions({"--sessions", "0", "--remote", "r", "--seed", "1", "--out", "x"}, o, &why));
  EXPECT_THAT(why, HasSubstr("--sessions"));
  EXPECT_FALSE(ParseRunOptions({"--sessions", "5", "--remote", "r", "--seed", "1", "--out", "x", "--bogus"}, o, &why));
  EXPECT_THAT(why, HasSubstr("unknown option '--bogus'"));
  ASSERT_TRUE(ParseRunOptions({"--sessions", "5", "--remote", "r", "--seed", "9", "--out", "x", "--jobs", "2"}, o, &why)) << why;
  EXPECT_EQ(o.sessions, 5);
  EXPECT_EQ(o.seed, 9u);
  EXPECT_EQ(o.jobs, 2);
}

std::vector<SessionSpec> SmallRun(int n, double minutes, std::optional<double> minInterval) {
  std::vector<SessionSpec> specs;
  for (int i = 0; i < n; ++i) {
    SessionSpec s;
    s.index = i;
    s.seed = 1000 + static_cast<uint64_t>(i);
    s.profile.sessionMinutes = {minutes, minutes};
    // Busy players, so a short session meets every action.
    s.profile.pausePerSecond = 0.03;
    s.profile.leaveAppPerSecond = 0.01;
    s.profile.restartPerSecond = 0.005;
    s.profile.homePerSecond = 0.004;
    s.profile.fail = 0.3;
    s.remote.minInterval = minInterval;
    s.sdk = svc::ads::SdkSettings::SimulatedDefaults();
    specs.push_back(s);
  }
  return specs;
}

TEST(SimRun, TwentySessionsAgreeWithGameEvents) {
  const std::vector<SessionResult> results = RunSessions(SmallRun(20, 3, 20.0), 4, true);
  ASSERT_EQ(results.size(), 20u);
  BotCounts all;
  int impressions = 0;
  for (const SessionResult& r : results) {
    SCOPED_TRACE(::testing::Message() << "session " << r.index);
    ASSERT_TRUE(r.error.empty()) << r.error;
    // The last time away from the app may run past the end.
    EXPECT_GE(r.seconds, 180);
    EXPECT_LT(r.seconds - r.awaySeconds, 181);
    const BotCounts& b = r.bot;
    const GameCounts& g = r.game;
    EXPECT_EQ(g.levelWin, b.wins);
    EXPECT_LE(b.winPanels, b.wins) << "a panel shows a win, a second entry into the goal wins again";
    EXPECT_EQ(g.levelFailed, b.fails);
    EXPECT_EQ(g.pause, b.pauses);
    EXPECT_EQ(g.home, b.homes);
    EXPECT_EQ(g.next, b.nexts);
    // "Next" restarts the scene, and a skip's reward restarts the level.
    EXPECT_EQ(g.restart, b.restarts + b.nexts);
    // Every impression the bot saw is one the ad service reported (revenue once each).
    EXPECT_EQ(g.impressionsReported, static_cast<int>(r.impressions.size()));
    if (g.adImpressionEvents > 0) {
      EXPECT_EQ(g.adImpressionEvents, static_cast<int>(r.impressions.size()));
    }
    EXPECT_EQ(r.minInterval, 20.f) << "the remote interval reached the interval settings";
    // Every button the bot wanted took a tap at its middle: nothing lay over it.
    EXPECT_EQ(b.coveredTaps, 0);
    all.winPanels += b.winPanels;
    all.wins += b.wins, all.fails += b.fails, all.pauses += b.pauses, all.leaves += b.leaves, all.homes += b.homes;
    impressions += static_cast<int>(r.impressions.size());
  }
  // The run met what it is meant to measure.
  EXPECT_GT(all.wins, 0);
  EXPECT_GT(all.winPanels, 0);
  EXPECT_GT(all.fails, 0);
  EXPECT_GT(all.pauses, 0);
  EXPECT_GT(all.leaves, 0);
  EXPECT_GT(impressions, 20);

  // The same seeds play the same sessions.
  const std::vector<SessionResult> again = RunSessions(SmallRun(3, 3, 20.0), 2, true);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(EncodeResult(again[static_cast<std::size_t>(i)]), EncodeResult(results[static_cast<std::size_t>(i)])) << i;
  }

  // The summary counts what the sessions hold.
  const auto summary = nlohmann::json::parse(SummaryJson(results, RemoteValues{}, 1.0, 4));
  EXPECT_EQ(summary["gameAnalytics"]["LevelWin"].get<int>(), all.wins);
  double formatImpressions = 0;
  for (const auto& [name, f] : summary["formats"].items()) formatImpressions += f["impressions"].get<double>();
  EXPECT_EQ(formatImpressions, impressions);
  EXPECT_GE(summary["formats"]["interstitial"]["shareOfSessions"].get<double>(), 0.5);
}

TEST(SimRun, NoInterstitialSoonerThanMinimumInterval) {
  // The game's own gate: only the acting app-open interstitial, which the
  // focus handler shows whatever the interval, may come sooner.
  const std::vector<SessionResult> results = RunSessions(SmallRun(8, 3, 40.0), 4, true);
  for (const SessionResult& r : results) {
    const auto& by = r.breaches.minIntervalBy;
    EXPECT_EQ(by[static_cast<int>(Slot::Interstitial)], 0) << "session " << r.index;
    EXPECT_EQ(by[static_cast<int>(Slot::Forced)], 0) << "session " << r.index;
    for (double gap : r.interstitialGaps) EXPECT_GT(gap, 0) << "session " << r.index;
  }
}

}  // namespace
}  // namespace app::simulate
