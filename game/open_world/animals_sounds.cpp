/*
 * Plays an animal's sound when a collider tagged Player or Farmer enters, with a flag that a
 * coroutine clears again.
 */
#include "game/open_world/animals_sounds.h"

namespace game {

void AnimalsSounds::Bind(eng::TypeBuilder<AnimalsSounds>& t) {
  t.field("AnimalSound", &AnimalsSounds::AnimalSound)
      .field("sheepSoundPlayed", &AnimalsSounds::sheepSoundPlayed)
      .op("PlaySOund", &AnimalsSounds::PlaySOund);
}

void AnimalsSounds::OnTriggerEnter(eng::Collider& other) {
  if (other.CompareTag("Player") || other.CompareTag("Farmer")) PlaySOund();
}

void AnimalsSounds::PlaySOund() {
  if (sheepSoundPlayed) return;
  // Raised before the coroutine starts, so calls during the next 0.5 s return above.
  sheepSoundPlayed = true;
  if (AnimalSound) AnimalSound->Play();
  StartCoroutine(DelayforCoinsSound());
}

eng::Routine AnimalsSounds::DelayforCoinsSound() {
  co_await eng::WaitForSeconds(0.5);
  sheepSoundPlayed = false;
}

}  // namespace game
