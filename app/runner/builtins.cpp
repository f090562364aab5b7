// The scenario commands that need nothing but the engine core.
#include <cmath>
#include <cstdio>

#include "app/runner/script_runner.h"
#include "engine/core/type_builder.h"

namespace app {
namespace {

using eng::Cat;

CommandResult NeedWords(const ScriptContext& ctx, std::size_t n, const char* usage) {
  if (ctx.words.size() < n) return CommandResult::Fail(Cat("usage: ", usage));
  return CommandResult::Ok();
}

bool NearlyEqual(float a, float b) { return std::fabs(a - b) <= 1e-4f; }

// Compares a field value with the script's text for that field's kind.
CommandResult CompareField(ScriptRunner& r, const ScriptRunner::FieldRef& f, const std::string& expectedText) {
  std::string error;
  auto actual = r.ReadField(f, &error);
  if (!actual) return CommandResult::Fail(error);
  if (f.field->isList && !f.index) {
    auto want = r.ParseArgument(eng::ValueKind::Int, expectedText, &error);
    if (!want) return CommandResult::Fail(error);
    if (actual->AsInt() != want->AsInt()) return CommandResult::Fail(Cat("found a list of ", actual->AsInt()));
    return CommandResult::Ok();
  }
  auto want = r.ParseValueFor(f.field->kind, expectedText, &error);
  if (!want) return CommandResult::Fail(error);
  bool same = false;
  switch (f.field->kind) {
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

std::string PrefToString(const eng::PrefValue& v) {
  if (auto* i = std::get_if<int32_t>(&v)) return Cat(*i, " (int)");
  if (auto* f = std::get_if<float>(&v)) return Cat(*f, " (float)");
  return Cat("\"", std::get<std::string>(v), "\" (string)");
}

// Compares what a store holds under a key with the script's VALUE ("absent"
// for no key); `where` names the store in the failure.
CommandResult ComparePref(ScriptRunner& runner, const std::optional<eng::PrefValue>& stored, const std::string& value,
                          const char* where) {
  if (value == "absent") {
    if (stored) return CommandResult::Fail(Cat(where, " holds ", PrefToString(*stored)));
    return CommandResult::Ok();
  }
  if (!stored) return CommandResult::Fail(Cat(where, " does not hold the key"));
  std::string error;
  bool same = false;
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

int CountLogLines(std::string_view needle) {
  int n = 0;
  for (const eng::LogLine& l : eng::log::Lines()) {
    if (l.text.find(needle) != std::string::npos) ++n;
  }
  return n;
}

}  // namespace

void ScriptRunner::AddBuiltins() {
  AddCommand("load", [](ScriptContext& ctx) {
    if (auto u = NeedWords(ctx, 2, "load SCENE"); !u.ok) return u;
    const std::string& scene = ctx.words[1];
    long long number = -1;
    bool ok;
    bool isNumber = !scene.empty() && scene.find_first_not_of("0123456789") == std::string::npos;
    if (isNumber) {
      number = std::stoll(scene);
      ok = ctx.engine.scenes().Load(static_cast<int>(number));
    } else {
      ok = ctx.engine.scenes().Load(scene);
    }
    if (!ok) return CommandResult::Fail(Cat("no scene '", scene, "' in the build list"));
    const int before = ctx.engine.scenes().loadCount();
    for (int i = 0; i < 10 && ctx.engine.scenes().loadCount() == before; ++i) ctx.runner.StepFrames(1);
    if (ctx.engine.scenes().loadCount() == before) return CommandResult::Fail("the scene did not load");
    if (ctx.engine.sceneProblems() > 0) {
      return CommandResult::Fail(Cat("scene '", scene, "' has ", ctx.engine.sceneProblems(),
                                     " broken event bindings (see the error log lines above)"));
    }
    return CommandResult::Ok();
  });

  AddCommand("wait", [](ScriptContext& ctx) {
    if (auto u = NeedWords(ctx, 2, "wait SECONDS"); !u.ok) return u;
    std::string error;
    auto v = ctx.runner.ParseArgument(eng::ValueKind::Float, ctx.words[1], &error);
    if (!v || v->AsFloat() < 0) return CommandResult::Fail(v ? "seconds must not be negative" : error);
    ctx.runner.StepFrames(std::llround(static_cast<double>(v->AsFloat()) * 60.0));
    return CommandResult::Ok();
  });

  AddCommand("frames", [](ScriptContext& ctx) {
    if (auto u = NeedWords(ctx, 2, "frames N"); !u.ok) return u;
    std::string error;
    auto v = ctx.runner.ParseArgument(eng::ValueKind::Int, ctx.words[1], &error);
    if (!v || v->AsInt() < 0) return CommandResult::Fail(v ? "frame count must not be negative" : error);
    ctx.runner.StepFrames(v->AsInt());
    return CommandResult::Ok();
  });

  AddCommand("echo", [](ScriptContext& ctx) {
    std::fprintf(stderr, "[script:%d] %s\n", ctx.line, ctx.rest.c_str());
    return CommandResult::Ok();
  });

  AddCommand("call", [](ScriptContext& ctx) {
    if (auto u = NeedWords(ctx, 2, "call COMPONENT.OPERATION [ARG]"); !u.ok) return u;
    const std::string& target = ctx.words[1];
    const std::size_t dot = target.rfind('.');
    if (dot == std::string::npos) return CommandResult::Fail("usage: call COMPONENT.OPERATION [ARG]");
    const std::string typeName = target.substr(0, dot);
    const std::string opName = target.substr(dot + 1);
    std::string error;
    eng::Component* c = nullptr;
    if (const std::size_t hash = typeName.find('#'); hash != std::string::npos) {
      eng::GameObject* go = ctx.runner.ResolvePath(typeName, &error);
      if (!go) return CommandResult::Fail(error);
      c = go->GetComponentByTypeName(typeName.substr(0, hash));
    } else {
      c = ctx.runner.FindComponent(typeName, &error);
    }
    if (!c) return CommandResult::Fail(error);
    const eng::OperationInfo* op = c->type().FindOperation(opName);
    if (!op) return CommandResult::Fail(Cat(typeName, " has no operation '", opName, "'"));
    const std::string argText = ctx.RestAfter(1);
    if (op->argument == eng::ValueKind::None && !argText.empty()) {
      return CommandResult::Fail(Cat(opName, " takes no argument"));
    }
    if (op->argument != eng::ValueKind::None && argText.empty()) {
      return CommandResult::Fail(Cat(opName, " needs a ", eng::ToString(op->argument), " argument"));
    }
    auto arg = ctx.runner.ParseArgument(op->argument, argText, &error);
    if (!arg) return CommandResult::Fail(error);
    std::string failure;
    ctx.engine.Guarded(c, opName.c_str(), [&] { op->call(*c, *arg); });
    return CommandResult::Ok();
  });

  AddCommand("set", [](ScriptContext& ctx) {
    if (auto u = NeedWords(ctx, 3, "set @COMPONENT.FIELD VALUE"); !u.ok) return u;
    std::string error;
    auto f = ctx.runner.ResolveField(ctx.words[1], &error);
    if (!f) return CommandResult::Fail(error);
    if (f->field->isList && !f->index) return CommandResult::Fail("name a list entry with [N]");
    auto v = ctx.runner.ParseValueFor(f->field->kind, ctx.RestAfter(1), &error);
    if (!v) return CommandResult::Fail(error);
    const bool ok = f->index ? (f->field->setAt && f->field->setAt(*f->component, *f->index, *v))
                             : (f->field->set && f->field->set(*f->component, *v));
    if (!ok) return CommandResult::Fail(Cat("could not set ", ctx.words[1], " to ", v->ToString()));
    return CommandResult::Ok();
  });

  AddCommand("expect", [](ScriptContext& ctx) {
    if (auto u = NeedWords(ctx, 3, "expect @COMPONENT.FIELD VALUE"); !u.ok) return u;
    if (ctx.words[1].front() != '@') return CommandResult::Fail(Cat("unknown expectation '", ctx.words[1], "'"));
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
    bool ok = false;
    const float x = v->AsFloat(&ok);
    if (!ok) return CommandResult::Fail(Cat(ctx.words[2], " is not a number"));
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
    const float dist = glm::length(a->transform().position() - b->transform().position());
    if (dist > d->AsFloat()) return CommandResult::Fail(Cat("they are ", dist, " m apart"));
    return CommandResult::Ok();
  });

  AddCommand("set pref", [](ScriptContext& ctx) {
    if (auto u = NeedWords(ctx, 5, "set pref int|float|string KEY VALUE"); !u.ok) return u;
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
    return ComparePref(ctx.runner, ctx.engine.prefs().Get(ctx.words[2]), ctx.RestAfter(2), "the store");
  });

  const auto activeCheck = [](bool wantActive) {
    return [wantActive](ScriptContext& ctx) {
      if (auto u = NeedWords(ctx, 3, wantActive ? "expect active PATH" : "expect inactive PATH"); !u.ok) return u;
      std::string error;
      eng::GameObject* go = ctx.runner.ResolvePath(ctx.words[2], &error);
      if (!go) return CommandResult::Fail(error);
      if (go->activeInHierarchy() != wantActive) {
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
    if (!ctx.runner.textOf) return CommandResult::Fail("'expect text' is not available yet in this build");
    std::string error;
    eng::GameObject* go = ctx.runner.ResolvePath(ctx.words[2], &error);
    if (!go) return CommandResult::Fail(error);
    auto shown = ctx.runner.textOf(*go);
    if (!shown) return CommandResult::Fail(Cat("'", go->name(), "' has no text widget"));
    const std::string want = ctx.RestAfter(2);
    if (*shown != want) return CommandResult::Fail(Cat("it shows \"", *shown, "\""));
    return CommandResult::Ok();
  });

  AddCommand("expect log", [](ScriptContext& ctx) {
    if (auto u = NeedWords(ctx, 3, "expect log TEXT"); !u.ok) return u;
    const std::string want = ctx.RestAfter(1);
    if (!eng::log::Contains(want)) return CommandResult::Fail("no log line so far contains it");
    return CommandResult::Ok();
  });

  AddCommand("expect nolog", [](ScriptContext& ctx) {
    if (auto u = NeedWords(ctx, 3, "expect nolog TEXT"); !u.ok) return u;
    const std::string want = ctx.RestAfter(1);
    if (int n = CountLogLines(want); n > 0) return CommandResult::Fail(Cat(n, " log lines contain it"));
    return CommandResult::Ok();
  });

  AddCommand("expect logcount", [](ScriptContext& ctx) {
    if (auto u = NeedWords(ctx, 4, "expect logcount N TEXT"); !u.ok) return u;
    std::string error;
    auto n = ctx.runner.ParseArgument(eng::ValueKind::Int, ctx.words[2], &error);
    if (!n) return CommandResult::Fail(error);
    const int found = CountLogLines(ctx.RestAfter(2));
    if (found != n->AsInt()) return CommandResult::Fail(Cat("found ", found, " lines"));
    return CommandResult::Ok();
  });

  AddCommand("expect event", [](ScriptContext& ctx) {
    if (auto u = NeedWords(ctx, 3, "expect event NAME"); !u.ok) return u;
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
    go->SetActive(v->AsBool());
    return CommandResult::Ok();
  });

  // What the store holds on disk (after its last flush), not in memory.
  AddCommand("expect saved", [](ScriptContext& ctx) {
    if (auto u = NeedWords(ctx, 4, "expect saved KEY VALUE"); !u.ok) return u;
    if (ctx.engine.prefs().file().empty()) return CommandResult::Fail("the preference store has no file");
    // A background write in flight lands first (reading removes a leftover ".tmp").
    ctx.engine.prefs().WaitForWrites();
    eng::PrefStore disk(ctx.engine.prefs().file());
    disk.Load();
    return ComparePref(ctx.runner, disk.Get(ctx.words[2]), ctx.RestAfter(2), "the file");
  });

  AddCommand("expect instances", [](ScriptContext& ctx) {
    if (auto u = NeedWords(ctx, 4, "expect instances N COMPONENT"); !u.ok) return u;
    std::string error;
    auto n = ctx.runner.ParseArgument(eng::ValueKind::Int, ctx.words[2], &error);
    if (!n) return CommandResult::Fail(error);
    const std::size_t found = ctx.engine.FindComponentsByTypeName(ctx.words[3], false).size();
    if (static_cast<int>(found) != n->AsInt()) return CommandResult::Fail(Cat("found ", found));
    return CommandResult::Ok();
  });

  AddCommand("app", [](ScriptContext& ctx) {
    if (auto u = NeedWords(ctx, 2, "app focus lost|gained / app pause|resume|quit"); !u.ok) return u;
    const std::string& what = ctx.words[1];
    auto& app = ctx.engine.app();
    if (what == "focus" && ctx.words.size() >= 3 && (ctx.words[2] == "lost" || ctx.words[2] == "gained")) {
      app.NotifyFocus(ctx.words[2] == "gained");
    } else if (what == "pause") {
      app.NotifyPause(true);
    } else if (what == "resume") {
      app.NotifyPause(false);
    } else if (what == "quit") {
      app.NotifyQuit();
    } else {
      return CommandResult::Fail("usage: app focus lost|gained / app pause|resume|quit");
    }
    return CommandResult::Ok();
  });
}

}  // namespace app
