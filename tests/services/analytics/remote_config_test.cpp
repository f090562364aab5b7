// The analytics service stand-in: its tasks and clock (worker and main-thread
// continuations, replies after their latency), the server file, remote
// values read as numbers and switches, fetch with cache expiration, activate,
// the dependency check's outcomes, crash switches and the second SDK.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <thread>

#include "engine/core/engine.h"
#include "services/analytics/remote_config.h"
#include "services/analytics/service_app.h"
#include "services/analytics/service_tasks.h"
#include "services/solar/solar_sdk.h"

namespace svc {
namespace {

// Gives each test an engine with its service clock and a remote config in its reset state. The
// config instance is shared by the whole process, so it is reset before and after each test;
// otherwise one test's server file would answer the next one's fetch.
class ServiceTest : public ::testing::Test {
 protected:
  ServiceTest() {
    eng::log::SetStderrLevel(eng::LogLevel::Off);
    eng::log::Clear();
    // Taken from the engine before a test creates any task, so that latencies are measured on this
    // engine's frames.
    clock = &ServiceClock::Of(engine);
    RemoteConfig::DefaultInstance().Reset();
    CrashReporting::Reset();
  }
  ~ServiceTest() override {
    RemoteConfig::DefaultInstance().Reset();
    eng::log::SetStderrLevel(eng::LogLevel::Info);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine.Frame(1.0 / 60.0);
  }
  void Serve(const char* json) {
    std::vector<std::string> problems;
    std::optional<RemoteServer> s = ParseRemoteServer(json, &problems);
    // A failed assertion leaves only this helper, not the test that called it; the test then goes
    // on with the server it had before.
    ASSERT_TRUE(s) << (problems.empty() ? "" : problems[0]);
    RemoteConfig::DefaultInstance().SetServer(s);
  }

