// The gating of every show, hide and query operation of the ad service, and
// the focus rules, one table row each.
#include <functional>

#include "tests/game/ads_test_support.h"

namespace game::testing {
namespace {

using svc::ads::AdFormat;
using Calls = std::vector<std::string>;

// The defaults are the state in which nothing holds an advert back, so a row names just the
// switches it turns.
struct Switches {
  bool allOff = false, hideAll = false, hideMenu = false, inMenu = false, canShowAd = true, ready = true;
  // False builds the world without the interval settings. There is then no timer object to write
  // to, so hideAll, hideMenu and canShowAd of that row have no effect.
  bool timerChecker = true;
};

// A new operation needs a case in the dispatch switch of the test below, and one in UnitOf if it
// depends on readiness: the default there returns an empty name, and the test then readies
// nothing.
enum class Op {
  ShowBanner,
  HideBanner,
  ShowMediumRect,
  HideMediumRect,
  ShowInterstitial,
  ShowActing,
  ShowForced,
  ShowRewarded,
  RewardedAvailable,
  ShowAppOpen
};

// Rows are filled by position, so the order of the fields is part of the table and a new field
// belongs at the end. Trailing values left out stay false: {"show inter"}, true sets calls and
// shows and leaves noAd and result off.
struct Row {
  const char* what;
  Op op;
  Switches s;
  Calls calls;            // what the operation asked of the SDK
  bool shows = false;     // own-advert mark set and loading image on
  bool noAd = false;      // the no-advert panel came up
  bool result = false;    // isRewardedVideoAvailable
};

// The unit whose readiness the operation tests.
std::pair<std::string, AdFormat> UnitOf(Op op) {
  switch (op) {
    case Op::ShowInterstitial: return {"inter", AdFormat::Interstitial};
    case Op::ShowActing: return {"acting", AdFormat::Interstitial};
    case Op::ShowForced: return {"forced", AdFormat::Interstitial};
    case Op::ShowRewarded:
    case Op::RewardedAvailable: return {"rewarded", AdFormat::Rewarded};
    case Op::ShowAppOpen: return {"app-open", AdFormat::AppOpen};
    default: return {"", AdFormat::Banner};
  }
}

const Switches kPass{};
// Starts from the defaults and lets f turn switches, so each row is a complete state and not a
// change to the row before. In s.hideMenu = s.inMenu = true both become true, which is the menu
// case; hideMenu alone is the gameplay case.
Switches With(std::function<void(Switches&)> f) {
  Switches s;
  f(s);
  return s;
}

// An empty call list means that the operation must not reach the SDK at all. The same switches can
// give different answers: with hideMenu and inMenu on, ShowBanner is refused while ShowMediumRect
// still shows mrec and hides banner-2.
const Row kRows[] = {
    // Banners.
    {"banner shows both", Op::ShowBanner, kPass, {"show banner-1", "show banner-2"}},
    {"banner, all off", Op::ShowBanner, With([](Switches& s) { s.allOff = true; }), {}},
    {"banner, hide all", Op::ShowBanner, With([](Switches& s) { s.hideAll = true; }), {}},
    {"banner, hide menu ads in the menu", Op::ShowBanner, With([](Switches& s) { s.hideMenu = s.inMenu = true; }), {}},
    {"banner, hide menu ads in gameplay", Op::ShowBanner, With([](Switches& s) { s.hideMenu = true; }),
     {"show banner-1", "show banner-2"}},
    {"banner in the menu", Op::ShowBanner, With([](Switches& s) { s.inMenu = true; }), {"show banner-1", "show banner-2"}},
    {"banner, no interval settings", Op::ShowBanner, With([](Switches& s) { s.timerChecker = false; }), {}},
    {"hide banner", Op::HideBanner, kPass, {"hide banner-1", "hide banner-2"}},
    {"hide banner, all off", Op::HideBanner, With([](Switches& s) { s.allOff = true; }), {}},
    {"hide banner, hide all keeps it up", Op::HideBanner, With([](Switches& s) { s.hideAll = true; }), {}},
    {"hide banner, hide menu ads in the menu", Op::HideBanner, With([](Switches& s) { s.hideMenu = s.inMenu = true; }),
     {"hide banner-1", "hide banner-2"}},
    // The medium rectangle swaps with the second banner.
    {"MREC", Op::ShowMediumRect, kPass, {"show mrec", "hide banner-2"}},
    {"MREC, all off", Op::ShowMediumRect, With([](Switches& s) { s.allOff = true; }), {}},
    {"MREC, hide all", Op::ShowMediumRect, With([](Switches& s) { s.hideAll = true; }), {}},
    {"MREC, hide menu ads in the menu", Op::ShowMediumRect, With([](Switches& s) { s.hideMenu = s.inMenu = true; }),
     {"show mrec", "hide banner-2"}},
    {"hide MREC", Op::HideMediumRect, kPass, {"hide mrec", "show banner-2"}},
    {"hide MREC, all off", Op::HideMediumRect, With([](Switches& s) { s.allOff = true; }), {}},
    {"hide MREC, hide all", Op::HideMediumRect, With([](Switches& s) { s.hideAll = true; }), {}},
    {"hide MREC shows the second banner even in the menu", Op::HideMediumRect,
     With([](Switches& s) { s.hideMenu = s.inMenu = true; }), {"hide mrec", "show banner-2"}},
    // The ordinary interstitial.
    {"interstitial", Op::ShowInterstitial, kPass, {"show inter"}, true},
    {"interstitial, all off", Op::ShowInterstitial, With([](Switches& s) { s.allOff = true; }), {}},
    {"interstitial, hide menu ads in the menu", Op::ShowInterstitial, With([](Switches& s) { s.hideMenu = s.inMenu = true; }), {}},
    {"interstitial, hide menu ads in gameplay", Op::ShowInterstitial, With([](Switches& s) { s.hideMenu = true; }),
     {"show inter"}, true},
    {"interstitial, hide all", Op::ShowInterstitial, With([](Switches& s) { s.hideAll = true; }), {}},
    {"interstitial before the minimum interval", Op::ShowInterstitial, With([](Switches& s) { s.canShowAd = false; }), {}},
    {"interstitial not ready", Op::ShowInterstitial, With([](Switches& s) { s.ready = false; }), {}},
    {"interstitial, no interval settings", Op::ShowInterstitial, With([](Switches& s) { s.timerChecker = false; }), {}},
    // The acting app-open interstitial: the menu switch hides it everywhere; the interval does not count.
    {"acting app-open", Op::ShowActing, kPass, {"show acting"}, true},
    {"acting app-open before the minimum interval", Op::ShowActing, With([](Switches& s) { s.canShowAd = false; }),
     {"show acting"}, true},
    {"acting app-open, all off", Op::ShowActing, With([](Switches& s) { s.allOff = true; }), {}},
    {"acting app-open, hide all", Op::ShowActing, With([](Switches& s) { s.hideAll = true; }), {}},
    {"acting app-open, hide menu ads in gameplay", Op::ShowActing, With([](Switches& s) { s.hideMenu = true; }), {}},
    {"acting app-open not ready", Op::ShowActing, With([](Switches& s) { s.ready = false; }), {}},
    // The forced interstitial: the menu switch does not touch it.
    {"forced", Op::ShowForced, kPass, {"show forced"}, true},
    {"forced, hide menu ads in the menu", Op::ShowForced, With([](Switches& s) { s.hideMenu = s.inMenu = true; }),
     {"show forced"}, true},
    {"forced, all off", Op::ShowForced, With([](Switches& s) { s.allOff = true; }), {}},
    {"forced, hide all", Op::ShowForced, With([](Switches& s) { s.hideAll = true; }), {}},
    {"forced before the minimum interval", Op::ShowForced, With([](Switches& s) { s.canShowAd = false; }), {}},
    {"forced not ready", Op::ShowForced, With([](Switches& s) { s.ready = false; }), {}},
    // The rewarded video: only the master switch and readiness count.
    {"rewarded", Op::ShowRewarded, kPass, {"show rewarded"}, true},
    {"rewarded, hide all", Op::ShowRewarded, With([](Switches& s) { s.hideAll = true; }), {"show rewarded"}, true},
    {"rewarded before the minimum interval", Op::ShowRewarded, With([](Switches& s) { s.canShowAd = false; }),
     {"show rewarded"}, true},
    {"rewarded, no interval settings", Op::ShowRewarded, With([](Switches& s) { s.timerChecker = false; }),
     {"show rewarded"}, true},
    {"rewarded, all off", Op::ShowRewarded, With([](Switches& s) { s.allOff = true; }), {}, false, true},
    {"rewarded not ready", Op::ShowRewarded, With([](Switches& s) { s.ready = false; }), {}, false, true},
    {"rewarded available", Op::RewardedAvailable, kPass, {}, false, false, true},
    {"rewarded available, all off (never gated)", Op::RewardedAvailable, With([](Switches& s) { s.allOff = true; }), {},
     false, false, true},
    {"rewarded not available", Op::RewardedAvailable, With([](Switches& s) { s.ready = false; }), {}, false, false, false},
    // App-open: no own-advert mark; not ready asks for a load.
    {"app-open", Op::ShowAppOpen, kPass, {"show app-open"}},
    {"app-open, hide all", Op::ShowAppOpen, With([](Switches& s) { s.hideAll = true; }), {"show app-open"}},
    {"app-open not ready loads it", Op::ShowAppOpen, With([](Switches& s) { s.ready = false; }), {"load app-open"}},
    {"app-open, all off", Op::ShowAppOpen, With([](Switches& s) { s.allOff = true; }), {}},
};

// Each row gets a world of its own, so a mark or an open advert of one row cannot decide the next.
// Everything is set up before the log position is taken, and a single operation follows it.
TEST(AdGating, EveryRowOfTheTable) {
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.what);
    AdsWorld::Options o;
    o.timerChecker = row.s.timerChecker;
    AdsWorld w(o);
    w.Frames(1);
    const auto [unit, format] = UnitOf(row.op);
    if (row.s.ready && !unit.empty()) w.Ready(unit, format);
    w.ads->isAllAdsOFF = row.s.allOff;
    // This one is a static member, not part of the world, so it is written for each row, false
    // included; a true left from a menu row would otherwise gate the gameplay rows after it.
    MaxAdsManager::isMainmenu = row.s.inMenu;
    if (w.timer) {
      w.timer->CanHideAllAds = row.s.hideAll;
      w.timer->CanHideMenuAds = row.s.hideMenu;
      w.timer->canShowAd = row.s.canShowAd;
    }
    bool stored = false;
    bool result = false;
    // The position is taken last, so calls made during the set-up are left out of the comparison.
    const std::size_t from = w.sdk.calls().size();
    switch (row.op) {
      case Op::ShowBanner: w.ads->ShowBanner(); break;
      case Op::HideBanner: w.ads->HideBanner(); break;
      case Op::ShowMediumRect: w.ads->ShowMediumRect(); break;
      case Op::HideMediumRect: w.ads->HideMediumRect(); break;
      case Op::ShowInterstitial: w.ads->ShowInterstitial(); break;
      case Op::ShowActing: w.ads->ShowActingAppOpen_Interstitial(); break;
      case Op::ShowForced: w.ads->ShowForced_Interstitial(); break;
      case Op::ShowRewarded:
        w.ads->ShowRewardedVideo([] {});
        // Read straight after the call, before a frame can deliver any notification: the action
        // must be stored by the show call itself.
        stored = static_cast<bool>(w.ads->RewardedFun);
        break;
      case Op::RewardedAvailable: result = w.ads->isRewardedVideoAvailable(); break;
      case Op::ShowAppOpen: w.ads->ShowAppOpenAdIfReady(); break;
    }
    // The comparison covers order as well as content: ShowMediumRect must show mrec first and hide
    // banner-2 second.
    EXPECT_EQ(w.CallsSince(from), row.calls);
    EXPECT_EQ(w.ads->appOpenAdCounter, row.shows ? 1 : 0) << "the own-advert mark";
    // The loading image follows the own-advert mark except for app-open, which shows the image
    // without the mark. The emptiness test guards calls[0]: a refused app-open has no calls, and
    // one that is not ready has "load app-open", so both expect the image off.
    const bool loadingExpected = row.shows || (row.op == Op::ShowAppOpen && !row.calls.empty() && row.calls[0] == "show app-open");
    EXPECT_EQ(w.loading->activeSelf(), loadingExpected) << "the loading image";
    EXPECT_EQ(w.noAd->activeSelf(), row.noAd) << "the no-advert panel";
    if (row.op == Op::ShowRewarded) {
      EXPECT_EQ(stored, row.shows) << "the reward action is kept only for a video shown";
    }
    if (row.op == Op::RewardedAvailable) {
      EXPECT_EQ(result, row.result);
    }
    // No operation logs, but for the missing interval settings.
    EXPECT_EQ(AdsWorld::LogLines("MaxAdsManager"), row.s.timerChecker || row.s.allOff || row.calls.size() > 0 ? 0 : 1);
  }
}

