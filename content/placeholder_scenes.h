#pragma once
namespace eng {
class Engine;
}
namespace content {
// Stand-in scenes for parts of the game that are not built yet; each says so.
void BuildPlaceholderScene(eng::Engine& engine, const char* name);
}  // namespace content
