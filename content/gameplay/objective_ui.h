#pragma once
// The gameplay screen's objective card (typed message, OK button), the extra
// HUD buttons the tutorial walks through, the pointing hands, and the
// tutorial's order of the gameplay buttons.
#include <vector>

#include "content/gameplay/gameplay_ui.h"
#include "engine/core/engine.h"
#include "engine/ui/widgets.h"

namespace game {
class GameManager;
}

namespace content {

// The order of GameManager's AllGamePlayButtons (and of its hands), which the
// tutorial steps index: 0 hint, 1 controls, 2 next car, 3 throttle, then the
// rest; 13 to 15 (brake and the two steering sets) come back with step 3.
enum TutorialButton {
  kHintSlot = 0,
  kControlsSlot = 1,
  kNextCarSlot = 2,
  kGasSlot = 3,
  kPauseSlot = 4,
  kResetSlot = 5,
  kHornSlot = 6,
  kPaintSlot = 7,
  kCoinsSlot = 8,
  kLevelBannerSlot = 9,
  kTimerSlot = 10,
  kReverseSlot = 11,
  kObjectiveSlot = 12,
  kBrakeSlot = 13,
  kSteerButtonsSlot = 14,
  kSteeringWheelSlot = 15,
  kTutorialButtonCount = 16,
};

struct ObjectiveUi {
  eng::GameObject* panel = nullptr;
  eng::ui::Text* description = nullptr;
  eng::GameObject* okButton = nullptr;
  eng::ui::Button* nextCarButton = nullptr;
  std::vector<eng::GameObject*> buttons;  // in TutorialButton order
  std::vector<eng::GameObject*> hands;    // hand i points at buttons[i]
};

// Adds the card, buttons and hands to the canvases of `ui` and binds them to `gm`.
ObjectiveUi BuildObjectiveUi(eng::Engine& engine, game::GameManager* gm, const GameplayUi& ui);

// Bobs a tutorial hand towards what it points at (the way its sprite is turned).
class PointingHand : public eng::Component {
  FH_COMPONENT(PointingHand, eng::Component)
 public:
  float reach = 14.f;   // reference pixels
  float period = 0.9f;  // seconds, real time: the hand keeps moving while paused
  void OnEnable() override;
  void Update() override;

 private:
  eng::Vec2 base_{0.f};
  bool haveBase_ = false;
  float phase_ = 0.f;
};

}  // namespace content
