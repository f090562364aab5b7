#pragma once
// A reward effect: every time its object is activated a row of coin images
// flies, one every 0.1 s, from where they rest to the coin counter, each in
// `animationDuration` seconds with a slow start and end, also while the game
// is paused; the main menu's counter (when there is a main menu) counts up
// alongside. Each coin lands, goes out and is put back at OrigionPos.
//
// Created while "SceneValue" is 0, it flies to the main menu's daily-reward
// spot instead of TargetPos (and, with no main menu, nowhere).
#include <vector>

#include "engine/core/engine.h"

namespace game {

class CoinCollectAnimation : public eng::Component {
  FH_COMPONENT(CoinCollectAnimation, eng::Component)
 public:
  std::vector<eng::Ref<eng::GameObject>> coins;
  float animationDuration = 1.f;
  eng::Ref<eng::GameObject> TargetPos;
  eng::Ref<eng::GameObject> OrigionPos;

  void Awake() override;
  void OnEnable() override;
  eng::Routine AnimateCoinsToPosition(eng::Vec3 targetPosition);
  void ResetCoin(eng::GameObject* obj);
  static void Bind(eng::TypeBuilder<CoinCollectAnimation>& t);
};

}  // namespace game
