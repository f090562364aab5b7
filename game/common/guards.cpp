#include "game/common/guards.h"

namespace game {

eng::GameObject* SpotAt(const std::vector<eng::Ref<eng::GameObject>>& spots, int index, const char* arrayName) {
  if (spots.empty()) {
    eng::LogWarning(eng::Cat(arrayName, " has no spot for level index ", index, "; the vehicle stays where it is"));
    return nullptr;
  }
  if (index < 0) {
    // Only a damaged save holds a negative level key; the level sequencer plays
    // the first level for it.
    eng::LogWarning(eng::Cat("Level index ", index, " is negative; using the first spot of ", arrayName));
    index = 0;
  }
  if (static_cast<std::size_t>(index) >= spots.size()) {
    eng::LogWarning(eng::Cat("Level index ", index, " is past the last entry of ", arrayName, " (", spots.size(),
                             " spots); using the last spot"));
    index = static_cast<int>(spots.size()) - 1;
  }
  return spots[static_cast<std::size_t>(index)].get();
}

}  // namespace game
