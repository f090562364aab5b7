// The coin fly-to-counter animation and the timed panels and delayed events.
#include <vector>

#include "engine/tween/tween.h"
#include "engine/ui/widgets.h"
#include "game/menus/main_menu_manager.h"
#include "game/pickups/coin_collect_animation.h"
#include "game/ui/timed_panels.h"
#include "tests/game/game_test_support.h"

namespace game::testing {
namespace {

// Every stepped frame lasts a sixtieth of a second, so the expected frame counts below are seconds
// times 60.
constexpr double kFrame = 1.0 / 60.0;

// --- Coins that fly to the counter ----------------------------------------------------------

class CoinFlightTest : public GameTest {
 protected:
  CoinFlightTest() { eng::tween::Tweens::Of(engine); }

  // `n` coins resting at the origin (an unset entry where `gaps` says), a
  // target 10 m away; the animation's object is inactive until Show().
  CoinCollectAnimation* Make(int n, int sceneValue = 2, std::vector<int> gaps = {}) {
    // Stored before the animation is built because it decides the target: 2 keeps the one assigned
    // below, 0 makes the animation look to the main menu.
    eng::Prefs::SetInt("SceneValue", sceneValue);
    auto scope = engine.Build();
    origin = engine.CreateObject("Origin");
    origin->transform().SetPosition(eng::Vec3(0.f, 1.f, 0.f));
    target = engine.CreateObject("Target");
    target->transform().SetPosition(eng::Vec3(10.f, 1.f, 0.f));
    holder = engine.CreateObject("Reward");
    auto* a = holder->AddComponent<CoinCollectAnimation>();
    a->TargetPos = target;
    a->OrigionPos = origin;
    coins.clear();
    for (int i = 0; i < n; ++i) {
      if (std::find(gaps.begin(), gaps.end(), i) != gaps.end()) {
        // The gap is kept in both lists, so index k means the same coin in each and its expected
        // launch stays at 0.1 x k.
        a->coins.emplace_back();
        coins.push_back(nullptr);
        continue;
      }
      eng::GameObject* c = engine.CreateObject("Coin" + std::to_string(i));
      c->transform().SetPosition(origin->transform().position());
      c->SetActive(false);
      a->coins.push_back(c);
      coins.push_back(c);
    }
    // Switched off while the build scope is still open, so the run begins when Fly() shows the
    // object and not during set-up.
    holder->SetActive(false);
    return a;
  }


 public:
  struct Flight {
    // A value of -1 means the event was not seen; times are seconds since the frame in which the
    // animation was shown.
    double launched = -1, landed = -1;
  };

 protected:
  // Activates the animation inside a frame, as a button or a win would, and
  // notes for each coin when it went up and when it was put back.
  std::vector<Flight> Fly(double seconds) {
    std::vector<Flight> f(coins.size());
    double t = 0;
    showNow_ = true;
    // Adding a half before truncation rounds to the nearest frame, so 1.6 s gives 96 frames even
    // if the division falls slightly short.
    for (int i = 0; i < static_cast<int>(seconds / kFrame + 0.5); ++i) {
      engine.Frame(kFrame, [&] {
        if (showNow_) {
          // Shown by the render callback: the first frame counts from here.
          showNow_ = false;
          holder->SetActive(true);
          // The clock is zeroed inside the showing frame and advanced right after it. Reading t -
          // kFrame below then gives 0 for that frame, so a coin already up at its end counts as
          // launched at 0.
          t = 0;
          return;
        }
      });
      t += kFrame;
      for (std::size_t k = 0; k < coins.size(); ++k) {
        if (!coins[k]) continue;
        // Only the first sighting is kept. When Fly() is called again on a run in progress, a coin
        // already in the air is noted at 0, so its times no longer describe the true launch.
        if (coins[k]->activeSelf() && f[k].launched < 0) f[k].launched = t - kFrame;
        // A coin that is inactive counts as landed only after it has been seen active; otherwise
        // coins still waiting their turn would count at once.
        if (!coins[k]->activeSelf() && f[k].launched >= 0 && f[k].landed < 0) {
          f[k].landed = t - kFrame;
          // Read after the coin has been switched off, so this is where it was put back and not
          // where the flight ended.
          landedAt.push_back(coins[k]->transform().position());
        }
      }
    }
    return f;
  }

  eng::GameObject* origin = nullptr;
  eng::GameObject* target = nullptr;
  eng::GameObject* holder = nullptr;
  // Runs parallel to the animation's own list, with null for an unset entry.
  std::vector<eng::GameObject*> coins;
  // In order of landing, and added to by every Fly() call of the test.
  std::vector<eng::Vec3> landedAt;

