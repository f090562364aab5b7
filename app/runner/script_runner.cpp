#include "app/runner/script_runner.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "engine/core/type_builder.h"

namespace app {
namespace {

// Documented commands that a later subsystem supplies; until then they fail
// with a clear answer instead of passing silently.
const char* const kLaterCommands[] = {"ads", "screenshot"};

std::string Trim(std::string_view s) {
  std::size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t' || s[b] == '\r')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r')) --e;
  return std::string(s.substr(b, e - b));
}

bool ParseInt(std::string_view s, long long& out) {
  if (s.empty()) return false;
  if (s.front() == '+') s.remove_prefix(1);
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && p == s.data() + s.size();
}

bool ParseFloat(std::string_view s, double& out) {
  if (s.empty()) return false;
  std::string copy(s);
  char* end = nullptr;
  out = std::strtod(copy.c_str(), &end);
  return end == copy.c_str() + copy.size() && std::isfinite(out);
}

std::string DescribeObject(const eng::GameObject* go) {
  if (!go) return "none";
  std::string path = go->name();
  for (const eng::GameObject* p = go->parent(); p; p = p->parent()) path = p->name() + "/" + path;
  return path;
}

}  // namespace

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

std::string ScriptContext::RestAfter(std::size_t n) const {
  // Walk past n words of `rest` (which starts after the command word).
  std::string_view s = rest;
  for (std::size_t k = 0; k < n; ++k) {
    std::size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    while (i < s.size() && s[i] != ' ' && s[i] != '\t') ++i;
    s.remove_prefix(i);
  }
  if (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  std::string out(s);
  while (!out.empty() && (out.back() == '\r' || out.back() == '\n')) out.pop_back();
  return out;
}

ScriptRunner::ScriptRunner(eng::Engine& engine, std::function<void()> frame) : engine_(engine), frame_(std::move(frame)) {
  AddBuiltins();
}

void ScriptRunner::AddCommand(std::string name, CommandHandler handler) { commands_[std::move(name)] = std::move(handler); }
bool ScriptRunner::HasCommand(std::string_view name) const { return commands_.find(name) != commands_.end(); }

void ScriptRunner::StepFrames(int64_t n) {
  for (int64_t i = 0; i < n; ++i) {
    frame_();
    ++framesRun_;
  }
}

bool ScriptRunner::RunFile(const std::filesystem::path& file) {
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

bool ScriptRunner::RunText(std::string_view text, std::string_view sourceName) {
  int lineNo = 0;
  int commands = 0;
  std::size_t pos = 0;
  while (pos <= text.size()) {
    std::size_t nl = text.find('\n', pos);
    if (nl == std::string_view::npos) nl = text.size();
    std::string_view raw = text.substr(pos, nl - pos);
    pos = nl + 1;
    ++lineNo;
    // '#' starts a comment only at the start of a line or after a space, so
    // "Coin_Script#0" stays a path.
    std::string line(raw);
    for (std::size_t i = 0; i < line.size(); ++i) {
      if (line[i] == '#' && (i == 0 || line[i - 1] == ' ' || line[i - 1] == '\t')) {
        line.resize(i);
        break;
      }
    }
    if (Trim(line).empty()) {
      if (nl == text.size()) break;
      continue;
    }
    ScriptContext ctx{*this, engine_, SplitWords(line), {}, lineNo};
    const std::size_t start = line.find_first_not_of(" \t");
    const std::size_t afterWord = line.find_first_of(" \t", start);
    ctx.rest = afterWord == std::string::npos ? std::string() : line.substr(afterWord + 1);
    while (!ctx.rest.empty() && ctx.rest.back() == '\r') ctx.rest.pop_back();
    CommandResult r = Execute(ctx);
    ++commands;
    if (!r.ok) {
      lastError_ = eng::Cat(sourceName, ":", lineNo, ": ", Trim(line), "\n  ", r.message);
      std::fprintf(stderr, "FAIL %s\n", lastError_.c_str());
      std::fflush(stderr);
      return false;
    }
    if (nl == text.size()) break;
  }
  std::fprintf(stderr, "PASS %.*s (%d commands, %lld frames)\n", static_cast<int>(sourceName.size()), sourceName.data(),
               commands, static_cast<long long>(framesRun_));
  return true;
}

CommandResult ScriptRunner::Execute(ScriptContext& ctx) {
  const std::string& cmd = ctx.words[0];
  std::string key = cmd;
  // Two-word commands ("expect text", "set pref", "app pause") dispatch on both words.
  if ((cmd == "expect" || cmd == "set" || cmd == "app" || cmd == "ads") && ctx.words.size() >= 2) {
    const std::string two = cmd + " " + ctx.words[1];
    if (commands_.count(two)) key = two;
  }
  auto it = commands_.find(key);
  if (it == commands_.end()) {
    for (const char* later : kLaterCommands) {
      if (cmd == later) return CommandResult::Fail(eng::Cat("'", cmd, "' is not available yet in this build"));
    }
    if (key != cmd || (cmd == "expect" && ctx.words.size() >= 2 &&
                       (ctx.words[1] == "playing" || ctx.words[1] == "silent" || ctx.words[1] == "text" ||
                        ctx.words[1] == "event"))) {
      return CommandResult::Fail(eng::Cat("'", cmd, " ", ctx.words[1], "' is not available yet in this build"));
    }
    return CommandResult::Fail(eng::Cat("unknown command '", cmd, "'"));
  }
  try {
    return it->second(ctx);
  } catch (const std::exception& e) {
    return CommandResult::Fail(eng::Cat("command failed: ", e.what()));
  }
}

// --- Paths and fields -------------------------------------------------------------

eng::Component* ScriptRunner::FindComponent(std::string_view typeName, std::string* error) {
  if (const eng::TypeInfo* t = eng::types::Find(typeName)) {
    if (eng::Component* c = t->Instance()) return c;
  }
  auto active = engine_.FindComponentsByTypeName(typeName, false);
  if (!active.empty()) return active.front();
  if (error) {
    *error = eng::types::Find(typeName) ? eng::Cat("no active ", typeName, " in the scene")
                                        : eng::Cat("unknown component '", typeName, "'");
  }
  return nullptr;
}

std::optional<ScriptRunner::FieldRef> ScriptRunner::ResolveField(std::string_view ref, std::string* error) {
  if (ref.empty() || ref.front() != '@') {
    *error = eng::Cat("'", ref, "' is not a field reference (@Component.Field)");
    return std::nullopt;
  }
  ref.remove_prefix(1);
  const std::size_t dot = ref.find('.');
  if (dot == std::string_view::npos) {
    *error = eng::Cat("'@", ref, "' names no field");
    return std::nullopt;
  }
  const std::string_view typeName = ref.substr(0, dot);
  std::string_view fieldName = ref.substr(dot + 1);
  std::optional<std::size_t> index;
  if (const std::size_t br = fieldName.find('['); br != std::string_view::npos) {
    if (fieldName.back() != ']') {
      *error = eng::Cat("bad index in '@", ref, "'");
      return std::nullopt;
    }
    long long n = 0;
    if (!ParseInt(fieldName.substr(br + 1, fieldName.size() - br - 2), n) || n < 0) {
      *error = eng::Cat("bad index in '@", ref, "'");
      return std::nullopt;
    }
    index = static_cast<std::size_t>(n);
    fieldName = fieldName.substr(0, br);
  }
  eng::Component* c = FindComponent(typeName, error);
  if (!c) return std::nullopt;
  const eng::FieldInfo* f = c->type().FindField(fieldName);
  if (!f) {
    *error = eng::Cat(typeName, " has no field '", fieldName, "'");
    return std::nullopt;
  }
  if (index && !f->isList) {
    *error = eng::Cat(typeName, ".", fieldName, " is not a list");
    return std::nullopt;
  }
  return FieldRef{c, f, index};
}

std::optional<eng::Value> ScriptRunner::ReadField(const FieldRef& f, std::string* error) {
  if (f.field->isList) {
    if (!f.index) return eng::Value(static_cast<int>(f.field->size(*f.component)));
    const std::size_t n = f.field->size(*f.component);
    if (*f.index >= n) {
      *error = eng::Cat(f.field->name, "[", *f.index, "] is past the end of a list of ", n);
      return std::nullopt;
    }
    if (!f.field->getAt) {
      *error = eng::Cat(f.field->name, " holds records that scripts cannot read");
      return std::nullopt;
    }
    return f.field->getAt(*f.component, *f.index);
  }
  if (!f.field->get) {
    *error = eng::Cat(f.field->name, " cannot be read by scripts");
    return std::nullopt;
  }
  return f.field->get(*f.component);
}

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
  if (segs.empty() || segs[0].empty()) {
    *error = "empty path";
    return nullptr;
  }

  eng::GameObject* go = nullptr;
  std::size_t next = 1;
  const std::string_view first = segs[0];
  if (first.front() == '@') {
    auto f = ResolveField(first, error);
    if (!f) return nullptr;
    if (f->field->kind != eng::FieldKind::Object) {
      *error = eng::Cat(first, " does not hold an object");
      return nullptr;
    }
    if (f->field->isList && !f->index) {
      *error = eng::Cat(first, " is a list: name an entry with [N]");
      return nullptr;
    }
    auto v = ReadField(*f, error);
    if (!v) return nullptr;
    go = eng::CastObject<eng::GameObject>(v->AsLiveObject());
    if (!go) {
      *error = eng::Cat(first, " is empty or its object was destroyed");
      return nullptr;
    }
  } else if (const std::size_t hash = first.find('#'); hash != std::string_view::npos) {
    const std::string_view typeName = first.substr(0, hash);
    long long n = 0;
    if (!ParseInt(first.substr(hash + 1), n) || n < 0) {
      *error = eng::Cat("bad instance number in '", first, "'");
      return nullptr;
    }
    auto all = engine_.FindComponentsByTypeName(typeName, false);
    if (static_cast<std::size_t>(n) >= all.size()) {
      *error = eng::Cat("there are ", all.size(), " active ", typeName, " components, no #", n);
      return nullptr;
    }
    go = all[static_cast<std::size_t>(n)]->gameObject();
  } else {
    for (const auto& r : engine_.roots()) {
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

  for (std::size_t i = next; i < segs.size(); ++i) {
    const std::string_view s = segs[i];
    eng::GameObject* child = nullptr;
    if (s.size() >= 2 && s.front() == '[' && s.back() == ']') {
      long long n = 0;
      if (!ParseInt(s.substr(1, s.size() - 2), n) || n < 0 || static_cast<std::size_t>(n) >= go->childCount()) {
        *error = eng::Cat("'", DescribeObject(go), "' has ", go->childCount(), " children, no ", s);
        return nullptr;
      }
      child = go->GetChild(static_cast<std::size_t>(n));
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
      long long n = 0;
      if (!ParseInt(t, n) || n < INT32_MIN || n > INT32_MAX) {
        *error = eng::Cat("'", t, "' is not a whole number");
        return std::nullopt;
      }
      return eng::Value(static_cast<int>(n));
    }
    case eng::ValueKind::Float: {
      double d = 0;
      if (!ParseFloat(t, d)) {
        *error = eng::Cat("'", t, "' is not a number");
        return std::nullopt;
      }
      return eng::Value(static_cast<float>(d));
    }
    case eng::ValueKind::String: return eng::Value(std::string(text));
    case eng::ValueKind::Object: {
      if (t == "none") return eng::Value(eng::ObjectId{});
      eng::GameObject* go = ResolvePath(t, error);
      if (!go) return std::nullopt;
      return eng::Value::Of(go);
    }
  }
  return std::nullopt;
}

}  // namespace app
