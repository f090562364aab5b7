/*
 * Turns clicks on the music, sound and control buttons into stored preferences and applies them. A
 * click method writes its preference first, then calls the matching check method, which reads the
 * value back from the store instead of taking the argument. The store is thus the one source for
 * the ticks and the control mode, both after a click and when the panel opens.
 */
#include "game/menus/setting_panel_script.h"

#include "game/ads/max_ads_manager.h"
#include "game/foundation/pref_keys.h"
#include "game/level/game_manager.h"
#include "game/sound/sound_manager.h"

namespace game {

// One object for all panels: carSettings points here by default, so controls_check throws only if
// that pointer was set to null.
svc::ControlSettings Setting_PanelScript::defaultCarSettings;

void Setting_PanelScript::Bind(eng::TypeBuilder<Setting_PanelScript>& t) {
  t.field("MusicOn_Tick", &Setting_PanelScript::MusicOn_Tick)
      .field("MusicOff_Tick", &Setting_PanelScript::MusicOff_Tick)
      .field("SoundOn_Tick", &Setting_PanelScript::SoundOn_Tick)
      .field("SoundOff_Tick", &Setting_PanelScript::SoundOff_Tick)
      .field("SteeringBtn", &Setting_PanelScript::SteeringBtn)
      .field("ArrowBtn", &Setting_PanelScript::ArrowBtn)
      .op("MusicBtn_Click", &Setting_PanelScript::MusicBtn_Click)
      .op("SoundBtn_Click", &Setting_PanelScript::SoundBtn_Click)
      .op("ContorlsBtn_click", &Setting_PanelScript::ContorlsBtn_click)
      .op("music_check", &Setting_PanelScript::music_check)
      .op("Sound_check", &Setting_PanelScript::Sound_check)
      .op("controls_check", &Setting_PanelScript::controls_check);
}

void Setting_PanelScript::ButtonClick() {
  if (SoundManager::Instance) SoundManager::Instance->ButtonClickSOund();
}

void Setting_PanelScript::OnEnable() {
  // The ticks show what is stored, so a restart with music or sound off
  // does not open on the "on" ticks.
  ShowMusicTicks(PrefKeys::IsMusic_Mute());
  // Music and sound just get their ticks painted here. music_check and Sound_check would also play
  // the click, and music_check would stop or start the background sound.
  ShowSoundTicks(PrefKeys::IsSound_Mute());
  controls_check();
}

void Setting_PanelScript::ShowMusicTicks(bool muted) {
  MusicOn_Tick->SetActive(!muted);
  MusicOff_Tick->SetActive(muted);
}

void Setting_PanelScript::ShowSoundTicks(bool muted) {
  SoundOn_Tick->SetActive(!muted);
  SoundOff_Tick->SetActive(muted);
}

void Setting_PanelScript::controls_check() {
  const int controls = PrefKeys::GetCar_Controls();
  if (!carSettings) eng::ThrowNullReference(typeid(svc::ControlSettings));
  // A stored value other than 0 or 1 matches neither branch and leaves the mode as it was.
  if (controls == 1) {
    carSettings->mobileController = svc::ControlSettings::kTouchButtons;
    eng::LogInfo("Touch");
  } else if (controls == 0) {
    carSettings->mobileController = svc::ControlSettings::kSteeringWheel;
    eng::LogInfo("sterrinh");
  }
}

void Setting_PanelScript::MusicBtn_Click(bool val) {
  ButtonClick();
  // The stored number is the reverse of the argument: val true stores 0, false stores 1.
  PrefKeys::Set_Music(val ? 0 : 1);
  music_check();
}

void Setting_PanelScript::music_check() {
  const bool muted = PrefKeys::IsMusic_Mute();
  ShowMusicTicks(muted);
  // Without a SoundManager the ticks still change and just the playback step is skipped.
  if (SoundManager::Instance) {
    if (muted) {
      SoundManager::Instance->StopBgSound();
    } else {
      SoundManager::Instance->BGSoundController();
    }
  }
  ButtonClick();
}

void Setting_PanelScript::SoundBtn_Click(bool val) {
  ButtonClick();
  PrefKeys::Set_Sound(val ? 0 : 1);
  Sound_check();
}

void Setting_PanelScript::Sound_check() {
  ShowSoundTicks(PrefKeys::IsSound_Mute());
  ButtonClick();
}

void Setting_PanelScript::ContorlsBtn_click(int val) {
  // In a gameplay scene the choice closes the controls side panel.
  if (GameManager::Instance) GameManager::Instance->Controls_On = false;
  ButtonClick();
  if (MaxAdsManager::instance) MaxAdsManager::instance->ShowInterstitial();
  // Must come before controls_check, which takes the choice from the store and not from val.
  PrefKeys::SetCar_Controls(val);
  controls_check();
}

}  // namespace game
