/*
 * Drives the mediation SDK through loading, showing, rewarding, clicking and closing adverts, and
 * compares the notifications it sends, in order, with the expected lines. Requests return at once
 * and their results arrive in later frames, so the tests pass time with Seconds or Frames before
 * they look. Take hands over the lines gathered since the last call, and a bare Take drops those a
 * test does not care about. Most fullscreen tests follow one path: load, wait 0.6 seconds, show,
 * wait for the display, close, and run one more frame for the closing lines.
 */
#include "services/ads/mediation_sdk.h"

#include <map>

#include "tests/services/ads/sdk_test_support.h"

namespace svc::ads::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

TEST_F(SdkTest, InitialisesAfterItsDelayAndNeverWithoutAKey) {
  // Starting without a key fails for good, however long one waits, but it does not block a later
  // start with a key.
  sdk.InitializeSdk();
  Seconds(2);
  EXPECT_FALSE(sdk.IsInitialized());
  EXPECT_TRUE(eng::log::Contains("without an SDK key"));

  sdk.SetSdkKey("a-key-that-stays-secret");
  sdk.InitializeSdk();
  // The checks at 0.45 and 0.55 seconds enclose the start delay.
  Seconds(0.45);
  EXPECT_FALSE(sdk.IsInitialized());
  Seconds(0.1);
  EXPECT_TRUE(sdk.IsInitialized());
  EXPECT_THAT(Take(), ElementsAre("initialised"));
  // The key must not turn up in the log or in the record of calls.
  for (const eng::LogLine& l : eng::log::Lines()) EXPECT_EQ(l.text.find("a-key-that-stays-secret"), std::string::npos);
  for (const MediationSdk::Call& c : sdk.calls()) EXPECT_EQ(c.unit.find("secret"), std::string::npos);
}

TEST_F(SdkTest, LoadLatencyAndReadinessUntilShown) {
  sdk.LoadInterstitial("i");
  // The load finishes between 0.45 and 0.55 seconds, which is why other tests wait 0.6.
  Seconds(0.45);
  EXPECT_FALSE(sdk.IsInterstitialReady("i"));
  EXPECT_THAT(Take(), IsEmpty());
  Seconds(0.1);
  EXPECT_TRUE(sdk.IsInterstitialReady("i"));
  EXPECT_FALSE(sdk.IsRewardedAdReady("i")) << "readiness is per format";
  EXPECT_THAT(Take(), ElementsAre("interstitial loaded i"));

  // A second load of a loaded unit changes nothing.
  sdk.LoadInterstitial("i");
  Seconds(1);
  EXPECT_THAT(Take(), IsEmpty());

  sdk.ShowInterstitial("i");
  EXPECT_FALSE(sdk.IsInterstitialReady("i")) << "not ready while its advert is on screen";
  ASSERT_NE(sdk.fullscreen(), nullptr);
  // The advert holds the screen from the call on, but counts as displayed only after a short
  // delay. Focus loss and pause are reported before the display itself.
  EXPECT_FALSE(sdk.fullscreen()->displayed);
  Seconds(0.15);
  EXPECT_THAT(Take(), ElementsAre("focus lost", "pause", "interstitial displayed i", "interstitial revenue i"));
  EXPECT_TRUE(sdk.CloseFullscreen());
  EXPECT_EQ(sdk.fullscreen(), nullptr);
  EXPECT_FALSE(sdk.IsInterstitialReady("i")) << "spent until the game loads it again";
  // Closing frees the screen at once; the game hears of it in the next frame, with resume and
  // focus ahead of the hidden line.
  Frames(1);
  EXPECT_THAT(Take(), ElementsAre("resume", "focus gained", "interstitial hidden i"));
  EXPECT_FALSE(sdk.CloseFullscreen());
}

