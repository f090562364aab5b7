#pragma once
// The profile panel: the player picks an avatar and types a name; both show
// on the panel and on the main screen.
#include <vector>

#include "engine/core/engine.h"
#include "engine/ui/widgets.h"

namespace game {

class ProfileManager : public eng::Component {
  FH_COMPONENT(ProfileManager, eng::Component)
 public:
  eng::Ref<eng::ui::InputField> usernameInputField;
  eng::Ref<eng::ui::Text> displayUsernameText;
  eng::Ref<eng::ui::Text> displayUsernameText_1;
  // Avatar choices: child 0 and child 1 are a button's selection marks, its
  // own image is the avatar.
  std::vector<eng::Ref<eng::ui::Button>> buttons;
  eng::Ref<eng::ui::Image> ProfilePic;
  eng::Ref<eng::ui::Image> ProfilePic_MainMenu;

  // Where the profile is remembered between runs.
  static constexpr const char* kNameKey = "ProfileName";
  static constexpr const char* kAvatarKey = "ProfileAvatar";

  void Start() override;
  void HighlightButton(int index);
  void OnSubmitUsername();
  void ClearUsernameInput();

  static void Bind(eng::TypeBuilder<ProfileManager>& t);

 private:
  void ShowAvatar(int index);
  void ShowName(const std::string& name);
  static void ButtonClick();
};

}  // namespace game
