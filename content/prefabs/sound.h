#pragma once
namespace eng {
class Engine;
class GameObject;
}  // namespace eng

namespace content {
// The sound service with one audio player per named effect and the four
// music tracks (menu, forest, open world, desert), clips synthesised at start.
eng::GameObject* BuildSoundManager(eng::Engine& engine);
// Ambient animal calls: four children that sound while active.
eng::GameObject* BuildAmbientSounds(eng::Engine& engine, eng::GameObject* parent);
}  // namespace content