 private:
  // Set by Fly() and cleared by the first render callback, so each call shows the object once.
  bool showNow_ = false;
};

// Launches 0.1 s apart, each flight 1 s, to within a frame.
void ExpectTimeline(const std::vector<CoinFlightTest::Flight>& f, const std::vector<int>& which) {
  for (int k : which) {
    const auto& c = f[static_cast<std::size_t>(k)];
    // Coin 2, for example, is due up at 0.2 s and back at 1.2 s. One frame of slack covers events
    // falling between frames, and the tiny extra covers rounding in the summed clock.
    EXPECT_NEAR(c.launched, 0.1 * k, kFrame + 1e-6) << "coin " << k << " launch";
    EXPECT_NEAR(c.landed, 0.1 * k + 1.0, kFrame + 1e-6) << "coin " << k << " arrival";
  }
}

TEST_F(CoinFlightTest, ThreeLaunchATenthApartLandASecondLater) {
  Make(3);
  // Long enough for the last of three coins, which lands at about 1.2 s.
  const auto f = Fly(1.6);
  ExpectTimeline(f, {0, 1, 2});
  ASSERT_EQ(landedAt.size(), 3u);
  for (const eng::Vec3& p : landedAt) EXPECT_EQ(p, origin->transform().position()) << "put back at OrigionPos";
}

TEST_F(CoinFlightTest, CoinsFlyOnTimeWhileTheGameIsPaused) {
  Make(3);
  // At time scale zero the game clock stands still, so keeping the same timeline requires both the
  // launch gaps and the flights to run on unscaled time.
  engine.SetTimeScale(0.f);
  const auto f = Fly(1.6);
  ExpectTimeline(f, {0, 1, 2});
  engine.SetTimeScale(1.f);
}

TEST_F(CoinFlightTest, FlightEasesInAndOutTowardTheTarget) {
  Make(1);
  // In metres the quarter point is 10 x 0.125 = 1.25 and the three-quarter point is 8.75. The coin
  // covers about 0.17 m per frame at either point, so the 0.25 m tolerance allows roughly one
  // frame.
  Fly(0.25);
  // A quarter of the way in time: easeInOutQuad has gone 2 x 0.25^2 of the way.
  EXPECT_NEAR(coins[0]->transform().position().x, 10.f * 2.f * 0.25f * 0.25f, 0.25f);
  Seconds(0.5);  // three quarters: 1 - 2 x 0.25^2
  EXPECT_NEAR(coins[0]->transform().position().x, 10.f * (1.f - 2.f * 0.25f * 0.25f), 0.25f);
  EXPECT_FLOAT_EQ(coins[0]->transform().position().y, 1.f);
}

TEST_F(CoinFlightTest, AnUnsetEntryStillTakesItsTurn) {
  // Coin 2 is still expected at 0.2 s, not 0.1 s: the empty slot uses up its interval.
  Make(3, 2, {1});
  const auto f = Fly(1.6);
  ExpectTimeline(f, {0, 2});
}

TEST_F(CoinFlightTest, NoCoinsIsAnError) {
  Make(0);
  Fly(0.2);
  EXPECT_EQ(LogLines("No coins assigned!"), 1);
}

TEST_F(CoinFlightTest, SceneValueZeroWithoutAMenuFliesNowhere) {
  CoinCollectAnimation* a = Make(3, 0);
  const auto f = Fly(0.5);
  // Without a menu to supply a spot, even the target assigned in Make() is cleared, and no coin
  // leaves.
  EXPECT_FALSE(a->TargetPos);
  for (const auto& c : f) EXPECT_LT(c.launched, 0.0);
}

// In the main menu the coins fly to its daily-reward spot and its counters
// count up alongside.
TEST_F(CoinFlightTest, SceneValueZeroFliesToTheMenusSpot) {
  MainMenuManager* menu = nullptr;
  eng::GameObject* spot = nullptr;
  {
    auto scope = engine.Build();
    menu = engine.CreateObject("MainMenuManager")->AddComponent<MainMenuManager>();
    spot = engine.CreateObject("DailyRewardCoins");
    spot->transform().SetPosition(eng::Vec3(-20.f, 1.f, 0.f));
    menu->dailyRewardCoinsAnimPos = spot;
    menu->Coins.emplace_back(engine.CreateObject("Counter")->AddComponent<eng::ui::Text>());
  }
  // Gives the menu a frame to start before the animation goes looking for it.
  Frames(1);
  CoinCollectAnimation* a = Make(2, 0);
  // Saved before the coins are shown, as this balance is the figure the menu's counter must reach.
  eng::Prefs::SetInt("coin", 300);
  const auto f = Fly(1.3);
  // Make() assigned a target on the other side of the origin, so this proves the menu's spot
  // replaced it.
  EXPECT_EQ(a->TargetPos.get(), spot);
  ExpectTimeline(f, {0, 1});
  EXPECT_EQ(menu->Coins[0]->text, "300") << "the menu's counter counted up";
}

TEST_F(CoinFlightTest, TheTargetIsFixedAtTheStart) {
  Make(1);
  Fly(0.5);
  target->transform().SetPosition(eng::Vec3(-50.f, 1.f, 0.f));
  // The object is already showing, so this continues the same flight to 0.95 s instead of starting
  // another. Easing puts the coin at 10 x (1 - 2 x 0.05^2) = 9.95 m; had it followed the moved
  // target, x would be negative.
  Fly(0.45);  // just before landing
  EXPECT_GT(coins[0]->transform().position().x, 9.f);
}

TEST_F(CoinFlightTest, HidingStopsLaunchesFlyingOnesLand) {
  Make(3);
  // Launches fall at 0 and 0.1 s, and the third is due at 0.2 s. Hiding now must cancel that one,
  // while the two in the air finish although the object that launched them is inactive.
  Fly(0.15);  // two coins up
  holder->SetActive(false);
  Seconds(1.5);
  EXPECT_FALSE(coins[0]->activeSelf());
  EXPECT_FALSE(coins[1]->activeSelf());
  EXPECT_EQ(coins[1]->transform().position(), origin->transform().position());
  EXPECT_FALSE(coins[2]->activeSelf());
  EXPECT_EQ(coins[2]->transform().position(), origin->transform().position()) << "never launched";
  // Shown again: a new run from the first coin.
  holder->SetActive(false);
  const auto f = Fly(1.6);
  ExpectTimeline(f, {0, 1, 2});
}

// --- Timed panels and delayed events ----------------------------------------------------------

// Switches a panel on from inside a frame (its per-frame call), as a button would.
class Switcher : public eng::Component {
  FH_COMPONENT(Switcher, eng::Component)
 public:
  eng::Ref<eng::GameObject> panel;
  bool show = false;
  void Update() override {
    if (show && panel) panel->SetActive(true);
    // Cleared on every update, so one request shows the panel once and cannot reopen it after it
    // hides itself.
    show = false;
  }
  static void Bind(eng::TypeBuilder<Switcher>&) {}
};

// Counts how often a scene event called it.
class Counter : public eng::Component {
  FH_COMPONENT(Counter, eng::Component)
 public:
  int hits = 0;
  void Hit() { ++hits; }
  // Registers the method under the name that scene events use to find it; the "Hit" strings passed
  // to Add() must match.
  static void Bind(eng::TypeBuilder<Counter>& t) { t.op("Hit", &Counter::Hit); }
};

class TimedPanelTest : public GameTest {
 protected:
  TimedPanelTest() {
    auto scope = engine.Build();
    panel = engine.CreateObject("Notice");
    hider = panel->AddComponent<DisablePanel>();
    // Hidden before the build scope closes, so no wait is running when a test first shows the
    // panel.
    panel->SetActive(false);
    switcher = engine.CreateObject("Switcher")->AddComponent<Switcher>();
    switcher->panel = panel;
    counter = engine.CreateObject("Counter")->AddComponent<Counter>();
  }
  // Frames drawn with the panel up, from showing it until `seconds` later.
  int FramesShown(double seconds) {
    switcher->show = true;
    int drawn = 0;
    for (int i = 0; i < static_cast<int>(seconds * 60.0 + 0.5); ++i) {
      // The callback runs after the frame's updates, so the frame in which the switcher shows the
      // panel is already counted. That is why a zero wait still gives one drawn frame.
      engine.Frame(kFrame, [&] { drawn += panel->activeInHierarchy() ? 1 : 0; });
    }
    return drawn;
  }

