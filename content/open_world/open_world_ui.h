#pragma once
// The open world's screens: the on-foot controls (joystick, look pad, the
// "Get in" door button), the "Get out" button of the driving screen, the
// three pick panels with their buttons, the trolley hint, the zone popups and
// toasts, and the level-complete panel's ways back to roaming.
#include "content/gameplay/gameplay_ui.h"

namespace content {

struct OpenWorldUi {
  eng::GameObject* canvasPlayer = nullptr;
  eng::GameObject* enterDoor = nullptr;
  eng::GameObject* exitButton = nullptr;
  eng::GameObject* tracterSelectPanel = nullptr;  // entered by a driven vehicle
  eng::GameObject* vehiclePickPanel = nullptr;    // entered on foot
  eng::GameObject* hiluxPickPanel = nullptr;
  eng::GameObject* pickTractorPopup = nullptr;
  eng::GameObject* welcomePopup = nullptr;
  eng::GameObject* pondPopup = nullptr;
  eng::GameObject* windmillBanner = nullptr;
  eng::ui::Button* windmillSkip = nullptr;  // bound by the scene to the windmill's sequence
  eng::GameObject* fuelToast = nullptr;
  eng::GameObject* marketToast = nullptr;
  eng::GameObject* fedToast = nullptr;
  eng::GameObject* unloadToast = nullptr;
  eng::GameObject* hitchToast = nullptr;
};

OpenWorldUi BuildOpenWorldUi(eng::Engine& engine, game::GameManager* gm, const GameplayUi& core);

// Hides its object `seconds` after it was shown.
class ToastTimer : public eng::Component {
  FH_COMPONENT(ToastTimer, eng::Component)
 public:
  float seconds = 4.f;
  void OnEnable() override;
  void Update() override;

 private:
  float shown_ = 0.f;
};

}  // namespace content
