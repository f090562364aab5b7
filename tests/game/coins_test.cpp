/*
 * Checks how payments change the stored coin balance and how the counters climb to it. The balance
 * lives in the "coin" preference; the payment calls add to it, and UpdateTextGradually writes a
 * growing share of it into every text in Coins. The count advances with the engine's frames, so a
 * test sets duration and balance first, starts the count, then runs frames and reads the text.
 */
#include <limits>
#include <string>

#include "game/level/game_manager.h"
#include "tests/game/game_test_support.h"

namespace game::testing {
namespace {

class CoinsTest : public GameTest {
 protected:
  CoinsTest() {
    eng::Prefs::SetInt("SceneValue", 1);  // no timed level runs
    gm = MakeController();
    {
      auto scope = engine.Build();
      for (int i = 0; i < 2; ++i) gm->Coins.push_back(engine.CreateObject("Counter")->AddComponent<eng::ui::Text>());
    }
    Frames(1);  // so frame time is 1/60 s
  }
  std::string Shown(int i = 0) const { return gm->Coins[static_cast<std::size_t>(i)]->text; }
  GameManager* gm = nullptr;
};

TEST_F(CoinsTest, PaymentsAddUpAndEveryCounterShowsThem) {
  gm->duration = 0.f;
  eng::Prefs::SetInt("coin", 7);
  gm->CollectCoins();
  EXPECT_EQ(eng::Prefs::GetInt("coin"), 507);
  gm->CollectCoins_OpenWorld();
  EXPECT_EQ(eng::Prefs::GetInt("coin"), 517);
  EXPECT_EQ(Shown(0), "517");
  EXPECT_EQ(Shown(1), "517");
}

TEST_F(CoinsTest, PaymentsStopAtTheLimitInsteadOfWrapping) {
  constexpr int kMax = std::numeric_limits<int>::max();
  gm->duration = 0.f;
  // 200 below the limit, a payment of 500 would overflow, so the balance is held at the maximum.
  // The payment of 10 is held as well, which gives the two log lines.
  eng::Prefs::SetInt("coin", kMax - 200);
  gm->CollectCoins();
  EXPECT_EQ(eng::Prefs::GetInt("coin"), kMax);
  EXPECT_EQ(Shown(), std::to_string(kMax));
  gm->CollectCoins_OpenWorld();
  EXPECT_EQ(eng::Prefs::GetInt("coin"), kMax);
  EXPECT_EQ(LogLines("Counter \"coin\" is held at 2147483647"), 2);
}

TEST_F(CoinsTest, CountUpOfAFullWalletStaysInRange) {
  // float(2^31 - 1) rounds up to 2^31, which no int holds.
  eng::Prefs::SetInt("coin", std::numeric_limits<int>::max());
  gm->UpdateTextGradually();
  for (int i = 0; i < 70; ++i) {
    Frames(1);
    EXPECT_GE(std::stoll(Shown()), 0);
  }
  EXPECT_EQ(Shown(), "2147483647");
}

TEST_F(CoinsTest, ZeroDurationShowsTheBalanceAtOnce) {
  // With no time to divide by, the text must be final before any frame runs; a negative duration
  // counts as zero.
  for (float d : {0.f, -1.f}) {
    gm->duration = d;
    eng::Prefs::SetInt("coin", 1234);
    gm->UpdateTextGradually();
    EXPECT_EQ(Shown(), "1234") << d;
  }
}

TEST_F(CoinsTest, CountUpStartsFromZeroAndSettlesOnTheBalance) {
  gm->duration = 0.5f;
  eng::Prefs::SetInt("coin", 300);
  gm->SetCoinTextsForTest(999);
  gm->UpdateTextGradually();
  EXPECT_EQ(Shown(), "10");  // 300 x (1/60) / 0.5
  Frames(15);
  // The call itself made the first step, so 15 frames bring it to 16 of 30: 300 x 16 / 30 = 160.
  EXPECT_EQ(Shown(), "160");
  // A balance that changes during the count is read afresh each frame.
  eng::Prefs::SetInt("coin", 600);
  Frames(1);
  // Step 17 of 30 with the new balance: 600 x 17 / 30 = 340.
  EXPECT_EQ(Shown(), "340");
  Frames(20);
  EXPECT_EQ(Shown(), "600");
}

TEST_F(CoinsTest, HalfwayProductsRoundToTheEvenNeighbour) {
  // Two frames of duration: the first frame's t is exactly 0.5.
  gm->duration = 2.f * static_cast<float>(1.0 / 60.0);
  const struct {
    int balance;
    // Half of 3 is 1.5 and half of 5 is 2.5, and both show 2.
    const char* halfway;
  } cases[] = {{1, "0"}, {3, "2"}, {5, "2"}, {7, "4"}, {-3, "-2"}, {2, "1"}};
  for (const auto& c : cases) {
    eng::Prefs::SetInt("coin", c.balance);
    gm->UpdateTextGradually();
    EXPECT_EQ(Shown(), c.halfway) << c.balance;
    Frames(2);
    EXPECT_EQ(Shown(), std::to_string(c.balance));
  }
}

TEST_F(CoinsTest, OverlappingCountUpsEndOnTheBalance) {
  gm->duration = 1.f;
  eng::Prefs::SetInt("coin", 0);
  gm->CollectCoins();
  Frames(20);
  gm->CollectCoins();
  Frames(20);
  gm->CollectCoins_OpenWorld();
  // Longer than the one second of the last count, so all three have ended: 500 + 500 + 10 = 1010.
  Frames(61);
  EXPECT_EQ(Shown(), "1010");
}

TEST_F(CoinsTest, NoCountersStillPays) {
  gm->Coins.clear();
  gm->duration = 0.2f;
  gm->CollectCoins();
  Frames(30);
  EXPECT_EQ(eng::Prefs::GetInt("coin"), 500);
}

}  // namespace
}  // namespace game::testing
