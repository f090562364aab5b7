// FirebaseManager over the service stand-in: the conversions of the remote
// intervals, every failure row with its log, the continuations' threads and
// timing, values that arrive after the component's scene is gone, and remote
// values the server lacks or cannot be read.
#include <cmath>
#include <limits>
#include <string>

#include "game/ads/firebase_manager.h"
#include "game/ads/timer_checker.h"
#include "game/ads/remote_values.h"
#include "services/analytics/remote_config.h"
#include "services/analytics/service_app.h"
#include "tests/game/game_test_support.h"

namespace game::testing {
namespace {

constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();

// Rows cover rounding toward zero, both int32 limits and the values that are not finite.
TEST(RemoteIntervalTest, TruncatesClampsAndZeroesNaN) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    double value;
    int32_t seconds;
  };
  // The fraction is dropped toward zero, so -2.5 gives -2 rather than -3, and 0.99 and -0.99 both
  // give 0. 2147483647.9 still fits once truncated, while 2147483648.0 is one past the range and
  // is held at kMax. Infinities go to the limit of their sign, and NaN becomes 0.
  for (const Case c : {Case{45.9, 45}, Case{-2.5, -2}, Case{0.99, 0}, Case{-0.99, 0}, Case{30, 30},
                       Case{std::numeric_limits<double>::quiet_NaN(), 0}, Case{2147483647.9, kMax}, Case{2147483648.0, kMax},
                       Case{1e10, kMax}, Case{-2147483648.9, kMin}, Case{-1e10, kMin}, Case{inf, kMax}, Case{-inf, kMin}}) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(RemoteIntervalToInt(c.value), c.seconds);
    // A float cannot hold 2147483647 exactly, so for the kMax rows both sides are 2147483648.
    EXPECT_EQ(RemoteIntervalSeconds(c.value), static_cast<float>(c.seconds));
  }
}

// The remote configuration, the crash reporting state and TimerChecker::Instance belong to the
// process, not to the fixture. The constructor therefore sets all three for each test, on top of
// the fresh engine from GameTest.
class FirebaseTest : public GameTest {
 protected:
  FirebaseTest() {
    svc::ServiceClock::Of(engine);
    svc::RemoteConfig::DefaultInstance().Reset();
    svc::CrashReporting::Reset();
    auto scope = engine.Build();
    timer = engine.CreateObject("TimerChecker")->AddComponent<TimerChecker>();
    // These four values are the baseline that ExpectSceneValues checks. The two switches start out
    // opposite, so a mix-up between them would show.
    timer->AdsTimer = 30.f;
    timer->GamePlayAdInterval = 45.f;
    timer->CanHideAllAds = false;
    timer->CanHideMenuAds = true;
    TimerChecker::Instance = timer;
  }
  // Drops the server a test installed, so that it does not stay in the default instance after the
  // test.
  ~FirebaseTest() override { svc::RemoteConfig::DefaultInstance().Reset(); }

  // A failed ASSERT here leaves only this helper. The calling test records the failure and runs on
  // without the new server.
  void Serve(const std::string& json) {
    std::vector<std::string> problems;
    std::optional<svc::RemoteServer> s = svc::ParseRemoteServer(json, &problems);
    ASSERT_TRUE(s) << json;
    svc::RemoteConfig::DefaultInstance().SetServer(s);
  }
  // The engine keeps the component. The returned pointer is good only until the test destroys its
  // game object.
  FirebaseManager* Start() {
    FirebaseManager* fm = nullptr;
    {
      // The inner block closes the build scope before the pointer is handed back, so the caller's
      // frames run with no scope open.
      auto scope = engine.Build();
      fm = engine.CreateObject("FirebaseManager")->AddComponent<FirebaseManager>();
    }
    return fm;
  }
  void ExpectSceneValues() const {
    EXPECT_EQ(timer->AdsTimer, 30.f);
    EXPECT_EQ(timer->GamePlayAdInterval, 45.f);
    EXPECT_FALSE(timer->CanHideAllAds);
    EXPECT_TRUE(timer->CanHideMenuAds);
  }
  TimerChecker* timer = nullptr;
};