  eng::GameObject* panel = nullptr;
  DisablePanel* hider = nullptr;
  Switcher* switcher = nullptr;
  Counter* counter = nullptr;
};

TEST_F(TimedPanelTest, DisablePanelKeepsThePanelUpForItsTime) {
  struct Case {
    float disableTime;
    int frames;
  };
  for (const Case c : {Case{0.f, 1}, Case{0.5f, 30}, Case{2.f, 120}}) {
    hider->disableTime = c.disableTime;
    // Running half a second past the wait leaves room to catch a panel that stays up too long.
    // Timed waits may be a frame off, 29 to 31 for 0.5 s, but a zero wait must give exactly one.
    EXPECT_NEAR(FramesShown(c.disableTime + 0.5), c.frames, c.frames > 1 ? 1 : 0) << c.disableTime;
    EXPECT_FALSE(panel->activeSelf()) << c.disableTime;
  }
  EXPECT_FLOAT_EQ(DisablePanel().disableTime, 2.f);
}

TEST_F(TimedPanelTest, HidingEndsTheWaitShowingWaitsAfresh) {
  hider->disableTime = 1.f;
  FramesShown(0.7);
  panel->SetActive(false);
  // Had the first wait resumed, only its remaining 0.3 s, about 18 frames, would be drawn.
  EXPECT_NEAR(FramesShown(1.5), 60, 1) << "a full second again";
}

TEST_F(TimedPanelTest, NothingElapsesWhileTheGameIsPaused) {
  hider->disableTime = 0.5f;
  // Held by pointer so the scope can be closed in mid-test, before time is stopped and the request
  // is made.
  auto scope = std::make_unique<eng::Engine::BuildScope>(engine);
  auto* later = engine.CreateObject("Later")->AddComponent<Delay_Event>();
  later->DealyEvent.Add(counter, "Hit");
  scope.reset();
  engine.SetTimeScale(0.f);
  later->Call_After_Delay(0.2f);
  // Two seconds of frames exceed both waits, 0.5 s and 0.2 s, so either one running on unscaled
  // time would show up here.
  FramesShown(2.0);
  EXPECT_TRUE(panel->activeSelf());
  EXPECT_EQ(counter->hits, 0);
  engine.SetTimeScale(1.f);
  // After resuming, 0.6 s covers the longer wait in full, as none of it was used up during the
  // pause.
  Seconds(0.6);
  EXPECT_FALSE(panel->activeSelf());
  EXPECT_EQ(counter->hits, 1);
}

TEST_F(TimedPanelTest, EnableEventFiresOnEveryEnabling) {
  eng::GameObject* go = nullptr;
  {
    auto scope = engine.Build();
    go = engine.CreateObject("Card");
    go->AddComponent<EnableEvent>()->Onstart.Add(counter, "Hit");
    // Switching the card off inside the scope means it was never enabled as far as the event is
    // concerned, hence no hit yet.
    go->SetActive(false);
  }
  EXPECT_EQ(counter->hits, 0);
  go->SetActive(true);
  EXPECT_EQ(counter->hits, 1);
  go->SetActive(false);
  go->SetActive(true);
  // Toggling the component alone, with its object still active, also counts as an enabling and
  // brings the third hit.
  go->GetComponent<EnableEvent>()->SetEnabled(false);
  go->GetComponent<EnableEvent>()->SetEnabled(true);
  EXPECT_EQ(counter->hits, 3);
}

TEST_F(TimedPanelTest, DelayEventFiresOncePerRequestWhenDue) {
  Delay_Event* later = nullptr;
  {
    auto scope = engine.Build();
    later = engine.CreateObject("Later")->AddComponent<Delay_Event>();
    later->DealyEvent.Add(counter, "Hit");
  }
  Frames(1);
  later->Call_After_Delay(0.f);
  EXPECT_EQ(counter->hits, 0) << "not inside the call";
  // A zero delay is served by the next frame, so callers can rely on the event not firing before
  // their call returns.
  Frames(1);
  EXPECT_EQ(counter->hits, 1);
  later->Call_After_Delay(0.5f);
  // The second request must neither replace nor extend the first: both are still pending at 0.4 s
  // and both have fired by 0.6 s.
  later->Call_After_Delay(0.5f);
  Seconds(0.4);
  EXPECT_EQ(counter->hits, 1);
  Seconds(0.2);
  EXPECT_EQ(counter->hits, 3) << "two requests, two firings";
}

TEST_F(TimedPanelTest, DelayedCallKeepsItsName) {
  Delay_Event* later = nullptr;
  {
    auto scope = engine.Build();
    later = engine.CreateObject("Later")->AddComponent<Delay_Event>();
    later->DealyEvent.Add(counter, "Hit");
  }
  Frames(1);
  later->Call_After_Delay(1.f);
  // The pending call is looked up by this exact string, so renaming the delayed method breaks such
  // lookups without a compile error.
  EXPECT_TRUE(later->IsInvoking("call_Events"));
}

}  // namespace
}  // namespace game::testing
