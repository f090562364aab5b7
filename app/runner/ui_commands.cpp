/*
 * Registers script commands that operate UI widgets, plus the hook that reads a widget's text.
 * Handlers resolve the path in words[1] through the runner and turn a lookup error into a failed
 * result, which stops the run. `tap` goes through layout and pointer events, while the other
 * commands call the widget directly after a shared check that it exists and is active. The lambdas
 * capture nothing and take the engine from their context, so they hold no reference to an engine
 * that a relaunch replaces.
 */
#include "app/runner/ui_commands.h"

#include <string>

#include "app/runner/script_runner.h"
#include "engine/ui/ui_system.h"
#include "engine/ui/widgets.h"

namespace app {
namespace {

using eng::Cat;

// Walks up the parents and prepends each name, so C under B under A gives "A/B/C".
std::string PathOf(const eng::GameObject& go) {
  std::string path = go.name();
  for (const eng::GameObject* p = go.parent(); p; p = p->parent()) path = p->name() + "/" + path;
  return path;
}

// The widget of type W on the object at words[1], when a tap could reach it.
template <class W>
W* ReachableWidget(ScriptContext& ctx, const char* usage, const char* typeName, CommandResult& failure) {
  // A null return always comes with `failure` filled in, so callers can return it as it stands.
  if (ctx.words.size() < 2) {
    failure = CommandResult::Fail(Cat("usage: ", usage));
    return nullptr;
  }
  std::string error;
  eng::GameObject* go = ctx.runner.ResolvePath(ctx.words[1], &error);
  if (!go) {
    failure = CommandResult::Fail(error);
    return nullptr;
  }
  W* w = go->GetComponent<W>();
  if (!w) {
    failure = CommandResult::Fail(Cat("'", PathOf(*go), "' has no ", typeName));
    return nullptr;
  }
  // An object whose own flag is on can still be inactive through an ancestor; the message tells
  // the two cases apart.
  if (!go->activeInHierarchy()) {
    failure = CommandResult::Fail(Cat("'", PathOf(*go), "' is not active in the scene",
                                      go->activeSelf() ? " (a parent is inactive)" : "", ": a tap cannot reach it"));
    return nullptr;
  }
  return w;
}

}  // namespace

void AddUiCommands(ScriptRunner& runner, eng::Engine& engine) {
  eng::ui::UiSystem::Of(engine);  // registers the widget types too

  // Text wins when an object has both widgets; nullopt means it has neither.
  runner.textOf = [](eng::GameObject& go) -> std::optional<std::string> {
    if (auto* t = go.GetComponent<eng::ui::Text>()) return t->text;
    if (auto* f = go.GetComponent<eng::ui::InputField>()) return f->text;
    return std::nullopt;
  };

  runner.AddCommand("press", [](ScriptContext& ctx) {
    CommandResult failure;
    auto* b = ReachableWidget<eng::ui::Button>(ctx, "press PATH", "Button", failure);
    if (!b) return failure;
    b->Press();
    return CommandResult::Ok();
  });

  runner.AddCommand("tap", [](ScriptContext& ctx) {
    if (ctx.words.size() < 2) return CommandResult::Fail("usage: tap PATH");
    std::string error;
    eng::GameObject* go = ctx.runner.ResolvePath(ctx.words[1], &error);
    if (!go) return CommandResult::Fail(error);
    auto& ui = eng::ui::UiSystem::Of(ctx.engine);
    const auto rect = ui.ComputeLayout().RectOf(go);
    if (!rect) {
      return CommandResult::Fail(Cat("'", PathOf(*go), "' is not laid out (inactive, or not under an active canvas)"));
    }
    if (rect->empty()) return CommandResult::Fail(Cat("'", PathOf(*go), "' has an empty rectangle"));
    // A pointer id of its own, so a press the front end holds is not disturbed.
    constexpr int kScriptPointer = 1000;
    // Only a position and an id are passed, not `go`, so the UI system decides what receives the
    // tap. Both events happen within one command, with no frame stepped between them.
    ui.PointerDown(rect->center(), kScriptPointer);
    ui.PointerUp(rect->center(), kScriptPointer);
    return CommandResult::Ok();
  });

  runner.AddCommand("slide", [](ScriptContext& ctx) {
    CommandResult failure;
    auto* s = ReachableWidget<eng::ui::Slider>(ctx, "slide PATH VALUE", "Slider", failure);
    if (!s) return failure;
    // The shared check only covers words[1], so words[2] needs its own before it is read.
    if (ctx.words.size() < 3) return CommandResult::Fail("usage: slide PATH VALUE");
    std::string error;
    auto v = ctx.runner.ParseArgument(eng::ValueKind::Float, ctx.words[2], &error);
    if (!v) return CommandResult::Fail(error);
    if (s->IsInteractable()) s->SetValue(v->AsFloat());
    return CommandResult::Ok();
  });

  runner.AddCommand("type", [](ScriptContext& ctx) {
    CommandResult failure;
    auto* f = ReachableWidget<eng::ui::InputField>(ctx, "type PATH TEXT", "InputField", failure);
    if (!f) return failure;
    // A field that is not interactable keeps its text, yet the command still succeeds.
    if (f->IsInteractable()) f->SetText(ctx.RestAfter(1));
    return CommandResult::Ok();
  });

  runner.AddCommand("submit", [](ScriptContext& ctx) {
    CommandResult failure;
    auto* f = ReachableWidget<eng::ui::InputField>(ctx, "submit PATH", "InputField", failure);
    if (!f) return failure;
    f->Submit();
    return CommandResult::Ok();
  });
}

}  // namespace app