TEST_F(SdkTest, ShowNotReadyOrOverAnotherFailsToDisplay) {
  sdk.ShowRewardedAd("r");
  Frames(1);
  EXPECT_THAT(Take(), ElementsAre("rewarded display failed r -24"));
  sdk.LoadRewardedAd("r");
  sdk.LoadAppOpenAd("a");
  Seconds(0.6);
  Take();
  sdk.ShowRewardedAd("r");
  sdk.ShowAppOpenAd("a");
  Seconds(0.2);
  // The refusal comes first although it was asked for second, because the accepted video still
  // waits for its display delay. Code -23 means another advert is showing, and -24 above that none
  // was ready.
  EXPECT_THAT(Take(), ElementsAre("app-open display failed a -23", "focus lost", "pause", "rewarded displayed r", "rewarded revenue r"));
  EXPECT_TRUE(sdk.IsAppOpenAdReady("a")) << "the refused unit keeps its advert";
}

TEST_F(SdkTest, FillPolicyDecidesWhichLoadsFill) {
  struct Row {
    const char* policy;
    bool fillsA, fillsB;
  };
  const Row rows[] = {{"all", true, true}, {"none", false, false}, {"only a", true, false}, {"settings", true, true}};
  for (const Row& r : rows) {
    const std::string p = r.policy;
    if (p == "all") sdk.FillAll();
    else if (p == "none") sdk.FillNone();
    else if (p == "only a") sdk.FillOnly({"a"});
    else sdk.FillBySettings();
    sdk.LoadInterstitial("a");
    sdk.LoadInterstitial("b");
    Seconds(0.6);
    EXPECT_EQ(sdk.IsInterstitialReady("a"), r.fillsA) << p;
    EXPECT_EQ(sdk.IsInterstitialReady("b"), r.fillsB) << p;
    const std::vector<std::string> j = Take();
    EXPECT_EQ(std::count(j.begin(), j.end(), "interstitial load failed a 204"), r.fillsA ? 0 : 1) << p;
    // Spend what loaded.
    for (const char* u : {"a", "b"}) {
      // A unit left loaded would stay ready into the next row: "all" fills both, and "none" would
      // then find them ready without a new fill.
      if (sdk.IsInterstitialReady(u)) {
        sdk.ShowInterstitial(u);
        sdk.CloseFullscreen();
        Frames(1);
      }
    }
    Take();
  }
}

TEST_F(SdkTest, InjectedFailuresAndOfflineFailLoads) {
  // The next two loads of this unit fail and the third fills. Failed loads still count as
  // requests, hence 3 below.
  sdk.FailLoads("r", 2);
  for (int i = 0; i < 3; ++i) {
    sdk.LoadRewardedAd("r");
    Seconds(0.6);
  }
  EXPECT_THAT(Take(), ElementsAre("rewarded load failed r -5001", "rewarded load failed r -5001", "rewarded loaded r"));

  engine.app().SetInternetReachable(false);
  sdk.LoadInterstitial("i");
  Seconds(0.6);
  EXPECT_THAT(Take(), ElementsAre("interstitial load failed i -1009"));
  EXPECT_EQ(sdk.LoadRequests("r"), 3);
  EXPECT_EQ(sdk.LoadRequests("i"), 1);
}

TEST_F(SdkTest, AnInjectedDisplayFailureSpendsTheAdvert) {
  sdk.LoadInterstitial("i");
  Seconds(0.6);
  Take();
  sdk.FailNextDisplay("i");
  sdk.ShowInterstitial("i");
  EXPECT_EQ(sdk.fullscreen(), nullptr);
  Seconds(0.15);
  EXPECT_THAT(Take(), ElementsAre("interstitial display failed i -5201"));
  // Unlike a show refused because another advert is up, a failed display uses the advert up, so
  // the game has to load again.
  EXPECT_FALSE(sdk.IsInterstitialReady("i"));
}

TEST_F(SdkTest, HandlersRegisteredTwiceRunTwice) {
  // Handlers are not checked for duplicates, so code that registers again on each start gets each
  // notification once more.
  int runs = 0;
  sdk.interstitial.loaded.Add([&](const std::string&, const AdInfo&) { ++runs; });
  sdk.interstitial.loaded.Add([&](const std::string&, const AdInfo&) { ++runs; });
  sdk.LoadInterstitial("i");
  Seconds(0.6);
  EXPECT_EQ(runs, 2);
}

