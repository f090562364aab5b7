/*
 * Launches a staggered row of coin tweens on each activation and has every landing coin hidden and
 * put back by ResetCoin. Awake may redirect the target to the main menu's spot before OnEnable
 * reads it, and without a target nothing starts. The routine only launches the coins; their return
 * runs from the tween's completion callback.
 */
#include "game/pickups/coin_collect_animation.h"

#include "engine/tween/tween.h"
#include "game/foundation/pref_keys.h"
#include "game/menus/main_menu_manager.h"

namespace game {

void CoinCollectAnimation::Bind(eng::TypeBuilder<CoinCollectAnimation>& t) {
  t.field("coins", &CoinCollectAnimation::coins)
      .field("animationDuration", &CoinCollectAnimation::animationDuration)
      .field("TargetPos", &CoinCollectAnimation::TargetPos)
      .field("OrigionPos", &CoinCollectAnimation::OrigionPos)
      .op("ResetCoin", &CoinCollectAnimation::ResetCoin);
}

void CoinCollectAnimation::Awake() {
  if (eng::Prefs::GetInt(keys::kSceneValue, 0) != 0) return;
  TargetPos = MainMenuManager::menuManager ? MainMenuManager::menuManager->dailyRewardCoinsAnimPos : eng::Ref<eng::GameObject>();
}

void CoinCollectAnimation::OnEnable() {
  if (!TargetPos) return;
  // The target's position is read once here, so moving the target later does not bend flights in
  // this run.
  StartCoroutine(AnimateCoinsToPosition(TargetPos->transform().position()));
  if (MainMenuManager::menuManager) MainMenuManager::menuManager->UpdateTextGradually();
}

eng::Routine CoinCollectAnimation::AnimateCoinsToPosition(eng::Vec3 targetPosition) {
  if (coins.empty()) {
    eng::LogError("No coins assigned!");
    co_return;
  }
  eng::tween::Tweens& tweens = eng::tween::Tweens::Of(engine());
  const eng::Ref<CoinCollectAnimation> self(this);
  // By index: the list may change while the routine waits.
  for (std::size_t i = 0; i < coins.size(); ++i) {
    // With the default duration of 1 s, the coin at index 4 leaves about 0.4 s after the first and
    // lands at about 1.4 s, so several are in the air together.
    if (eng::GameObject* coin = coins[i].get()) {
      coin->SetActive(true);
      const eng::Ref<eng::GameObject> flying(coin);
      eng::tween::TweenOptions o;
      o.ease = eng::tween::Ease::InOutQuad;
      o.unscaledTime = true;  // flies on while the game is paused
      o.onComplete = [self, flying] {
        // Either object may be gone by the time the tween ends, so both references are tested
        // before use.
        if (self && flying) self->ResetCoin(flying.get());
      };
      tweens.Move(coin, targetPosition, animationDuration, std::move(o));
    }
    // An unset entry still takes its turn.
    co_await eng::WaitForSecondsRealtime(0.1);
  }
}

void CoinCollectAnimation::ResetCoin(eng::GameObject* obj) {
  if (!obj) eng::ThrowNullReference(typeid(eng::GameObject));
  // Hidden before it is moved, so the jump back to the start is not seen.
  obj->SetActive(false);
  obj->transform().SetPosition(OrigionPos->transform().position());
}

}  // namespace game
