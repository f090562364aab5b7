/*
 * Gives the stored settings their names and reads and writes them through eng::Prefs, with 0 as
 * the value of an absent key. Nothing is cached here, so a getter sees what was last written.
 */
#include "game/foundation/pref_keys.h"

#include "engine/core/engine.h"
#include "game/sound/sound_manager.h"

namespace game {

const std::string PrefKeys::Coins = "CashEarned";
const std::string PrefKeys::Diamonds = "DiamondsEarned";
const std::string PrefKeys::LevelCompleted = "LevelsCompleted";
const std::string PrefKeys::Music_Mute = "Is_Music_Mute";
const std::string PrefKeys::Sound_Mute = "Is_Sound_Mute";
const std::string PrefKeys::Rcc_Controls = "Rcc_Controls";

bool PrefKeys::IsMusic_Mute() { return eng::Prefs::GetInt(Music_Mute, 0) == 1; }
void PrefKeys::Set_Music(int val) { eng::Prefs::SetInt(Music_Mute, val); }
bool PrefKeys::IsSound_Mute() { return eng::Prefs::GetInt(Sound_Mute, 0) == 1; }
void PrefKeys::Set_Sound(int val) {
  eng::Prefs::SetInt(Sound_Mute, val);
  // The value is stored first, so the service applies the new setting; with no service it is only
  // stored.
  if (SoundManager::Instance) SoundManager::Instance->ApplySoundMute();
}
int PrefKeys::GetCar_Controls() { return eng::Prefs::GetInt(Rcc_Controls, 0); }
void PrefKeys::SetCar_Controls(int val) { eng::Prefs::SetInt(Rcc_Controls, val); }
// Adds rather than replaces: SetCoins(50) on a stored 200 leaves 250.
void PrefKeys::SetCoins(int val) { eng::Prefs::AddInt(Coins, val); }
int PrefKeys::GetCoins() { return eng::Prefs::GetInt(Coins, 0); }
void PrefKeys::SetDiamonds(int val) { eng::Prefs::AddInt(Diamonds, val); }
int PrefKeys::GetDiamonds() { return eng::Prefs::GetInt(Diamonds, 0); }

const char* LevelKeyFor(int sceneValue) {
  if (sceneValue == scene_value::kFarmingForest) return keys::kMode3UnlockLevels;
  if (sceneValue == scene_value::kDesert) return keys::kMode2UnlockLevels;
  // Open world (1) and the main menu (10) end here. Callers must test for null before using the
  // key, as GameManager does.
  return nullptr;
}

}  // namespace game
