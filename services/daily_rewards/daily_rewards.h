#pragma once
// Stand-in for the daily-rewards package: its own panel of seven day cards
// and one claim a day. A claim pays the day's prize into the game's wallet
// and asks the registered menu controller to count its coins up. The claim
// state lives in the preference store under the package's own keys.
//
// Days run as a streak: after a claim the next day's prize is open 24 hours
// later; miss it by a whole day (48 hours after the last claim) and the
// streak starts again at day 1; after day 7 it starts again too.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/ui/widgets.h"

namespace svc {

class DailyRewards : public eng::Component {
  FH_COMPONENT(DailyRewards, eng::Component)
 public:
  // The package's keys in the store.
  static constexpr const char* kLastRewardTime = "LastRewardTime";  // string: seconds since 1970 (UTC) of the last claim
  static constexpr const char* kLastReward = "LastReward";          // int: the last prize paid
  static constexpr const char* kDebugTime = "DebugTime";            // int: hours added to the clock, for testing
  static constexpr const char* kRewardKey = "MY_REWARD_KEY";        // int: the day to claim next, 0 to 6
  static constexpr int kDays = 7;

  std::vector<int> rewards{100, 150, 200, 300, 400, 500, 1000};  // by day; a missing day pays the last entry
  float hoursBetweenClaims = 24.f;
  float hoursToKeepStreak = 48.f;
  // Where a prize goes and who is told: the game's wallet and the registered
  // instance of the menu type, through its operation of that name.
  std::string coinKey = "coin";
  std::string menuType = "MainMenuManager";
  std::string refreshOperation = "UpdateTextGradually";

  // The panel: one card per day (children "Amount", "Claimed", "Today"),
  // the claim button and the line under the cards.
  std::vector<eng::Ref<eng::GameObject>> dayCards;
  eng::Ref<eng::ui::Button> claimButton;
  eng::Ref<eng::ui::Text> statusText;
  eng::SceneEvent onClaimed;  // after each paid claim (the scene's claim sound)

  void OnEnable() override;
  void Update() override;

  // Pays today's prize when one is open; otherwise logs and does nothing.
  void Claim();
  bool CanClaim() const;
  int CurrentDay() const;                 // the day a claim would pay now, 0 to 6
  int64_t SecondsUntilNextClaim() const;  // 0 when a claim is open
  void Refresh();                         // cards, button and status line

  // Seconds since 1970 (UTC); tests replace it. Null restores the system clock.
  static void SetClock(std::function<int64_t()> clock);
  static int64_t Now();  // the clock plus "DebugTime" hours

  static void Bind(eng::TypeBuilder<DailyRewards>& t);

 private:
  struct Stored {
    bool claimedBefore = false;
    int64_t lastClaim = 0;
    int nextDay = 0;
  };
  Stored Read() const;
  int PrizeOf(int day) const;
  float refreshIn_ = 0.f;
};

// The panel under `parent` (filling it), with its component; `close` is the
// card's close button, for the scene to bind.
struct DailyRewardsPanel {
  eng::GameObject* root = nullptr;
  DailyRewards* rewards = nullptr;
  eng::ui::Button* close = nullptr;
};
DailyRewardsPanel BuildDailyRewardsPanel(eng::GameObject* parent, std::string name);

}  // namespace svc
