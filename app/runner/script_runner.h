#pragma once
// Scenario scripts: one command per line, '#' starts a comment. Commands run
// between frames of the engine; `wait` and `frames` advance it. A failed
// expectation, an unknown command or a bad line stops the run with the line
// number, what was expected and what was found. The language is described in
// docs/scenarios.md.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/engine.h"

namespace app {

struct CommandResult {
  bool ok = true;
  std::string message;  // what was found, on failure
  static CommandResult Ok() { return {}; }
  static CommandResult Fail(std::string m) { return {false, std::move(m)}; }
};

class ScriptRunner;

// Whether a recording keeps the command (it acts on the game); commands that
// only look or only let frames pass are left out.
bool IsRecordedCommand(std::string_view command);

// What a command sees: the engine, the words of its line and helpers.
struct ScriptContext {
  ScriptRunner& runner;
  eng::Engine& engine;
  std::vector<std::string> words;  // words[0] is the command
  std::string rest;                // the line after the command word, verbatim
  int line = 0;

  // The line after the first `n` words (for texts that may hold spaces).
  std::string RestAfter(std::size_t n) const;
};

using CommandHandler = std::function<CommandResult(ScriptContext&)>;

// Bounds of the commands that advance the game, so no line can hang a run.
struct ScriptLimits {
  static constexpr double kMaxSeconds = 3600;        // wait, drive, brake; frames N DT in all
  static constexpr long long kMaxFrames = 216000;    // frames N (an hour at 60 a second)
  static constexpr double kMaxFrameSeconds = 60;     // DT of frames N DT
  static constexpr double kMaxTimeScale = 100;       // set timescale
  static constexpr std::size_t kMaxListSize = 10000; // set ...size N
  static constexpr std::size_t kMaxWriteBytes = 1 << 20;
};

class ScriptRunner {
 public:
  static constexpr double kFrameSeconds = 1.0 / 60.0;

  // `frame(dt)` advances the game by one frame of dt seconds (and renders, when a
  // renderer is attached).
  ScriptRunner(eng::Engine& engine, std::function<void(double dt)> frame);

  // Adds or replaces a command. Subsystems register theirs when they exist;
  // the documented commands that are not there yet answer "not available yet".
  void AddCommand(std::string name, CommandHandler handler);
  // A command that stands for a device (the keys, the mouse, a pad): a
  // recording hears what it does where that enters the game, as it hears the
  // real device, and keeps no line of it (a replay has no device to run it on).
  void AddDeviceCommand(std::string name, CommandHandler handler);
  bool HasCommand(std::string_view name) const;

  // Hooks other subsystems fill in.
  std::function<std::optional<std::string>(eng::GameObject&)> textOf;   // the text a widget shows
  std::function<bool(std::string_view)> eventLogged;                    // an analytics event by name
  std::function<int(std::string_view)> eventCount;

  // `app restart`: drops the running game as a killed process would lose it and
  // starts it again from disk; returns the new engine. Unset: `app restart` is
  // not available in this host.
  void SetRelaunch(std::function<eng::Engine&()> relaunch) { relaunch_ = std::move(relaunch); }
  bool Relaunch();

  // At most this many frames in all (0: no limit); a command that would run past
  // it fails. For fuzzing and other untrusted scripts.
  void SetFrameBudget(int64_t frames) { frameBudget_ = frames; }
  // No PASS/FAIL or echo lines on stderr (lastError() still holds the report).
  void SetQuiet(bool quiet) { quiet_ = quiet; }
  bool quiet() const { return quiet_; }

  bool RunFile(const std::filesystem::path& file);
  bool RunText(std::string_view text, std::string_view sourceName);

  // Frames of 1/60 s, or of `dt` seconds. Throws once the frame budget is spent.
  void StepFrames(int64_t n) { StepFrames(n, kFrameSeconds); }
  void StepFrames(int64_t n, double dt);
  int64_t framesRun() const { return framesRun_; }
  const std::string& lastError() const { return lastError_; }
  eng::Engine& engine() { return *engine_; }

  // PATH: "Root/Child", "@Component.Field", "@Component.Field[N]",
  // "@Component.List[N].Field", "Component#N", each optionally followed by
  // "/Name" or "/[N]".
  eng::GameObject* ResolvePath(std::string_view path, std::string* error);
  // The registered (singleton) instance of a component type, or the first active one.
  eng::Component* FindComponent(std::string_view typeName, std::string* error);
  // "Component#N", "PATH:Component" or "Component": one component.
  eng::Component* ResolveComponent(std::string_view target, std::string* error);

  // A field reference: "@Component.Field" (the registered or first active
  // instance) or "PATH:Component.Field" (the component on that object), then
  // "[N]" for a list entry, ".Field" (and "[N]") inside a record entry, and
  // ".size" for the length of the list named.
  struct FieldRef {
    eng::Component* component = nullptr;
    const eng::FieldInfo* field = nullptr;
    std::optional<std::size_t> index;
    const eng::RecordFieldInfo* sub = nullptr;  // a field of the record at `index`
    std::optional<std::size_t> subIndex;
    bool size = false;  // ".size": the length of the list named
    std::string text;   // as written

    // The kind of what the reference names (Int for a size).
    eng::FieldKind kind() const;
    // A whole list named without an entry (read as its length).
    bool wholeList() const;
  };
  std::optional<FieldRef> ResolveField(std::string_view ref, std::string* error);
  std::optional<eng::Value> ReadField(const FieldRef& f, std::string* error);
  // Sets what the reference names from the script's text (a length for ".size").
  bool WriteField(const FieldRef& f, std::string_view text, std::string* error);
  // Parses `text` as a value for the field's kind (a PATH for object fields).
  std::optional<eng::Value> ParseValueFor(eng::FieldKind kind, std::string_view text, std::string* error);
  std::optional<eng::Value> ParseArgument(eng::ValueKind kind, std::string_view text, std::string* error);
  // Seconds for the commands that advance time (0 to kMaxSeconds), as frames of 1/60 s.
  std::optional<int64_t> ParseSecondsAsFrames(std::string_view text, std::string* error);

 private:
  CommandResult Execute(ScriptContext& ctx);
  void AddBuiltins();

  eng::Engine* engine_;
  std::function<void(double)> frame_;
  std::function<eng::Engine&()> relaunch_;
  std::map<std::string, CommandHandler, std::less<>> commands_;
  std::set<std::string, std::less<>> deviceCommands_;
  int64_t framesRun_ = 0;
  int64_t frameBudget_ = 0;
  bool quiet_ = false;
  std::string lastError_;
};

// Splits on spaces and tabs.
std::vector<std::string> SplitWords(std::string_view line);

}  // namespace app
