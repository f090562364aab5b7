// The daily-rewards stand-in: one claim a day, the streak, the wallet and the
// menu it tells, and stored state that does not make sense.
#include <gtest/gtest.h>

#include <limits>

#include "engine/core/engine.h"
#include "engine/ui/ui_system.h"
#include "services/daily_rewards/daily_rewards.h"

namespace svc {
namespace {

// Stands in for the menu controller the package tells after a claim.
class FakeMenu : public eng::Component {
  FH_COMPONENT(FakeMenu, eng::Component)
 public:
  static eng::Ref<FakeMenu> Instance;
  int refreshed = 0;
  void Awake() override { Instance = this; }
  void UpdateTextGradually() { ++refreshed; }
  static void Bind(eng::TypeBuilder<FakeMenu>& t) {
    // The rewards panel is given only the name of a menu type, so the singleton and the operation
    // are registered by name for it to find and call.
    t.singleton(&FakeMenu::Instance).op("UpdateTextGradually", &FakeMenu::UpdateTextGradually);
  }
};
eng::Ref<FakeMenu> FakeMenu::Instance;

constexpr int64_t kHour = 3600;
constexpr int64_t kStart = 1'700'000'000;

// Runs the rewards panel against a clock the test moves by hand, so waits of hours or days take no
// real time.
class DailyRewardsTest : public ::testing::Test {
 protected:
  DailyRewardsTest() {
    eng::log::SetStderrLevel(eng::LogLevel::Off);
    eng::log::Clear();
    eng::ui::UiSystem::Of(engine);
    // The clock is static while the lambda points into this fixture, so the destructor has to take
    // it away again before now is gone.
    DailyRewards::SetClock([this] { return now; });
    auto scope = engine.Build();
    menu = engine.CreateObject("Menu")->AddComponent<FakeMenu>();
    eng::GameObject* canvas = engine.CreateObject("Canvas");
    canvas->AddComponent<eng::ui::Canvas>();
    panel = BuildDailyRewardsPanel(canvas, "DailyRewards");
    panel.rewards->menuType = "FakeMenu";
  }
  ~DailyRewardsTest() override {
    DailyRewards::SetClock(nullptr);
    eng::log::SetStderrLevel(eng::LogLevel::Info);
  }
  DailyRewards& R() { return *panel.rewards; }
  int Coins() const { return eng::Prefs::GetInt("coin", 0); }
  // Moves the clock and then refreshes, so that the texts and ticks match the new time. A negative
  // value steps back.
  void Later(int64_t seconds) {
    now += seconds;
    R().Refresh();
  }
  static int LogLines(std::string_view text) {
    int n = 0;
    for (const eng::LogLine& l : eng::log::Lines()) n += l.text.find(text) != std::string::npos;
    return n;
  }
  // Reads the tick's own active flag, so the result does not depend on whether its parents are
  // shown.
  bool Ticked(int day) { return R().dayCards[static_cast<std::size_t>(day)]->Find("Claimed")->activeSelf(); }

