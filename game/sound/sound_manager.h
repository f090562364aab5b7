#pragma once
// The game's sound service: one instance for the whole run, kept across
// scene loads. One audio player per named effect, the background music
// players, and the binding of a volume slider to the music.
#include <optional>
#include <vector>

#include "engine/audio/components/audio_source.h"
#include "engine/core/engine.h"
#include "engine/ui/widgets.h"

namespace game {

class SoundManager : public eng::Component {
  FH_COMPONENT(SoundManager, eng::Component)
 public:
  eng::Ref<eng::AudioSource> HornSound;
  eng::Ref<eng::AudioSource> GirlSoundHi;
  eng::Ref<eng::AudioSource> ParkingPoint;
  eng::Ref<eng::AudioSource> WinSceneMusic;
  eng::Ref<eng::AudioSource> TrollyAttach;
  eng::Ref<eng::AudioSource> GotitSound;
  eng::Ref<eng::AudioSource> ModesScreenAppear;
  eng::Ref<eng::AudioSource> SaveButton;
  eng::Ref<eng::AudioSource> SettingButton;
  eng::Ref<eng::AudioSource> BlueCircleCollectSound;
  eng::Ref<eng::AudioSource> MainScreenCarAcceleration;
  eng::Ref<eng::AudioSource> ScreenAppear;
  eng::Ref<eng::AudioSource> ButtonSClickClip;
  eng::Ref<eng::AudioSource> LevelAndUiAppear;
  eng::Ref<eng::AudioSource> LevelWinClip;
  eng::Ref<eng::AudioSource> LevelFailClip;
  eng::Ref<eng::AudioSource> ClaimSound;
  eng::Ref<eng::AudioSource> Selection;
  eng::Ref<eng::AudioSource> CarColorChangeSound;
  eng::Ref<eng::AudioSource> CarShaderChangeSound;
  eng::Ref<eng::AudioSource> CarDecalChangeSound;
  std::vector<eng::Ref<eng::AudioSource>> MainSounds;
  eng::Ref<eng::AudioSource> EffectsSound;
  eng::Ref<eng::ui::Slider> volumeSlider;
  eng::Ref<eng::AudioSource> TypingSound;
  static eng::Ref<SoundManager> Instance;
  bool isCoinPickSoundPlay = false;

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  void ButtonClickSOund();
  void LevelWinSound();
  void LevelFailSound();
  void HornSoundPlay();
  void GirlSoundHiPlay();
  void ParkingPointSound();
  void WinSceneMusicPlay();
  void TrollyAttachSound();
  void GotitSoundClick();
  void Typing();
  void ColorChange();
  void ShaderChange();
  void DecalChange();
  void BlueCircle();
  void SettingClickSound();
  void SaveButtonClick();
  void ModeScreenSound();
  void ScreenAppearing();
  void ModeUIAppeare();
  void Claim();
  void SelectionBtnSOund();
  void CarAcceleration();

  void CoinPickSounds();
  void BGSoundController();
  void StopBgSound();
  void UpdateSliderSettings();
  void UpdateVolume(float volume);
  void UpdateGameplayVolume(float volume);
  void ChangeSliderRef();

  // The stored sound-off flag silences every effect (the service's players,
  // the scenes' players, one-shots); music follows only the music flag.
  void ApplySoundMute();
  // "MusicVolume" when it holds a volume from 0 to 1 (a bad value is logged).
  static std::optional<float> StoredMusicVolume();

  static void Bind(eng::TypeBuilder<SoundManager>& t);

 private:
  static void Play(const eng::Ref<eng::AudioSource>& player);
  eng::Routine CoinSoundCooldown();
  bool isInstance_ = false;
};

}  // namespace game