TEST_F(SdkTest, ThrowingHandlerIsLoggedOthersStillRun) {
  // The exception stops at the SDK: it is logged, and the fixture's own handler still records the
  // load.
  sdk.interstitial.loaded.Add([](const std::string&, const AdInfo&) { throw std::runtime_error("handler broke"); });
  sdk.LoadInterstitial("i");
  Seconds(0.6);
  EXPECT_TRUE(eng::log::Contains("handler broke"));
  EXPECT_THAT(Take(), ElementsAre("interstitial loaded i"));
}

TEST_F(SdkTest, NotificationFaultsRepeatOrDropTheNextOne) {
  using F = MediationSdk::Fault;
  struct Row {
    F fault;
    std::vector<std::string> expected;
  };
  const Row rows[] = {
      {F::DuplicateRevenue, {"rewarded revenue r", "rewarded revenue r", "rewarded reward r", "rewarded hidden r"}},
      {F::DropRevenue, {"rewarded reward r", "rewarded hidden r"}},
      {F::DuplicateReward, {"rewarded revenue r", "rewarded reward r", "rewarded reward r", "rewarded hidden r"}},
      {F::DropReward, {"rewarded revenue r", "rewarded hidden r"}},
      {F::DropHidden, {"rewarded revenue r", "rewarded reward r"}},
  };
  for (const Row& row : rows) {
    sdk.LoadRewardedAd("r");
    Seconds(0.6);
    Take();
    // A fault hits one notification and is then used up, so each row starts from normal behaviour:
    // after DuplicateRevenue the DropRevenue row still gets its reward and hidden lines.
    sdk.Inject(row.fault);
    sdk.ShowRewardedAd("r");
    Seconds(0.2);
    EXPECT_TRUE(sdk.EarnReward());
    EXPECT_FALSE(sdk.EarnReward()) << "one reward per video";
    // This frame delivers the reward before the advert is closed.
    Frames(1);
    sdk.CloseFullscreen();
    Frames(1);
    std::vector<std::string> got;
    for (const std::string& line : Take()) {
      // Focus, pause and display lines are left out, since no fault in the table touches them.
      if (line.rfind("rewarded", 0) == 0 && line != "rewarded displayed r") got.push_back(line);
    }
    EXPECT_EQ(got, row.expected) << static_cast<int>(row.fault);
  }
}

TEST_F(SdkTest, RewardAtTheEndWithAPlayerOrSimulated) {
  struct Row {
    const char* what;
    bool interactive;
    SdkMode mode;
    bool rewarded;
  };
  const Row rows[] = {{"scripted, no player", false, SdkMode::Scripted, false},
                      {"scripted, a player", true, SdkMode::Scripted, true},
                      {"simulated, no player", false, SdkMode::Simulated, true}};
  for (const Row& r : rows) {
    SdkSettings s = r.mode == SdkMode::Simulated ? SdkSettings::SimulatedDefaults() : SdkSettings::ScriptedDefaults();
    s.rewardedSeconds = 3.0;
    s.of(AdFormat::Rewarded) = SdkSettings::ScriptedDefaults().of(AdFormat::Rewarded);  // fills, never closes itself
    s.displayDelay = 0.1;
    s.seed = 5;
    sdk.Configure(s);
    sdk.SetInteractive(r.interactive);
    sdk.LoadRewardedAd("r");
    Seconds(0.6);
    sdk.ShowRewardedAd("r");
    // The video starts after the 0.1 second display delay, so its three seconds end at 3.1. At
    // 3.05 no row has a reward yet, and at 3.15 those that give one have it.
    Seconds(3.05);
    ASSERT_NE(sdk.fullscreen(), nullptr) << r.what;
    EXPECT_FALSE(sdk.fullscreen()->rewardEarned) << r.what;
    Seconds(0.1);
    EXPECT_EQ(sdk.fullscreen()->rewardEarned, r.rewarded) << r.what;
    sdk.CloseFullscreen();
    Frames(1);
    Take();
  }
}

