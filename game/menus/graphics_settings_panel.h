#pragma once
// The graphics rows of the settings panel, for the desktop: anti-aliasing (off,
// FXAA, 2x, 4x), the resolution of the 3D view (50-100%) and vsync. It reads and sets
// the engine's GraphicsOptions, which the window front end applies and keeps in
// its own file; headless (no renderer, no options) the row that opens it hides.
//
//   Settings panel: "Graphics" row --SetActive(true)--> GraphicsScreen
//   GraphicsScreen: Off / FXAA / 2x / 4x  --SetAntiAliasing(0|1|2|4)
//                   slider 50..100 --SetResolutionScale(value)
//                   On / Off       --SetVsync(true|false)
#include "engine/core/engine.h"
#include "engine/ui/widgets.h"

namespace game {

class GraphicsSettingsPanel : public eng::Component {
  FH_COMPONENT(GraphicsSettingsPanel, eng::Component)
 public:
  eng::Ref<eng::GameObject> OpenRow;  // the settings panel's row that opens the screen
  eng::Ref<eng::GameObject> AaOff_Tick, AaFxaa_Tick, Aa2_Tick, Aa4_Tick;
  eng::Ref<eng::GameObject> VsyncOn_Tick, VsyncOff_Tick;
  eng::Ref<eng::ui::Slider> ScaleSlider;
  eng::Ref<eng::ui::Text> ScaleText;

  void OnEnable() override;
  void Update() override;
  void SetAntiAliasing(int samples);
  void SetResolutionScale(float percent);
  void SetVsync(bool on);
  // The ticks, the slider and its text show the current choice.
  void Refresh();

  static void Bind(eng::TypeBuilder<GraphicsSettingsPanel>& t);

 private:
  void ButtonClick();
  int shownScale_ = -1;
};

}  // namespace game
