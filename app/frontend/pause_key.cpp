/*
 * Finds buttons by the operation their click is bound to, or by being a panel closer, and presses
 * one with a pointer down and up at its centre. A candidate counts only if a hit test at that same
 * point returns it. Search and tap share one computed layout, so the point tested is the point
 * pressed, and nothing is remembered between calls.
 */
#include "app/frontend/pause_key.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "engine/core/engine.h"
#include "engine/ui/ui_system.h"
#include "engine/ui/widgets.h"

namespace app::frontend {
namespace {

// Matches the whole name or its last dotted part. For `op` "Pause", "Game.Pause" matches because
// the character at index 10 - 5 - 1 = 4 is the dot, while "UnPause" has 'n' at index 1 and does
// not.
bool CallsOperation(const eng::ui::Button& b, std::string_view op) {
  for (const eng::EventCall& call : b.onClick.calls()) {
    const std::string_view name = call.operation;
    if (name == op) return true;
    if (name.size() > op.size() && name.ends_with(op) && name[name.size() - op.size() - 1] == '.') return true;
  }
  return false;
}

bool Reachable(const eng::ui::Layout& layout, eng::ui::Button* b) {
  if (!b->IsInteractable()) return false;
  const auto rect = layout.RectOf(b->gameObject());
  if (!rect || rect->empty()) return false;
  // A button covered by another widget loses the hit test, so it is skipped even though it is
  // interactable.
  return eng::ui::UiSystem::HitTest(layout, rect->center()).widget == b;
}

// A button bound to `op` that a tap at its centre would reach right now.
eng::ui::Button* ReachableButton(eng::Engine& engine, const eng::ui::Layout& layout, std::string_view op) {
  for (eng::ui::Button* b : engine.FindObjectsOfType<eng::ui::Button>()) {
    if (CallsOperation(*b, op) && Reachable(layout, b)) return b;
  }
  return nullptr;
}

// Dereferences the rect unchecked: `b` must have passed Reachable with this same `layout`.
void Tap(eng::Engine& engine, const eng::ui::Layout& layout, eng::ui::Button* b) {
  const auto centre = layout.RectOf(b->gameObject())->center();
  // A pointer id of its own, so a finger holding a pedal is not disturbed.
  constexpr int kKeyPointer = 999;
  auto& ui = eng::ui::UiSystem::Of(engine);
  ui.PointerDown(centre, kKeyPointer);
  ui.PointerUp(centre, kKeyPointer);
}

}  // namespace

bool ClosesAPanel(const eng::ui::Button& b) {
  std::string name = b.gameObject()->name();
  // Taking unsigned char matters: std::tolower is undefined for negative values, which a plain
  // char can hold in non-ASCII names.
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (name.find("close") != std::string::npos || name.find("back") != std::string::npos) return true;
  const auto& calls = b.onClick.calls();
  // std::all_of is true for an empty range, so without the first test a button bound to nothing
  // would count as a closer.
  return !calls.empty() && std::all_of(calls.begin(), calls.end(), [](const eng::EventCall& c) {
    return c.argument.kind() == eng::ValueKind::Bool && !c.argument.AsBool();
  });
}

std::string_view PressButtonFor(eng::Engine& engine, std::initializer_list<std::string_view> operations) {
  const eng::ui::Layout layout = eng::ui::UiSystem::Of(engine).ComputeLayout();
  // The order of operations outranks the order of buttons: a later operation is tried only when no
  // button for the earlier ones is reachable.
  for (std::string_view op : operations) {
    if (eng::ui::Button* b = ReachableButton(engine, layout, op)) {
      Tap(engine, layout, b);
      return op;
    }
  }
  return {};
}

const char* PressPauseKey(eng::Engine& engine) {
  const std::string_view op = PressButtonFor(engine, {"Resume", "Pause"});
  if (op == "Resume") return "Resume";
  if (op == "Pause") return "Pause";
  return nullptr;
}

bool PressBackButton(eng::Engine& engine) {
  if (!PressButtonFor(engine, {"Resume"}).empty()) return true;
  const eng::ui::Layout layout = eng::ui::UiSystem::Of(engine).ComputeLayout();
  // The topmost panel first: later in draw order lies on top.
  eng::ui::Button* best = nullptr;
  // Starts below index 0 so that a button drawn first can still win; on equal indices the one
  // found first stays.
  int bestIndex = -1;
  for (eng::ui::Button* b : engine.FindObjectsOfType<eng::ui::Button>()) {
    if (!ClosesAPanel(*b) || !Reachable(layout, b)) continue;
    const int index = layout.IndexOf(b->gameObject());
    if (index > bestIndex) {
      best = b;
      bestIndex = index;
    }
  }
  if (!best) return false;
  Tap(engine, layout, best);
  return true;
}

}  // namespace app::frontend
