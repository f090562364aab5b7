#include "app/frontend/pause_key.h"

#include <string_view>

#include "engine/core/engine.h"
#include "engine/ui/ui_system.h"
#include "engine/ui/widgets.h"

namespace app::frontend {
namespace {

bool CallsOperation(const eng::ui::Button& b, std::string_view op) {
  for (const eng::EventCall& call : b.onClick.calls()) {
    const std::string_view name = call.operation;
    if (name == op) return true;
    if (name.size() > op.size() && name.ends_with(op) && name[name.size() - op.size() - 1] == '.') return true;
  }
  return false;
}

// A button bound to `op` that a tap at its centre would reach right now.
eng::ui::Button* ReachableButton(eng::Engine& engine, const eng::ui::Layout& layout, std::string_view op) {
  for (eng::ui::Button* b : engine.FindObjectsOfType<eng::ui::Button>()) {
    if (!b->IsInteractable() || !CallsOperation(*b, op)) continue;
    const auto rect = layout.RectOf(b->gameObject());
    if (!rect || rect->empty()) continue;
    if (eng::ui::UiSystem::HitTest(layout, rect->center()).widget == b) return b;
  }
  return nullptr;
}

}  // namespace

const char* PressPauseKey(eng::Engine& engine) {
  auto& ui = eng::ui::UiSystem::Of(engine);
  const eng::ui::Layout layout = ui.ComputeLayout();
  for (const char* op : {"Resume", "Pause"}) {
    if (eng::ui::Button* b = ReachableButton(engine, layout, op)) {
      const auto centre = layout.RectOf(b->gameObject())->center();
      // A pointer id of its own, so a finger holding a pedal is not disturbed.
      constexpr int kKeyPointer = 999;
      ui.PointerDown(centre, kKeyPointer);
      ui.PointerUp(centre, kKeyPointer);
      return op;
    }
  }
  return nullptr;
}

}  // namespace app::frontend