  eng::Engine engine;
  int64_t now = kStart;
  FakeMenu* menu = nullptr;
  DailyRewardsPanel panel;
};

TEST_F(DailyRewardsTest, ClaimPaysTheWalletAndTellsTheMenu) {
  eng::Prefs::SetInt("coin", 40);
  engine.Frame(1.0 / 60.0);
  EXPECT_TRUE(R().CanClaim());
  EXPECT_EQ(R().statusText->text, "Day 1: claim 100 coins!");
  EXPECT_TRUE(R().claimButton->interactable);
  R().claimButton->Press();
  EXPECT_EQ(Coins(), 140);
  EXPECT_EQ(menu->refreshed, 1);
  EXPECT_EQ(eng::Prefs::GetInt("LastReward", 0), 100);
  // The stored day counts from 0 and names the next prize, so after the first claim it is 1.
  EXPECT_EQ(eng::Prefs::GetInt("MY_REWARD_KEY", -1), 1);
  EXPECT_EQ(eng::Prefs::GetString("LastRewardTime"), std::to_string(kStart));
  EXPECT_FALSE(R().claimButton->interactable);
  EXPECT_EQ(R().statusText->text, "Next prize in 24:00:00");
  EXPECT_TRUE(Ticked(0));
  EXPECT_FALSE(Ticked(1));
}

TEST_F(DailyRewardsTest, OneClaimADay) {
  R().Claim();
  // One minute short of 24 hours; the 60 seconds added below reach the limit exactly, and that is
  // already enough to claim.
  Later(23 * kHour + 59 * 60);
  EXPECT_EQ(R().statusText->text, "Next prize in 00:01:00");
  R().Claim();
  EXPECT_EQ(Coins(), 100) << "not yet";
  EXPECT_EQ(menu->refreshed, 1);
  Later(60);
  R().Claim();
  EXPECT_EQ(Coins(), 250) << "day 2 pays 150";
}

TEST_F(DailyRewardsTest, StreakRunsSevenDaysThenAgain) {
  int expected = 0;
  for (int day = 0; day < 7; ++day) {
    EXPECT_EQ(R().CurrentDay(), day);
    R().Claim();
    expected += R().rewards[static_cast<std::size_t>(day)];
    // 25 hours is past the 24 hour wait but short of the 48 hours that break the streak.
    Later(25 * kHour);
  }
  EXPECT_EQ(Coins(), expected);
  EXPECT_EQ(R().CurrentDay(), 0);
  // Steps back to the moment of the seventh claim. The day has already wrapped to 0 there, yet the
  // cards must show a finished week rather than an empty one.
  Later(-25 * kHour);
  for (int day = 0; day < 7; ++day) EXPECT_TRUE(Ticked(day)) << "right after day 7 every card is ticked";
}

TEST_F(DailyRewardsTest, MissingADayStartsTheStreakAgain) {
  R().Claim();
  Later(25 * kHour);
  R().Claim();
  EXPECT_EQ(R().CurrentDay(), 2);
  // Exactly 48 hours after the last claim already counts as a missed day, so the next claim pays
  // the first prize of 100 again.
  Later(48 * kHour);
  EXPECT_EQ(R().CurrentDay(), 0);
  R().Claim();
  EXPECT_EQ(Coins(), 100 + 150 + 100);
}

TEST_F(DailyRewardsTest, DebugTimeMovesTheClockByHours) {
  R().Claim();
  eng::Prefs::SetInt("DebugTime", 24);
  // The offset is read on each call, so no refresh is needed: 24 hours on top of an unmoved clock
  // opens the next claim.
  EXPECT_TRUE(R().CanClaim());
  EXPECT_EQ(DailyRewards::Now(), kStart + 24 * kHour);
}

TEST_F(DailyRewardsTest, NonsenseStateIsLoggedAndReadSafely) {
  // A time that cannot be read counts as no earlier claim, so the prize is open, and a day outside
  // 0 to 6 is read as day 0. The last row is valid: its time equals kStart, so the wait has just
  // begun and nothing is expected in the log.
  const struct {
    const char* lastTime;
    int day;
    bool open;
    int dayRead;
    const char* log;
  } cases[] = {
      {"yesterday", 3, true, 3, "not a time"},
      {"-5", 0, true, 0, "not a time"},
      {"", 9, true, 0, "not a day 0 to 6"},
      {"", -1, true, 0, "not a day 0 to 6"},
      {"1700000000", 2, false, 2, nullptr},
  };
  for (const auto& c : cases) {
    eng::log::Clear();
    eng::Prefs::SetString("LastRewardTime", c.lastTime);
    eng::Prefs::SetInt("MY_REWARD_KEY", c.day);
    EXPECT_EQ(R().CanClaim(), c.open) << c.lastTime << " " << c.day;
    EXPECT_EQ(R().CurrentDay(), c.dayRead) << c.lastTime << " " << c.day;
    if (c.log) {
      EXPECT_GE(LogLines(c.log), 1) << c.lastTime << " " << c.day;
    }
  }
}

TEST_F(DailyRewardsTest, AClockSetBackWaitsAWholeDayFromNow) {
  R().Claim();
  now -= 100 * kHour;
  // Showing the panel again makes it compare the clock with the last claim. That claim now lies
  // 100 hours ahead, which would mean a wait of 124 hours, so the wait restarts at 24 hours from
  // the present time.
  panel.root->SetActive(false);
  panel.root->SetActive(true);
  EXPECT_EQ(LogLines("the clock is earlier than the last claim"), 1);
  EXPECT_EQ(R().SecondsUntilNextClaim(), 24 * kHour);
  Later(24 * kHour);
  EXPECT_TRUE(R().CanClaim());
}

TEST_F(DailyRewardsTest, AFullWalletStaysFull) {
  eng::Prefs::SetInt("coin", std::numeric_limits<int32_t>::max() - 10);
  // Only 10 coins fit below the limit, so adding 100 would overflow; the total is held at the
  // maximum instead.
  R().Claim();
  EXPECT_EQ(Coins(), std::numeric_limits<int32_t>::max());
}

TEST_F(DailyRewardsTest, ClaimPaysWithoutAMenu) {
  panel.rewards->menuType = "NoSuchMenu";
  // The menu type cannot be found, which must not stop the payment; the fake menu is in the scene
  // but is not told.
  R().Claim();
  EXPECT_EQ(Coins(), 100);
  EXPECT_EQ(menu->refreshed, 0);
}

}  // namespace
}  // namespace svc
