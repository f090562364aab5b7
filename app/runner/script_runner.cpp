/*
 * Runs scripts line by line against an engine and gives command handlers the means to name objects
 * and fields in it. RunFile hands its text to RunText, which strips comments, builds a
 * ScriptContext for each line and passes it to Execute; Execute picks the handler and turns its
 * exceptions into failures, and the first failed line ends the script. Handlers use ResolvePath
 * for objects and ResolveField for fields, whose FieldRef then goes to ReadField or WriteField.
 * ResolvePath and ResolveField call each other, since a path may start at an object field and a
 * field reference may contain a path. The current engine and the count of frames run are shared by
 * the commands, and Relaunch may replace the engine between two lines.
 */
#include "app/runner/script_runner.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <fstream>
#include <sstream>

#include "app/runner/numbers.h"
#include "engine/core/input_tap.h"
#include "engine/core/type_builder.h"

namespace app {
namespace {

// Documented commands that a later subsystem supplies; until then they fail
// with a clear answer instead of passing silently.
const char* const kLaterCommands[] = {"ads", "screenshot"};

// Commands whose second word picks a variant ("expect text", "set pref", "write hex").
const char* const kTwoWordCommands[] = {"expect", "set", "app", "ads", "write", "wait"};

// Carriage returns count as blanks, so scripts with CRLF line ends read like those with LF.
std::string Trim(std::string_view s) {
  std::size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t' || s[b] == '\r')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r')) --e;
  return std::string(s.substr(b, e - b));
}


// The lower bound of 0 refuses negative indexes, which the cast to an unsigned type would turn
// into huge ones.
std::optional<std::size_t> ParseIndex(std::string_view s, std::string* error) {
  auto n = ParseWhole(s, 0, INT32_MAX, error);
  if (!n) return std::nullopt;
  return static_cast<std::size_t>(*n);
}

// Walks up through the parents and puts each name in front, so a leaf comes out as
// "Root/Child/Leaf".
std::string DescribeObject(const eng::GameObject* go) {
  if (!go) return "none";
  std::string path = go->name();
  for (const eng::GameObject* p = go->parent(); p; p = p->parent()) path = p->name() + "/" + path;
  return path;
}

// The position of the last `c` outside brackets, or npos.
std::size_t FindOutsideBrackets(std::string_view s, char c) {
  std::size_t found = std::string_view::npos;
  // In "Slot[a:b]:Box" the colon at 6 lies at depth 1 and is passed over, so the one at 9 is
  // found. A stray ']' makes the depth negative, and matches after it do not count until it is
  // balanced.
  int depth = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '[') ++depth;
    if (s[i] == ']') --depth;
    if (s[i] == c && depth == 0) found = i;
  }
  return found;
}

// Lengths are handed to scripts as int values, so a larger one is reported as INT32_MAX instead of
// wrapping.
int ClampedSize(std::size_t n) { return n > static_cast<std::size_t>(INT32_MAX) ? INT32_MAX : static_cast<int>(n); }

std::string RecordFieldNames(const eng::FieldInfo& f) {
  std::string names;
  for (const auto& r : f.recordFields) names += (names.empty() ? "" : ", ") + r.name;
  return names;
}

}  // namespace

// Commands that only look, or only let frames pass, are not part of a recording.
bool IsRecordedCommand(std::string_view cmd) {
  // Takes the first word alone, so the prefix test covers the variants of `expect` together.
  // RunText also leaves out commands added through AddDeviceCommand.
  return !(cmd.starts_with("expect") || cmd == "echo" || cmd == "wait" || cmd == "frames" || cmd == "screenshot");
}

// A run of blanks separates words once, and there is no quoting, so a word is never empty and
// never holds a blank. Text in which spacing matters has to come from RestAfter.
std::vector<std::string> SplitWords(std::string_view line) {
  std::vector<std::string> out;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
    std::size_t j = i;
    while (j < line.size() && line[j] != ' ' && line[j] != '\t' && line[j] != '\r') ++j;
    if (j > i) out.emplace_back(line.substr(i, j - i));
    i = j;
  }
  return out;
}

