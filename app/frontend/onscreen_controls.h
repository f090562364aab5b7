#pragma once
// The on-screen pedals and steering out of the way while a pad drives: the
// canvas that holds the vehicle package's on-screen controls (the HUD's
// "RCCCanvas") is switched off, which hides them from drawing and from the
// pointer alike, and switched back on when touch or the mouse is used. The game
// never touches that canvas component (it shows and hides the controls' own
// objects), so the two do not fight; scenes loaded meanwhile are covered too.
#include <vector>

#include "engine/core/engine.h"
#include "engine/ui/widgets.h"

namespace app::frontend {

class OnScreenControls {
 public:
  explicit OnScreenControls(eng::Engine& engine) : engine_(engine) {}
  // Cheap when nothing changed (no scene load, same wish).
  void SetHidden(bool hidden);
  bool hidden() const { return hidden_; }

 private:
  void Restore();

  eng::Engine& engine_;
  bool hidden_ = false;
  int sceneLoad_ = -1;
  std::vector<eng::Ref<eng::ui::Canvas>> switchedOff_;
};

}  // namespace app::frontend
