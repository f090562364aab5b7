#pragma once
namespace eng {
class Engine;
}

namespace content {

// Names of the scenes in the build list, in build-number order.
inline constexpr const char* kSplash = "Splash";
inline constexpr const char* kMainMenu = "MainMenu";
inline constexpr const char* kFarmingForest = "FarmingForest";
inline constexpr const char* kOpenWorld = "OpenWorldFarmingForest";
inline constexpr const char* kDesert = "DesertOpenWorldFarmingForest";
inline constexpr const char* kEngineTest = "EngineTest";
inline constexpr const char* kTestGround = "TestGround";

// Registers every scene of the game in build-list order (0 splash, 1 main
// menu, then the gameplay scenes), then the engine's test scene and the
// vehicle test ground.
void RegisterScenes(eng::Engine& engine);

}  // namespace content
