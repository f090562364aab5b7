/*
 * Builds a small scene for exercising the engine's objects, events, UI buttons and coroutines
 * around one TestCounter component. Bind registers the component's fields and operations under
 * string names, and the event entries in BuildEngineTestScene refer to those names rather than to
 * C++ methods. The builder creates the panel and the lamps, hands them to the counter, then wires
 * two buttons and OnFire to it.
 */
#include "content/engine_test_scene.h"
#include "engine/core/process_state.h"

#include "engine/ui/ui_builder.h"

namespace content {

eng::Ref<TestCounter> TestCounter::Instance;
// Empties the static reference on a process reset, so that the next counter to wake can claim it
// in Awake.
FH_ON_PROCESS_RESET(TestCounter) { TestCounter::Instance.reset(); }

// The event entries below use these strings, as in "Increment" or "TestCounter.Add", so renaming
// one here means changing them too.
void TestCounter::Bind(eng::TypeBuilder<TestCounter>& t) {
  t.singleton(&TestCounter::Instance)
      .field("count", &TestCounter::count)
      .field("speed", &TestCounter::speed)
      .field("armed", &TestCounter::armed)
      .field("label", &TestCounter::label)
      .field("Panel", &TestCounter::Panel)
      .field("Lamps", &TestCounter::Lamps)
      .field("limits", &TestCounter::limits)
      .field("OnFire", &TestCounter::OnFire)
      .field("panelDelay", &TestCounter::panelDelay)
      .op("Increment", &TestCounter::Increment)
      .op("Add", &TestCounter::Add)
      .op("SetArmed", &TestCounter::SetArmed)
      .op("SetSpeed", &TestCounter::SetSpeed)
      .op("SetLabel", &TestCounter::SetLabel)
      .op("Hide", &TestCounter::Hide)
      .op("Fire", &TestCounter::Fire)
      .op("ShowPanelLater", &TestCounter::ShowPanelLater)
      .op("LogHello", &TestCounter::LogHello);
}

void TestCounter::Awake() {
  // The first counter to wake keeps the slot; a later one leaves it unchanged.
  if (!Instance) Instance = this;
}

void TestCounter::Start() { eng::LogInfo("TestCounter started"); }

void TestCounter::Hide(eng::GameObject* go) {
  if (go) go->SetActive(false);
}

void TestCounter::ShowPanelLater() { StartCoroutine(PanelRoutine()); }

eng::Routine TestCounter::PanelRoutine() {
  // The delay is read when the wait begins, but Panel only after it ends.
  co_await eng::WaitForSeconds(panelDelay);
  Panel->SetActive(true);
  eng::LogInfo("Panel shown");
}

void TestCounter::LogHello() { eng::LogError("Hello from the test scene"); }

void BuildEngineTestScene(eng::Engine& engine) {
  eng::GameObject* root = engine.CreateObject("Root");
  eng::GameObject* panel = engine.CreateObject("Panel", root);
  // Starts inactive so that ShowPanelLater has something to reveal.
  panel->SetActive(false);
  eng::GameObject* lamps = engine.CreateObject("Lamps", root);
  auto* counter = engine.CreateObject("Counter")->AddComponent<TestCounter>();
  counter->Panel = panel;
  counter->limits = {60.f, 75.5f, 90.f};
  for (int i = 0; i < 3; ++i) {
    // Names run from Lamp0 to Lamp2 in list order, so Lamps[1] below is Lamp1.
    eng::GameObject* lamp = engine.CreateObject("Lamp" + std::to_string(i), lamps);
    lamp->SetTag("Lamp");
    counter->Lamps.push_back(lamp);
  }
  // Two buttons: one bound to Increment, one bound the same but not interactable.
  eng::ui::Canvas* canvas = eng::ui::MakeCanvas(engine, "Canvas");
  eng::ui::Button* plus = eng::ui::MakeButton(canvas->gameObject(), "Plus",
                                              eng::ui::Placement::At({0.3f, 0.5f}, {200.f, 100.f}), {"+1"});
  plus->onClick.Add(counter, "Increment");
  eng::ui::Button* locked = eng::ui::MakeButton(canvas->gameObject(), "Locked",
                                                eng::ui::Placement::At({0.7f, 0.5f}, {200.f, 100.f}),
                                                {"+1", eng::ui::ButtonStyle::Locked});
  locked->onClick.Add(counter, "Increment");
  // The listener matches the first button's, leaving this flag to tell whether a press may reach
  // it.
  locked->interactable = false;
  // Fired in order: +1, +10, then hide the second lamp.
  counter->OnFire.Add(counter, "Increment")
      .Add(counter->gameObject(), "TestCounter.Add", eng::Value(10))
      .Add(counter->Lamps[1].get(), "SetActive", eng::Value(false));
}

}  // namespace content
