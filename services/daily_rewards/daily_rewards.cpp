/*
 * Pays one prize per waiting period into a wallet in the preference store, and builds and redraws
 * the panel that offers it. The claim state lives in that store: Read parses and checks it at each
 * query, and CurrentDay and SecondsUntilNextClaim derive the streak day and the wait from it and
 * from Now. Claim settles day and prize first, then writes the new state, saves, and tells the
 * menu and the scene. Refresh redraws cards, button and status line after a claim and about once a
 * second.
 */
#include "services/daily_rewards/daily_rewards.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>

#include "engine/core/log.h"
#include "engine/core/process_state.h"
#include "engine/ui/ui_builder.h"

namespace svc {
namespace {

// A function-local static is built on first use, so the clock can be set or reset at start-up
// whatever the order of static initialisation. Empty means the system clock.
std::function<int64_t()>& ClockFn() {
  static std::function<int64_t()> clock;
  return clock;
}

int64_t SystemNow() {
  using namespace std::chrono;
  return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

// Hours are not wrapped into days: 90061 seconds read 25:01:01. Negative input shows as zero.
std::string Countdown(int64_t seconds) {
  seconds = std::max<int64_t>(seconds, 0);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02lld:%02lld:%02lld", static_cast<long long>(seconds / 3600),
                static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60));
  return buf;
}

}  // namespace

FH_ON_PROCESS_RESET(DailyRewards) { ClockFn() = nullptr; }

void DailyRewards::Bind(eng::TypeBuilder<DailyRewards>& t) {
  t.field("rewards", &DailyRewards::rewards)
      .field("hoursBetweenClaims", &DailyRewards::hoursBetweenClaims)
      .field("hoursToKeepStreak", &DailyRewards::hoursToKeepStreak)
      .field("coinKey", &DailyRewards::coinKey)
      .field("menuType", &DailyRewards::menuType)
      .field("refreshOperation", &DailyRewards::refreshOperation)
      .field("dayCards", &DailyRewards::dayCards)
      .field("claimButton", &DailyRewards::claimButton)
      .field("statusText", &DailyRewards::statusText)
      .field("onClaimed", &DailyRewards::onClaimed)
      .op("Claim", &DailyRewards::Claim)
      .op("Refresh", &DailyRewards::Refresh);
}

void DailyRewards::SetClock(std::function<int64_t()> clock) { ClockFn() = std::move(clock); }

int64_t DailyRewards::Now() {
  const int64_t now = ClockFn() ? ClockFn()() : SystemNow();
  return now + static_cast<int64_t>(eng::Prefs::GetInt(kDebugTime, 0)) * 3600;
}

DailyRewards::Stored DailyRewards::Read() const {
  Stored s;
  const std::string last = eng::Prefs::GetString(kLastRewardTime, "");
  if (!last.empty()) {
    int64_t value = 0;
    const auto [end, ec] = std::from_chars(last.data(), last.data() + last.size(), value);
    // The whole string has to be a non-negative number: "12x" stops early and is refused. A
    // refused time leaves claimedBefore false, which opens a prize at once.
    if (ec == std::errc() && end == last.data() + last.size() && value >= 0) {
      s.claimedBefore = true;
      s.lastClaim = value;
    } else {
      eng::LogWarning(eng::Cat("DailyRewards: \"", kLastRewardTime, "\" holds \"", last.substr(0, 40),
                               "\", not a time; today's prize is open"));
    }
  }
  s.nextDay = eng::Prefs::GetInt(kRewardKey, 0);
  // A day outside the range would reach PrizeOf as an index, and a negative one would read before
  // the start of the vector.
  if (s.nextDay < 0 || s.nextDay >= kDays) {
    eng::LogWarning(eng::Cat("DailyRewards: \"", kRewardKey, "\" holds ", s.nextDay, ", not a day 0 to 6; starting at day 1"));
    s.nextDay = 0;
  }
  return s;
}

int DailyRewards::PrizeOf(int day) const {
  if (rewards.empty()) return 0;
  return rewards[static_cast<std::size_t>(std::min<int>(day, static_cast<int>(rewards.size()) - 1))];
}

int DailyRewards::CurrentDay() const {
  const Stored s = Read();
  if (!s.claimedBefore) return s.nextDay;
  const int64_t elapsed = Now() - s.lastClaim;
  // With 48 hours set, 47 hours after the last claim still gives the stored day, while 48 or more
  // gives day 0. A negative elapsed time keeps the streak.
  if (elapsed >= static_cast<int64_t>(hoursToKeepStreak * 3600.f)) return 0;
  return s.nextDay;
}