// Gives the text after the first n words that follow the command, with its inner spacing kept. For
// `expect text PATH hello  world`, n = 2 skips "text" and "PATH" and returns "hello  world" with
// both spaces.
std::string ScriptContext::RestAfter(std::size_t n) const {
  // Walk past n words of `rest` (which starts after the command word).
  std::string_view s = rest;
  for (std::size_t k = 0; k < n; ++k) {
    std::size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    while (i < s.size() && s[i] != ' ' && s[i] != '\t') ++i;
    s.remove_prefix(i);
  }
  // One blank is the separator; further ones belong to the text.
  if (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  std::string out(s);
  while (!out.empty() && (out.back() == '\r' || out.back() == '\n')) out.pop_back();
  return out;
}

// The engine is kept as a pointer so that Relaunch can point it elsewhere. `frame` is called once
// per frame with the time step.
ScriptRunner::ScriptRunner(eng::Engine& engine, std::function<void(double)> frame)
    : engine_(&engine), frame_(std::move(frame)) {
  AddBuiltins();
}

// A name added again replaces its earlier handler. The erase makes a former device command an
// ordinary, recorded one, and it must come before `name` is moved from.
void ScriptRunner::AddCommand(std::string name, CommandHandler handler) {
  deviceCommands_.erase(name);
  commands_[std::move(name)] = std::move(handler);
}
// Marks the name so that RunText keeps the command out of recordings. The insert copies `name`
// before the next line moves it.
void ScriptRunner::AddDeviceCommand(std::string name, CommandHandler handler) {
  deviceCommands_.insert(name);
  commands_[std::move(name)] = std::move(handler);
}
bool ScriptRunner::HasCommand(std::string_view name) const { return commands_.find(name) != commands_.end(); }

// A budget of 0 or less means no limit. The whole request is checked before the first frame: with
// a budget of 100 and 90 frames run, 10 more pass, while 11 throw without running one. Execute
// turns the exception into a failed line.
void ScriptRunner::StepFrames(int64_t n, double dt) {
  if (frameBudget_ > 0 && n > frameBudget_ - framesRun_) {
    throw std::runtime_error(eng::Cat("this run may take ", frameBudget_, " frames in all; ", framesRun_,
                                      " have run and this command asks for ", n, " more"));
  }
  for (int64_t i = 0; i < n; ++i) {
    frame_(dt);
    // Counted after the frame returns, so a frame that throws is not included.
    ++framesRun_;
  }
}

// Returns false when no relaunch function is set. The context of the running line was built from
// the old engine; the next line gets the new one. Object pointers a handler took earlier should
// not be used after this call.
bool ScriptRunner::Relaunch() {
  if (!relaunch_) return false;
  engine_ = &relaunch_();
  return true;
}

bool ScriptRunner::RunFile(const std::filesystem::path& file) {
  // Binary mode hands the bytes on unchanged, which keeps the line and column numbers of RunText
  // true to the file.
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    lastError_ = "cannot open script " + file.string();
    std::fprintf(stderr, "%s\n", lastError_.c_str());
    return false;
  }
  std::stringstream ss;
  ss << in.rdbuf();
  return RunText(ss.str(), file.filename().string());
}