  eng::Engine engine;
  ServiceClock* clock = nullptr;
};

TEST_F(ServiceTest, ContinuationsRunOnTheirThreads) {
  Serve(R"({"dependencies":{"latency":0.5}})");
  const std::thread::id main = std::this_thread::get_id();
  // A default thread id stands for no thread. The check against it further down proves that the
  // worker continuation ran at all, since an unset id would also differ from the main one.
  std::thread::id worker, mainSide;
  double workerAt = -1, mainAt = -1;
  Task<DependencyStatus> check = ServiceApp::CheckAndFixDependenciesAsync();
  // The callbacks write to locals of this test, and those are read below without a lock, so the
  // worker's part has to be over by the time Frames returns.
  check.ContinueWith([&](Task<DependencyStatus> t) {
    worker = std::this_thread::get_id();
    workerAt = clock->now();
    EXPECT_EQ(t.Result(), DependencyStatus::Available);
  });
  check.ContinueWithOnMainThread([&](Task<DependencyStatus>) {
    mainSide = std::this_thread::get_id();
    mainAt = clock->now();
  });
  // 29 frames are 0.483 s, just short of the 0.5 s latency; two more make 0.517 s.
  Frames(29);
  EXPECT_FALSE(check.IsCompleted());
  Frames(2);
  ASSERT_TRUE(check.IsCompleted());
  EXPECT_NE(worker, main);
  EXPECT_NE(worker, std::thread::id());
  EXPECT_EQ(mainSide, main);
  // Time moves in whole frames, so completion can be seen up to one frame late.
  EXPECT_NEAR(workerAt, 0.5, 1.0 / 60.0 + 1e-6);
  // Equal times show that both continuations ran in the same clock update, though on different
  // threads.
  EXPECT_DOUBLE_EQ(workerAt, mainAt);
  // A continuation added after completion still runs, on the next update.
  bool late = false;
  check.ContinueWithOnMainThread([&](Task<DependencyStatus>) { late = true; });
  Frames(1);
  EXPECT_TRUE(late);
}

TEST_F(ServiceTest, DependencyOutcomesFromTheServerFile) {
  struct Case {
    const char* file;
    TaskStatus status;
    // Compared only for tasks that ran to completion; in the cancelled and failed rows it is a
    // filler.
    DependencyStatus result;
    const char* error;
  };
  const Case cases[] = {
      {R"({})", TaskStatus::RanToCompletion, DependencyStatus::Available, ""},
      {R"({"dependencies":{"outcome":"unavailable_updaterequired"}})", TaskStatus::RanToCompletion,
       DependencyStatus::UnavailableUpdaterequired, ""},
      {R"({"dependencies":{"outcome":"cancelled"}})", TaskStatus::Canceled, DependencyStatus::Available, ""},
      {R"({"dependencies":{"outcome":"failed","error":"services are missing"}})", TaskStatus::Faulted,
       DependencyStatus::Available, "services are missing"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    Serve(c.file);
    Task<DependencyStatus> t = ServiceApp::CheckAndFixDependenciesAsync();
    // Ten frames are 0.167 s, enough for the default dependency latency of 0.1 s, which these
    // files do not change.
    Frames(10);
    EXPECT_EQ(t.Status(), c.status);
    if (c.status == TaskStatus::RanToCompletion) {
      EXPECT_EQ(t.Result(), c.result);
    }
    // Only the faulted task carries a text; a cancelled one ends without any.
    EXPECT_EQ(t.Exception(), c.error);
  }
}

TEST_F(ServiceTest, FetchActivateAndTheInformationRecord) {
  Serve(R"({"fetch":{"latency":1.0,"activate_latency":0.2},"values":{"Min_Ads_Interval":12.5,"Hide_Ads":true}})");
  RemoteConfig& rc = RemoteConfig::DefaultInstance();
  EXPECT_EQ(rc.Info().LastFetchStatus, LastFetchStatus::Pending);
  // Before the first fetch the time is the clock's epoch, so it cannot be taken for a real fetch.
  EXPECT_EQ(rc.Info().FetchTime, std::chrono::system_clock::time_point{});
  // The fetch time is wall-clock time, unlike the latencies, which follow the engine's frames;
  // hence the comparison with the system clock.
  const auto before = std::chrono::system_clock::now();
  VoidTask fetch = rc.FetchAsync(0);
  // 55 frames are 0.917 s of the 1 s latency, and the ten that follow make 1.083 s.
  Frames(55);
  EXPECT_FALSE(fetch.IsCompleted());
  Frames(10);
  ASSERT_TRUE(fetch.IsCompleted());
  EXPECT_EQ(rc.Info().LastFetchStatus, LastFetchStatus::Success);
  EXPECT_GE(rc.Info().FetchTime, before);
  // Fetched is not yet active.
  EXPECT_EQ(rc.GetValue("Min_Ads_Interval").Source(), ValueSource::StaticValue);
  Task<bool> activate = rc.ActivateAsync();
  // 15 frames are 0.25 s, past the activation latency of 0.2 s.
  Frames(15);
  ASSERT_TRUE(activate.IsCompleted());
  EXPECT_TRUE(activate.Result());
  EXPECT_DOUBLE_EQ(rc.GetValue("Min_Ads_Interval").DoubleValue(), 12.5);
  EXPECT_TRUE(rc.GetValue("Hide_Ads").BooleanValue());
  EXPECT_EQ(rc.GetValue("Hide_Ads").Source(), ValueSource::RemoteValue);
  // Absent keys read as 0, false and "".
  const ConfigValue none = rc.GetValue("Forced_Ads_Interval");
  EXPECT_EQ(none.Source(), ValueSource::StaticValue);
  EXPECT_EQ(none.DoubleValue(), 0.0);
  EXPECT_FALSE(none.BooleanValue());
  // Activating the same values again changes nothing.
  Task<bool> again = rc.ActivateAsync();
  Frames(15);
  // The result says whether the active values changed, not whether the call worked, so false is no
  // failure here.
  EXPECT_FALSE(again.Result());
}

TEST_F(ServiceTest, CacheExpirationDecidesServerAsk) {
  Serve(R"({"fetch":{"latency":0.1},"values":{"a":1}})");
  RemoteConfig& rc = RemoteConfig::DefaultInstance();
  rc.FetchAsync(0);
  Frames(10);
  // The baseline for the counts below: the counter goes up only when a fetch reaches the server
  // and succeeds.
  ASSERT_EQ(rc.serverFetches(), 1);
  // Younger than an hour: the cache answers at once.
  VoidTask cached = rc.FetchAsync(3600);
  // Read with no frame run in between, so the answer did not wait for the 0.1 s server latency.
  EXPECT_TRUE(cached.IsCompleted());
  EXPECT_EQ(rc.serverFetches(), 1);
  EXPECT_DOUBLE_EQ(rc.Info().CacheExpiration, 3600);
  // Older than the expiration, or an expiration of 0: the server.
  Frames(60);
  // The 60 frames before this make the fetched values about a second old, beyond the limit of 0.5
  // s, so the server is asked again.
  rc.FetchAsync(0.5);
  Frames(10);
  EXPECT_EQ(rc.serverFetches(), 2);
  // The last fetch is only a few frames old, yet an expiration of 0 accepts no cached answer at
  // all.
  rc.FetchAsync(0);
  Frames(10);
  EXPECT_EQ(rc.serverFetches(), 3);
}

TEST_F(ServiceTest, FetchFailuresShowInTheStatus) {
  struct Case {
    const char* file;  // null: no server file at all
    LastFetchStatus status;
    // False only for the unfinished outcome, where the continuation runs although the task does
    // not count as completed. Callers therefore have to check the task inside the continuation.
    bool completed;
    FetchFailureReason reason;
  };
  const Case cases[] = {
      {R"({"fetch":{"outcome":"failure"}})", LastFetchStatus::Failure, true, FetchFailureReason::Error},
      {R"({"fetch":{"outcome":"throttled"}})", LastFetchStatus::Failure, true, FetchFailureReason::Throttled},
      {nullptr, LastFetchStatus::Failure, true, FetchFailureReason::Error},
      {R"({"fetch":{"outcome":"unfinished"}})", LastFetchStatus::Pending, false, FetchFailureReason::Invalid},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file ? c.file : "no server");
    // Clears the status and the server left by the previous row; the row with no file depends on
    // there being none.
    RemoteConfig::DefaultInstance().Reset();
    if (c.file) Serve(c.file);
    // Each flag starts at the opposite of what matters: continued must be raised by the callback,
    // and completedThen must be lowered by it in the unfinished row.
    bool continued = false, completedThen = true;
    RemoteConfig::DefaultInstance().FetchAsync(0).ContinueWithOnMainThread([&](VoidTask t) {
      continued = true;
      completedThen = t.IsCompleted();
    });
    // 40 frames are 0.667 s, longer than the default fetch latency of 0.5 s.
    Frames(40);
    EXPECT_TRUE(continued);
    EXPECT_EQ(completedThen, c.completed);
    EXPECT_EQ(RemoteConfig::DefaultInstance().Info().LastFetchStatus, c.status);
    // An unfinished fetch has no failure to explain, so the reason in its row is not compared.
    if (c.completed) {
      EXPECT_EQ(RemoteConfig::DefaultInstance().Info().LastFetchFailureReason, c.reason);
    }
    // None of these outcomes counts as a server fetch, not even the ones that were answered with a
    // failure.
    EXPECT_EQ(RemoteConfig::DefaultInstance().serverFetches(), 0);
  }
}

TEST(ConfigValueTest, NumbersAndSwitchesFromText) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Number {
    const char* text;
    std::optional<double> value;
  };
  // Blanks around a number and a leading plus are accepted, but the whole text must be a number:
  // "12abc" gives nothing, not 12, and hexadecimal is refused. Values out of range do not fail:
  // 1e400 becomes infinity and 1e-400 becomes 0.
  for (const Number& n : {Number{"45.9", 45.9}, Number{"-2.5", -2.5}, Number{" 30 ", 30}, Number{"+7", 7}, Number{"1e3", 1000},
                          Number{"Infinity", inf}, Number{"-inf", -inf}, Number{"1e400", inf}, Number{"-1e400", -inf},
                          Number{"1e-400", 0}, Number{".5", 0.5}, Number{"abc", std::nullopt}, Number{"", std::nullopt},
                          Number{"12abc", std::nullopt}, Number{"0x10", std::nullopt}, Number{"infinityx", std::nullopt}}) {
    SCOPED_TRACE(n.text);
    const std::optional<double> got = ConfigValue(n.text, ValueSource::RemoteValue).TryDouble();
    // Asserted so that the dereference of both optionals below is valid: past this line they
    // either both hold a value or both do not.
    ASSERT_EQ(got.has_value(), n.value.has_value());
    if (got) {
      EXPECT_EQ(*got, *n.value);
    }
  }
  // Kept out of the table because NaN is not equal to itself, so the comparison there would fail.
  EXPECT_TRUE(std::isnan(*ConfigValue("NaN", ValueSource::RemoteValue).TryDouble()));
  struct Switch {
    const char* text;
    std::optional<bool> value;
  };
  // Case does not matter, as "YES" and "Off" show. Empty text is a plain false here although it is
  // no number, while "2" is neither true nor false: only 1 and 0 count among the digits.
  for (const Switch& s : {Switch{"true", true}, Switch{"YES", true}, Switch{"on", true}, Switch{"1", true}, Switch{"t", true},
                          Switch{"false", false}, Switch{"Off", false}, Switch{"0", false}, Switch{"", false},
                          Switch{"maybe", std::nullopt}, Switch{"2", std::nullopt}}) {
    SCOPED_TRACE(s.text);
    EXPECT_EQ(ConfigValue(s.text, ValueSource::RemoteValue).TryBool(), s.value);
  }
}

TEST(RemoteServerFile, RefusedEntriesAreNamedAndDefaulted) {
  std::vector<std::string> problems;
  const std::optional<RemoteServer> s = ParseRemoteServer(
      R"({"dependencies":{"outcome":"sometimes","latency":-1},"fetch":{"outcome":3,"latency":"soon"},
          "values":{"a":1.5,"b":true,"c":"text","d":null,"e":[1],"":2},"extra":{}})",
      &problems);
  // Bad entries do not refuse the file: the document is an object, so a server comes back with
  // defaults in the places that were wrong.
  ASSERT_TRUE(s);
  EXPECT_EQ(s->dependencies, RemoteServer::Dependencies::Status);
  EXPECT_EQ(s->dependencyStatus, DependencyStatus::Available);
  // The negative latency is replaced by the default of 0.1, not raised to 0.
  EXPECT_DOUBLE_EQ(s->dependencyLatency, 0.1);
  EXPECT_EQ(s->fetch, RemoteServer::Fetch::Success);
  EXPECT_DOUBLE_EQ(s->fetchLatency, 0.5);
  // Only the number, the switch and the text are kept; the null, the list and the entry with an
  // empty name are dropped.
  EXPECT_EQ(s->values.size(), 3u);
  // Values are stored as text whatever their JSON type, which is why reading them as numbers or
  // switches is left to ConfigValue.
  EXPECT_EQ(s->values.at("a"), "1.5");
  EXPECT_EQ(s->values.at("b"), "true");
  EXPECT_EQ(s->values.at("c"), "text");
  // One for each refused entry: two outcomes, two latencies, the three dropped values and the
  // unknown section "extra".
  EXPECT_EQ(problems.size(), 8u);
  for (const std::string& p : problems) EXPECT_LT(p.size(), 200u) << p;

  using namespace std::string_view_literals;
  // The sv suffix keeps the length of each literal, so the last text is 9 bytes with the NUL and
  // the x behind it. Passed as a C string it would end at the NUL and be valid JSON.
  for (std::string_view bad : {""sv, "[1]"sv, "{\"values\":"sv, "{\"a\":1}\0x"sv}) {
    // Emptied for each text, so that the count of one below belongs to that text alone.
    problems.clear();
    EXPECT_FALSE(ParseRemoteServer(bad, &problems)) << bad;
    EXPECT_EQ(problems.size(), 1u);
  }
}

