#pragma once
// The gameplay screen: HUD (timer, level banner, coin counter, pause, reset,
// horn, hint), the driving controls canvas, the side panels, and the result,
// pause and loading panels. Buttons are bound to the controller's operations.
#include <vector>

#include "engine/core/engine.h"
#include "engine/ui/widgets.h"

namespace game {
class GameManager;
}

namespace content {

struct GameplayUi {
  eng::GameObject* generalCanvas = nullptr;  // the HUD's canvas
  eng::GameObject* rccCanvasParent = nullptr;
  eng::GameObject* rccCanvas = nullptr;
  eng::GameObject* timer = nullptr;
  eng::ui::Text* timerText = nullptr;
  eng::GameObject* levelBanner = nullptr;
  eng::ui::Text* levelNumber = nullptr;
  std::vector<eng::ui::Text*> coinTexts;
  eng::GameObject* coinIcon = nullptr;  // the HUD counter's coin, where won coins fly
  eng::GameObject* pausePanel = nullptr;
  eng::GameObject* levelComplete = nullptr;
  eng::GameObject* levelFail = nullptr;
  eng::GameObject* loadingPanel = nullptr;
  eng::GameObject* fade = nullptr;
  eng::GameObject* fadeIn = nullptr;
  eng::ui::Slider* volumeSlider = nullptr;
  eng::GameObject* hintBG = nullptr;
  eng::ui::Text* hintText = nullptr;
  eng::GameObject* controlsBG = nullptr;
  eng::GameObject* customizationBG = nullptr;
  eng::GameObject* weatherBG = nullptr;
  eng::GameObject* notEnoughCoins = nullptr;
  eng::GameObject* panelsCanvas = nullptr;
  eng::GameObject* coinCounter = nullptr;
  // The HUD's buttons and the driving controls, for the tutorial's list.
  eng::GameObject* pauseButton = nullptr;
  eng::GameObject* resetButton = nullptr;
  eng::GameObject* hornButton = nullptr;
  eng::GameObject* hintButton = nullptr;
  eng::GameObject* controlsButton = nullptr;
  eng::GameObject* gas = nullptr;
  eng::GameObject* brake = nullptr;
  eng::GameObject* reverse = nullptr;
  // Full-screen holders of the two steering sets: the tutorial shows or hides
  // a holder, the control setting picks the set inside.
  eng::GameObject* steerButtonsSlot = nullptr;
  eng::GameObject* steeringWheelSlot = nullptr;
};

// Builds every canvas and binds the buttons to `gm`.
GameplayUi BuildGameplayUi(eng::Engine& engine, game::GameManager* gm);

// A loading panel's bar fills over `seconds` of game time while it is shown.
class LoadingBar : public eng::Component {
  FH_COMPONENT(LoadingBar, eng::Component)
 public:
  eng::Ref<eng::ui::Image> fill;
  eng::Ref<eng::ui::Text> percent;
  float seconds = 10.f;
  void OnEnable() override;
  void Update() override;

 private:
  float elapsed_ = 0.f;
};

}  // namespace content
