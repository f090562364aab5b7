#pragma once
// Random ambient sounds: its children are the sound objects; one of the
// first four sounds for 3 s, 5 s after enabling and then every 15 s.
#include "engine/core/engine.h"

namespace game {

class Surrond_Audio_Manager : public eng::Component {
  FH_COMPONENT(Surrond_Audio_Manager, eng::Component)
 public:
  void OnEnable() override;
  void OnDisable() override;
  void play_music();
  void off_Sound();
  static void Bind(eng::TypeBuilder<Surrond_Audio_Manager>& t);
};

}  // namespace game
