#pragma once
// Scenario scripts: one command per line, '#' starts a comment. Commands run
// between frames of the engine; `wait` and `frames` advance it. A failed
// expectation, an unknown command or a bad line stops the run with the
// line number, what was expected and what was found.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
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

class ScriptRunner {
 public:
  // `frame` advances the game by one frame of 1/60 s (and renders, when a
  // renderer is attached).
  ScriptRunner(eng::Engine& engine, std::function<void()> frame);

  // Adds or replaces a command. Subsystems register theirs when they exist;
  // the documented commands that are not there yet answer "not available yet".
  void AddCommand(std::string name, CommandHandler handler);
  bool HasCommand(std::string_view name) const;

  // Hooks other subsystems fill in.
  std::function<std::optional<std::string>(eng::GameObject&)> textOf;   // the text a widget shows
  std::function<bool(std::string_view)> eventLogged;                    // an analytics event by name
  std::function<int(std::string_view)> eventCount;

  bool RunFile(const std::filesystem::path& file);
  bool RunText(std::string_view text, std::string_view sourceName);

  void StepFrames(int64_t n);
  int64_t framesRun() const { return framesRun_; }
  const std::string& lastError() const { return lastError_; }

  // PATH: "Root/Child", "@Component.Field", "@Component.Field[N]",
  // "Component#N", each optionally followed by "/Name" or "/[N]".
  eng::GameObject* ResolvePath(std::string_view path, std::string* error);
  // The registered (singleton) instance of a component type, or the first active one.
  eng::Component* FindComponent(std::string_view typeName, std::string* error);
  // "@Component.Field" or "@Component.Field[N]": the component, field and index.
  struct FieldRef {
    eng::Component* component = nullptr;
    const eng::FieldInfo* field = nullptr;
    std::optional<std::size_t> index;
  };
  std::optional<FieldRef> ResolveField(std::string_view ref, std::string* error);
  std::optional<eng::Value> ReadField(const FieldRef& f, std::string* error);
  // Parses `text` as a value for the field's kind (a PATH for object fields).
  std::optional<eng::Value> ParseValueFor(eng::FieldKind kind, std::string_view text, std::string* error);
  std::optional<eng::Value> ParseArgument(eng::ValueKind kind, std::string_view text, std::string* error);

 private:
  CommandResult Execute(ScriptContext& ctx);
  void AddBuiltins();

  eng::Engine& engine_;
  std::function<void()> frame_;
  std::map<std::string, CommandHandler, std::less<>> commands_;
  int64_t framesRun_ = 0;
  std::string lastError_;
};

// Splits on spaces and tabs.
std::vector<std::string> SplitWords(std::string_view line);

}  // namespace app
