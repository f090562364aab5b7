#pragma once
// Wiring of the whole game onto an engine: engine modules, the service
// stand-ins, component types, scenes, and the scenario commands that need them.
#include <memory>

#include "app/options.h"
#include "engine/audio/audio_backend.h"

namespace eng {
class Engine;
}

namespace app {

class ScriptRunner;

// `audio` is the mixer back end; none: the silent recording back end.
void SetUpGame(eng::Engine& engine, const Options& opt, std::unique_ptr<eng::audio::AudioBackend> audio = nullptr);
// A relaunch inside the process: drops `engine` as a killed process would lose it
// (nothing unsaved is written), resets every process-wide static through the
// reset hooks, and starts the game again from what the data folder holds, as the
// launch with these options did (their --scene asked for: the next frame loads
// it). `audio` as for SetUpGame. Returns the new engine.
eng::Engine& RelaunchGame(std::unique_ptr<eng::Engine>& engine, const Options& opt,
                          std::unique_ptr<eng::audio::AudioBackend> audio = nullptr);
// Every scenario command beyond the engine's own.
void AddScriptCommands(ScriptRunner& runner, eng::Engine& engine);
// The window (or offscreen) front end; returns the process exit status.
int RunWindowed(const Options& opt);
// `--offscreen --replay FILE`: the replay rendered (app/frontend); exit status as
// the headless replay's.
int RunReplayOffscreen(const Options& opt);

}  // namespace app
