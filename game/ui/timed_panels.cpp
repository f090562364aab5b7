#include "game/ui/timed_panels.h"

namespace game {

void DisablePanel::Bind(eng::TypeBuilder<DisablePanel>& t) { t.field("disableTime", &DisablePanel::disableTime); }

// Each showing waits afresh; hiding the panel first ends the wait with it.
void DisablePanel::OnEnable() { StartCoroutine(HideLater()); }

eng::Routine DisablePanel::HideLater() {
  // Even with no time at all the panel is up for the frame it was shown in.
  co_await eng::WaitForSeconds(disableTime);
  gameObject()->SetActive(false);
}

void EnableEvent::Bind(eng::TypeBuilder<EnableEvent>& t) { t.field("Onstart", &EnableEvent::Onstart); }

void EnableEvent::OnEnable() { Onstart.Invoke(); }

void Delay_Event::Bind(eng::TypeBuilder<Delay_Event>& t) {
  t.field("DealyEvent", &Delay_Event::DealyEvent)
      .op("Call_After_Delay", &Delay_Event::Call_After_Delay)
      .op("call_Events", &Delay_Event::call_Events);
}

void Delay_Event::Call_After_Delay(float wait) { Invoke("call_Events", wait); }

void Delay_Event::call_Events() { DealyEvent.Invoke(); }

}  // namespace game
