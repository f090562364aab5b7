/*
 * Enabling the component starts a repeating timer that switches on a random child, and a shorter
 * timer switches the children off again.
 */
#include "game/sound/surround_audio_manager.h"

namespace game {

void Surrond_Audio_Manager::Bind(eng::TypeBuilder<Surrond_Audio_Manager>& t) {
  t.op("play_music", &Surrond_Audio_Manager::play_music).op("off_Sound", &Surrond_Audio_Manager::off_Sound);
}

void Surrond_Audio_Manager::OnEnable() { InvokeRepeating("play_music", 5.f, 15.f); }

// The schedule stops while the component is disabled.
void Surrond_Audio_Manager::OnDisable() { CancelInvoke(); }

void Surrond_Audio_Manager::play_music() {
  const int index = eng::Random::Range(0, 4);
  gameObject()->GetChild(static_cast<std::size_t>(index))->SetActive(true);
  // Three seconds is well inside the 15-second period, so a sound ends before the next one starts.
  Invoke("off_Sound", 3.f);
}

void Surrond_Audio_Manager::off_Sound() {
  for (const auto& child : gameObject()->children()) child->SetActive(false);
}

}  // namespace game
