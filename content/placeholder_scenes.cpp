#include "content/placeholder_scenes.h"

#include "engine/core/engine.h"

namespace content {

void BuildPlaceholderScene(eng::Engine& engine, const char* name) {
  eng::GameObject* root = engine.CreateObject("Placeholder");
  root->SetTag("Placeholder");
  eng::LogWarning(eng::Cat("Scene '", name, "' is a placeholder in this build"));
}

}  // namespace content