// Five rounds of four operations meet the missing settings twenty times, yet a single log line is
// allowed. Shows and a hide are mixed, because they share the one report, and none of them may
// reach the SDK.
TEST(AdGating, MissingIntervalSettingsAreReportedOnce) {
  AdsWorld::Options o;
  o.timerChecker = false;
  AdsWorld w(o);
  w.ads->isAllAdsOFF = false;
  for (int i = 0; i < 5; ++i) {
    w.ads->ShowBanner();
    w.ads->ShowInterstitial();
    w.ads->ShowForced_Interstitial();
    w.ads->HideMediumRect();
  }
  EXPECT_EQ(AdsWorld::LogLines("no interval settings (TimerChecker)"), 1);
  EXPECT_TRUE(w.CallsSince(0).empty());
}

// A refused request must not replace the action of the video already on screen, or its viewer
// would be given the wrong reward. The three counters tell which action is stored at each point.
TEST(AdGating, RefusedRewardedKeepsTheStoredAction) {
  AdsWorld w;
  w.ads->isAllAdsOFF = false;
  w.Ready("rewarded", AdFormat::Rewarded);
  int first = 0, second = 0, third = 0;
  w.ads->ShowRewardedVideo([&] { ++first; });
  // The video is up, so the unit is not ready: the no-advert panel, the action stays.
  w.ads->ShowRewardedVideo([&] { ++second; });
  EXPECT_TRUE(w.noAd->activeSelf());
  // Fatal on failure, because calling an empty std::function on the next line throws.
  ASSERT_TRUE(w.ads->RewardedFun);
  w.ads->RewardedFun();
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 0);
  w.sdk.CloseFullscreen();
  w.Frames(1);
  w.Ready("rewarded", AdFormat::Rewarded);
  w.ads->ShowRewardedVideo([&] { ++third; });
  w.ads->RewardedFun();
  EXPECT_EQ(third, 1);
}

