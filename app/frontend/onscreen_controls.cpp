/*
 * Switches off the canvases holding the driving controls and remembers them, so that Restore()
 * switches on only those.
 */
#include "app/frontend/onscreen_controls.h"

#include <algorithm>

#include "services/vehicle/mobile_controls.h"

namespace app::frontend {
namespace {

// The nearest canvas at or above the object.
eng::ui::Canvas* CanvasOf(eng::GameObject* go) {
  for (eng::GameObject* o = go; o; o = o->parent()) {
    if (auto* c = o->GetComponent<eng::ui::Canvas>()) return c;
  }
  return nullptr;
}

}  // namespace

void OnScreenControls::Restore() {
  for (const auto& ref : switchedOff_) {
    if (eng::ui::Canvas* c = ref.get()) c->SetEnabled(true);
  }
  switchedOff_.clear();
}

void OnScreenControls::SetHidden(bool hidden) {
  const int load = engine_.scenes().loadCount();
  // While hidden, a new scene load runs the search again, as it may have brought new controls.
  if (hidden == hidden_ && (!hidden || load == sceneLoad_)) return;
  hidden_ = hidden;
  sceneLoad_ = load;
  if (!hidden) {
    Restore();
    return;
  }
  for (svc::MobileControls* mc : engine_.FindObjectsOfType<svc::MobileControls>(true)) {
    eng::ui::Canvas* c = CanvasOf(mc->gameObject());
    // Controls sharing a canvas find it already off, so it is listed once. A canvas that was off
    // beforehand is not listed and stays off after Restore().
    if (!c || !c->enabled()) continue;
    c->SetEnabled(false);
    switchedOff_.emplace_back(c);
  }
}

}  // namespace app::frontend