// Returns false at the first failing line, with source, line number and reason in lastError_;
// later lines do not run. Quiet mode suppresses the printing, not lastError_.
bool ScriptRunner::RunText(std::string_view text, std::string_view sourceName) {
  int lineNo = 0;
  int commands = 0;
  std::size_t pos = 0;
  // Returns false so that a caller can report and leave in one statement. Source, line and message
  // pass through Printable, since they may hold arbitrary bytes.
  const auto fail = [&](std::string_view line, const std::string& message) {
    lastError_ = eng::Cat(Printable(sourceName), ":", lineNo, ": ", Printable(Trim(line)), "\n  ", Printable(message));
    if (!quiet_) {
      std::fprintf(stderr, "FAIL %s\n", lastError_.c_str());
      std::fflush(stderr);
    }
    return false;
  };
  // "<=" lets a last line without a newline, and the empty rest after a final newline, go through
  // the same body. For "a\nb" the second round finds no newline, takes nl = 3 and ends at the
  // break.
  while (pos <= text.size()) {
    std::size_t nl = text.find('\n', pos);
    if (nl == std::string_view::npos) nl = text.size();
    std::string_view raw = text.substr(pos, nl - pos);
    pos = nl + 1;
    ++lineNo;
    // A NUL byte means nothing in a script (and would cut the line short in
    // any C string the line reaches): refuse it with its column.
    if (const std::size_t nul = raw.find('\0'); nul != std::string_view::npos) {
      return fail(raw, eng::Cat("the line holds a NUL byte at column ", nul + 1,
                                " (a `write` text writes one as \\0)"));
    }
    // '#' starts a comment only at the start of a line or after a space, so
    // "Coin_Script#0" stays a path.
    std::string line(raw);
    for (std::size_t i = 0; i < line.size(); ++i) {
      if (line[i] == '#' && (i == 0 || line[i - 1] == ' ' || line[i - 1] == '\t')) {
        // Happens before the handlers see the line, so a '#' after a blank cannot be part of a
        // command's text.
        line.resize(i);
        break;
      }
    }
    // Trim and SplitWords agree on what a blank is, so past this point words[0] exists. Execute
    // and the handlers rely on that.
    if (Trim(line).empty()) {
      if (nl == text.size()) break;
      continue;
    }
    ScriptContext ctx{*this, *engine_, SplitWords(line), {}, lineNo};
    const std::size_t start = line.find_first_not_of(" \t");
    const std::size_t afterWord = line.find_first_of(" \t", start);
    // Drops the single blank after the command word and keeps the others: `echo   hi` leaves two
    // blanks before "hi".
    ctx.rest = afterWord == std::string::npos ? std::string() : line.substr(afterWord + 1);
    while (!ctx.rest.empty() && ctx.rest.back() == '\r') ctx.rest.pop_back();
    CommandResult r;
    {
      // A recording keeps the commands that act on the game; what they advance
      // and cause follows from them.
      const bool acts = IsRecordedCommand(ctx.words[0]) && !deviceCommands_.contains(ctx.words[0]);
      // Stays empty for commands that are not recorded. Otherwise the scope opens before Execute
      // and closes with this block, so it spans the whole command. The lambda refers to `line`,
      // which outlives it.
      std::optional<eng::InputTap::Scope> tap;
      if (acts) tap.emplace([&] { return eng::InputEvent::Text(eng::InputKind::Command, Trim(line)); });
      r = Execute(ctx);
    }
    ++commands;
    if (!r.ok) return fail(line, r.message);
    if (nl == text.size()) break;
  }
  if (!quiet_) {
    // framesRun_ is not reset at the start of a script, so a second script on the same runner
    // prints the total of both.
    std::fprintf(stderr, "PASS %s (%d commands, %lld frames)\n", Printable(sourceName).c_str(), commands,
                 static_cast<long long>(framesRun_));
  }
  return true;
}

// Needs at least one word in the context. The result is that of the handler, or a Fail that says
// why none ran or what it threw.
CommandResult ScriptRunner::Execute(ScriptContext& ctx) {
  const std::string& cmd = ctx.words[0];
  std::string key = cmd;
  bool twoWord = false;
  for (const char* c : kTwoWordCommands) twoWord = twoWord || cmd == c;
  if (twoWord && ctx.words.size() >= 2) {
    const std::string two = cmd + " " + ctx.words[1];
    // The longer name is used only if it is registered. `wait 2` therefore remains `wait`, with
    // "2" as its argument, while `expect volume` finds its own handler.
    if (commands_.count(two)) key = two;
  }
  auto it = commands_.find(key);
  if (it == commands_.end()) {
    // Reached after the lookup has failed, so registering a handler under one of these names is
    // enough to replace the message.
    for (const char* later : kLaterCommands) {
      if (cmd == later) return CommandResult::Fail(eng::Cat("'", cmd, "' is not available yet in this build"));
    }
    // Some known `expect` variants get a "not available yet" answer instead of "unknown".
    // AddGameCommands registers playing and silent, so a runner set up without it answers them
    // this way.
    if (key != cmd || (cmd == "expect" && ctx.words.size() >= 2 &&
                       (ctx.words[1] == "playing" || ctx.words[1] == "silent" || ctx.words[1] == "text" ||
                        ctx.words[1] == "event"))) {
      return CommandResult::Fail(eng::Cat("'", cmd, " ", ctx.words[1], "' is not available yet in this build"));
    }
    return CommandResult::Fail(eng::Cat("unknown command '", cmd, "'"));
  }
  // A handler may throw, as StepFrames does over budget, and the script still ends with an
  // ordinary failure that names the line.
  try {
    return it->second(ctx);
  } catch (const std::exception& e) {
    return CommandResult::Fail(eng::Cat("command failed: ", e.what()));
  }
}

