#pragma once
// The mode selection screen's buttons: their normal and highlighted looks,
// and the lock badges of the modes that are already unlocked. Unlocking a
// mode itself is the menu controller's work.
#include <string>
#include <vector>

#include "engine/core/engine.h"

namespace game {

class ModesButtons : public eng::Component {
  FH_COMPONENT(ModesButtons, eng::Component)
 public:
  // Entry 0 the open world, 1 "FarmingForest", 2 "DesertOpenWorldFarmingForest";
  // a button's child 1 is its lock badge.
  std::vector<eng::Ref<eng::GameObject>> Buttons;
  // The button's own image, the image of its child 0 and the image of child 1
  // of its child 0, in the highlighted / the normal look.
  std::vector<std::string> SelectedSprites;
  std::vector<std::string> NormalSprites;
  static eng::Ref<ModesButtons> Instance;

  void Awake() override;
  void OnEnable() override;
  void Start() override;
  void HeighlightCurrentButton(int index);

  static void Bind(eng::TypeBuilder<ModesButtons>& t);

 private:
  void HideUnlockedBadges();
  void SetLook(const eng::Ref<eng::GameObject>& button, const std::vector<std::string>& sprites);
};

}  // namespace game