TEST_F(SdkTest, NoPlayerClosesAfterTheSettingsTime) {
  SdkSettings s = SdkSettings::ScriptedDefaults();
  s.of(AdFormat::Interstitial).headlessCloseAfter = 2.0;
  sdk.Configure(s);
  sdk.LoadInterstitial("i");
  Seconds(0.6);
  sdk.ShowInterstitial("i");
  // The checks at 2.0 and 2.2 seconds enclose the two-second setting plus the short display delay.
  Seconds(2.0);
  EXPECT_NE(sdk.fullscreen(), nullptr);
  Seconds(0.2);
  EXPECT_EQ(sdk.fullscreen(), nullptr);
  // A player closes it with the button instead.
  sdk.SetInteractive(true);
  sdk.LoadInterstitial("i");
  Seconds(0.6);
  sdk.ShowInterstitial("i");
  // With a player present the same two-second setting no longer closes the advert, even after ten
  // seconds.
  Seconds(10);
  EXPECT_NE(sdk.fullscreen(), nullptr);
  EXPECT_TRUE(sdk.CloseAllowed());
}

TEST_F(SdkTest, TheCloseButtonComesAfterTheFormatsWait) {
  sdk.LoadInterstitial("i");
  sdk.LoadAppOpenAd("a");
  Seconds(0.6);
  sdk.ShowInterstitial("i");
  // The interstitial's wait is five seconds, enclosed by the checks at 4.9 and 5.1.
  Seconds(4.9);
  EXPECT_FALSE(sdk.CloseAllowed());
  Seconds(0.2);
  EXPECT_TRUE(sdk.CloseAllowed());
  sdk.CloseFullscreen();
  Frames(1);
  sdk.ShowAppOpenAd("a");
  Seconds(0.15);
  EXPECT_TRUE(sdk.CloseAllowed()) << "app-open adverts let the player on at once";
}

TEST_F(SdkTest, BannerEarnsOncePerAdvertShown) {
  SdkSettings s = SdkSettings::ScriptedDefaults();
  s.bannerRefreshSeconds = 10.0;
  sdk.Configure(s);
  sdk.CreateBanner("b", Anchor::BottomCenter);
  sdk.SetBannerBackgroundColor("b", eng::Color(0, 0, 0, 0.2f));
  // Creating a banner also loads it, but it stays off screen and earns nothing until it is shown.
  Seconds(0.6);
  EXPECT_THAT(Take(), ElementsAre("banner loaded b"));
  EXPECT_FALSE(sdk.ViewOnScreen("b"));
  sdk.ShowBanner("b");
  Frames(1);
  EXPECT_TRUE(sdk.ViewOnScreen("b"));
  EXPECT_THAT(Take(), ElementsAre("banner revenue b"));
  sdk.HideBanner("b");
  sdk.ShowBanner("b");
  Frames(1);
  EXPECT_THAT(Take(), IsEmpty()) << "showing the same advert again is no new impression";
  // This covers the ten-second refresh and the load that follows. The new advert has another
  // creative id and so earns again.
  Seconds(10.6);
  EXPECT_THAT(Take(), ElementsAre("banner loaded b", "banner revenue b"));
  ASSERT_EQ(revenue.size(), 2u);
  EXPECT_NE(revenue[0].creativeId, revenue[1].creativeId);
  // Hidden, it does not refresh.
  sdk.HideBanner("b");
  // Long enough for two refreshes if the banner were visible.
  Seconds(25);
  EXPECT_THAT(Take(), IsEmpty());
  sdk.DestroyBanner("b");
  EXPECT_TRUE(sdk.views().empty());
  sdk.ShowBanner("b");
  EXPECT_TRUE(eng::log::Contains("before it was created"));
}

TEST_F(SdkTest, AFailedBannerLoadTriesAgain) {
  sdk.FailLoads("b", 1);
  sdk.CreateMRec("b", Anchor::BottomLeft);
  Seconds(0.6);
  EXPECT_THAT(Take(), ElementsAre("mrec load failed b -5001"));
  // The view loads again by itself after a failure. It is never shown here, so the retry, unlike a
  // refresh, does not need it on screen.
  Seconds(10.6);
  EXPECT_THAT(Take(), ElementsAre("mrec loaded b"));
}

