#pragma once
// The settings panel: music on or off, sound effects on or off, and the
// driving control type handed to the vehicle package (steering wheel or
// touch arrows). The choices live in the preference store.
#include "engine/core/engine.h"
#include "engine/ui/widgets.h"
#include "services/vehicle/control_settings.h"

namespace game {

class Setting_PanelScript : public eng::Component {
  FH_COMPONENT(Setting_PanelScript, eng::Component)
 public:
  eng::Ref<eng::GameObject> MusicOn_Tick;
  eng::Ref<eng::GameObject> MusicOff_Tick;
  eng::Ref<eng::GameObject> SoundOn_Tick;
  eng::Ref<eng::GameObject> SoundOff_Tick;
  eng::Ref<eng::ui::Button> SteeringBtn;  // not read by any operation
  eng::Ref<eng::ui::Button> ArrowBtn;     // not read by any operation
  // The package's settings: its mobile control mode is process-wide.
  svc::ControlSettings* carSettings = &defaultCarSettings;

  void OnEnable() override;

  void MusicBtn_Click(bool val);
  void SoundBtn_Click(bool val);
  void ContorlsBtn_click(int val);
  void music_check();
  void Sound_check();
  void controls_check();

  static void Bind(eng::TypeBuilder<Setting_PanelScript>& t);

 private:
  static svc::ControlSettings defaultCarSettings;
  void ShowMusicTicks(bool muted);
  void ShowSoundTicks(bool muted);
  static void ButtonClick();
};

}  // namespace game
