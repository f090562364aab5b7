/*
 * Owns the game's sound players as one object that survives scene changes, plays effects on
 * request and picks the background track from the stored scene value. Start applies the settings
 * in order: the mute flag, the music, the stored volume, then the slider. Music volume flows both
 * ways, from preferences into the slider and tracks at setup, and from slider changes back into
 * the tracks and preferences. Effects and music have separate switches: ApplySoundMute handles
 * effects, while the music flag decides in Start whether a track plays.
 */
#include "game/sound/sound_manager.h"
#include "engine/core/process_state.h"

#include <algorithm>
#include <cmath>

#include "game/foundation/pref_keys.h"
#include "game/level/game_manager.h"
#include "game/menus/main_menu_manager.h"

namespace game {

eng::Ref<SoundManager> SoundManager::Instance;
FH_ON_PROCESS_RESET(SoundManager) { SoundManager::Instance.reset(); }

void SoundManager::Bind(eng::TypeBuilder<SoundManager>& t) {
  t.singleton(&SoundManager::Instance)
      .field("HornSound", &SoundManager::HornSound)
      .field("GirlSoundHi", &SoundManager::GirlSoundHi)
      .field("ParkingPoint", &SoundManager::ParkingPoint)
      .field("WinSceneMusic", &SoundManager::WinSceneMusic)
      .field("TrollyAttach", &SoundManager::TrollyAttach)
      .field("GotitSound", &SoundManager::GotitSound)
      .field("ModesScreenAppear", &SoundManager::ModesScreenAppear)
      .field("SaveButton", &SoundManager::SaveButton)
      .field("SettingButton", &SoundManager::SettingButton)
      .field("BlueCircleCollectSound", &SoundManager::BlueCircleCollectSound)
      .field("MainScreenCarAcceleration", &SoundManager::MainScreenCarAcceleration)
      .field("ScreenAppear", &SoundManager::ScreenAppear)
      .field("ButtonSClickClip", &SoundManager::ButtonSClickClip)
      .field("LevelAndUiAppear", &SoundManager::LevelAndUiAppear)
      .field("LevelWinClip", &SoundManager::LevelWinClip)
      .field("LevelFailClip", &SoundManager::LevelFailClip)
      .field("ClaimSound", &SoundManager::ClaimSound)
      .field("Selection", &SoundManager::Selection)
      .field("CarColorChangeSound", &SoundManager::CarColorChangeSound)
      .field("CarShaderChangeSound", &SoundManager::CarShaderChangeSound)
      .field("CarDecalChangeSound", &SoundManager::CarDecalChangeSound)
      .field("MainSounds", &SoundManager::MainSounds)
      .field("EffectsSound", &SoundManager::EffectsSound)
      .field("volumeSlider", &SoundManager::volumeSlider)
      .field("TypingSound", &SoundManager::TypingSound)
      .field("isCoinPickSoundPlay", &SoundManager::isCoinPickSoundPlay)
      .op("ButtonClickSOund", &SoundManager::ButtonClickSOund)
      .op("LevelWinSound", &SoundManager::LevelWinSound)
      .op("LevelFailSound", &SoundManager::LevelFailSound)
      .op("HornSoundPlay", &SoundManager::HornSoundPlay)
      .op("GirlSoundHiPlay", &SoundManager::GirlSoundHiPlay)
      .op("ParkingPointSound", &SoundManager::ParkingPointSound)
      .op("WinSceneMusicPlay", &SoundManager::WinSceneMusicPlay)
      .op("TrollyAttachSound", &SoundManager::TrollyAttachSound)
      .op("GotitSoundClick", &SoundManager::GotitSoundClick)
      .op("Typing", &SoundManager::Typing)
      .op("ColorChange", &SoundManager::ColorChange)
      .op("ShaderChange", &SoundManager::ShaderChange)
      .op("DecalChange", &SoundManager::DecalChange)
      .op("BlueCircle", &SoundManager::BlueCircle)
      .op("SettingClickSound", &SoundManager::SettingClickSound)
      .op("SaveButtonClick", &SoundManager::SaveButtonClick)
      .op("ModeScreenSound", &SoundManager::ModeScreenSound)
      .op("ScreenAppearing", &SoundManager::ScreenAppearing)
      .op("ModeUIAppeare", &SoundManager::ModeUIAppeare)
      .op("Claim", &SoundManager::Claim)
      .op("SelectionBtnSOund", &SoundManager::SelectionBtnSOund)
      .op("CarAcceleration", &SoundManager::CarAcceleration)
      .op("CoinPickSounds", &SoundManager::CoinPickSounds)
      .op("BGSoundController", &SoundManager::BGSoundController)
      .op("StopBgSound", &SoundManager::StopBgSound)
      .op("UpdateSliderSettings", &SoundManager::UpdateSliderSettings)
      .op("UpdateVolume", &SoundManager::UpdateVolume)
      .op("UpdateGameplayVolume", &SoundManager::UpdateGameplayVolume)
      .op("ChangeSliderRef", &SoundManager::ChangeSliderRef)
      .op("ApplySoundMute", &SoundManager::ApplySoundMute);
}

// Expects an assigned player and does not test for one, unlike ApplySoundMute, which skips unset
// players.
void SoundManager::Play(const eng::Ref<eng::AudioSource>& player) { player->Play(); }

void SoundManager::Awake() {
  // A scene that carries its own copy keeps the first one, without a gap.
  if (Instance && Instance.get() != this) {
    // The later copy removes its whole object and returns before isInstance_ is set, so Instance
    // keeps pointing at the first one.
    engine().Destroy(gameObject());
    return;
  }
  Instance = this;
  isInstance_ = true;
  engine().DontDestroyOnLoad(gameObject());
}

void SoundManager::Start() {
  ApplySoundMute();
  // Music switched off in the settings stays off after a restart.
  if (PrefKeys::IsMusic_Mute()) {
    StopBgSound();
  } else {
    BGSoundController();
  }
  // So does the volume last set with a slider, before any slider is bound.
  if (const std::optional<float> v = StoredMusicVolume()) {
    // Sets every track, not just the one playing, so a later switch by BGSoundController keeps the
    // same volume.
    for (const auto& track : MainSounds) track->SetVolume(*v);
  }
  ChangeSliderRef();
}

// Gives the saved music volume, or nothing when none is saved or the value is not a finite number
// from 0 to 1. A stored 0.35 is returned; a stored 1.5 is reported and refused, and callers then
// leave the current volume alone.
std::optional<float> SoundManager::StoredMusicVolume() {
  if (!eng::Prefs::HasKey(keys::kMusicVolume)) return std::nullopt;
  // The fallback of -1 lies outside the accepted range, so if it ever comes back the test below
  // refuses it.
  const float v = eng::Prefs::GetFloat(keys::kMusicVolume, -1.f);
  if (!std::isfinite(v) || v < 0.f || v > 1.f) {
    eng::LogWarning(eng::Cat("Stored ", keys::kMusicVolume, " is not a volume from 0 to 1; the slider's value is used"));
    return std::nullopt;
  }
  return v;
}

void SoundManager::OnDestroy() {
  // Only the surviving instance registers on the slider, so a discarded copy must not touch it.
  // The slider is tested because it may already be gone.
  if (isInstance_ && volumeSlider) volumeSlider->onValueChanged.RemoveListener(this, "UpdateVolume");
}

void SoundManager::ApplySoundMute() {
  const bool muted = PrefKeys::IsSound_Mute();
  // Every effect of every scene, one-shots and ambient sounds too, and those
  // already playing; the music players follow only the music flag.
  if (eng::AudioSystem* sys = eng::AudioSystem::Of(engine())) sys->SetEffectsMuted(muted);
  // Addresses of the fields are listed so one loop can set each player's own mute flag. A new
  // effect player has to be added here to get that flag. WinSceneMusic is in the list, so it
  // follows the sound setting and not the music setting; MainSounds is left out for the opposite
  // reason.
  for (eng::Ref<eng::AudioSource>* p :
       {&HornSound, &GirlSoundHi, &ParkingPoint, &WinSceneMusic, &TrollyAttach, &GotitSound, &ModesScreenAppear,
        &SaveButton, &SettingButton, &BlueCircleCollectSound, &MainScreenCarAcceleration, &ScreenAppear,
        &ButtonSClickClip, &LevelAndUiAppear, &LevelWinClip, &LevelFailClip, &ClaimSound, &Selection,
        &CarColorChangeSound, &CarShaderChangeSound, &CarDecalChangeSound, &EffectsSound, &TypingSound}) {
    if (*p) (*p)->SetMute(muted);
  }
}

// From here down to CarAcceleration each method hands one field to Play. None tests the mute
// setting, because muting is already set on the players by ApplySoundMute.
void SoundManager::ButtonClickSOund() { Play(ButtonSClickClip); }
void SoundManager::LevelWinSound() { Play(LevelWinClip); }
void SoundManager::LevelFailSound() { Play(LevelFailClip); }
void SoundManager::HornSoundPlay() { Play(HornSound); }
void SoundManager::GirlSoundHiPlay() { Play(GirlSoundHi); }
void SoundManager::ParkingPointSound() { Play(ParkingPoint); }
// Does not stop the MainSounds track, so a running background track goes on underneath unless the
// caller stops it.
void SoundManager::WinSceneMusicPlay() { Play(WinSceneMusic); }
void SoundManager::TrollyAttachSound() { Play(TrollyAttach); }
void SoundManager::GotitSoundClick() { Play(GotitSound); }
void SoundManager::Typing() { Play(TypingSound); }
void SoundManager::ColorChange() { Play(CarColorChangeSound); }
void SoundManager::ShaderChange() { Play(CarShaderChangeSound); }
void SoundManager::DecalChange() { Play(CarDecalChangeSound); }
void SoundManager::BlueCircle() { Play(BlueCircleCollectSound); }
void SoundManager::SettingClickSound() { Play(SettingButton); }
void SoundManager::SaveButtonClick() { Play(SaveButton); }
void SoundManager::ModeScreenSound() { Play(ModesScreenAppear); }
void SoundManager::ScreenAppearing() { Play(ScreenAppear); }
void SoundManager::ModeUIAppeare() { Play(LevelAndUiAppear); }
void SoundManager::Claim() { Play(ClaimSound); }
void SoundManager::SelectionBtnSOund() { Play(Selection); }
void SoundManager::CarAcceleration() { Play(MainScreenCarAcceleration); }

void SoundManager::CoinPickSounds() {
  if (isCoinPickSoundPlay) return;
  isCoinPickSoundPlay = true;
  Play(EffectsSound);
  StartCoroutine(CoinSoundCooldown());
}

eng::Routine SoundManager::CoinSoundCooldown() {
  co_await eng::WaitForSeconds(0.5);
  isCoinPickSoundPlay = false;
}

// Stops the whole list, so callers need not know which track is playing.
void SoundManager::StopBgSound() {
  for (const auto& track : MainSounds) track->Stop();
}

// Stops everything first so two background tracks never overlap after a switch. It does not look
// at the music flag; Start tests that before calling.
void SoundManager::BGSoundController() {
  StopBgSound();
  const int value = eng::Prefs::GetInt(keys::kSceneValue, 0);
  // SceneValue 0 plays track 1, 1 plays track 2, and both 2 and 3 play track 3. Any other value
  // keeps track 0, so the list needs four entries to cover every case.
  std::size_t track = 0;
  if (value == 0) {
    track = 1;
  } else if (value == 1) {
    track = 2;
  } else if (value == 2 || value == 3) {
    track = 3;
  }
  // Goes through eng::At with a fixed index, so the order of MainSounds in the scene data matters.
  eng::At(MainSounds, track)->Play();
}

void SoundManager::UpdateSliderSettings() {
  if (!volumeSlider) return;
  // The slider starts where the player left the music last time.
  if (const std::optional<float> stored = StoredMusicVolume()) volumeSlider->SetValueWithoutNotify(*stored);
  // Read back from the slider so the tracks match what it shows: the stored volume if there is a
  // valid one, otherwise the slider's own setting. The value above was set without notifying, so
  // it does not trigger UpdateVolume.
  const float v = volumeSlider->value();
  for (const auto& track : MainSounds) track->SetVolume(v);
  // The listener is registered by name; OnDestroy removes it with the same string, so a rename has
  // to change both, along with the name in Bind.
  volumeSlider->onValueChanged.AddListener(this, "UpdateVolume");
}

// Called by the slider as it moves. The saved copy is clamped, so 1.2 is stored as 1.0, and a
// value that is not finite is not stored, which keeps the preference within what StoredMusicVolume
// accepts.
void SoundManager::UpdateVolume(float volume) {
  for (const auto& track : MainSounds) track->SetVolume(volume);
  // Remembered across runs (the write-behind coalesces a drag into one write).
  if (std::isfinite(volume)) eng::Prefs::SetFloat(keys::kMusicVolume, std::clamp(volume, 0.f, 1.f));
}

// Gameplay and menu share a single stored volume, so a change in one carries over to the other.
void SoundManager::UpdateGameplayVolume(float volume) { UpdateVolume(volume); }

// Chooses the slider by scene value: the main menu's for 0, the GameManager's for anything else.
// If the controller in question does not exist the reference becomes empty, and
// UpdateSliderSettings then returns without touching the tracks.
void SoundManager::ChangeSliderRef() {
  const int value = eng::Prefs::GetInt(keys::kSceneValue, 0);
  if (value == 0) {
    // The main menu's settings slider, or none without a menu controller.
    if (volumeSlider) {
      volumeSlider = MainMenuManager::menuManager ? MainMenuManager::menuManager->SettingSlider : eng::Ref<eng::ui::Slider>();
    }
    eng::LogInfo("MainSound");
  } else if (volumeSlider) {
    volumeSlider = GameManager::Instance ? GameManager::Instance->SliderSound : eng::Ref<eng::ui::Slider>();
  }
  UpdateSliderSettings();
}

// --- Ambient sounds -------------------------------------------------------------------

}  // namespace game
