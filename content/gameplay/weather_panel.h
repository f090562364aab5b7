#pragma once
// The weather side panel of the gameplay screen and the HUD button that opens
// it: each weather for a rewarded video or for 500 coins.
#include "content/gameplay/gameplay_ui.h"

namespace content {

// Fills `ui.weatherBG` and adds the HUD's weather button, bound to `gm`;
// returns the button's object (null without a HUD).
eng::GameObject* BuildWeatherPanel(GameplayUi& ui, game::GameManager* gm);

}  // namespace content
