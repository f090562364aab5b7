#pragma once
// Timing the scenes set up without code: DisablePanel hides its own panel a
// fixed time after the panel is shown; EnableEvent fires a scene event every
// time its object is enabled; Delay_Event fires a scene event a given number
// of seconds after it is asked to. All times are scaled game time, so they
// stand still while the game is paused.
#include "engine/core/engine.h"
#include "engine/core/scene_event.h"

namespace game {

class DisablePanel : public eng::Component {
  FH_COMPONENT(DisablePanel, eng::Component)
 public:
  float disableTime = 2.f;  // seconds the panel stays up

  void OnEnable() override;
  static void Bind(eng::TypeBuilder<DisablePanel>& t);

 private:
  eng::Routine HideLater();
};

class EnableEvent : public eng::Component {
  FH_COMPONENT(EnableEvent, eng::Component)
 public:
  eng::SceneEvent Onstart;

  void OnEnable() override;
  static void Bind(eng::TypeBuilder<EnableEvent>& t);
};

class Delay_Event : public eng::Component {
  FH_COMPONENT(Delay_Event, eng::Component)
 public:
  eng::SceneEvent DealyEvent;

  // Every request fires the event once more; none cancels another.
  void Call_After_Delay(float wait);
  void call_Events();
  static void Bind(eng::TypeBuilder<Delay_Event>& t);
};

}  // namespace game
