#pragma once
#include "engine/core/engine.h"

namespace content {

// The splash (build number 0): title, progress bar and percentage; loads the menu.
void BuildSplashScene(eng::Engine& engine);

// The main menu (build number 1): the farm yard behind the main screen, the
// mode, level and weather screens, settings, profile, daily rewards, shop,
// the link panels, the exit confirmation and the loading screen
// (main_menu_scene.cpp).
void BuildMainMenu(eng::Engine& engine);

}  // namespace content
