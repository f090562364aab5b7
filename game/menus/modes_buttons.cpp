#include "game/menus/modes_buttons.h"

#include "engine/core/process_state.h"
#include "engine/ui/widgets.h"
#include "game/foundation/pref_keys.h"

namespace game {

eng::Ref<ModesButtons> ModesButtons::Instance;
FH_ON_PROCESS_RESET(ModesButtons) { ModesButtons::Instance.reset(); }

namespace {

eng::ui::Image& ImageOf(eng::GameObject* go) {
  eng::ui::Image* img = go->GetComponent<eng::ui::Image>();
  if (!img) eng::ThrowNullReference(typeid(eng::ui::Image));
  return *img;
}

}  // namespace

void ModesButtons::Bind(eng::TypeBuilder<ModesButtons>& t) {
  t.singleton(&ModesButtons::Instance)
      .field("Buttons", &ModesButtons::Buttons)
      .field("SelectedSprites", &ModesButtons::SelectedSprites)
      .field("NormalSprites", &ModesButtons::NormalSprites)
      .op("HeighlightCurrentButton", &ModesButtons::HeighlightCurrentButton);
}

void ModesButtons::Awake() {
  // The first one stays registered; a later one is left alone, not destroyed.
  if (!Instance) Instance = this;
}

void ModesButtons::OnEnable() {
  // Start comes a frame after the screen opens; unlocks are for good, so the
  // badges can go as soon as it shows, and the first frame never shows one.
  HideUnlockedBadges();
}

void ModesButtons::Start() {
  if (!Buttons.empty() && !SelectedSprites.empty() && !NormalSprites.empty()) SetLook(Buttons[0], SelectedSprites);
  HideUnlockedBadges();
}

void ModesButtons::HideUnlockedBadges() {
  if (eng::Prefs::GetInt(keys::kMode2Unlock, 0) == 1) eng::At(Buttons, 1)->GetChild(1)->SetActive(false);
  if (eng::Prefs::GetInt(keys::kMode3Unlock, 0) == 1) eng::At(Buttons, 2)->GetChild(1)->SetActive(false);
}

void ModesButtons::HeighlightCurrentButton(int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= Buttons.size()) return;
  for (const auto& button : Buttons) {
    if (button) SetLook(button, NormalSprites);
  }
  SetLook(Buttons[static_cast<std::size_t>(index)], SelectedSprites);
}

void ModesButtons::SetLook(const eng::Ref<eng::GameObject>& button, const std::vector<std::string>& sprites) {
  eng::GameObject* frame = button->GetChild(0);
  ImageOf(button.get()).sprite = eng::At(sprites, 0);
  ImageOf(frame).sprite = eng::At(sprites, 1);
  ImageOf(frame->GetChild(1)).sprite = eng::At(sprites, 2);
}

}  // namespace game
