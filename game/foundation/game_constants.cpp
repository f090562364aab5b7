/*
 * Holds the flag's starting value and restores it on a process reset.
 */
#include "game/foundation/game_constants.h"
#include "engine/core/process_state.h"

namespace game {
bool GameConstants::isMainMenu_Customization = false;
FH_ON_PROCESS_RESET(GameConstants) { GameConstants::isMainMenu_Customization = false; }
}