// --- Focus ---------------------------------------------------------------------------------

struct FocusRow {
  // Also filled by position, and the flags stand in another order than in Switches: here
  // timerChecker comes before ready and canShowAd.
  const char* what;
  bool focus;
  // The own-advert mark before the focus event. At 0 a focus gain may bring up the acting advert;
  // at 1 the gain only uses up the mark. With all off the mark is left as it was.
  int counterBefore;
  bool allOff = false, hideAll = false, hideMenu = false, timerChecker = true, ready = true, canShowAd = true;
  bool actingShown = false;
  // 0 also where the acting advert is shown: showing it sets the mark, and the same focus gain
  // clears it again.
  int counterAfter = 0;
  bool logged = false;  // "i ma here"
};

// The acting unit is ready in every row but the one that says otherwise, so a row that shows
// nothing is refused by the rule it names.
const FocusRow kFocusRows[] = {
    {"focus lost", false, 0, false, false, false, true, true, true, false, 0, true},
    {"focus lost after an own advert", false, 1, false, false, false, true, true, true, false, 1, true},
    {"focus lost, all off", false, 0, true, false, false, true, true, true, false, 0, false},
    {"back in the app", true, 0, false, false, false, true, true, true, true, 0},
    {"back in the app before the minimum interval", true, 0, false, false, false, true, true, false, true, 0},
    {"back from an own advert", true, 1, false, false, false, true, true, true, false, 0},
    {"back in the app, hide all", true, 0, false, true, false, true, true, true, false, 0},
    {"back from an own advert, hide all", true, 1, false, true, false, true, true, true, false, 0},
    {"back in the app, hide menu ads", true, 0, false, false, true, true, true, true, false, 0},
    {"back in the app, acting unit not ready", true, 0, false, false, false, true, false, true, false, 0},
    {"back in the app, all off", true, 1, true, false, false, true, true, true, false, 1},
    {"back in the app, no interval settings", true, 0, false, false, false, false, true, true, false, 0},
};