// --- Paths and fields -------------------------------------------------------------

eng::Component* ScriptRunner::FindComponent(std::string_view typeName, std::string* error) {
  // The type's own instance is preferred; the search through the scene is the fallback, and its
  // first match wins. Here `error` may be null, unlike in the resolvers below, which write to it
  // unchecked.
  if (const eng::TypeInfo* t = eng::types::Find(typeName)) {
    if (eng::Component* c = t->Instance()) return c;
  }
  auto active = engine_->FindComponentsByTypeName(typeName, false);
  if (!active.empty()) return active.front();
  if (error) {
    *error = eng::types::Find(typeName) ? eng::Cat("no active ", typeName, " in the scene")
                                        : eng::Cat("unknown component '", typeName, "'");
  }
  return nullptr;
}

// Reads three forms: "PATH:Type" for a component on one object, "Type#N" for the N-th in the
// scene, and a bare "Type", left to FindComponent. The colon is tested first, so that a '#' inside
// a path stays with ResolvePath.
eng::Component* ScriptRunner::ResolveComponent(std::string_view target, std::string* error) {
  // The last colon splits the text, so an object name may contain colons itself.
  if (const std::size_t colon = FindOutsideBrackets(target, ':'); colon != std::string_view::npos) {
    const std::string_view typeName = target.substr(colon + 1);
    eng::GameObject* go = ResolvePath(target.substr(0, colon), error);
    if (!go) return nullptr;
    if (typeName.empty()) {
      *error = eng::Cat("'", target, "' names no component after ':'");
      return nullptr;
    }
    eng::Component* c = go->GetComponentByTypeName(typeName);
    if (!c) {
      *error = eng::types::Find(typeName) ? eng::Cat("'", DescribeObject(go), "' has no ", typeName)
                                          : eng::Cat("unknown component '", typeName, "'");
    }
    return c;
  }
  if (const std::size_t hash = target.find('#'); hash != std::string_view::npos) {
    const std::string_view typeName = target.substr(0, hash);
    auto n = ParseIndex(target.substr(hash + 1), error);
    if (!n) {
      *error = eng::Cat("bad instance number in '", target, "': ", *error);
      return nullptr;
    }
    auto all = engine_->FindComponentsByTypeName(typeName, false);
    // N counts from 0 in the list as found at this moment, so the same number can mean another
    // component once that list changes.
    if (*n >= all.size()) {
      *error = eng::Cat("there are ", all.size(), " active ", typeName, " components, no #", *n);
      return nullptr;
    }
    return all[*n];
  }
  return FindComponent(target, error);
}

// A list named without an index counts as an Int, because reading it gives its length.
eng::FieldKind ScriptRunner::FieldRef::kind() const {
  if (size || wholeList()) return eng::FieldKind::Int;
  return sub ? sub->kind : field->kind;
}

// Excludes the .size form on purpose: both read as the length, but WriteField resizes through
// .size and refuses the bare list.
bool ScriptRunner::FieldRef::wholeList() const {
  if (size) return false;
  if (sub) return sub->isList && !subIndex;
  return field->isList && !index;
}

