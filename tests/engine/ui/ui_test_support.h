#pragma once
// A quiet engine with a UI system and a canvas, and a probe component whose
// bound operations write to a journal, for the UI tests.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/ui/layout.h"
#include "engine/ui/ui_builder.h"
#include "engine/ui/ui_system.h"
#include "engine/ui/widgets.h"

namespace eng::ui::testing {

class Probe : public Component {
  FH_COMPONENT(Probe, Component)
 public:
  std::vector<std::string>* journal = nullptr;
  void Note(const std::string& s) {
    if (journal) journal->push_back(s);
  }
  void A() { Note("A"); }
  void B() { Note("B"); }
  void OnValue(float v) { Note(Cat("value ", v)); }
  void OnText(std::string t) { Note("text " + t); }
  void Throw() { throw std::runtime_error("probe failed"); }
  static void Bind(TypeBuilder<Probe>& t) {
    t.op("A", &Probe::A).op("B", &Probe::B).op("OnValue", &Probe::OnValue).op("OnText", &Probe::OnText)
        .op("Throw", &Probe::Throw);
  }
};

class UiTest : public ::testing::Test {
 protected:
  UiTest() : ui(UiSystem::Of(engine)) {
    log::SetStderrLevel(LogLevel::Off);
    log::Clear();
    canvas = MakeCanvas(engine, "Canvas")->gameObject();
  }
  ~UiTest() override { log::SetStderrLevel(LogLevel::Info); }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine.Frame(1.0 / 60.0);
  }
  Probe* AddProbe(const std::string& name = "Probe") {
    auto scope = engine.Build();
    auto* p = engine.CreateObject(name)->AddComponent<Probe>();
    p->journal = &journal;
    return p;
  }
  // A point-anchored button of `size` centred at `center` (reference pixels
  // from the canvas's top left).
  Button* ButtonAt(GameObject* parent, const std::string& name, Vec2 center, Vec2 size = {200.f, 100.f}) {
    return MakeButton(parent, name, Placement::At({0.f, 0.f}, size, center));
  }
  Rect RectOf(const GameObject* go) {
    auto r = ui.ComputeLayout().RectOf(go);
    EXPECT_TRUE(r.has_value()) << go->name() << " is not laid out";
    return r.value_or(Rect{});
  }
  void Tap(Vec2 p, int pointer = 0) {
    ui.PointerDown(p, pointer);
    ui.PointerUp(p, pointer);
  }

  std::vector<std::string> journal;  // outlives the engine
  Engine engine;
  UiSystem& ui;
  GameObject* canvas = nullptr;
};

}  // namespace eng::ui::testing
