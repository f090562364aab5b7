/*
 * Lets the player choose an avatar and a display name, and restores both from the preference store
 * at start. A click and the restore share ShowAvatar, and a submitted and a restored name share
 * ShowName, so either way the same widgets are updated. The store is written on an accepted click
 * or a submit; the restore just reads it.
 */
#include "game/menus/profile_manager.h"

#include "game/sound/sound_manager.h"

namespace game {

void ProfileManager::Bind(eng::TypeBuilder<ProfileManager>& t) {
  t.field("usernameInputField", &ProfileManager::usernameInputField)
      .field("displayUsernameText", &ProfileManager::displayUsernameText)
      .field("displayUsernameText_1", &ProfileManager::displayUsernameText_1)
      .field("buttons", &ProfileManager::buttons)
      .field("ProfilePic", &ProfileManager::ProfilePic)
      .field("ProfilePic_MainMenu", &ProfileManager::ProfilePic_MainMenu)
      .op("HighlightButton", &ProfileManager::HighlightButton)
      .op("OnSubmitUsername", &ProfileManager::OnSubmitUsername)
      .op("ClearUsernameInput", &ProfileManager::ClearUsernameInput);
}

void ProfileManager::ButtonClick() {
  if (SoundManager::Instance) SoundManager::Instance->ButtonClickSOund();
}

void ProfileManager::Start() {
  // Marks the first button through child 0 alone, before the store is read; a valid stored avatar
  // then clears this mark in ShowAvatar.
  if (!buttons.empty()) buttons[0]->gameObject()->GetChild(0)->SetActive(true);
  // The profile kept from an earlier run, when there is one.
  const int avatar = eng::Prefs::GetInt(kAvatarKey, -1);
  // ShowAvatar indexes without a check, so a stored index is tested here. With 4 buttons, 0 to 3
  // are shown, 4 logs the warning, and the default -1 takes neither branch.
  if (avatar >= 0 && static_cast<std::size_t>(avatar) < buttons.size()) {
    ShowAvatar(avatar);
  } else if (avatar >= 0) {
    eng::LogWarning(eng::Cat("Profile: stored avatar ", avatar, " is not one of the ", buttons.size(),
                             " avatars; showing the first"));
  }
  if (eng::Prefs::HasKey(kNameKey)) {
    // Through the field, so a stored name is cut to the field's limit.
    usernameInputField->SetTextWithoutNotify(eng::Prefs::GetString(kNameKey));
    ShowName(usernameInputField->text);
  }
}

void ProfileManager::HighlightButton(int index) {
  ButtonClick();
  if (index < 0 || static_cast<std::size_t>(index) >= buttons.size()) {
    eng::LogError("Invalid button index");
    return;
  }
  ShowAvatar(index);
  eng::Prefs::SetInt(kAvatarKey, index);
}

// The index must already lie within buttons; both callers test it. Old marks are cleared first, so
// the previous choice does not stay marked.
void ProfileManager::ShowAvatar(int index) {
  for (const auto& b : buttons) {
    b->gameObject()->GetChild(0)->SetActive(false);
    b->gameObject()->GetChild(1)->SetActive(false);
  }
  eng::ui::Button& chosen = *buttons[static_cast<std::size_t>(index)];
  chosen.gameObject()->GetChild(0)->SetActive(true);
  chosen.gameObject()->GetChild(1)->SetActive(true);
  const eng::ui::Image* avatar = chosen.gameObject()->GetComponent<eng::ui::Image>();
  if (!avatar) eng::ThrowNullReference(typeid(eng::ui::Image));
  ProfilePic->sprite = avatar->sprite;
  ProfilePic_MainMenu->sprite = avatar->sprite;
}

void ProfileManager::ShowName(const std::string& name) {
  displayUsernameText->text = name;
  displayUsernameText_1->text = name;
}

void ProfileManager::OnSubmitUsername() {
  const std::string name = usernameInputField->text;
  ShowName(name);
  eng::Prefs::SetString(kNameKey, name);
  ButtonClick();
}

// Empties the input field without touching the displayed or stored name, which this class replaces
// on the next submit.
void ProfileManager::ClearUsernameInput() {
  usernameInputField->SetText("");
  ButtonClick();
}

}  // namespace game