// Checks a reference against the type information: component, field names, and which parts may
// carry an index. Indexes are not compared with list lengths here; ReadField and WriteField do
// that against the list as it is then.
std::optional<ScriptRunner::FieldRef> ScriptRunner::ResolveField(std::string_view ref, std::string* error) {
  FieldRef out;
  out.text = std::string(ref);
  // The component: "@Type" or "PATH:Type", then ".Field...".
  std::string_view rest;
  // "@Shop.Items[2]" takes this short form. With a colon outside brackets, as in
  // "@Game.Player:Car.Speed", the '@' begins an object path instead. ResolvePath then calls back
  // with "@Game.Player" alone, which has no colon, so the recursion ends.
  if (!ref.empty() && ref.front() == '@' && FindOutsideBrackets(ref, ':') == std::string_view::npos) {
    const std::size_t dot = ref.find('.');
    if (dot == std::string_view::npos) {
      *error = eng::Cat("'", ref, "' names no field (@Component.Field)");
      return std::nullopt;
    }
    out.component = FindComponent(ref.substr(1, dot - 1), error);
    rest = ref.substr(dot + 1);
  } else {
    const std::size_t colon = FindOutsideBrackets(ref, ':');
    if (colon == std::string_view::npos) {
      *error = eng::Cat("'", ref, "' is not a field reference (@Component.Field or PATH:Component.Field)");
      return std::nullopt;
    }
    // Searched from the colon on, because names in the object path may contain dots.
    const std::size_t dot = ref.find('.', colon);
    if (dot == std::string_view::npos) {
      *error = eng::Cat("'", ref, "' names no field (PATH:Component.Field)");
      return std::nullopt;
    }
    out.component = ResolveComponent(ref.substr(0, dot), error);
    rest = ref.substr(dot + 1);
  }
  // The lookup that failed has already set `error`.
  if (!out.component) return std::nullopt;

  // Up to three parts: Field[N] . Field[N] . size
  struct Part {
    std::string_view name;
    std::optional<std::size_t> index;
  };
  // Splits the rest at dots: "Items[2].Tags.size" becomes Items with index 2, then Tags, then
  // size.
  std::vector<Part> parts;
  while (true) {
    const std::size_t dot = rest.find('.');
    std::string_view p = rest.substr(0, dot);
    Part part;
    if (const std::size_t br = p.find('['); br != std::string_view::npos) {
      if (p.back() != ']') {
        *error = eng::Cat("bad index in '", ref, "'");
        return std::nullopt;
      }
      // The length leaves out both brackets: in "Items[12]", br is 5 and 9 - 5 - 2 = 2 characters
      // remain, "12".
      auto n = ParseIndex(p.substr(br + 1, p.size() - br - 2), error);
      if (!n) {
        *error = eng::Cat("bad index in '", ref, "': ", *error);
        return std::nullopt;
      }
      part.index = *n;
      p = p.substr(0, br);
    }
    if (p.empty()) {
      *error = eng::Cat("'", ref, "' has an empty field name");
      return std::nullopt;
    }
    part.name = p;
    parts.push_back(part);
    if (dot == std::string_view::npos) break;
    rest.remove_prefix(dot + 1);
    // A third part was read and a dot follows it, so a fourth would come.
    if (parts.size() == 3) {
      *error = eng::Cat("'", ref, "' goes deeper than List[N].Field.size");
      return std::nullopt;
    }
  }

  const std::string& typeName = out.component->type().name();
  out.field = out.component->type().FindField(parts[0].name);
  if (!out.field) {
    *error = eng::Cat(typeName, " has no field '", parts[0].name, "'");
    return std::nullopt;
  }
  out.index = parts[0].index;
  if (out.index && !out.field->isList) {
    *error = eng::Cat(typeName, ".", out.field->name, " is not a list");
    return std::nullopt;
  }
  std::size_t next = 1;
  // Catches List[N].size for records without a field of that name, to give a clearer message than
  // "no such field". If the record does have a field called size, the next step reads it as that
  // field.
  if (next < parts.size() && out.field->recordAt && out.index && !parts[next].index &&
      parts[next].name == "size" && !out.field->FindRecordField("size")) {
    *error = eng::Cat(typeName, ".", out.field->name, "[", *out.index, "] is a record, not a list");
    return std::nullopt;
  }
  // A plain `size` after an unindexed field means a length and skips this block. Anything else
  // after the first part must be a field of a record entry.
  if (next < parts.size() && !(parts[next].name == "size" && !parts[next].index && !out.index)) {
    // A field of a record entry.
    if (!out.field->recordAt) {
      *error = eng::Cat(typeName, ".", out.field->name, " holds no records with fields");
      return std::nullopt;
    }
    if (!out.index) {
      *error = eng::Cat(typeName, ".", out.field->name, " is a list: name an entry with [N] before .",
                        parts[next].name);
      return std::nullopt;
    }
    out.sub = out.field->FindRecordField(parts[next].name);
    if (!out.sub) {
      *error = eng::Cat("the records of ", typeName, ".", out.field->name, " have no field '", parts[next].name,
                        "' (they have ", RecordFieldNames(*out.field), ")");
      return std::nullopt;
    }
    out.subIndex = parts[next].index;
    if (out.subIndex && !out.sub->isList) {
      *error = eng::Cat(out.field->name, ".", out.sub->name, " is not a list");
      return std::nullopt;
    }
    // Both forms now agree: `next` is the first part not used yet, which can only be a closing
    // .size.
    ++next;
  }
  if (next < parts.size()) {
    const Part& p = parts[next];
    // True if the reference so far names a whole list, in the record when there is one, otherwise
    // in the component.
    const bool listNamed = out.sub ? out.sub->isList && !out.subIndex : out.field->isList && !out.index;
    if (p.name != "size" || p.index || next + 1 != parts.size()) {
      *error = eng::Cat("'", ref, "': only .size may follow here");
      return std::nullopt;
    }
    if (!listNamed) {
      *error = eng::Cat("'", ref, "': .size follows a list");
      return std::nullopt;
    }
    out.size = true;
  }
  return out;
}