TEST_F(SdkTest, ClicksReachTheirAdverts) {
  sdk.CreateBanner("b", Anchor::TopLeft);
  sdk.LoadInterstitial("i");
  Seconds(0.6);
  EXPECT_FALSE(sdk.ClickView("b")) << "a hidden banner cannot be tapped";
  sdk.ShowBanner("b");
  EXPECT_TRUE(sdk.ClickView("b"));
  // The tap expands the banner for a while; waiting lets the collapse arrive before the
  // interstitial is clicked.
  Seconds(1.1);
  sdk.ShowInterstitial("i");
  Seconds(0.2);
  EXPECT_TRUE(sdk.ClickFullscreen());
  Frames(1);
  std::vector<std::string> j = Take();
  std::vector<std::string> clicks;
  for (const std::string& l : j) {
    if (l.find("click") != std::string::npos || l.find("expanded") != std::string::npos || l.find("collapsed") != std::string::npos) {
      clicks.push_back(l);
    }
  }
  EXPECT_THAT(clicks, ElementsAre("banner clicked b", "banner expanded b", "banner collapsed b", "interstitial clicked i"));
}

TEST_F(SdkTest, SimulatedBehaviourFollowsItsSeedAndFillRate) {
  auto run = [](uint64_t seed) {
    // Each run has its own engine and SDK, so nothing but the seed can make two runs differ.
    eng::Engine e;
    MediationSdk& s = MediationSdk::Of(e);
    SdkSettings settings = SdkSettings::SimulatedDefaults();
    settings.seed = seed;
    settings.of(AdFormat::Interstitial).fillRate = 0.5;
    // No display may fail here, so each fill yields exactly one revenue entry and the two counts
    // can be compared.
    settings.of(AdFormat::Interstitial).displayFailRate = 0.0;
    s.Configure(settings);
    std::string outcomes;
    std::vector<double> revenue;
    s.interstitial.loaded.Add([&](const std::string&, const AdInfo&) { outcomes += 'F'; });
    s.interstitial.loadFailed.Add([&](const std::string&, const AdError&) { outcomes += '-'; });
    s.interstitial.revenuePaid.Add([&](const std::string&, const AdInfo& i) { revenue.push_back(i.revenue); });
    for (int i = 0; i < 400; ++i) {
      s.LoadInterstitial("i");
      // Waits until this round has its letter: in round i the string holds i letters until the
      // load fills or fails. The limit of 250 frames, about four seconds, keeps a load that never
      // answers from hanging the test.
      for (int f = 0; f < 250 && !s.IsInterstitialReady("i") && outcomes.size() <= static_cast<std::size_t>(i); ++f) e.Frame(1.0 / 60.0);
      if (s.IsInterstitialReady("i")) {
        s.ShowInterstitial("i");
        // Half a second lets the display and its revenue arrive before the advert is closed.
        for (int f = 0; f < 30; ++f) e.Frame(1.0 / 60.0);
        s.CloseFullscreen();
        e.Frame(1.0 / 60.0);
      }
    }
    return std::make_pair(outcomes, revenue);
  };
  const auto a = run(11), b = run(11), c = run(12);
  EXPECT_EQ(a, b);
  EXPECT_NE(a.first, c.first);
  ASSERT_EQ(a.first.size(), 400u);
  const auto fills = std::count(a.first.begin(), a.first.end(), 'F');
  // Half of 400 loads is 200, with a standard deviation of 10, so the limits lie four deviations
  // away on each side.
  EXPECT_GT(fills, 160);
  EXPECT_LT(fills, 240);
  ASSERT_EQ(a.second.size(), static_cast<std::size_t>(fills));
  for (double r : a.second) {
    // 7.5 USD eCPM, within the simulated spread.
    EXPECT_GE(r, 0.0075 * 0.5);
    EXPECT_LE(r, 0.0075 * 1.5);
  }
}

}  // namespace
}  // namespace svc::ads::testing
