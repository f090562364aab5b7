/*
 * Gives menu tests a fixture that resets shared state, registers the scenes, loads the menu on
 * request and reads or presses its objects. LoadMenu sets mm, so it must come before any use of
 * that pointer; calling it again reloads the scene and replaces mm.
 */
#pragma once
// The real main menu scene, loaded headless, for the menu components' tests.
#include <string>

#include "content/register.h"
#include "engine/prefs/open_url.h"
#include "game/foundation/game_constants.h"
#include "game/menus/main_menu_manager.h"
#include "services/analytics/analytics.h"
#include "services/vehicle/control_settings.h"
#include "tests/game/game_test_support.h"

namespace game::testing {

class MenuTest : public GameTest {
 protected:
  // These values are static and outlive a test, so one left over would change how the next menu
  // opens.
  MenuTest() {
    svc::Analytics::Clear();
    GameManager::CustomizationDone = false;
    GameConstants::isMainMenu_Customization = false;
    svc::ControlSettings::mobileController = svc::ControlSettings::kSteeringWheel;
    engine.app().SetUrlLauncher("");
    eng::ClearOpenedUrls();
    content::RegisterScenes(engine);
  }
  ~MenuTest() override {
    GameManager::CustomizationDone = false;
    GameConstants::isMainMenu_Customization = false;
    svc::ControlSettings::mobileController = svc::ControlSettings::kSteeringWheel;
  }

  // Loads the menu and runs its first frame (every Start).
  MainMenuManager& LoadMenu() {
    engine.scenes().Load(content::kMainMenu);
    Frames(1);
    mm = MainMenuManager::menuManager.get();
    EXPECT_NE(mm, nullptr);
    return *mm;
  }
  eng::GameObject* At(const std::string& path) const {
    eng::GameObject* go = engine.FindByPath(path);
    EXPECT_NE(go, nullptr) << path;
    return go;
  }
  // Looks at the parents too, while ActiveSelf reads the object's own switch; both give false for
  // an empty reference.
  bool Active(const eng::Ref<eng::GameObject>& go) const { return go && go->activeInHierarchy(); }
  bool ActiveSelf(const eng::Ref<eng::GameObject>& go) const { return go && go->activeSelf(); }
  int Pref(const char* key, int def = 0) const { return eng::Prefs::GetInt(key, def); }
  static int Events(std::string_view name) { return svc::Analytics::Count(name); }
  // Taps a button as the player would (pressed through its bindings).
  void Press(const std::string& path) {
    eng::GameObject* go = At(path);
    // A failed ASSERT leaves Press but not the calling test, which runs on.
    ASSERT_NE(go, nullptr);
    auto* b = go->GetComponent<eng::ui::Button>();
    ASSERT_NE(b, nullptr) << path;
    b->Press();
  }

  MainMenuManager* mm = nullptr;
};

}  // namespace game::testing
