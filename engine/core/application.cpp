/*
 * Passes focus, pause and quit signals to the enabled components of active objects. Each
 * notification records its new state before the callbacks run, so they already see it. Preferences
 * are saved last, which includes what the callbacks wrote; regaining focus or resuming saves
 * nothing.
 */
#include "engine/core/application.h"

#include "engine/core/engine.h"
#include "engine/core/input_tap.h"
#include "engine/prefs/open_url.h"

namespace eng {
namespace {

// Ids are gathered first and resolved just before each call, so a callback may destroy components
// without upsetting the walk. One disabled by an earlier callback is still called, since enabled()
// is read only while gathering.
template <class F>
void ForEachEnabled(Engine& engine, F&& fn) {
  std::vector<ObjectId> targets;
  engine.ForEachObject([&](GameObject& go) {
    if (!go.activeInHierarchy()) return;
    for (const auto& c : go.components()) {
      if (c->enabled()) targets.push_back(c->id());
    }
  });
  for (ObjectId id : targets) {
    if (auto* c = dynamic_cast<Component*>(Object::Resolve(id))) fn(*c);
  }
}

}  // namespace

void Application::NotifyFocus(bool focused) {
  InputTap::Scope tap([&] { return InputEvent::Flag(InputKind::Focus, focused); });
  focused_ = focused;
  ForEachEnabled(engine_, [&](Component& c) {
    engine_.Guarded(&c, "OnApplicationFocus", [&] { c.OnApplicationFocus(focused); });
  });
  if (!focused) engine_.prefs().Save();
}

void Application::NotifyPause(bool paused) {
  InputTap::Scope tap([&] { return InputEvent::Flag(InputKind::Pause, paused); });
  paused_ = paused;
  ForEachEnabled(engine_, [&](Component& c) {
    engine_.Guarded(&c, "OnApplicationPause", [&] { c.OnApplicationPause(paused); });
  });
  if (paused) engine_.prefs().Save();
}

void Application::NotifyQuit() {
  if (quitNotified_) return;
  InputTap::Scope tap([] { return InputEvent::Of(InputKind::Quit); });
  // Set before the callbacks, so one that calls Quit() returns early instead of notifying everyone
  // again.
  quitNotified_ = true;
  ForEachEnabled(engine_, [&](Component& c) {
    engine_.Guarded(&c, "OnApplicationQuit", [&] { c.OnApplicationQuit(); });
  });
  engine_.prefs().Save();
}

void Application::Quit() {
  quitRequested_ = true;
  NotifyQuit();
}

bool Application::OpenURL(std::string_view url) { return OpenUrl(url, urlLauncher_); }

}  // namespace eng