// A whole list, with or without .size, reads as its length. An index past the end is an error, and
// so is a record entry without a field name.
std::optional<eng::Value> ScriptRunner::ReadField(const FieldRef& f, std::string* error) {
  eng::Component& c = *f.component;
  const eng::FieldInfo& field = *f.field;
  if (!f.sub) {
    if (field.isList) {
      const std::size_t n = field.size ? field.size(c) : 0;
      if (!f.index) return eng::Value(ClampedSize(n));
      // The length is asked for on each read, since a list can shrink after its reference was
      // resolved.
      if (*f.index >= n) {
        *error = eng::Cat(field.name, "[", *f.index, "] is past the end of a list of ", n);
        return std::nullopt;
      }
      if (field.recordAt) {
        *error = eng::Cat(field.name, "[", *f.index, "] is a record: name one of its fields (",
                          RecordFieldNames(field), ")");
        return std::nullopt;
      }
      if (!field.getAt) {
        *error = eng::Cat(field.name, " holds entries that scripts cannot read");
        return std::nullopt;
      }
      return field.getAt(c, *f.index);
    }
    if (!field.get) {
      *error = eng::Cat(field.name, " cannot be read by scripts");
      return std::nullopt;
    }
    return field.get(c);
  }
  // ResolveField sets `sub` only for fields that have recordAt and an index, so both can be used
  // unchecked. A null record means the index is past the end.
  const std::size_t n = field.size(c);
  void* record = field.recordAt(c, *f.index);
  if (!record) {
    *error = eng::Cat(field.name, "[", *f.index, "] is past the end of a list of ", n);
    return std::nullopt;
  }
  const eng::RecordFieldInfo& sub = *f.sub;
  if (sub.isList) {
    const std::size_t m = sub.size ? sub.size(record) : 0;
    if (!f.subIndex) return eng::Value(ClampedSize(m));
    if (*f.subIndex >= m) {
      *error = eng::Cat(field.name, "[", *f.index, "].", sub.name, "[", *f.subIndex, "] is past the end of a list of ", m);
      return std::nullopt;
    }
    if (!sub.getAt) {
      *error = eng::Cat(sub.name, " holds entries that scripts cannot read");
      return std::nullopt;
    }
    return sub.getAt(record, *f.subIndex);
  }
  if (!sub.get) {
    *error = eng::Cat(sub.name, " cannot be read by scripts");
    return std::nullopt;
  }
  return sub.get(record);
}

