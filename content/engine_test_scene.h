#pragma once
// A small scene for the engine's own scenario tests: a counter with fields
// and operations of every argument kind, a panel shown after a timed wait,
// and a scene event that lists calls in order.
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/scene_event.h"

namespace content {

class TestCounter : public eng::Component {
  FH_COMPONENT(TestCounter, eng::Component)
 public:
  static eng::Ref<TestCounter> Instance;

  int count = 0;
  float speed = 1.5f;
  bool armed = false;
  std::string label = "counter";
  eng::Ref<eng::GameObject> Panel;
  std::vector<eng::Ref<eng::GameObject>> Lamps;
  std::vector<float> limits;
  eng::SceneEvent OnFire;
  float panelDelay = 1.f;

  void Awake() override;
  void Start() override;
  void Increment() { ++count; }
  void Add(int n) { count += n; }
  void SetArmed(bool v) { armed = v; }
  void SetSpeed(float s) { speed = s; }
  void SetLabel(std::string s) { label = std::move(s); }
  void Hide(eng::GameObject* go);
  void Fire() { OnFire.Invoke(); }
  void ShowPanelLater();
  void LogHello();

  static void Bind(eng::TypeBuilder<TestCounter>& t);

 private:
  eng::Routine PanelRoutine();
};

void BuildEngineTestScene(eng::Engine& engine);

}  // namespace content
