/*
 * Runs three pickups that share one pattern: a tagged body enters, Hide removes the model and
 * collider, and a routine steps through the ScreenEffect objects with timed waits. The level coin
 * and the ring split that sequence into two chained routines, while the open-world coin keeps it
 * in one. Both coins end by calling Show, which makes them collectable again; the ring only clears
 * its effects.
 */
#include "game/pickups/coin_script.h"

#include "game/level/game_manager.h"
#include "game/sound/sound_manager.h"

namespace game {
namespace {

// The visible model is the first child; the trigger volume is a box collider.
void Hide(eng::Component& pickup) {
  // Only the child and the collider go off. The pickup's own object stays active while its effect
  // routine runs, and with the collider off a second entry cannot pay again.
  pickup.gameObject()->GetChild(0)->SetActive(false);
  eng::BoxCollider* box = pickup.gameObject()->GetComponent<eng::BoxCollider>();
  if (!box) eng::ThrowNullReference(typeid(eng::BoxCollider));
  box->SetEnabled(false);
}

void Show(eng::Component& pickup) {
  pickup.gameObject()->GetChild(0)->SetActive(true);
  eng::BoxCollider* box = pickup.gameObject()->GetComponent<eng::BoxCollider>();
  if (!box) eng::ThrowNullReference(typeid(eng::BoxCollider));
  box->SetEnabled(true);
}

// Unset entries are skipped, so a partly filled list can still be cleared.
void AllEffectsOff(const std::vector<eng::Ref<eng::GameObject>>& effects) {
  for (const auto& e : effects) {
    if (e) e->SetActive(false);
  }
}

}  // namespace

// --- Level coin -------------------------------------------------------------------

void Coin_Script::Bind(eng::TypeBuilder<Coin_Script>& t) { t.field("ScreenEffect", &Coin_Script::ScreenEffect); }

void Coin_Script::OnTriggerEnter(eng::Collider& other) {
  if (!other.CompareTag("Player")) return;
  StartCoroutine(StartEffectWithDelay());
  Hide(*this);
}

// The coin is paid here, 0.1 s after entry, together with the sound. Effect 0 shows for 1 s, then
// effect 1 takes over, so the list needs at least two entries.
eng::Routine Coin_Script::StartEffectWithDelay() {
  co_await eng::WaitForSeconds(0.1);
  eng::At(ScreenEffect, 0)->SetActive(true);
  eng::AudioSource::PlayClipAtPoint(EffectsSound, transform().position(), 1.f);
  if (GameManager::Instance) GameManager::Instance->CollectCoins();
  co_await eng::WaitForSeconds(1.0);
  eng::At(ScreenEffect, 0)->SetActive(false);
  eng::At(ScreenEffect, 1)->SetActive(true);
  StartCoroutine(Ending_DelayforEffects());
}

// Effect 1 gets 2 s, then the coin stays away for another 20 s. Counted from entry it returns
// after about 23.1 s (0.1 + 1 + 2 + 20).
eng::Routine Coin_Script::Ending_DelayforEffects() {
  co_await eng::WaitForSeconds(2.0);
  eng::At(ScreenEffect, 1)->SetActive(false);
  co_await eng::WaitForSeconds(20.0);
  AllEffectsOff(ScreenEffect);
  Show(*this);
}

// --- Ring -----------------------------------------------------------------------------

void Ring_Script::Bind(eng::TypeBuilder<Ring_Script>& t) { t.field("ScreenEffect", &Ring_Script::ScreenEffect); }

void Ring_Script::OnTriggerEnter(eng::Collider& other) {
  if (!other.CompareTag("Player")) return;
  StartCoroutine(StartEffectWithDelay());
  Hide(*this);
}

// Uses effect 0 alone, so one entry in the list is enough, and makes no call to the GameManager.
eng::Routine Ring_Script::StartEffectWithDelay() {
  co_await eng::WaitForSeconds(0.1);
  eng::At(ScreenEffect, 0)->SetActive(true);
  eng::AudioSource::PlayClipAtPoint(EffectsSound, transform().position(), 1.f);
  co_await eng::WaitForSeconds(1.0);
  eng::At(ScreenEffect, 0)->SetActive(false);
  StartCoroutine(Ending_DelayforEffects());
}

eng::Routine Ring_Script::Ending_DelayforEffects() {
  co_await eng::WaitForSeconds(1.0);
  co_await eng::WaitForSeconds(20.0);
  // The model and the collider stay off: a ring does not come back.
  AllEffectsOff(ScreenEffect);
}

// --- Open-world coin ----------------------------------------------------------------------

void coinsOpenWorld::Bind(eng::TypeBuilder<coinsOpenWorld>& t) {
  t.field("ScreenEffect", &coinsOpenWorld::ScreenEffect);
}

void coinsOpenWorld::OnTriggerEnter(eng::Collider& other) {
  if (!other.CompareTag("Player") && !other.CompareTag("Hilux")) return;
  // Paid at the moment of entry, before the effect routine starts, unlike the level coin.
  if (GameManager::Instance) GameManager::Instance->CollectCoins_OpenWorld();
  StartCoroutine(StartEffectWithDelay());
  Hide(*this);
}

// The sound goes through the SoundManager, whose cooldown thins out coins taken in quick
// succession. Effect 0 shows for 2.5 s and effect 1 for 2 s; the coin is back about 24.6 s after
// entry (0.1 + 2.5 + 2 + 20).
eng::Routine coinsOpenWorld::StartEffectWithDelay() {
  co_await eng::WaitForSeconds(0.1);
  eng::At(ScreenEffect, 0)->SetActive(true);
  if (SoundManager::Instance) SoundManager::Instance->CoinPickSounds();
  co_await eng::WaitForSeconds(2.5);
  eng::At(ScreenEffect, 0)->SetActive(false);
  eng::At(ScreenEffect, 1)->SetActive(true);
  co_await eng::WaitForSeconds(2.0);
  eng::At(ScreenEffect, 1)->SetActive(false);
  co_await eng::WaitForSeconds(20.0);
  AllEffectsOff(ScreenEffect);
  Show(*this);
}

}  // namespace game
