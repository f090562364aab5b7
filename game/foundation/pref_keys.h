#pragma once
// Names of the settings keys and small accessors for them. The field names
// differ from the stored strings on purpose: saved games use the strings.
#include <string>

namespace game {

class PrefKeys {
 public:
  static const std::string Coins;           // "CashEarned" (never holds data; the wallet is "coin")
  static const std::string Diamonds;        // "DiamondsEarned"
  static const std::string LevelCompleted;  // "LevelsCompleted"
  static const std::string Music_Mute;      // "Is_Music_Mute"
  static const std::string Sound_Mute;      // "Is_Sound_Mute"
  static const std::string Rcc_Controls;    // "Rcc_Controls"

  // Mute flags are on only for the stored value 1.
  static bool IsMusic_Mute();
  static void Set_Music(int val);
  static bool IsSound_Mute();
  // Takes effect at once: the sound service silences (or brings back) every effect.
  static void Set_Sound(int val);
  static int GetCar_Controls();
  static void SetCar_Controls(int val);
  static void SetCoins(int val);  // adds to "CashEarned"
  static int GetCoins();
  static void SetDiamonds(int val);  // adds to "DiamondsEarned"
  static int GetDiamonds();
};

// Literal keys of the preference store used across the game.
namespace keys {
inline constexpr const char* kSceneValue = "SceneValue";
inline constexpr const char* kMode3UnlockLevels = "Mode3UnlockLevels";  // level key of scene value 0
inline constexpr const char* kMode2UnlockLevels = "Mode2UnlockLevels";  // level key of scene value 2
inline constexpr const char* kMode1UnlockLevels = "Mode1UnlockLevels";
inline constexpr const char* kMode2Unlock = "Mode2Unlock";
inline constexpr const char* kMode3Unlock = "Mode3Unlock";
inline constexpr const char* kChangeWeather = "ChangeWeather";
inline constexpr const char* kSnow = "Snow";
inline constexpr const char* kDesertSand = "DesertSand";
inline constexpr const char* kCoin = "coin";
inline constexpr const char* kDiamonds = "Diamonds";
inline constexpr const char* kSelectedCar = "SelectedCar";
inline constexpr const char* kDriftLevels = "Drift_Levels";
inline constexpr const char* kTutorial = "Tutorial";
inline constexpr const char* kProfilePanel = "ProfilePanel";
inline constexpr const char* kMaterialIndex = "MaterialIndex";
inline constexpr const char* kDecalID = "DecalID";
inline constexpr const char* kCarColor = "CarColor";
inline constexpr const char* kDecalColor = "DecalColor";
// This game's own: the music volume last set with a slider (float, 0 to 1;
// absent until the player moves one).
inline constexpr const char* kMusicVolume = "MusicVolume";
}  // namespace keys

// Scene values written to "SceneValue".
namespace scene_value {
inline constexpr int kFarmingForest = 0;
inline constexpr int kOpenWorld = 1;
inline constexpr int kDesert = 2;
inline constexpr int kMainMenu = 10;
}  // namespace scene_value

// The level key of a scene value with timed levels, or null for the others.
const char* LevelKeyFor(int sceneValue);

}  // namespace game
