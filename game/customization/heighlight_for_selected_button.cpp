/*
 * Marks one button of a list as selected by handing the list, the pressed index and child number 1
 * to HighlightChildOf.
 */
#include "game/customization/heighlight_for_selected_button.h"

#include "game/customization/buttons_heiglighter.h"

namespace game {

void Heighlight_for_SelectedButton::Bind(eng::TypeBuilder<Heighlight_for_SelectedButton>& t) {
  t.field("buttons", &Heighlight_for_SelectedButton::buttons)
      .op("HighlightButton", &Heighlight_for_SelectedButton::HighlightButton);
}

void Heighlight_for_SelectedButton::Start() {
  // With fewer than two buttons nothing is highlighted at the start.
  if (buttons.size() >= 2) buttons[1]->gameObject()->GetChild(1)->SetActive(true);
}

void Heighlight_for_SelectedButton::HighlightButton(int index) { HighlightChildOf(buttons, index, 1); }

}  // namespace game
