// The ad service's start-up, its timed set-up of the formats, loading and
// retry, the SDK notifications and the reward hand-over.
#include <cmath>
#include <mutex>
#include <optional>
#include <thread>

#include "game/ads/ad_loading_guard.h"
#include "game/ads/ad_revenue.h"
#include "game/ads/timer_ad_forced_ad.h"
#include "tests/game/ads_test_support.h"

namespace game::testing {
namespace {

using svc::ads::AdFormat;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// Times come in two clocks: real seconds by default, and game seconds, which follow the time
// scale, when scaled is set. An empty result means the call was never made.
std::optional<double> FirstCall(const AdsWorld& w, const std::string& op, const std::string& unit, bool scaled = false) {
  for (const auto& c : w.sdk.calls()) {
    if (c.op == op && c.unit == unit) return scaled ? c.gameTime : c.realTime;
  }
  return std::nullopt;
}

AdsWorld::Options Started() {
  AdsWorld::Options o;
  o.offAtStart = false;
  return o;
}

// Runs the start-up to its end and closes the start-up app-open advert it showed.
void RunStartUp(AdsWorld& w) {
  // The set-up begins about 2 seconds after the initialize call and its last step comes 12 seconds
  // later, so 18 seconds leave room. The app-open advert is then closed, and the last wait lets
  // its reload finish.
  w.Seconds(18);
  w.sdk.CloseFullscreen();
  w.Seconds(0.6);
}

TEST(AdStartUp, FormatsSetUpInOrderTwoSecondsApart) {
  AdsWorld w(Started());
  w.Seconds(20);
  ASSERT_TRUE(w.ads->isInit);
  std::vector<std::string> order;
  for (const std::string& c : w.CallsSince(0)) {
    if (c.rfind("load ", 0) == 0 && c != "load rewarded" && c != "load app-open" && c.find("banner") == std::string::npos &&
        c != "load mrec" && c != "load inter" && c != "load acting" && c != "load forced") {
      continue;
    }
    order.push_back(c);
  }
  EXPECT_THAT(order, ElementsAreArray({"set key ", "initialize ", "load rewarded", "load app-open", "show app-open",
                                       "destroy banner-2", "create banner-2", "load banner-2", "background banner-2",
                                       "create mrec", "load mrec", "load inter", "load acting", "load forced",
                                       "destroy banner-1", "create banner-1", "load banner-1", "background banner-1"}));
  const double init = *FirstCall(w, "initialize", "");
  const double rewarded = *FirstCall(w, "load", "rewarded");
  // The SDK reports after 0.5 s; the poll sees it at the next whole second, and a second later the set-up begins.
  EXPECT_NEAR(rewarded - init, 2.0, 0.05);
  // Offsets count from the rewarded load, with a step every two seconds. Showing the app-open
  // advert is a step of its own, so it takes a slot between its load at 2 and banner-2 at 6.
  const struct {
    const char* op;
    const char* unit;
    double after;  // seconds after the rewarded unit
  } steps[] = {{"load", "app-open", 2}, {"show", "app-open", 4}, {"create", "banner-2", 6}, {"create", "mrec", 8},
               {"load", "inter", 10},   {"create", "banner-1", 12}};
  for (const auto& s : steps) {
    const std::optional<double> t = FirstCall(w, s.op, s.unit);
    ASSERT_TRUE(t) << s.op << " " << s.unit;
    // Two frames of slack at sixty a second, since a wait ends on the first frame after its time
    // is up.
    EXPECT_NEAR(*t - rewarded, s.after, 1.0 / 30.0) << s.op << " " << s.unit;
  }
  EXPECT_TRUE(w.ads->isFirstTime);
  EXPECT_EQ(w.ads->appOpenAdCounter, 1) << "the start-up advert is the game's own";
}

TEST(AdStartUp, NothingStartsAllOffOrOffline) {
  for (bool internet : {false, true}) {
    AdsWorld::Options o = Started();
    o.internet = internet;
    o.offAtStart = internet;  // one run offline, one with the master switch
    AdsWorld w(o);
    w.Seconds(20);
    EXPECT_TRUE(w.sdk.calls().empty()) << internet;
    EXPECT_FALSE(w.ads->isInit);
    // With the switch cleared, the refusal that follows comes from the unit having no advert. The
    // no-advert panel shows it, and FAIL in the action would report a reward that ran.
    w.ads->isAllAdsOFF = false;
    w.ads->ShowRewardedVideo([] { FAIL() << "nothing can play"; });
    EXPECT_TRUE(w.noAd->activeSelf());
  }
}

TEST(AdStartUp, SdkThatNeverInitialisesSetsUpNothing) {
  AdsWorld w(Started());
  // Cleared before the first frame, so the start-up already works with the cleared key. The SDK is
  // still asked to initialise, once: the two calls must be the only ones after 120 seconds.
  w.ads->SdkKey.clear();
  w.Seconds(120);
  EXPECT_FALSE(w.ads->isInit);
  EXPECT_EQ(w.CallsSince(0), (std::vector<std::string>{"set key ", "initialize "}));
}

// Outside the splash the routine ends without an advert, and without the loading
// image that would only block the menu's buttons.
TEST(AdStartUp, AppOpenOutsideSplashShowsNothing) {
  AdsWorld w;
  w.Frames(1);
  w.ads->isAllAdsOFF = false;
  w.engine.scenes().Load("Menu");
  w.Frames(2);
  w.Ready("app-open", AdFormat::AppOpen);
  w.ads->StartCoroutine(w.ads->FirstTime());
  w.Frames(1);
  EXPECT_TRUE(w.ads->isFirstTime);
  EXPECT_FALSE(w.loading->activeSelf());
  EXPECT_EQ(w.sdk.fullscreen(), nullptr);
  EXPECT_EQ(w.ads->appOpenAdCounter, 1);
}

TEST(AdStartUp, TheStartUpRoutineGivesUpAfterSixtyTests) {
  AdsWorld w;
  w.Frames(1);
  w.ads->isAllAdsOFF = false;
  w.ads->StartCoroutine(w.ads->FirstTime());
  // One test a second, the first counted after a second: 59 at 59.5 seconds. The sixtieth is the
  // last, so the counter stands still from then on. An advert that turns up later is not shown,
  // and isFirstTime stays false.
  w.Seconds(59.5);
  EXPECT_EQ(w.ads->counter, 59);
  w.Seconds(5);
  EXPECT_EQ(w.ads->counter, 60);
  w.Ready("app-open", AdFormat::AppOpen);
  w.Seconds(2);
  EXPECT_FALSE(w.ads->isFirstTime);
  EXPECT_EQ(w.sdk.fullscreen(), nullptr);
}

// --- Retry ---------------------------------------------------------------------------------

// Seconds of scaled game time from each load failure of `unit` to its next load request.
std::vector<double> RetryGaps(AdFormat format, const std::string& unit, int failures) {
  AdsWorld w;
  w.Frames(1);
  w.ads->isAllAdsOFF = false;
  w.engine.SetTimeScale(2.f);  // the retry waits on the scaled clock: half the real time
  // The other interstitial units hold adverts, so no load of theirs resets the shared counter.
  if (format == AdFormat::Interstitial) {
    w.Ready("acting", AdFormat::Interstitial);
    w.Ready("forced", AdFormat::Interstitial);
  }
  w.sdk.FailLoads(unit, -1);
  std::vector<double> failedAt;
  // Added before the units are initialised, so the first failure is recorded too. It reads the
  // scaled clock, the same as gameTime of the calls, so the two can be subtracted.
  auto note = [&](const std::string& u, const svc::ads::AdError&) {
    if (u == unit) failedAt.push_back(w.engine.clock().time);
  };
  if (format == AdFormat::Rewarded) {
    w.sdk.rewarded.loadFailed.Add(note);
    w.ads->InitializeRewardedAds();
  } else {
    w.sdk.interstitial.loadFailed.Add(note);
    w.ads->InitializeInterstitialAds();
  }
  while (static_cast<int>(failedAt.size()) < failures + 1 && w.engine.clock().frameCount < 60 * 600) w.Frames(1);
  // The loop above waits for one failure more than asked, so that the request ending the last gap
  // is in the log: 7 gaps need 8 loads. Its limit of 36000 frames, ten minutes, is well beyond the
  // series, which adds up to 190 scaled or 95 real seconds.
  std::vector<double> loadsAt;
  for (const auto& c : w.sdk.calls()) {
    if (c.op == "load" && c.unit == unit) loadsAt.push_back(c.gameTime);
  }
  std::vector<double> gaps;
  for (std::size_t i = 0; i + 1 < loadsAt.size() && i < failedAt.size() && gaps.size() < static_cast<std::size_t>(failures); ++i) {
    // Rounded to a tenth, so that the frame on which a wait happens to end does not matter: 4.03
    // counts as 4.
    gaps.push_back(std::round((loadsAt[i + 1] - failedAt[i]) * 10.0) / 10.0);
  }
  return gaps;
}

TEST(AdRetry, RetrySeriesTwoToSixtyFourScaled) {
  // The wait doubles with each failure up to 64 seconds, which the sixth failure reaches. The
  // seventh entry repeats 64 to test that the doubling stops there.
  const std::vector<double> series{2, 4, 8, 16, 32, 64, 64};
  EXPECT_EQ(RetryGaps(AdFormat::Interstitial, "inter", 7), series);
  EXPECT_EQ(RetryGaps(AdFormat::Rewarded, "rewarded", 7), series);
}

TEST(AdRetry, OneCounterForThreeInterstitials) {
  AdsWorld w;
  w.Frames(1);
  w.ads->isAllAdsOFF = false;
  w.sdk.FillNone();
  w.ads->InitializeInterstitialAds();
  w.Seconds(0.6);
  // Three failures on one counter; each schedules a retry of every unit not ready.
  EXPECT_EQ(w.ads->retryAttempt_inter, 3);
  for (const char* u : {"inter", "acting", "forced"}) EXPECT_EQ(w.sdk.LoadRequests(u), 1) << u;
  w.Seconds(2.1);
  for (const char* u : {"inter", "acting", "forced"}) EXPECT_EQ(w.sdk.LoadRequests(u), 2) << u;
  w.sdk.FillAll();
  // Covers the retry due after 4 seconds and its loads; with fills on they succeed and set the
  // counter back to 0.
  w.Seconds(2.5);
  EXPECT_TRUE(w.sdk.IsInterstitialReady("inter"));
  EXPECT_EQ(w.ads->retryAttempt_inter, 0);
  // The retries still scheduled find every unit ready and load nothing.
  const int before = w.sdk.LoadRequests("inter");
  // Longer than the longest wait of 64 seconds, so no retry can still be outstanding.
  w.Seconds(70);
  EXPECT_EQ(w.sdk.LoadRequests("inter"), before);
}

TEST(AdRetry, AFailedAppOpenLoadWaitsForTheNextAsk) {
  AdsWorld w;
  w.Frames(1);
  w.ads->isAllAdsOFF = false;
  w.sdk.FailLoads("app-open", 1);
  w.ads->AppOpenImplementation();
  // App-open has no retry timer: 120 seconds, almost twice the longest retry wait of the other
  // formats, bring no second request. Asking for it to be shown then finds it not ready and loads
  // it.
  w.Seconds(120);
  EXPECT_EQ(w.sdk.LoadRequests("app-open"), 1);
  w.ads->ShowAppOpenAdIfReady();
  w.Seconds(0.6);
  EXPECT_EQ(w.sdk.LoadRequests("app-open"), 2);
  EXPECT_TRUE(w.sdk.IsAppOpenAdReady("app-open"));
}

// --- Closing, failing, rewarding -------------------------------------------------------------

class AdLifecycle : public ::testing::Test {
 protected:
  AdLifecycle() {
    w.Frames(1);
    w.ads->isAllAdsOFF = false;
    w.ads->InitializeInterstitialAds();
    w.ads->InitializeRewardedAds();
    w.ads->AppOpenImplementation();
    auto scope = w.engine.Build();
    forced = w.engine.CreateObject("Forced")->AddComponent<TimerAd_ForcedAd>();
    forced->adBreak = w.engine.CreateObject("AdBreak");
  }
  // Checks both pacing clocks, the minimum interval and the forced-advert timer. It proves a reset
  // only if Pace ran before the advert, since the clocks may otherwise stand at 0 already.
  void AfterAnAdvertClosed(const char* what) {
    EXPECT_FALSE(w.loading->activeSelf()) << what;
    EXPECT_FLOAT_EQ(w.timer->elapsedTime, 0.f) << what;
    EXPECT_FALSE(w.timer->canShowAd) << what;
    EXPECT_FLOAT_EQ(forced->elapsedTime, 0.f) << what;
    EXPECT_FALSE(forced->adBreak->activeSelf()) << what;
  }
  // Puts both pacing timers in a state that a reset must change; the exact times do not matter as
  // long as they are not 0.
  void Pace() {
    w.timer->elapsedTime = 40.f;
    w.timer->canShowAd = true;
    forced->elapsedTime = 12.f;
    forced->adBreak->SetActive(true);
  }
  AdsWorld w;
  TimerAd_ForcedAd* forced = nullptr;
};

TEST_F(AdLifecycle, ClosingResetsPacingAndReloads) {
  w.Seconds(0.6);
  Pace();
  w.ads->ShowInterstitial();
  w.Seconds(0.2);
  w.sdk.CloseFullscreen();
  w.Frames(1);
  AfterAnAdvertClosed("interstitial");
  w.Seconds(0.6);
  EXPECT_TRUE(w.sdk.IsInterstitialReady("inter"));

  int rewards = 0;
  Pace();
  w.ads->ShowRewardedVideo([&] { ++rewards; });
  w.Seconds(0.2);
  w.sdk.CloseFullscreen();  // before the reward
  w.Frames(1);
  AfterAnAdvertClosed("rewarded without its reward");
  EXPECT_EQ(rewards, 0);
}

TEST_F(AdLifecycle, AppOpenDismissalLeavesThePacingAlone) {
  w.Seconds(0.6);
  Pace();
  w.loading->SetActive(true);
  w.ads->ShowAppOpenAdIfReady();
  w.Seconds(0.2);
  w.sdk.CloseFullscreen();
  w.Frames(1);
  EXPECT_FALSE(w.loading->activeSelf());
  EXPECT_TRUE(w.timer->canShowAd);
  EXPECT_FLOAT_EQ(forced->elapsedTime, 12.f);
  w.Seconds(0.6);
  EXPECT_TRUE(w.sdk.IsAppOpenAdReady("app-open")) << "reloaded";
}

TEST_F(AdLifecycle, DisplayFailureReloadsAndGuardHides) {
  w.Seconds(0.6);
  w.loading->AddComponent<AdLoadingGuard>();
  w.timer->canShowAd = true;
  w.sdk.FailNextDisplay("inter");
  w.ads->ShowInterstitial();
  EXPECT_TRUE(w.loading->activeSelf());
  w.Seconds(0.2);
  EXPECT_EQ(w.sdk.LoadRequests("inter"), 2) << "reloaded at once";
  EXPECT_TRUE(w.loading->activeSelf()) << "the handler leaves the image to the scene";
  // The guard leaves the image up at 0.2 seconds and must have taken it down by 2.2, with one log
  // line to say why.
  w.Seconds(2);
  EXPECT_FALSE(w.loading->activeSelf());
  EXPECT_EQ(AdsWorld::LogLines("no advert came up"), 1);
}

TEST_F(AdLifecycle, GuardKeepsImageWhileAdvertIsUp) {
  w.Seconds(0.6);
  w.loading->AddComponent<AdLoadingGuard>();
  w.timer->canShowAd = true;
  w.ads->ShowInterstitial();
  // Ten seconds are far more than the guard needed after the failed display, so it must be the
  // open advert that holds it back.
  w.Seconds(10);
  EXPECT_TRUE(w.loading->activeSelf());
  // The SDK closes it but never says so: the image goes anyway.
  w.sdk.Inject(svc::ads::MediationSdk::Fault::DropHidden);
  w.sdk.CloseFullscreen();
  w.Seconds(2.1);
  EXPECT_FALSE(w.loading->activeSelf());
}

TEST_F(AdLifecycle, RewardActionRunsOnceOnlyOnReward) {
  w.Seconds(0.6);
  int rewards = 0;
  w.ads->ShowRewardedVideo([&] { ++rewards; });
  w.Seconds(0.2);
  // The notification comes twice for one video, but the action is cleared once it has run, so the
  // second finds nothing to run.
  w.sdk.Inject(svc::ads::MediationSdk::Fault::DuplicateReward);
  w.sdk.EarnReward();
  w.Frames(1);
  EXPECT_EQ(rewards, 1);
  EXPECT_FALSE(w.ads->RewardedFun);
  w.sdk.CloseFullscreen();
  w.Frames(1);
  EXPECT_EQ(rewards, 1);
  // A reward notification with no action stored does nothing.
  w.Seconds(0.6);
  // Goes to the SDK directly and so past the service, which leaves RewardedFun empty.
  w.sdk.ShowRewardedAd("rewarded");
  w.Seconds(0.2);
  w.sdk.EarnReward();
  w.Frames(1);
  EXPECT_EQ(rewards, 1);
}

TEST_F(AdLifecycle, ThrowingActionIsCleared) {
  w.Seconds(0.6);
  // The exception must stop inside the service: it is logged, and the action is cleared all the
  // same, or a later reward could run it again.
  w.ads->ShowRewardedVideo([] { throw std::runtime_error("the unlock broke"); });
  w.Seconds(0.2);
  w.sdk.EarnReward();
  w.Frames(1);
  EXPECT_TRUE(eng::log::Contains("the unlock broke"));
  EXPECT_FALSE(w.ads->RewardedFun);
}

// --- Handlers once, impressions once -----------------------------------------------------------

struct RecordingReporter : AdRevenueReporter {
  std::vector<std::string> reports;
  void firebaseAd_ImpressionEvent(const svc::ads::AdInfo& i) override { reports.push_back("firebase " + i.format); }
  void solarEvent(const svc::ads::AdInfo& i, int type) override { reports.push_back("solar " + i.format + " " + std::to_string(type)); }
};

// Takes the reporter out again on leaving the test. Declare it after the reporter: locals are
// destroyed in reverse order, so the pointer is cleared before the reporter goes.
struct ReporterScope {
  explicit ReporterScope(AdRevenueReporter* r) { SetAdRevenueReporter(r); }
  ~ReporterScope() { SetAdRevenueReporter(nullptr); }
};

TEST(AdRevenue, EveryFormatReportsItsImpressionsWithItsCode) {
  AdsWorld w(Started());
  RecordingReporter rec;
  ReporterScope scope(&rec);
  RunStartUp(w);
  w.timer->canShowAd = true;
  rec.reports.clear();
  struct Row {
    const char* what;
    std::function<void()> show;
    std::vector<std::string> reports;
  };
  // Two pairs for the banner row, because ShowBanner brings up two units and each has an
  // impression of its own.
  const Row rows[] = {
      {"banner", [&] { w.ads->ShowBanner(); }, {"firebase BANNER", "solar BANNER 5", "firebase BANNER", "solar BANNER 5"}},
      {"MREC", [&] { w.ads->ShowMediumRect(); }, {"firebase MREC", "solar MREC 10"}},
      {"interstitial", [&] { w.ads->ShowInterstitial(); }, {"firebase INTER", "solar INTER 3"}},
      {"rewarded", [&] { w.ads->ShowRewardedVideo([] {}); }, {"firebase REWARDED", "solar REWARDED 1"}},
      {"app-open", [&] { w.ads->ShowAppOpenAdIfReady(); }, {"firebase APPOPEN", "solar APPOPEN 0"}},
  };
  for (const Row& r : rows) {
    r.show();
    w.Seconds(0.3);
    EXPECT_EQ(rec.reports, r.reports) << r.what;
    rec.reports.clear();
    w.sdk.CloseFullscreen();
    w.Seconds(0.6);
    // Closing an interstitial or a rewarded video resets the pacing, so canShowAd is raised again
    // for the next row.
    w.timer->canShowAd = true;
  }
}

TEST(AdRevenue, HandlersRegisteredOnce) {
  AdsWorld w(Started());
  RecordingReporter rec;
  ReporterScope scope(&rec);
  RunStartUp(w);
  // Asking twice more must not add the handlers again, or a single impression would be reported
  // several times.
  w.ads->CheckAndLoadOnInternetRestore();
  w.ads->CheckAndLoadOnInternetRestore();
  EXPECT_EQ(w.sdk.banner.revenuePaid.size(), 1u);
  EXPECT_EQ(w.sdk.interstitial.hidden.size(), 1u);
  EXPECT_EQ(w.sdk.rewarded.rewardReceived.size(), 1u);
  EXPECT_EQ(w.sdk.appOpen.revenuePaid.size(), 1u);
  EXPECT_TRUE(eng::log::Contains("handlers are registered already; not again"));
  w.Seconds(1);
  rec.reports.clear();
  const int before = w.ads->impressionsReported();
  int rewards = 0;
  w.ads->ShowRewardedVideo([&] { ++rewards; });
  w.Seconds(0.3);
  w.sdk.EarnReward();
  w.Frames(1);
  EXPECT_EQ(rewards, 1);
  EXPECT_EQ(rec.reports, (std::vector<std::string>{"firebase REWARDED", "solar REWARDED 1"}));
  EXPECT_EQ(w.ads->impressionsReported(), before + 1);
}

TEST(AdRevenue, ARepeatedRevenueNotificationIsReportedOnce) {
  AdsWorld w(Started());
  RecordingReporter rec;
  ReporterScope scope(&rec);
  RunStartUp(w);
  rec.reports.clear();
  const int before = w.ads->impressionsReported();
  w.timer->canShowAd = true;
  // One advert, two revenue notifications: the second is logged and neither reported nor counted.
  w.sdk.Inject(svc::ads::MediationSdk::Fault::DuplicateRevenue);
  w.ads->ShowInterstitial();
  w.Seconds(0.3);
  EXPECT_EQ(rec.reports, (std::vector<std::string>{"firebase INTER", "solar INTER 3"}));
  EXPECT_EQ(AdsWorld::LogLines("repeated revenue notification"), 1);
  // Without a reporter the impressions are still counted, once each.
  SetAdRevenueReporter(nullptr);
  w.sdk.CloseFullscreen();
  w.Seconds(0.6);
  w.timer->canShowAd = true;
  w.ads->ShowInterstitial();
  w.Seconds(0.3);
  EXPECT_EQ(w.ads->impressionsReported(), before + 2);
}

// The reports of each impression are built on worker tasks and come back to
// the main thread through the job queue, as the revenue reporting does it.
struct TaskReporter : AdRevenueReporter {
  // Taken when the reporter is made, so it must be made on the main thread.
  std::thread::id main = std::this_thread::get_id();
  std::vector<std::string> arrived;  // main thread only
  bool offMain = false;
  std::mutex m;
  std::vector<std::thread> tasks;
  void Start(std::function<std::string()> build) {
    std::lock_guard lock(m);
    // Copies build, as the thread outlives this call. It keeps only a pointer to the reporter, so
    // the posted jobs must be run while the reporter is alive.
    tasks.emplace_back([this, build] {
      std::string report = build();
      MainThreadQueue::Post([this, report] {
        if (std::this_thread::get_id() != main) offMain = true;
        arrived.push_back(report);
      });
    });
  }
  void firebaseAd_ImpressionEvent(const svc::ads::AdInfo& i) override {
    Start([i] { return "ad_impression " + i.adUnitId + " " + std::to_string(i.revenue); });
  }
  void solarEvent(const svc::ads::AdInfo& i, int type) override {
    Start([i, type] { return "impression " + i.networkPlacement + " " + std::to_string(type) + " " + std::to_string(i.revenue * 1000); });
  }
  ~TaskReporter() override {
    for (std::thread& t : tasks) t.join();
  }
};

TEST(AdRevenue, WorkerTaskReportsArriveOnMain) {
  AdsWorld w(Started());
  TaskReporter rep;
  ReporterScope scope(&rep);
  RunStartUp(w);
  const int before = w.ads->impressionsReported();
  int shown = 0;
  for (int i = 0; i < 20; ++i) {
    w.timer->canShowAd = true;
    w.ads->ShowInterstitial();
    w.ads->ShowBanner();
    w.Seconds(0.3);
    if (w.sdk.CloseFullscreen()) ++shown;
    w.Seconds(0.6);
  }
  {
    // Joining first makes sure that every report has been posted; the one frame after it then
    // drains them all. The list is cleared because joining a thread twice throws.
    std::lock_guard lock(rep.m);
    for (std::thread& t : rep.tasks) t.join();
    rep.tasks.clear();
  }
  w.Frames(1);
  EXPECT_EQ(shown, 20);
  EXPECT_FALSE(rep.offMain);
  // Twenty interstitials and the two banners' first adverts, two reports each.
  EXPECT_EQ(rep.arrived.size(), static_cast<std::size_t>(2 * w.ads->impressionsReported()));
  EXPECT_EQ(w.ads->impressionsReported() - before, 22);
}

}  // namespace
}  // namespace game::testing
