// The scenario commands that need nothing but the engine core.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>

#include "app/runner/numbers.h"
#include "app/runner/script_runner.h"
#include "engine/core/type_builder.h"

namespace app {
namespace {

using eng::Cat;

// The count n includes the command's own words, so `expect pref KEY VALUE` asks for 4. Handlers
// call this before they index ctx.words; optional words beyond n need a size check of their own.
CommandResult NeedWords(const ScriptContext& ctx, std::size_t n, const char* usage) {
  if (ctx.words.size() < n) return CommandResult::Fail(Cat("usage: ", usage));
  return CommandResult::Ok();
}

// The tolerance is absolute: 0.5 and 0.50005 match, 0.5 and 0.501 do not. From 1024 upwards
// neighbouring floats lie further apart than this, so there only identical values match. NaN
// matches nothing.
bool NearlyEqual(float a, float b) { return std::fabs(a - b) <= 1e-4f; }

// Compares what a field reference names with the script's text for its kind
// (a whole list or a .size compares as a length).
CommandResult CompareField(ScriptRunner& r, const ScriptRunner::FieldRef& f, const std::string& expectedText) {
  std::string error;
  auto actual = r.ReadField(f, &error);
  if (!actual) return CommandResult::Fail(error);
  // Lengths are handled before the field's kind is looked at, because the expected text is then a
  // count and not an element. For a list of three, `3` passes and anything else reports the length
  // found.
  if (f.size || f.wholeList()) {
    auto want = r.ParseArgument(eng::ValueKind::Int, expectedText, &error);
    if (!want) return CommandResult::Fail(error);
    if (actual->AsInt() != want->AsInt()) return CommandResult::Fail(Cat("found a list of ", actual->AsInt()));
    return CommandResult::Ok();
  }
  auto want = r.ParseValueFor(f.kind(), expectedText, &error);
  if (!want) return CommandResult::Fail(error);
  bool same = false;
  // Floats get a tolerance since the script's decimal text rarely hits the stored value exactly.
  // Objects are compared by identity, and the remaining kinds by plain equality.
  switch (f.kind()) {
    case eng::FieldKind::Float: same = NearlyEqual(actual->AsFloat(), want->AsFloat()); break;
    case eng::FieldKind::Object:
      same = eng::CastObject<eng::GameObject>(actual->AsLiveObject()) ==
             eng::CastObject<eng::GameObject>(want->AsLiveObject());
      break;
    default: same = *actual == *want; break;
  }
  if (!same) return CommandResult::Fail(Cat("found ", actual->ToString()));
  return CommandResult::Ok();
}

// A leading '@' or a colon anywhere marks a field reference. The plain `set` and `expect` commands
// use this to tell a field from a mistyped subcommand.
bool IsFieldRef(std::string_view word) { return !word.empty() && (word.front() == '@' || word.find(':') != std::string_view::npos); }

// The type is part of the text, so a failure distinguishes 1 (int), 1 (float) and "1" (string).
std::string PrefToString(const eng::PrefValue& v) {
  if (auto* i = std::get_if<int32_t>(&v)) return Cat(*i, " (int)");
  if (auto* f = std::get_if<float>(&v)) return Cat(*f, " (float)");
  return Cat("\"", std::get<std::string>(v), "\" (string)");
}

// Compares what a store holds under a key with the script's VALUE ("absent"
// for no key); `where` names the store in the failure.
CommandResult ComparePref(ScriptRunner& runner, const std::optional<eng::PrefValue>& stored, const std::string& value,
                          const char* where) {
  // The word is reserved for a missing key, and is tested before the stored type matters.
  if (value == "absent") {
    if (stored) return CommandResult::Fail(Cat(where, " holds ", PrefToString(*stored)));
    return CommandResult::Ok();
  }
  if (!stored) return CommandResult::Fail(Cat(where, " does not hold the key"));
  std::string error;
  bool same = false;
  // The stored type decides how the script's text is read, so `5` matches an int 5, a float 5 or
  // the string "5"; a differing type alone is no failure. Text that does not parse for the type
  // counts as a mismatch, and the failure shows what is stored.
  if (auto* i = std::get_if<int32_t>(&*stored)) {
    auto v = runner.ParseArgument(eng::ValueKind::Int, value, &error);
    same = v && v->AsInt() == *i;
  } else if (auto* f = std::get_if<float>(&*stored)) {
    auto v = runner.ParseArgument(eng::ValueKind::Float, value, &error);
    same = v && NearlyEqual(v->AsFloat(), *f);
  } else {
    same = std::get<std::string>(*stored) == value;
  }
  if (!same) return CommandResult::Fail(Cat(where, " holds ", PrefToString(*stored)));
  return CommandResult::Ok();
}

// `expect log [LEVEL] TEXT`: an optional level word before the text. A level
// word alone is the text itself.
struct LogQuery {
  // Empty means that lines of every level count.
  std::optional<eng::LogLevel> level;
  std::string text;
};

// Here `at` is the index of the word where the optional level may stand. For `expect log error
// disk full` it is 2: word 2 sets the level and the text is "disk full". For `expect log disk
// full` there is no level and the text starts at word 2 itself.
LogQuery ParseLogQuery(const ScriptContext& ctx, std::size_t at) {
  LogQuery q;
  // A level word needs another word after it; otherwise `expect log error` could not search for
  // "error".
  if (ctx.words.size() > at + 1) {
    const std::string& w = ctx.words[at];
    if (w == "info") q.level = eng::LogLevel::Info;
    if (w == "warning") q.level = eng::LogLevel::Warning;
    if (w == "error") q.level = eng::LogLevel::Error;
  }
  // RestAfter takes the index of the last word to skip, hence one less when word `at` belongs to
  // the text.
  q.text = ctx.RestAfter(q.level ? at : at - 1);
  return q;
}

// Counts lines, not occurrences: a line holding the text twice counts once. The search is a
// case-sensitive substring match over the lines the log holds at that moment, so earlier output of
// the same run counts too.
int CountLogLines(const LogQuery& q) {
  int n = 0;
  for (const eng::LogLine& l : eng::log::Lines()) {
    if (q.level && l.level != *q.level) continue;
    if (l.text.find(q.text) != std::string::npos) ++n;
  }
  return n;
}

const char* LevelName(eng::LogLevel l) {
  switch (l) {
    case eng::LogLevel::Info: return "info";
    case eng::LogLevel::Warning: return "warning";
    case eng::LogLevel::Error: return "error";
    // Off is not a level a query can ask for; it leaves the switch for the fallback name below.
    case eng::LogLevel::Off: break;
  }
  return "off";
}

// What the log holds of a text at other levels, for a failed level check.
std::string OtherLevels(const LogQuery& q) {
  std::string found;
  for (const eng::LogLine& l : eng::log::Lines()) {
    // The text built so far doubles as the record of levels already named, so each appears once.
    // This works because the lead-in words contain none of the level names.
    if (l.text.find(q.text) != std::string::npos && found.find(LevelName(l.level)) == std::string::npos) {
      found += found.empty() ? " (it was logged at " : ", ";
      found += LevelName(l.level);
    }
  }
  return found.empty() ? found : found + ")";
}

// A file the script names inside the data folder: a relative path of plain names
// (no "..", ".", empty or absolute parts), so a script cannot write elsewhere.
std::optional<std::filesystem::path> DataFile(eng::Engine& engine, std::string_view name, std::string* error) {
  // Without a data folder the result would be a path relative to the working directory, so the
  // name is refused first.
  if (engine.dataDir().empty()) {
    *error = "this run has no data folder";
    return std::nullopt;
  }
  if (name.empty() || name.size() > 255 || name.front() == '/') {
    *error = Cat("'", Printable(name), "' is not a file name inside the data folder");
    return std::nullopt;
  }
  // The path is put together from checked parts; the script's string is not appended as it stands.
  std::filesystem::path rel;
  std::size_t start = 0;
  // The test is `<=` so that a trailing slash gives one more, empty part. For "saves/" the second
  // round starts at 6, equal to the size, and is refused. For "a/b" the parts are "a" and "b",
  // then start is 4, past the size of 3, and the loop ends.
  while (start <= name.size()) {
    std::size_t slash = name.find('/', start);
    if (slash == std::string_view::npos) slash = name.size();
    const std::string_view part = name.substr(start, slash - start);
    if (part.empty() || part == "." || part == "..") {
      *error = Cat("'", Printable(name), "' is not a file name inside the data folder (no empty, '.' or '..' parts)");
      return std::nullopt;
    }
    rel /= std::string(part);
    start = slash + 1;
  }
  return engine.dataDir() / rel;
}

// Smallest angle between two headings, in degrees.
double AngleBetween(double a, double b) {
  // Full turns drop out first, then the longer way round is turned into the shorter. For 350 and
  // 10 the difference is 340, which gives 20; for -90 and 270 it is 360, which gives 0. The result
  // lies between 0 and 180.
  double d = std::fmod(std::fabs(a - b), 360.0);
  return d > 180.0 ? 360.0 - d : d;
}

}  // namespace

// Registers the handlers with the runner. Most check the word count, resolve or parse their
// arguments, and then act or compare, returning the first failure as text for the script's author.
// Names of two words, such as `expect pref`, are commands of their own; plain `set` and `expect`
// accept nothing but field references. Handlers stay registered after this function returns, so
// they capture only by value.
void ScriptRunner::AddBuiltins() {
  AddCommand("load", [](ScriptContext& ctx) {
    if (auto u = NeedWords(ctx, 2, "load SCENE"); !u.ok) return u;
    const std::string& scene = ctx.words[1];
    bool ok;
    // A word that looks like a whole number is a build number, not a name: `load 2` asks for the
    // scene with build number 2. The upper bound keeps the cast to int below in range.
    if (LooksWhole(scene)) {
      std::string error;
      auto number = ParseWhole(scene, 0, INT32_MAX, &error);
      if (!number) return CommandResult::Fail(Cat("build number ", error));
      ok = ctx.engine.scenes().Load(static_cast<int>(*number));
    } else {
      ok = ctx.engine.scenes().Load(scene);
    }
    if (!ok) return CommandResult::Fail(Cat("no scene '", scene, "' in the build list"));
    // Load only requests the scene; the change shows in the load count during a later frame. The
    // count is read before stepping, and up to ten frames run until it differs. Comparing counts
    // instead of names also lets a script reload the scene it is in.
    const int before = ctx.engine.scenes().loadCount();
    for (int i = 0; i < 10 && ctx.engine.scenes().loadCount() == before; ++i) ctx.runner.StepFrames(1);
    if (ctx.engine.scenes().loadCount() == before) return CommandResult::Fail("the scene did not load");
    // A scene that did load still fails the command when its event bindings are broken, so the
    // script stops near the cause.
    if (ctx.engine.sceneProblems() > 0) {
      return CommandResult::Fail(Cat("scene '", scene, "' has ", ctx.engine.sceneProblems(),
                                     " broken event bindings (see the error log lines above)"));
    }
    return CommandResult::Ok();
  });

  AddCommand("wait", [](ScriptContext& ctx) {
    if (auto u = NeedWords(ctx, 2, "wait SECONDS"); !u.ok) return u;
    std::string error;
    // Waiting is counted in whole frames, so the same script steps the same number of frames on a
    // slow or a fast machine.
    auto frames = ctx.runner.ParseSecondsAsFrames(ctx.words[1], &error);
    if (!frames) return CommandResult::Fail(Cat("seconds: ", error));
    ctx.runner.StepFrames(*frames);
    return CommandResult::Ok();
  });

  // wait until active|inactive PATH [MAX_SECONDS]: frame by frame, for what the
  // game shows after a delay of its own (a card that types in, a panel on a timer).
  AddCommand("wait until", [](ScriptContext& ctx) {
    if (auto u = NeedWords(ctx, 4, "wait until active|inactive PATH [MAX_SECONDS]"); !u.ok) return u;
    const std::string& state = ctx.words[2];
    if (state != "active" && state != "inactive") {
      return CommandResult::Fail(Cat("wait until: '", state, "' is neither active nor inactive"));
    }
    const bool wantActive = state == "active";
    // The default is 1800 frames, which is 30 seconds at 60 frames a second.
    int budget = 30 * 60;
    if (ctx.words.size() >= 5) {
      std::string error;
      auto frames = ctx.runner.ParseSecondsAsFrames(ctx.words[4], &error);
      if (!frames) return CommandResult::Fail(Cat("seconds: ", error));
      // The frame count is a 64-bit number; the cap at 2 to the power 30 keeps it within an int.
      budget = static_cast<int>(std::min<int64_t>(*frames, 1 << 30));
    }
    // The state is checked before a frame is stepped, so a condition that already holds passes
    // without any time going by. A budget of 30 allows 30 steps and 31 checks, the last one after
    // the final step.
    for (int i = 0;; ++i) {
      std::string error;
      // The path is resolved anew each round, since the frame just stepped may have created or
      // destroyed the object and a kept pointer could be stale.
      eng::GameObject* go = ctx.runner.ResolvePath(ctx.words[3], &error);
      // A missing object counts as inactive: it may come with a later scene.
      const bool active = go && go->activeInHierarchy();
      if (active == wantActive) return CommandResult::Ok();
      if (i >= budget) {
        return CommandResult::Fail(Cat(ctx.words[3], " is still ", active ? "active" : "inactive", " after ",
                                       budget / 60.0, " s", go ? "" : Cat(" (", error, ")")));
      }
      ctx.runner.StepFrames(1);
    }
  });

  // frames N [DT]: N frames of 1/60 s, or of DT seconds each (a long frame is
  // a hitch: the engine clamps the scaled time of one frame to its maximum step).
  AddCommand("frames", [](ScriptContext& ctx) {
    if (auto u = NeedWords(ctx, 2, "frames N [SECONDS_EACH]"); !u.ok) return u;
    std::string error;
    auto n = ParseWhole(ctx.words[1], 0, ScriptLimits::kMaxFrames, &error);
    if (!n) return CommandResult::Fail(Cat("frame count ", error));
    double dt = ScriptRunner::kFrameSeconds;
    if (ctx.words.size() >= 3) {
      auto d = ParseDecimal(ctx.words[2], 0, ScriptLimits::kMaxFrameSeconds, &error);
      if (!d) return CommandResult::Fail(Cat("frame length ", error));
      // Each number can be within its own limit while their product is too long a run, so the
      // total is checked as well. The product is formed in double, where a large frame count
      // cannot overflow.
      if (static_cast<double>(*n) * *d > ScriptLimits::kMaxSeconds) {
        return CommandResult::Fail(Cat(*n, " frames of ", *d, " s are more than ", ScriptLimits::kMaxSeconds,
                                       " s in all"));
      }
      dt = *d;
    }
    ctx.runner.StepFrames(*n, dt);
    return CommandResult::Ok();
  });

  AddCommand("echo", [](ScriptContext& ctx) {
    // Goes to stderr, tagged with the script's line number; a quiet runner prints nothing but the
    // command still succeeds.
    if (!ctx.runner.quiet()) std::fprintf(stderr, "[script:%d] %s\n", ctx.line, Printable(ctx.rest).c_str());
    return CommandResult::Ok();
  });

  AddCommand("call", [](ScriptContext& ctx) {
    if (auto u = NeedWords(ctx, 2, "call COMPONENT.OPERATION [ARG]"); !u.ok) return u;
    const std::string& target = ctx.words[1];
    // Splits at the last dot, so dots in the component part survive: "a.b.Run" gives "a.b" and
    // "Run".
    const std::size_t dot = target.rfind('.');
    if (dot == std::string::npos) return CommandResult::Fail("usage: call COMPONENT.OPERATION [ARG]");
    const std::string typeName = target.substr(0, dot);
    const std::string opName = target.substr(dot + 1);
    std::string error;
    eng::Component* c = ctx.runner.ResolveComponent(typeName, &error);
    if (!c) return CommandResult::Fail(error);
    const eng::OperationInfo* op = c->type().FindOperation(opName);
    if (!op) return CommandResult::Fail(Cat(c->type().name(), " has no operation '", opName, "'"));
    const std::string argText = ctx.RestAfter(1);
    // Both mismatches are refused by name before parsing: text for an operation that takes none,
    // and no text for one that needs it. An operation without an argument still passes through
    // ParseArgument below, with empty text.
    if (op->argument == eng::ValueKind::None && !argText.empty()) {
      return CommandResult::Fail(Cat(opName, " takes no argument"));
    }
    if (op->argument != eng::ValueKind::None && argText.empty()) {
      return CommandResult::Fail(Cat(opName, " needs a ", eng::ToString(op->argument), " argument"));
    }
    auto arg = ctx.runner.ParseArgument(op->argument, argText, &error);
    if (!arg) return CommandResult::Fail(error);
    // The command reports success once the call has been made and does not look at what the
    // operation did. A script checks the effect with an `expect` line.
    ctx.engine.Guarded(c, opName.c_str(), [&] { op->call(*c, *arg); });
    return CommandResult::Ok();
  });

  AddCommand("set", [](ScriptContext& ctx) {
    if (auto u = NeedWords(ctx, 3, "set @COMPONENT.FIELD VALUE / set PATH:COMPONENT.FIELD VALUE"); !u.ok) return u;
    if (!IsFieldRef(ctx.words[1])) return CommandResult::Fail(Cat("unknown setting '", ctx.words[1], "'"));
    std::string error;
    auto f = ctx.runner.ResolveField(ctx.words[1], &error);
    if (!f) return CommandResult::Fail(error);
    // The value is the whole rest of the line, not one word, so text with spaces reaches the field
    // complete.
    if (!ctx.runner.WriteField(*f, ctx.RestAfter(1), &error)) return CommandResult::Fail(error);
    return CommandResult::Ok();
  });

  AddCommand("expect", [](ScriptContext& ctx) {
    if (auto u = NeedWords(ctx, 3, "expect @COMPONENT.FIELD VALUE / expect PATH:COMPONENT.FIELD VALUE"); !u.ok) return u;
    // Catches a misspelt subcommand such as `expect pfre KEY 1`, which would otherwise be reported
    // as a field that cannot be resolved.
    if (!IsFieldRef(ctx.words[1])) return CommandResult::Fail(Cat("unknown expectation '", ctx.words[1], "'"));
    std::string error;
    auto f = ctx.runner.ResolveField(ctx.words[1], &error);
    if (!f) return CommandResult::Fail(error);
    return CompareField(ctx.runner, *f, ctx.RestAfter(1));
  });

  AddCommand("expect between", [](ScriptContext& ctx) {
    if (auto u = NeedWords(ctx, 5, "expect between @COMPONENT.FIELD MIN MAX"); !u.ok) return u;
    std::string error;
    auto f = ctx.runner.ResolveField(ctx.words[2], &error);
    if (!f) return CommandResult::Fail(error);
    auto v = ctx.runner.ReadField(*f, &error);
    auto lo = ctx.runner.ParseArgument(eng::ValueKind::Float, ctx.words[3], &error);
    auto hi = ctx.runner.ParseArgument(eng::ValueKind::Float, ctx.words[4], &error);
    if (!v || !lo || !hi) return CommandResult::Fail(error);
    // AsFloat reports through this flag whether the value can be read as a number; a text field,
    // for instance, has no range to be in.
    bool ok = false;
    const float x = v->AsFloat(&ok);
    if (!ok) return CommandResult::Fail(Cat(ctx.words[2], " is not a number"));
    // Both ends belong to the range, so 5 passes for `5 10`. No tolerance is added here, unlike in
    // the plain `expect`.
    if (x < lo->AsFloat() || x > hi->AsFloat()) return CommandResult::Fail(Cat("found ", x));
    return CommandResult::Ok();
  });

  AddCommand("expect near", [](ScriptContext& ctx) {
    if (auto u = NeedWords(ctx, 5, "expect near PATH OTHER DISTANCE"); !u.ok) return u;
    std::string error;
    eng::GameObject* a = ctx.runner.ResolvePath(ctx.words[2], &error);
    if (!a) return CommandResult::Fail(error);
    eng::GameObject* b = ctx.runner.ResolvePath(ctx.words[3], &error);
    if (!b) return CommandResult::Fail(error);
    auto d = ctx.runner.ParseArgument(eng::ValueKind::Float, ctx.words[4], &error);
    if (!d) return CommandResult::Fail(error);
    // The straight-line distance, with height included. Objects at (0, 0, 0) and (3, 4, 0) are 5
    // apart, which passes for a DISTANCE of 5 and fails for 4.9.
    const float dist = glm::length(a->transform().position() - b->transform().position());
    if (dist > d->AsFloat()) return CommandResult::Fail(Cat("they are ", dist, " m apart"));
    return CommandResult::Ok();
  });

  AddCommand("set pref", [](ScriptContext& ctx) {
    if (auto u = NeedWords(ctx, 5, "set pref int|float|string KEY VALUE"); !u.ok) return u;
    // The script has to name the type, because the store keeps typed values and the text `1` could
    // be any of the three.
    const std::string& type = ctx.words[2];
    const std::string& key = ctx.words[3];
    const std::string value = ctx.RestAfter(3);
    std::string error;
    auto& prefs = ctx.engine.prefs();
    if (type == "int") {
      auto v = ctx.runner.ParseArgument(eng::ValueKind::Int, value, &error);
      if (!v) return CommandResult::Fail(error);
      prefs.SetInt(key, v->AsInt());
    } else if (type == "float") {
      auto v = ctx.runner.ParseArgument(eng::ValueKind::Float, value, &error);
      if (!v) return CommandResult::Fail(error);
      prefs.SetFloat(key, v->AsFloat());
    } else if (type == "string") {
      prefs.SetString(key, value);
    } else {
      return CommandResult::Fail(Cat("unknown preference type '", type, "' (int, float or string)"));
    }
    return CommandResult::Ok();
  });

  AddCommand("expect pref", [](ScriptContext& ctx) {
    if (auto u = NeedWords(ctx, 4, "expect pref KEY VALUE"); !u.ok) return u;
    // Reads the running engine's store in memory, which may be ahead of the file that `expect
    // saved` reads.
    return ComparePref(ctx.runner, ctx.engine.prefs().Get(ctx.words[2]), ctx.RestAfter(2), "the store");
  });

  // Makes the handlers for both commands. The flag is captured by value since the inner function
  // is kept by the runner after this one has returned.
  const auto activeCheck = [](bool wantActive) {
    return [wantActive](ScriptContext& ctx) {
      if (auto u = NeedWords(ctx, 3, wantActive ? "expect active PATH" : "expect inactive PATH"); !u.ok) return u;
      std::string error;
      eng::GameObject* go = ctx.runner.ResolvePath(ctx.words[2], &error);
      // A path that leads nowhere fails in both directions. `expect inactive` thus demands an
      // object that exists, whereas `wait until inactive` accepts a missing one.
      if (!go) return CommandResult::Fail(error);
      if (go->activeInHierarchy() != wantActive) {
        // The two flags differ when the object itself is switched on but something above it is
        // not, and the message then points to the parent.
        return CommandResult::Fail(Cat("it is ", go->activeInHierarchy() ? "active" : "inactive",
                                       go->activeSelf() != go->activeInHierarchy() ? " (a parent is inactive)" : ""));
      }
      return CommandResult::Ok();
    };
  };
  AddCommand("expect active", activeCheck(true));
  AddCommand("expect inactive", activeCheck(false));

  AddCommand("expect text", [](ScriptContext& ctx) {
    if (auto u = NeedWords(ctx, 3, "expect text PATH TEXT"); !u.ok) return u;
    // textOf is a hook that the runner's owner fills in. While it is empty the command fails
    // instead of passing unchecked.
    if (!ctx.runner.textOf) return CommandResult::Fail("'expect text' is not available yet in this build");
    std::string error;
    eng::GameObject* go = ctx.runner.ResolvePath(ctx.words[2], &error);
    if (!go) return CommandResult::Fail(error);
    // An empty result means the object has no text widget, which is reported apart from a widget
    // showing the wrong text.
    auto shown = ctx.runner.textOf(*go);
    if (!shown) return CommandResult::Fail(Cat("'", go->name(), "' has no text widget"));
    const std::string want = ctx.RestAfter(2);
    if (*shown != want) return CommandResult::Fail(Cat("it shows \"", *shown, "\""));
    return CommandResult::Ok();
  });

  AddCommand("expect log", [](ScriptContext& ctx) {
    if (auto u = NeedWords(ctx, 3, "expect log [info|warning|error] TEXT"); !u.ok) return u;
    const LogQuery q = ParseLogQuery(ctx, 2);
    if (CountLogLines(q) == 0) {
      // With a level given, the text may still be in the log at another one, so the message names
      // the levels where it was found.
      if (q.level) return CommandResult::Fail(Cat("no ", LevelName(*q.level), " line so far contains it", OtherLevels(q)));
      return CommandResult::Fail("no log line so far contains it");
    }
    return CommandResult::Ok();
  });

  AddCommand("expect nolog", [](ScriptContext& ctx) {
    if (auto u = NeedWords(ctx, 3, "expect nolog [info|warning|error] TEXT"); !u.ok) return u;
    // Covers the log so far, not just the lines since the last command, so a match from before
    // this point fails it.
    if (int n = CountLogLines(ParseLogQuery(ctx, 2)); n > 0) return CommandResult::Fail(Cat(n, " log lines contain it"));
    return CommandResult::Ok();
  });

  AddCommand("expect logcount", [](ScriptContext& ctx) {
    if (auto u = NeedWords(ctx, 4, "expect logcount N [info|warning|error] TEXT"); !u.ok) return u;
    std::string error;
    auto n = ParseWhole(ctx.words[2], 0, INT32_MAX, &error);
    if (!n) return CommandResult::Fail(Cat("count ", error));
    // N takes word 2, so the optional level is looked for at word 3. `expect logcount 2 error disk
    // full` wants two error lines containing "disk full".
    const int found = CountLogLines(ParseLogQuery(ctx, 3));
    if (found != *n) return CommandResult::Fail(Cat("found ", found, " lines"));
    return CommandResult::Ok();
  });

  AddCommand("expect event", [](ScriptContext& ctx) {
    if (auto u = NeedWords(ctx, 3, "expect event NAME"); !u.ok) return u;
    // Another hook that may be empty; `expect eventcount` has its own, so one can be present
    // without the other.
    if (!ctx.runner.eventLogged) return CommandResult::Fail("'expect event' is not available yet in this build");
    if (!ctx.runner.eventLogged(ctx.words[2])) return CommandResult::Fail("no such analytics event so far");
    return CommandResult::Ok();
  });

  AddCommand("expect eventcount", [](ScriptContext& ctx) {
    if (auto u = NeedWords(ctx, 4, "expect eventcount N NAME"); !u.ok) return u;
    if (!ctx.runner.eventCount) return CommandResult::Fail("'expect eventcount' is not available yet in this build");
    std::string error;
    auto n = ctx.runner.ParseArgument(eng::ValueKind::Int, ctx.words[2], &error);
    if (!n) return CommandResult::Fail(error);
    const int found = ctx.runner.eventCount(ctx.words[3]);
    if (found != n->AsInt()) return CommandResult::Fail(Cat("found ", found));
    return CommandResult::Ok();
  });

  AddCommand("expect scene", [](ScriptContext& ctx) {
    if (auto u = NeedWords(ctx, 3, "expect scene NAME"); !u.ok) return u;
    const eng::SceneInfo& s = ctx.engine.scenes().active();
    const std::string& want = ctx.words[2];
    // Accepts the name or the build number written in plain digits: `2` matches build number 2,
    // while `02` is compared as text and does not.
    if (want == s.name || want == std::to_string(s.buildIndex)) return CommandResult::Ok();
    return CommandResult::Fail(Cat("the active scene is '", s.name, "' (build number ", s.buildIndex, ")"));
  });

  AddCommand("set active", [](ScriptContext& ctx) {
    if (auto u = NeedWords(ctx, 4, "set active PATH true|false"); !u.ok) return u;
    std::string error;
    eng::GameObject* go = ctx.runner.ResolvePath(ctx.words[2], &error);
    if (!go) return CommandResult::Fail(error);
    auto v = ctx.runner.ParseArgument(eng::ValueKind::Bool, ctx.words[3], &error);
    if (!v) return CommandResult::Fail(error);
    // Switches the object itself. `expect active` looks at the parents too, so it can still fail
    // after this when one of them is inactive.
    go->SetActive(v->AsBool());
    return CommandResult::Ok();
  });

  // What the store holds on disk (after its last flush), not in memory.
  AddCommand("expect saved", [](ScriptContext& ctx) {
    if (auto u = NeedWords(ctx, 4, "expect saved KEY VALUE"); !u.ok) return u;
    if (ctx.engine.prefs().file().empty()) return CommandResult::Fail("the preference store has no file");
    // A background write in flight lands first (reading removes a leftover ".tmp").
    ctx.engine.prefs().WaitForWrites();
    // Loads the file into a second store, which leaves the running game's values in memory
    // untouched.
    eng::PrefStore disk(ctx.engine.prefs().file());
    disk.Load();
    return ComparePref(ctx.runner, disk.Get(ctx.words[2]), ctx.RestAfter(2), "the file");
  });

  AddCommand("expect instances", [](ScriptContext& ctx) {
    if (auto u = NeedWords(ctx, 4, "expect instances N COMPONENT"); !u.ok) return u;
    std::string error;
    auto n = ctx.runner.ParseArgument(eng::ValueKind::Int, ctx.words[2], &error);
    if (!n) return CommandResult::Fail(error);
    // The count must match exactly, so `expect instances 0 COMPONENT` checks that there are none.
    const std::size_t found = ctx.engine.FindComponentsByTypeName(ctx.words[3], false).size();
    if (static_cast<int>(found) != n->AsInt()) return CommandResult::Fail(Cat("found ", found));
    return CommandResult::Ok();
  });

  AddCommand("app", [](ScriptContext& ctx) {
    if (auto u = NeedWords(ctx, 2, "app focus lost|gained / app pause|resume|quit"); !u.ok) return u;
    const std::string& what = ctx.words[1];
    auto& app = ctx.engine.app();
    // A focus word other than `lost` or `gained` makes this test fail, and the command then ends
    // in the usage line.
    if (what == "focus" && ctx.words.size() >= 3 && (ctx.words[2] == "lost" || ctx.words[2] == "gained")) {
      app.NotifyFocus(ctx.words[2] == "gained");
    } else if (what == "pause") {
      app.NotifyPause(true);
    } else if (what == "resume") {
      app.NotifyPause(false);
    } else if (what == "quit") {
      app.NotifyQuit();
    } else if (what == "restart") {
      // The engine of `ctx` is gone once this returns true.
      if (!ctx.runner.Relaunch()) return CommandResult::Fail("'app restart' is not available in this host");
    } else {
      return CommandResult::Fail("usage: app focus lost|gained / app pause|resume|quit|restart");
    }
    // After a restart the reference `app` above is as dead as the engine it came from, so nothing
    // here may use either one.
    return CommandResult::Ok();
  });

  AddCommand("set timescale", [](ScriptContext& ctx) {
    if (auto u = NeedWords(ctx, 3, "set timescale SCALE"); !u.ok) return u;
    std::string error;
    // Zero is a valid scale; negative ones are refused by the lower bound.
    auto v = ParseDecimal(ctx.words[2], 0, ScriptLimits::kMaxTimeScale, &error);
    if (!v) return CommandResult::Fail(Cat("time scale ", error));
    ctx.engine.SetTimeScale(static_cast<float>(*v));
    return CommandResult::Ok();
  });

  AddCommand("expect timescale", [](ScriptContext& ctx) {
    if (auto u = NeedWords(ctx, 3, "expect timescale SCALE"); !u.ok) return u;
    std::string error;
    auto v = ParseDecimal(ctx.words[2], 0, ScriptLimits::kMaxTimeScale, &error);
    if (!v) return CommandResult::Fail(Cat("time scale ", error));
    const float found = ctx.engine.clock().timeScale;
    // The script's number is parsed as a double and the clock holds a float, so a value such as
    // 0.1 needs the tolerance to match.
    if (!NearlyEqual(found, static_cast<float>(*v))) return CommandResult::Fail(Cat("the time scale is ", found));
    return CommandResult::Ok();
  });

  AddCommand("set tag", [](ScriptContext& ctx) {
    if (auto u = NeedWords(ctx, 4, "set tag PATH TAG"); !u.ok) return u;
    std::string error;
    eng::GameObject* go = ctx.runner.ResolvePath(ctx.words[2], &error);
    if (!go) return CommandResult::Fail(error);
    // Takes the rest of the line, so a tag may contain spaces; `expect tag` reads its text the
    // same way and compares it exactly.
    go->SetTag(ctx.RestAfter(2));
    return CommandResult::Ok();
  });

  AddCommand("expect tag", [](ScriptContext& ctx) {
    if (auto u = NeedWords(ctx, 4, "expect tag PATH TAG"); !u.ok) return u;
    std::string error;
    eng::GameObject* go = ctx.runner.ResolvePath(ctx.words[2], &error);
    if (!go) return CommandResult::Fail(error);
    if (go->tag() != ctx.RestAfter(2)) return CommandResult::Fail(Cat("its tag is \"", go->tag(), "\""));
    return CommandResult::Ok();
  });

  // Destroys at once (as the end of a frame would), so the next line already
  // finds it absent.
  AddCommand("destroy", [](ScriptContext& ctx) {
    if (auto u = NeedWords(ctx, 2, "destroy PATH / destroy PATH:COMPONENT"); !u.ok) return u;
    std::string error;
    // A colon means one component of an object is to go; without it the whole object goes.
    if (ctx.words[1].find(':') != std::string::npos) {
      eng::Component* c = ctx.runner.ResolveComponent(ctx.words[1], &error);
      if (!c) return CommandResult::Fail(error);
      ctx.engine.Destroy(c);
    } else {
      eng::GameObject* go = ctx.runner.ResolvePath(ctx.words[1], &error);
      if (!go) return CommandResult::Fail(error);
      ctx.engine.Destroy(go);
    }
    // Destroy only marks its target; this call carries out the removal. It refuses in the middle
    // of a frame, and the command then fails because the next line could still find the target.
    if (!ctx.engine.DestroyPendingNow()) return CommandResult::Fail("the engine is in the middle of a frame");
    return CommandResult::Ok();
  });

  // The heading of an object in the world: its rotation about the vertical axis
  // (0 = facing +Z, 90 = facing +X), compared the short way round.
  AddCommand("expect yaw", [](ScriptContext& ctx) {
    if (auto u = NeedWords(ctx, 5, "expect yaw PATH DEGREES TOLERANCE"); !u.ok) return u;
    std::string error;
    eng::GameObject* go = ctx.runner.ResolvePath(ctx.words[2], &error);
    if (!go) return CommandResult::Fail(error);
    // Headings outside one turn are accepted, since AngleBetween folds them: 450 is the same as
    // 90.
    auto want = ParseDecimal(ctx.words[3], -3600, 3600, &error);
    if (!want) return CommandResult::Fail(Cat("degrees ", error));
    // The largest angle between two headings is 180, so a tolerance of 180 accepts any of them and
    // more would mean nothing.
    auto tolerance = ParseDecimal(ctx.words[4], 0, 180, &error);
    if (!tolerance) return CommandResult::Fail(Cat("tolerance ", error));
    const double yaw = go->transform().eulerAngles().y;
    const double off = AngleBetween(yaw, *want);
    if (off > *tolerance) return CommandResult::Fail(Cat("its yaw is ", yaw, " degrees, ", off, " off"));
    return CommandResult::Ok();
  });

  // write FILE TEXT / write hex FILE BYTES: a file in the data folder, for
  // damaged saves and other files the game reads at start.
  const auto writeFile = [](ScriptContext& ctx, const std::string& name, std::string_view bytes) {
    std::string error;
    const std::optional<std::filesystem::path> file = DataFile(ctx.engine, name, &error);
    if (!file) return CommandResult::Fail(error);
    // Checked before a folder is made or the file is opened, so an oversized write leaves an
    // existing file as it was.
    if (bytes.size() > ScriptLimits::kMaxWriteBytes) {
      return CommandResult::Fail(Cat("a file of ", bytes.size(), " bytes is more than the ", ScriptLimits::kMaxWriteBytes,
                                     " that scripts may write"));
    }
    std::error_code ec;
    // A name such as "a/b.txt" may need its folder first. A folder that exists already is no
    // error.
    if (file->has_parent_path()) std::filesystem::create_directories(file->parent_path(), ec);
    // Binary mode keeps the bytes as given, and truncation replaces earlier contents instead of
    // adding to them.
    std::ofstream out(*file, std::ios::binary | std::ios::trunc);
    if (ec || !out) return CommandResult::Fail(Cat("cannot write ", file->string()));
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffer, so a failure that appears only then, such as a full disk, is
    // seen by the check that follows.
    out.close();
    if (!out) return CommandResult::Fail(Cat("writing ", file->string(), " failed"));
    return CommandResult::Ok();
  };
  // Captures a copy of the shared writer, because the local one is gone when the script runs. Two
  // words are enough: with no TEXT the contents are empty.
  AddCommand("write", [writeFile](ScriptContext& ctx) {
    if (auto u = NeedWords(ctx, 2, "write FILE TEXT"); !u.ok) return u;
    std::string error;
    // Escapes are resolved before the writer sees the text, so its size limit applies to the
    // resulting bytes and not to the script's spelling.
    auto text = Unescape(ctx.RestAfter(1), &error);
    if (!text) return CommandResult::Fail(error);
    return writeFile(ctx, ctx.words[1], *text);
  });
  AddCommand("expect file", [](ScriptContext& ctx) {
    if (auto u = NeedWords(ctx, 4, "expect file FILE exists|absent"); !u.ok) return u;
    const std::string& want = ctx.words[3];
    if (want != "exists" && want != "absent") return CommandResult::Fail("usage: expect file FILE exists|absent");
    std::string error;
    const std::optional<std::filesystem::path> file = DataFile(ctx.engine, ctx.words[2], &error);
    if (!file) return CommandResult::Fail(error);
    std::error_code ec;
    // With the error code, a path that cannot be examined gives false instead of an exception, and
    // so counts as absent.
    const bool exists = std::filesystem::exists(*file, ec);
    if (exists != (want == "exists")) return CommandResult::Fail(exists ? "the file exists" : "there is no such file");
    return CommandResult::Ok();
  });
  AddCommand("write hex", [writeFile](ScriptContext& ctx) {
    if (auto u = NeedWords(ctx, 3, "write hex FILE BYTES"); !u.ok) return u;
    std::string error;
    // Decoded in full before anything is written, so a bad digit leaves the file untouched.
    auto bytes = DecodeHex(ctx.RestAfter(2), &error);
    if (!bytes) return CommandResult::Fail(error);
    return writeFile(ctx, ctx.words[2], *bytes);
  });
}

}  // namespace app
