/*
 * Marks the selected button by toggling one child object on each button in a list;
 * HighlightChildOf does the work for any child number.
 */
#include "game/customization/buttons_heiglighter.h"

namespace game {

void HighlightChildOf(const std::vector<eng::Ref<eng::ui::Button>>& buttons, int index, std::size_t child) {
  if (index < 0 || static_cast<std::size_t>(index) >= buttons.size()) {
    eng::LogError("Invalid button index");
    return;
  }
  // Every mark is cleared first, so the chosen one must be shown afterwards.
  for (const auto& b : buttons) b->gameObject()->GetChild(child)->SetActive(false);
  buttons[static_cast<std::size_t>(index)]->gameObject()->GetChild(child)->SetActive(true);
}

void ButtonsHeiglighter::Bind(eng::TypeBuilder<ButtonsHeiglighter>& t) {
  t.field("buttons", &ButtonsHeiglighter::buttons).op("HighlightButton", &ButtonsHeiglighter::HighlightButton);
}

void ButtonsHeiglighter::Start() {
  // Hides nothing, so the other marks must start hidden in the scene.
  if (!buttons.empty()) buttons[0]->gameObject()->GetChild(0)->SetActive(true);
}

void ButtonsHeiglighter::HighlightButton(int index) { HighlightChildOf(buttons, index, 0); }

}  // namespace game
