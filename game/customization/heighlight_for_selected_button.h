#pragma once
// A selection highlighter over its list of buttons using each button's
// child 1 (the body/rims switch); the second button starts highlighted.
#include <vector>

#include "engine/core/engine.h"
#include "engine/ui/widgets.h"

namespace game {

class Heighlight_for_SelectedButton : public eng::Component {
  FH_COMPONENT(Heighlight_for_SelectedButton, eng::Component)
 public:
  std::vector<eng::Ref<eng::ui::Button>> buttons;
  void Start() override;
  void HighlightButton(int index);
  static void Bind(eng::TypeBuilder<Heighlight_for_SelectedButton>& t);
};

}  // namespace game
