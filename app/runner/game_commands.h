#pragma once
// Scenario commands that need the game's engine modules and services:
//   enter TRIGGER OTHER / leave TRIGGER OTHER
//       a trigger notification as the physics would deliver it, to both
//       objects' components; nothing when either collider is disabled or its
//       object inactive. Each object needs a collider.
//   drive THROTTLE STEER SECONDS
//       holds the player's driving inputs (throttle -1..1, below 0 reverses;
//       steer -1..1) for SECONDS, then lets go.
//   expect playing PATH / expect silent PATH
//       the audio player at PATH is (not) playing.
//   expect soundstart PATH [K] volume V|muted|unmuted|clip NAME|oneshot|play...
//   expect soundstart PATH count N
//       the starts of the players on PATH, with the volume and mute in force
//       at each.
//   expect event NAME / expect eventcount N NAME
//       an analytics event was logged by that name (N times).
// The whole language: docs/scenarios.md.
namespace eng {
class Engine;
}

namespace app {
class ScriptRunner;
void AddGameCommands(ScriptRunner& runner, eng::Engine& engine);
}  // namespace app
