// The wallet's payments in a gameplay scene and the coin counters' count-up.
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "game/foundation/pref_keys.h"
#include "game/level/game_manager.h"

namespace game {

void GameManager::CollectCoins() {
  eng::Prefs::AddInt(keys::kCoin, 500);
  StartCoroutine(UpdateTextCoroutine());
}

void GameManager::CollectCoins_OpenWorld() {
  eng::Prefs::AddInt(keys::kCoin, 10);
  StartCoroutine(UpdateTextCoroutine());
}

void GameManager::UpdateCoins() { SetCoinTexts(eng::Prefs::GetInt(keys::kCoin, 0)); }

void GameManager::UpdateTextGradually() { StartCoroutine(UpdateTextCoroutine()); }

void GameManager::Rewards() {}

void GameManager::SetCoinTexts(int value) {
  const std::string text = std::to_string(value);
  for (const auto& counter : Coins) counter->text = text;
}

eng::Routine GameManager::UpdateTextCoroutine() {
  // Counts up from 0 each time, reading the balance afresh every frame; the
  // product is single precision and rounds half to even, then the exact
  // balance follows the last frame.
  float elapsed = 0.f;
  while (elapsed < duration) {
    elapsed += eng::Time::deltaTime();
    const int balance = eng::Prefs::GetInt(keys::kCoin, 0);
    const float t = std::clamp(elapsed / duration, 0.f, 1.f);
    const float product = static_cast<float>(balance) * t;
    // A wallet near the 32-bit limit rounds up to 2^31 as a float, one past the
    // largest int.
    const float shown = std::nearbyint(product);
    SetCoinTexts(shown >= 2147483648.f ? std::numeric_limits<int>::max() : static_cast<int>(shown));
    co_await eng::NextFrame();
  }
  SetCoinTexts(eng::Prefs::GetInt(keys::kCoin, 0));
}

}  // namespace game