TEST_F(ServiceTest, ServerFileIsReadFromDisk) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / eng::Cat("fh_remote_", ::testing::UnitTest::GetInstance()->random_seed(), "_", std::this_thread::get_id());
  std::filesystem::create_directories(dir);
  // The temporary stream closes at the end of the statement, so the file is complete before it is
  // loaded.
  std::ofstream(dir / kRemoteServerFile) << R"({"values":{"Hide_Ads":true},"fetch":{"outcome":"nonsense"}})";
  const std::optional<RemoteServer> s = RemoteConfig::LoadServer(dir / kRemoteServerFile);
  ASSERT_TRUE(s);
  EXPECT_EQ(s->values.at("Hide_Ads"), "true");
  // The unknown outcome is logged with the file name and its path in the document, while the good
  // value beside it was still read.
  EXPECT_TRUE(eng::log::Contains("Remote config: remote_config.json: fetch.outcome \"nonsense\" is not an outcome"));
  // A missing file gives an empty result and a log line, which callers can tell apart from a file
  // with refused entries.
  EXPECT_FALSE(RemoteConfig::LoadServer(dir / "absent.json"));
  EXPECT_TRUE(eng::log::Contains("Remote config: no server file"));
  std::filesystem::remove_all(dir);
}

TEST(CrashReportingTest, SwitchesStartOffAndStayAsSet) {
  // The switches are static and shared by all tests in the process, so they are reset at both
  // ends; without the first reset, the checks for off would depend on which tests ran earlier.
  CrashReporting::Reset();
  EXPECT_FALSE(CrashReporting::ReportUncaughtExceptionsAsFatal());
  EXPECT_FALSE(CrashReporting::CrashlyticsCollectionEnabled());
  CrashReporting::SetReportUncaughtExceptionsAsFatal(true);
  CrashReporting::SetCrashlyticsCollectionEnabled(true);
  EXPECT_TRUE(CrashReporting::ReportUncaughtExceptionsAsFatal());
  EXPECT_TRUE(CrashReporting::CrashlyticsCollectionEnabled());
  CrashReporting::Reset();
}

