#include "game/common/guards.h"

namespace game {

eng::GameObject* SpotAt(const std::vector<eng::Ref<eng::GameObject>>& spots, int index, const char* arrayName) {
  if (spots.empty() || index < 0) {
    eng::LogWarning(eng::Cat(arrayName, " has no spot for level index ", index, "; the vehicle stays where it is"));
    return nullptr;
  }
  if (static_cast<std::size_t>(index) >= spots.size()) {
    eng::LogWarning(eng::Cat("Level index ", index, " is past the last entry of ", arrayName, " (", spots.size(),
                             " spots); using the last spot"));
    index = static_cast<int>(spots.size()) - 1;
  }
  return spots[static_cast<std::size_t>(index)].get();
}

}  // namespace game
