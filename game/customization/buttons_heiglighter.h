#pragma once
// The customization tabs' highlighter: marks one button of its list as the
// selected one by showing that button's child 0 and hiding the others'. The
// first tab starts highlighted.
#include <cstddef>
#include <vector>

#include "engine/core/engine.h"
#include "engine/ui/widgets.h"

namespace game {

class ButtonsHeiglighter : public eng::Component {
  FH_COMPONENT(ButtonsHeiglighter, eng::Component)
 public:
  std::vector<eng::Ref<eng::ui::Button>> buttons;
  void Start() override;
  void HighlightButton(int index);
  static void Bind(eng::TypeBuilder<ButtonsHeiglighter>& t);
};

// Shows child `child` of button `index` and hides it on every other button;
// a bad index logs "Invalid button index" and changes nothing.
void HighlightChildOf(const std::vector<eng::Ref<eng::ui::Button>>& buttons, int index, std::size_t child);

}  // namespace game