// Handles .size first, then refuses targets that take no single value, and parses the text last,
// according to the kind of the target. On failure `error` says why and no value has been passed to
// a setter unless the setter itself refused it.
bool ScriptRunner::WriteField(const FieldRef& f, std::string_view text, std::string* error) {
  eng::Component& c = *f.component;
  const eng::FieldInfo& field = *f.field;
  void* record = nullptr;
  if (f.sub) {
    record = field.recordAt(c, *f.index);
    if (!record) {
      *error = eng::Cat(field.name, "[", *f.index, "] is past the end of a list of ", field.size(c));
      return false;
    }
  }
  if (f.size) {
    // The upper limit refuses an oversized list before the resize is tried.
    auto n = ParseWhole(Trim(text), 0, static_cast<long long>(ScriptLimits::kMaxListSize), error);
    if (!n) return false;
    // A field without a resize function stops at the && and is reported like one whose resize
    // refused.
    const bool ok = f.sub ? (f.sub->resize && f.sub->resize(record, static_cast<std::size_t>(*n)))
                          : (field.resize && field.resize(c, static_cast<std::size_t>(*n)));
    if (!ok) *error = eng::Cat(f.text, " cannot be resized");
    return ok;
  }
  if (f.wholeList()) {
    *error = "name a list entry with [N], or its length with .size";
    return false;
  }
  if (!f.sub && field.recordAt) {
    *error = eng::Cat(field.name, "[", *f.index, "] is a record: name one of its fields (", RecordFieldNames(field), ")");
    return false;
  }
  auto v = ParseValueFor(f.kind(), text, error);
  if (!v) return false;
  bool ok = false;
  if (f.sub) {
    // A missing setter and a setter that returns false both leave `ok` false; the message is
    // worked out afterwards.
    ok = f.subIndex ? (f.sub->setAt && f.sub->setAt(record, *f.subIndex, *v)) : (f.sub->set && f.sub->set(record, *v));
  } else {
    ok = f.index ? (field.setAt && field.setAt(c, *f.index, *v)) : (field.set && field.set(c, *v));
  }
  if (!ok) {
    // Looks for the likelier cause after the failure: an index at or beyond the current length
    // gets its own message, other refusals show the value that was tried.
    const bool pastEnd = f.sub ? (f.subIndex && f.sub->size && *f.subIndex >= f.sub->size(record))
                               : (f.index && field.size && *f.index >= field.size(c));
    *error = pastEnd ? eng::Cat(f.text, " is past the end of its list")
                     : eng::Cat("could not set ", f.text, " to ", v->ToString());
  }
  return ok;
}

// The first segment picks the start: "@Component.Field" the object held there, "Type#N" the owner
// of that component, anything else a scene root by name. Each later segment goes one child down,
// by name or by position as "[N]". Returns null with `error` set when a step fails.
eng::GameObject* ScriptRunner::ResolvePath(std::string_view path, std::string* error) {
  // Split into segments on '/', keeping "[..]" intact.
  std::vector<std::string_view> segs;
  std::size_t start = 0;
  int depth = 0;
  for (std::size_t i = 0; i < path.size(); ++i) {
    if (path[i] == '[') ++depth;
    if (path[i] == ']') --depth;
    if (path[i] == '/' && depth == 0) {
      segs.push_back(path.substr(start, i - start));
      start = i + 1;
    }
  }
  segs.push_back(path.substr(start));
  // An empty path and one that begins with '/' both end here, so first.front() below has a
  // character to read.
  if (segs.empty() || segs[0].empty()) {
    *error = "empty path";
    return nullptr;
  }

  eng::GameObject* go = nullptr;
  const std::string_view first = segs[0];
  if (first.front() == '@') {
    auto f = ResolveField(first, error);
    if (!f) return nullptr;
    if (f->size || f->kind() != eng::FieldKind::Object) {
      *error = eng::Cat(first, " does not hold an object");
      return nullptr;
    }
    if (f->wholeList()) {
      *error = eng::Cat(first, " is a list: name an entry with [N]");
      return nullptr;
    }
    auto v = ReadField(*f, error);
    if (!v) return nullptr;
    // Gives null when the field holds nothing or when its object no longer exists, and the message
    // covers both.
    go = eng::CastObject<eng::GameObject>(v->AsLiveObject());
    if (!go) {
      *error = eng::Cat(first, " is empty or its object was destroyed");
      return nullptr;
    }
  } else if (first.find('#') != std::string_view::npos) {
    eng::Component* c = ResolveComponent(first, error);
    if (!c) return nullptr;
    go = c->gameObject();
  } else {
    // The first root with the name wins when several share it.
    for (const auto& r : engine_->roots()) {
      if (r->name() == first) {
        go = r.get();
        break;
      }
    }
    if (!go) {
      *error = eng::Cat("no scene root named '", first, "'");
      return nullptr;
    }
  }

  for (std::size_t i = 1; i < segs.size(); ++i) {
    const std::string_view s = segs[i];
    eng::GameObject* child = nullptr;
    // A segment in brackets is taken as a position, counted from 0: "[0]" is the first child. This
    // is how to reach the second of two children with the same name, as the search by name stops
    // at the first.
    if (s.size() >= 2 && s.front() == '[' && s.back() == ']') {
      // The parser's own message is dropped in favour of one that names the object and how many
      // children it has.
      std::string ignored;
      auto n = ParseIndex(s.substr(1, s.size() - 2), &ignored);
      if (!n || *n >= go->childCount()) {
        *error = eng::Cat("'", DescribeObject(go), "' has ", go->childCount(), " children, no ", s);
        return nullptr;
      }
      child = go->GetChild(*n);
    } else {
      for (const auto& c : go->children()) {
        if (c->name() == s) {
          child = c.get();
          break;
        }
      }
    }
    if (!child) {
      *error = eng::Cat("'", DescribeObject(go), "' has no child '", s, "'");
      return nullptr;
    }
    go = child;
  }
  return go;
}

