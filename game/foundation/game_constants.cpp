#include "game/foundation/game_constants.h"

namespace game {
bool GameConstants::isMainMenu_Customization = false;
}
