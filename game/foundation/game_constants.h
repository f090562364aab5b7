#pragma once

namespace game {

// Cross-scene flag kept in memory for the run (not saved).
class GameConstants {
 public:
  // True while the player customises the vehicle from the main menu.
  static bool isMainMenu_Customization;
};

}  // namespace game
