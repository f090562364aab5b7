#pragma once
// An animal that calls out when the driven vehicle or the farmer comes close;
// its sound restarts at most once every 0.5 s.
#include "engine/audio/components/audio_source.h"
#include "engine/core/engine.h"
#include "engine/physics/components/colliders.h"

namespace game {

class AnimalsSounds : public eng::Component {
  FH_COMPONENT(AnimalsSounds, eng::Component)
 public:
  eng::Ref<eng::AudioSource> AnimalSound;
  bool sheepSoundPlayed = false;

  void OnTriggerEnter(eng::Collider& other) override;
  void PlaySOund();
  static void Bind(eng::TypeBuilder<AnimalsSounds>& t);

 private:
  eng::Routine DelayforCoinsSound();
};

}  // namespace game