TEST(AdFocus, EveryRule) {
  for (const FocusRow& r : kFocusRows) {
    SCOPED_TRACE(r.what);
    AdsWorld::Options o;
    o.timerChecker = r.timerChecker;
    AdsWorld w(o);
    w.Frames(1);
    if (r.ready) w.Ready("acting", AdFormat::Interstitial);
    w.ads->isAllAdsOFF = r.allOff;
    w.ads->appOpenAdCounter = r.counterBefore;
    if (w.timer) {
      w.timer->CanHideAllAds = r.hideAll;
      w.timer->CanHideMenuAds = r.hideMenu;
      w.timer->canShowAd = r.canShowAd;
    }
    eng::log::Clear();
    const std::size_t from = w.sdk.calls().size();
    // No frame runs between this call and the checks, so the focus rules must take effect inside
    // the notification.
    w.engine.app().NotifyFocus(r.focus);
    EXPECT_EQ(w.CallsSince(from), r.actingShown ? Calls{"show acting"} : Calls{});
    EXPECT_EQ(w.ads->appOpenAdCounter, r.counterAfter);
    EXPECT_EQ(AdsWorld::LogLines("i ma here"), r.logged ? 1 : 0);
  }
}

// The return from the acting advert is itself a return to the app with the mark at 0, so it tries
// the acting unit again. What stops a second advert is that the unit is still loading.
TEST(AdFocus, ActingAdvertsOwnReturnFindsItReloading) {
  AdsWorld w;
  w.Frames(1);
  w.ads->isAllAdsOFF = false;
  w.ads->InitializeInterstitialAds();
  w.Seconds(0.6);
  w.timer->canShowAd = true;
  w.engine.app().NotifyFocus(false);
  w.engine.app().NotifyFocus(true);
  ASSERT_NE(w.sdk.fullscreen(), nullptr);
  EXPECT_EQ(w.sdk.fullscreen()->unit, "acting");
  EXPECT_EQ(w.ads->appOpenAdCounter, 0) << "cleared at once by the same focus gain";
  w.Seconds(5.2);
  w.sdk.CloseFullscreen();
  w.Frames(1);
  // The hidden handler asked for a reload; the try on return found nothing ready.
  EXPECT_EQ(w.sdk.fullscreen(), nullptr);
  // One request from InitializeInterstitialAds and one from the hidden handler; a third would mean
  // that the try on return loaded as well.
  EXPECT_EQ(w.sdk.LoadRequests("acting"), 2);
}

}  // namespace
}  // namespace game::testing
