/*
 * Keeps the build list and notes which scene is to be loaded next. Load only checks the request
 * and stores its index in pending_; no builder runs here, and a second valid request replaces the
 * first.
 */
#include "engine/core/scenes.h"

#include "engine/core/log.h"

namespace eng {

int Scenes::Register(std::string name, SceneBuilder builder) {
  if (BuildIndexOf(name) >= 0) {
    LogError(Cat("Scene '", name, "' is registered twice; the first one stays"));
    // The caller still gets a usable number, that of the scene already in the list.
    return BuildIndexOf(name);
  }
  entries_.push_back(Entry{std::move(name), std::move(builder)});
  return static_cast<int>(entries_.size()) - 1;
}

int Scenes::BuildIndexOf(std::string_view name) const {
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    if (entries_[i].name == name) return static_cast<int>(i);
  }
  return -1;
}

const std::string& Scenes::NameOf(int buildIndex) const {
  // Static because the function returns a reference, which must outlive the call.
  static const std::string none;
  if (buildIndex < 0 || buildIndex >= sceneCount()) return none;
  return entries_[static_cast<std::size_t>(buildIndex)].name;
}

bool Scenes::Load(std::string_view name) {
  const int index = BuildIndexOf(name);
  if (index < 0) {
    LogError(Cat("Scene '", name, "' couldn't be loaded because it is not in the build list"));
    return false;
  }
  pending_ = index;
  return true;
}

bool Scenes::Load(int buildIndex) {
  if (buildIndex < 0 || buildIndex >= sceneCount()) {
    LogError(Cat("Scene with build number ", buildIndex, " couldn't be loaded: the build list has ", sceneCount(),
                 " scenes"));
    return false;
  }
  pending_ = buildIndex;
  return true;
}

}  // namespace eng
