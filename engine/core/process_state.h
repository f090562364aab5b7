#pragma once
// Process-wide state that a relaunch of the game starts afresh.
//
// Some state outlives any one engine: static flags and singleton references of
// game components, the input sources, registries of the stand-in services, the
// in-memory log. A real relaunch starts each of them at its initial value; inside
// one process, `ResetProcessState()` does the same, after the old engine is gone
// and before a new one is made (the scenario command `app restart`, the fuzz
// targets, tests that play two launches).
//
// Whoever owns such a static registers a hook beside its definition, in the same
// .cpp file (so the hook is linked in exactly when the static is):
//
//   bool GameConstants::isMainMenu_Customization = false;
//   FH_ON_PROCESS_RESET(GameConstants) { GameConstants::isMainMenu_Customization = false; }
//
// A hook puts its statics back to what the process starts with; it must not need
// an engine and must not depend on another hook having run. Hooks run in the order
// they were registered. What is not reset, on purpose: the type registry and the
// object id table (code, and ids that must never repeat within the process), and
// caches of pure data that a relaunch would make again identically (the
// synthesised sound clips).
#include <string>
#include <vector>

namespace eng {

using ResetHook = void (*)();

// Returns true so it can initialise a static; `name` is for ResetHookNames().
bool RegisterResetHook(const char* name, ResetHook hook);
// Runs every registered hook.
void ResetProcessState();
// Names of the registered hooks, in registration order (for tests and docs).
std::vector<std::string> ResetHookNames();

}  // namespace eng

#define FH_RESET_CONCAT_(a, b) a##b
#define FH_RESET_CONCAT(a, b) FH_RESET_CONCAT_(a, b)
// Defines and registers a reset hook; the braces that follow are its body.
#define FH_ON_PROCESS_RESET(tag)                                                                     \
  static void FH_RESET_CONCAT(FhProcessReset_, tag)();                                              \
  [[maybe_unused]] static const bool FH_RESET_CONCAT(fhProcessResetRegistered_, tag) =              \
      ::eng::RegisterResetHook(#tag, &FH_RESET_CONCAT(FhProcessReset_, tag));                       \
  static void FH_RESET_CONCAT(FhProcessReset_, tag)()
