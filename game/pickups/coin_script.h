#pragma once
// Pickups: the level coin (500 coins, comes back), the level ring (pays
// nothing, taken once per scene) and the open-world coin (10 coins, also
// for the pickup truck). Each hides itself at once on entry, shows its
// effects over a few seconds, and the coins come back after a fixed time.
#include <vector>

#include "engine/audio/components/audio_source.h"
#include "engine/core/engine.h"
#include "engine/physics/components/colliders.h"

namespace game {

class Coin_Script : public eng::Component {
  FH_COMPONENT(Coin_Script, eng::Component)
 public:
  std::vector<eng::Ref<eng::GameObject>> ScreenEffect;
  eng::audio::ClipPtr EffectsSound;

  void OnTriggerEnter(eng::Collider& other) override;
  static void Bind(eng::TypeBuilder<Coin_Script>& t);

 private:
  eng::Routine StartEffectWithDelay();
  eng::Routine Ending_DelayforEffects();
};

class Ring_Script : public eng::Component {
  FH_COMPONENT(Ring_Script, eng::Component)
 public:
  std::vector<eng::Ref<eng::GameObject>> ScreenEffect;
  eng::audio::ClipPtr EffectsSound;

  void OnTriggerEnter(eng::Collider& other) override;
  static void Bind(eng::TypeBuilder<Ring_Script>& t);

 private:
  eng::Routine StartEffectWithDelay();
  eng::Routine Ending_DelayforEffects();
};

class coinsOpenWorld : public eng::Component {
  FH_COMPONENT(coinsOpenWorld, eng::Component)
 public:
  std::vector<eng::Ref<eng::GameObject>> ScreenEffect;

  void OnTriggerEnter(eng::Collider& other) override;
  static void Bind(eng::TypeBuilder<coinsOpenWorld>& t);

 private:
  eng::Routine StartEffectWithDelay();
};

}  // namespace game