TEST(SolarSdkTest, InitDistinctIdAndImpressions) {
  eng::log::SetStderrLevel(eng::LogLevel::Off);
  eng::log::Clear();
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / eng::Cat("fh_solar_", std::this_thread::get_id());
  // The directory name depends only on the thread id, which a later run can get again. Leftovers
  // would supply an old id and old impression lines, and the first line read below would be the
  // wrong one.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  solar::SolarSdk& sdk = solar::SolarSdk::Instance();
  // The SDK is a single shared instance, so its state is cleared before the data directory is set.
  sdk.Reset();
  sdk.SetDataDir(dir);
  sdk.PreInitSeSDK("secret-app-key");
  solar::SolarConfig config;
  config.logEnabled = true;
  config.isDebugModel = true;
  sdk.Initialize("secret-app-key", "0123456789abcdef", config);
  EXPECT_TRUE(sdk.preInitialised());
  EXPECT_TRUE(sdk.initialised());
  // Holds because the same key was given to PreInitSeSDK and to Initialize.
  EXPECT_TRUE(sdk.keyMatchesPreInit());
  EXPECT_TRUE(sdk.hasUserId());
  EXPECT_TRUE(sdk.config().isDebugModel);
  const std::string id = sdk.GetDistinctId();
  EXPECT_EQ(id.size(), 32u);
  EXPECT_EQ(sdk.GetDistinctId(), id);
  // The same install keeps its id.
  sdk.SetDataDir(dir);
  // Setting the same directory again must lead back to the id already in use, not to a new one.
  EXPECT_EQ(sdk.GetDistinctId(), id);

  solar::ImpressionAttributes a;
  a.ad_platform = "NetworkA";
  a.mediation_platform = "max";
  a.ad_id = "placement-1";
  a.ad_type = 5;
  a.ad_ecpm = 250;
  a.currency_type = "USD";
  a.is_rendered = true;
  sdk.TrackAdImpression(a);
  ASSERT_EQ(sdk.impressions().size(), 1u);
  std::ifstream in(dir / "solar_impressions.jsonl");
  std::string line;
  ASSERT_TRUE(std::getline(in, line));
  // The amount is written as a decimal even when it is whole: 250 appears as 250.0.
  EXPECT_NE(line.find("\"ad_ecpm\":250.0"), std::string::npos) << line;
  EXPECT_NE(line.find("\"mediation_platform\":\"max\""), std::string::npos) << line;
  // Neither the key nor the code is written anywhere.
  for (const eng::LogLine& l : eng::log::Lines()) {
    EXPECT_EQ(l.text.find("secret-app-key"), std::string::npos) << l.text;
    EXPECT_EQ(l.text.find("0123456789abcdef"), std::string::npos) << l.text;
  }
  // Goes over whatever the SDK left in the directory, not just the impressions file, so a file
  // added later is checked as well.
  for (const auto& f : std::filesystem::directory_iterator(dir)) {
    std::ifstream file(f.path());
    const std::string all((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_EQ(all.find("secret-app-key"), std::string::npos) << f.path();
    EXPECT_EQ(all.find("0123456789abcdef"), std::string::npos) << f.path();
  }
  // The shared instance is reset and its data directory cleared before the directory is deleted,
  // so later use in this process does not point at a removed path.
  sdk.Reset();
  sdk.SetDataDir({});
  std::filesystem::remove_all(dir);
  eng::log::SetStderrLevel(eng::LogLevel::Info);
}

}  // namespace
}  // namespace svc