// Maps a field's kind to the kind of value a script writes for it. Kinds without such a form are
// refused, for setting and comparing alike.
std::optional<eng::Value> ScriptRunner::ParseValueFor(eng::FieldKind kind, std::string_view text, std::string* error) {
  switch (kind) {
    case eng::FieldKind::Bool: return ParseArgument(eng::ValueKind::Bool, text, error);
    case eng::FieldKind::Int: return ParseArgument(eng::ValueKind::Int, text, error);
    case eng::FieldKind::Float: return ParseArgument(eng::ValueKind::Float, text, error);
    case eng::FieldKind::String: return ParseArgument(eng::ValueKind::String, text, error);
    case eng::FieldKind::Object: return ParseArgument(eng::ValueKind::Object, text, error);
    default: *error = "this field cannot be set or compared by scripts"; return std::nullopt;
  }
}

// Blanks around the text are ignored, except for strings, which are taken exactly as written.
std::optional<eng::Value> ScriptRunner::ParseArgument(eng::ValueKind kind, std::string_view text, std::string* error) {
  const std::string t = Trim(text);
  switch (kind) {
    case eng::ValueKind::None: return eng::Value();
    case eng::ValueKind::Bool:
      if (t == "true") return eng::Value(true);
      if (t == "false") return eng::Value(false);
      *error = eng::Cat("'", t, "' is not true or false");
      return std::nullopt;
    case eng::ValueKind::Int: {
      // The range is that of a 32-bit int, so the cast below cannot change the number.
      auto n = ParseWhole(t, INT32_MIN, INT32_MAX, error);
      if (!n) return std::nullopt;
      return eng::Value(static_cast<int>(*n));
    }
    case eng::ValueKind::Float: {
      // Bounded by FLT_MAX so that a large double is refused instead of turning into infinity in
      // the cast.
      auto d = ParseDecimal(t, -FLT_MAX, FLT_MAX, error);
      if (!d) return std::nullopt;
      return eng::Value(static_cast<float>(*d));
    }
    case eng::ValueKind::String: return eng::Value(std::string(text));
    case eng::ValueKind::Object: {
      // "none" stands for no object and is tested before paths, so a scene root of that name
      // cannot be given here.
      if (t == "none") return eng::Value(eng::ObjectId{});
      eng::GameObject* go = ResolvePath(t, error);
      if (!go) return std::nullopt;
      return eng::Value::Of(go);
    }
  }
  return std::nullopt;
}

// Rounds to the nearest whole frame, so a time below half a frame gives 0 frames. Negative times
// and those above kMaxSeconds are refused with the range in the message.
std::optional<int64_t> ScriptRunner::ParseSecondsAsFrames(std::string_view text, std::string* error) {
  auto s = ParseDecimal(Trim(text), 0, ScriptLimits::kMaxSeconds, error);
  if (!s) return std::nullopt;
  return static_cast<int64_t>(std::llround(*s / kFrameSeconds));
}

}  // namespace app