TEST_F(FirebaseTest, RemoteValuesConverted) {
  struct Case {
    const char* minText;
    const char* forcedText;
    float ads, forced;
  };
  // The texts are pasted into the JSON as they stand, so "45.9" arrives as a number and "\"NaN\""
  // as a string. 1e12 is held at 2147483647, which becomes 2147483648 as a float; 2147483647.5
  // truncates to the same integer and ends at the same float.
  const Case cases[] = {
      {"45.9", "-2.5", 45.f, -2.f},
      {"\"NaN\"", "0", 0.f, 0.f},
      {"1e12", "-1e12", 2147483648.f, -2147483648.f},
      {"\"Infinity\"", "\"-Infinity\"", 2147483648.f, -2147483648.f},
      {"\"1e400\"", "2147483647.5", 2147483648.f, 2147483648.f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(eng::Cat(c.minText, " / ", c.forcedText));
    svc::RemoteConfig::DefaultInstance().Reset();
    // Puts the switches back to the opposite of what the server sends, so the previous round's
    // result cannot satisfy this round's checks.
    timer->CanHideAllAds = false;
    timer->CanHideMenuAds = true;
    // The two switches are sent in different forms, a JSON true and the string "off", and both
    // must be understood.
    Serve(eng::Cat(R"({"values":{"Min_Ads_Interval":)", c.minText, R"(,"Forced_Ads_Interval":)", c.forcedText,
                   R"(,"Hide_Ads":true,"Hide_Menu_Ads":"off"}})"));
    FirebaseManager* fm = Start();
    Seconds(1.5);
    EXPECT_EQ(timer->AdsTimer, c.ads);
    EXPECT_EQ(timer->GamePlayAdInterval, c.forced);
    EXPECT_TRUE(timer->CanHideAllAds);
    EXPECT_FALSE(timer->CanHideMenuAds);
    EXPECT_EQ(fm->app->instance.load(), svc::ServiceApp::DefaultInstance());
    // Removes this round's manager, so the next round starts with just its own.
    engine.Destroy(fm->gameObject());
  }
  EXPECT_TRUE(svc::CrashReporting::ReportUncaughtExceptionsAsFatal());
  EXPECT_TRUE(svc::CrashReporting::CrashlyticsCollectionEnabled());
}

TEST_F(FirebaseTest, EveryFailureRowLogsKeepsSceneValues) {
  struct Row {
    const char* name;
    const char* server;  // null: no server file
    const char* log;     // null: no line of this part at all
    eng::LogLevel level;
    bool fetched;        // "Fetching data..." was written
  };
  // The first four rows stop at the dependency check, the last four get as far as the fetch. The
  // "not finished" and "fetch failed" rows still carry an interval of 5, which proves that values
  // are not applied without a successful fetch. A throttled fetch is logged with the same Failure
  // status as a plain one.
  const Row rows[] = {
      {"cancelled", R"({"dependencies":{"outcome":"cancelled"}})", "FirebaseManager: the service's initialisation task was cancelled",
       eng::LogLevel::Info, false},
      {"failed", R"({"dependencies":{"outcome":"failed","error":"Play services missing\nsecond line"}})",
       "FirebaseManager: the service's initialisation met an error: Play services missing\nsecond line", eng::LogLevel::Info,
       false},
      {"failed without text", R"({"dependencies":{"outcome":"failed","error":""}})",
       "FirebaseManager: the service's initialisation met an error: ", eng::LogLevel::Info, false},
      {"not available", R"({"dependencies":{"outcome":"unavailable_updaterequired"}})", nullptr, eng::LogLevel::Info, false},
      {"not finished", R"({"fetch":{"outcome":"unfinished"},"values":{"Min_Ads_Interval":5}})", "Retrieval hasn't finished.",
       eng::LogLevel::Error, true},
      {"fetch failed", R"({"fetch":{"outcome":"failure"},"values":{"Min_Ads_Interval":5}})",
       "FetchComplete was unsuccessful\nLastFetchStatus: Failure", eng::LogLevel::Error, true},
      {"throttled", R"({"fetch":{"outcome":"throttled"}})", "FetchComplete was unsuccessful\nLastFetchStatus: Failure",
       eng::LogLevel::Error, true},
      {"no server", nullptr, "FetchComplete was unsuccessful\nLastFetchStatus: Failure", eng::LogLevel::Error, true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    eng::log::Clear();
    svc::RemoteConfig::DefaultInstance().Reset();
    svc::CrashReporting::Reset();
    // With no server text, the configuration stays as Reset left it, which must end as a failed
    // fetch.
    if (r.server) Serve(r.server);
    FirebaseManager* fm = Start();
    Seconds(3);
    ExpectSceneValues();
    EXPECT_EQ(LogLines("Fetching data..."), r.fetched ? 1 : 0);
    // Crash collection and the app pointer are set only once the dependencies are available, so
    // the flag for the fetch line also tells what to expect here.
    EXPECT_EQ(svc::CrashReporting::CrashlyticsCollectionEnabled(), r.fetched);
    EXPECT_EQ(fm->app->instance.load() != nullptr, r.fetched);
    EXPECT_EQ(LogLines("Remote data loaded"), 0);
    if (r.log) {
      int found = 0;
      // Compares the whole line and its level, where LogLines would accept any line containing the
      // text. That matters for "failed without text", whose line must end right after the colon
      // and space.
      for (const eng::LogLine& l : eng::log::Lines()) found += l.text == r.log && l.level == r.level;
      EXPECT_EQ(found, 1) << r.log;
    } else {
      EXPECT_EQ(LogLines("FirebaseManager"), 0);
      EXPECT_EQ(LogLines("FetchComplete"), 0);
    }
    engine.Destroy(fm->gameObject());
  }
}

TEST_F(FirebaseTest, NoIntervalSettingsOnlyReadyLine) {
  // With the settings object gone, the fetched 5 has nowhere to go. The fetch must still finish
  // with its ready line and without a complaint from the manager.
  engine.Destroy(timer->gameObject());
  Serve(R"({"values":{"Min_Ads_Interval":5}})");
  Start();
  Seconds(2);
  EXPECT_EQ(LogLines("Remote data loaded and ready for use. Last fetch time "), 1);
  EXPECT_EQ(LogLines("FirebaseManager:"), 0);
  // Relies on the ready line being the last one logged. The 20 extra characters are 19 for the
  // date and time plus the closing full stop.
  const std::string& line = eng::log::Lines().back().text;
  // "... Last fetch time YYYY-MM-DD HH:MM:SS."
  EXPECT_EQ(line.size(), std::string("Remote data loaded and ready for use. Last fetch time ").size() + 20) << line;
}

TEST_F(FirebaseTest, ValuesArriveLateEvenWithoutScene) {
  // The delays add up to 0.25 + 1.0 + 0.25 = 1.5 seconds before the values can be applied.
  Serve(R"({"dependencies":{"latency":0.25},"fetch":{"latency":1.0,"activate_latency":0.25},
           "values":{"Min_Ads_Interval":12,"Forced_Ads_Interval":20,"Hide_Ads":false,"Hide_Menu_Ads":false}})");
  FirebaseManager* fm = Start();
  Frames(1);
  // The scene goes before any reply has come.
  engine.Destroy(fm->gameObject());
  // 1 + 84 frames is about 1.42 seconds, just short of the 1.5 needed, so the old interval must
  // still stand. The 12 frames that follow bring it to about 1.62.
  Seconds(1.4);
  EXPECT_EQ(timer->AdsTimer, 30.f);
  EXPECT_EQ(LogLines("Fetching data..."), 1);
  Seconds(0.2);
  EXPECT_EQ(timer->AdsTimer, 12.f);
  EXPECT_EQ(timer->GamePlayAdInterval, 20.f);
  // Hide_Ads is sent as false, which the scene already had, so this is the switch that shows a
  // change.
  EXPECT_FALSE(timer->CanHideMenuAds);
  EXPECT_EQ(svc::RemoteConfig::DefaultInstance().serverFetches(), 1);
}

TEST_F(FirebaseTest, BadOrMissingValuesKeepSettings) {
  // Each value is judged by itself: two are unreadable, Forced_Ads_Interval is absent, and "off"
  // must still be applied.
  Serve(R"({"values":{"Min_Ads_Interval":"soon","Hide_Ads":"maybe","Hide_Menu_Ads":"off"}})");
  Start();
  Seconds(2);
  EXPECT_EQ(timer->AdsTimer, 30.f);
  EXPECT_EQ(timer->GamePlayAdInterval, 45.f);
  EXPECT_FALSE(timer->CanHideAllAds);
  EXPECT_FALSE(timer->CanHideMenuAds);  // the one readable value
  // A bad value and a missing one get different wording, but both lines name the setting and the
  // value it keeps.
  EXPECT_EQ(LogLines("FirebaseManager: \"Min_Ads_Interval\" is not a number (\"soon\"); AdsTimer keeps 30"), 1);
  EXPECT_EQ(LogLines("FirebaseManager: the remote configuration has no \"Forced_Ads_Interval\"; GamePlayAdInterval keeps 45"), 1);
  EXPECT_EQ(LogLines("FirebaseManager: \"Hide_Ads\" is not a switch (\"maybe\"); CanHideAllAds keeps false"), 1);
}

}  // namespace
}  // namespace game::testing