int64_t DailyRewards::SecondsUntilNextClaim() const {
  const Stored s = Read();
  if (!s.claimedBefore) return 0;
  const int64_t wait = static_cast<int64_t>(hoursBetweenClaims * 3600.f);
  // A clock set back before the last claim waits a whole interval from now.
  const int64_t elapsed = std::max<int64_t>(Now() - s.lastClaim, 0);
  // With a 24 hour wait and a claim 3600 seconds ago, 86400 - 3600 leaves 82800 seconds.
  return std::max<int64_t>(wait - elapsed, 0);
}

bool DailyRewards::CanClaim() const { return SecondsUntilNextClaim() == 0; }

void DailyRewards::Claim() {
  if (!CanClaim()) {
    eng::LogInfo(eng::Cat("DailyRewards: the next prize opens in ", Countdown(SecondsUntilNextClaim())));
    return;
  }
  // Both are taken before the writes below: once the claim time is stored the elapsed time is
  // about 0, and a broken streak would pay the stored day instead of day 1.
  const int day = CurrentDay();
  const int prize = PrizeOf(day);
  // A full wallet stays full rather than wrapping round to a debt.
  eng::Prefs::AddInt(coinKey, prize);
  eng::Prefs::SetInt(kLastReward, prize);
  eng::Prefs::SetString(kLastRewardTime, std::to_string(Now()));
  eng::Prefs::SetInt(kRewardKey, (day + 1) % kDays);
  // A paid prize must not come back after a crash, nor be lost.
  eng::Prefs::Save();
  eng::LogInfo(eng::Cat("DailyRewards: day ", day + 1, " claimed, +", prize, " coins"));

  // The prize is already saved here, so a missing menu type or instance is passed over and a
  // failed operation is only logged.
  if (const eng::TypeInfo* type = eng::types::Find(menuType)) {
    if (eng::Component* menu = type->Instance()) {
      std::string error;
      if (!eng::CallOperation(menu, refreshOperation, eng::Value(), &error)) {
        eng::LogWarning(eng::Cat("DailyRewards: ", menuType, ".", refreshOperation, ": ", error));
      }
    }
  }
  onClaimed.Invoke();
  Refresh();
}

void DailyRewards::OnEnable() {
  // A clock set back before the last claim: count the wait from now on.
  const Stored s = Read();
  if (s.claimedBefore && Now() < s.lastClaim) {
    eng::LogWarning("DailyRewards: the clock is earlier than the last claim; the next prize waits from now");
    // Left as it was, the stored time would hold the countdown at the full interval until the
    // clock passed it, because SecondsUntilNextClaim counts a negative elapsed time as 0.
    eng::Prefs::SetString(kLastRewardTime, std::to_string(Now()));
  }
  Refresh();
}

void DailyRewards::Update() {
  // Unscaled time keeps the countdown moving while the game's time scale is zero.
  refreshIn_ -= eng::Time::unscaledDeltaTime();
  if (refreshIn_ <= 0.f) Refresh();
}

void DailyRewards::Refresh() {
  refreshIn_ = 1.f;
  const bool open = CanClaim();
  const int day = CurrentDay();
  for (std::size_t i = 0; i < dayCards.size(); ++i) {
    eng::GameObject* card = dayCards[i].get();
    if (!card) continue;
    const int d = static_cast<int>(i);
    if (eng::GameObject* amount = card->Find("Amount")) {
      if (auto* t = amount->GetComponent<eng::ui::Text>()) t->text = std::to_string(PrizeOf(d));
    }
    // Days before today's of this streak are ticked (all seven right after day 7
    // was claimed); an open prize's card glows.
    const bool ticked = (open || day > 0) ? d < day : true;
    // For day 3, cards 0 to 2 are ticked, and card 3 glows once the prize is open. Day 0 with the
    // prize open ticks none; day 0 while waiting ticks them all.
    if (eng::GameObject* claimed = card->Find("Claimed")) claimed->SetActive(ticked);
    if (eng::GameObject* today = card->Find("Today")) today->SetActive(d == day && open);
  }
  if (claimButton) claimButton->interactable = open;
  if (statusText) {
    statusText->text = open ? eng::Cat("Day ", day + 1, ": claim ", PrizeOf(day), " coins!")
                            : eng::Cat("Next prize in ", Countdown(SecondsUntilNextClaim()));
  }
}

DailyRewardsPanel BuildDailyRewardsPanel(eng::GameObject* parent, std::string name) {
  namespace ui = eng::ui;
  using ui::Placement;
  auto scope = parent->engine().Build();
  DailyRewardsPanel out;
  ui::Panel panel = ui::MakePanel(parent, std::move(name), "Daily Rewards", Placement::Centered({1120.f, 520.f}, {0.f, 40.f}));
  out.root = panel.root;
  auto* rewards = panel.root->AddComponent<DailyRewards>();
  out.rewards = rewards;

  constexpr float kCardW = 132.f, kCardH = 190.f, kGap = 14.f;
  // 7 * 132 + 6 * 14 = 1008, so the cards start at -504 and step by 146, the last at 372, which
  // centres the row.
  const float rowWidth = DailyRewards::kDays * kCardW + (DailyRewards::kDays - 1) * kGap;
  for (int d = 0; d < DailyRewards::kDays; ++d) {
    const float x = -rowWidth * 0.5f + d * (kCardW + kGap);
    const bool big = d == DailyRewards::kDays - 1;
    ui::Image* card = ui::MakeImage(panel.body, "Day" + std::to_string(d + 1),
                                    Placement::At({0.5f, 0.f}, {kCardW, kCardH}, {x, 0.f}, {0.f, 0.f}),
                                    big ? ui::style::Rgb(0x8E24AA) : ui::style::kSecondary);
    card->cornerRadius = 18.f;
    eng::GameObject* c = card->gameObject();
    ui::Image* today = ui::MakeImage(c, "Today", Placement::Fill(-6.f), ui::style::Rgb(0xFFD54F, 0.9f));
    today->cornerRadius = 22.f;
    today->raycastTarget = false;
    // The glow sits behind the card's face.
    today->gameObject()->SetSiblingIndex(0);
    // Repeats the card's colour over the glow, which as a child is drawn on top of the card's own
    // image.
    ui::Image* face = ui::MakeImage(c, "Face", Placement::Fill(), big ? ui::style::Rgb(0x8E24AA) : ui::style::kSecondary);
    face->cornerRadius = 18.f;
    face->raycastTarget = false;
    ui::MakeText(c, "Label", Placement::At({0.5f, 0.f}, {kCardW, 40.f}, {0.f, 10.f}, {0.5f, 0.f}),
                 "Day " + std::to_string(d + 1), ui::TitleText(26.f));
    ui::MakeImage(c, "Coin", Placement::At({0.5f, 0.5f}, {64.f, 64.f}, {0.f, 4.f}), ui::style::kGold, ui::sprites::kCoin)
        ->raycastTarget = false;
    // Refresh finds "Amount", "Claimed" and "Today" by name and skips a child it cannot find, so a
    // rename here has to be made there too.
    ui::MakeText(c, "Amount", Placement::At({0.5f, 1.f}, {kCardW, 44.f}, {0.f, -12.f}, {0.5f, 1.f}), "0",
                 ui::TitleText(30.f));
    ui::Image* claimed = ui::MakeImage(c, "Claimed", Placement::Fill(), ui::style::Rgb(0x1B5E20, 0.72f));
    claimed->cornerRadius = 18.f;
    claimed->raycastTarget = false;
    ui::MakeImage(claimed->gameObject(), "Tick", Placement::Centered({84.f, 84.f}), ui::style::kTextLight, "tick")
        ->raycastTarget = false;
    claimed->gameObject()->SetActive(false);
    today->gameObject()->SetActive(false);
    // The position in this list is the day index Refresh uses, so cards have to be added in day
    // order.
    rewards->dayCards.emplace_back(c);
  }
  ui::TextStyle status = ui::BodyText(30.f);
  status.bold = true;
  rewards->statusText = ui::MakeText(panel.body, "Status", Placement::At({0.5f, 0.f}, {900.f, 50.f}, {0.f, 208.f}, {0.5f, 0.f}),
                                     "", status);
  ui::ButtonOptions claim("Claim", ui::ButtonStyle::Primary);
  claim.fontSize = 40.f;
  rewards->claimButton = ui::MakeButton(panel.body, "Claim", Placement::At({0.5f, 1.f}, {300.f, 96.f}, {0.f, 0.f}, {0.5f, 1.f}), claim);
  // The name has to match the operation registered in Bind.
  rewards->claimButton->onClick.Add(rewards, "Claim");
  out.close = ui::MakeButton(panel.card->gameObject(), "Close",
                             Placement::At({1.f, 0.f}, {88.f, 88.f}, {12.f, -12.f}, {1.f, 0.f}),
                             ui::ButtonOptions("X", ui::ButtonStyle::Danger));
  return out;
}

}  // namespace svc
