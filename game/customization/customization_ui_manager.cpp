/*
 * Switches the customization screen between its lists and editing panels and takes the player out
 * of it again. The list and panel switches compare the requested state with what is visible and
 * touch the objects only when the two differ. Leaving goes through BackFromCustomizaiton, which
 * chooses between the menu and driving by GameConstants::isMainMenu_Customization. That flag also
 * decides whether OnEnable resets the panels, and GameManager::Start reads it too, so it must be
 * cleared on the way out.
 */
#include "game/customization/customization_ui_manager.h"

#include "game/ads/max_ads_manager.h"
#include "game/customization/buttons_heiglighter.h"
#include "game/customization/change_color.h"
#include "game/foundation/game_constants.h"
#include "game/foundation/pref_keys.h"
#include "game/level/game_manager.h"
#include "game/sound/sound_manager.h"

namespace game {

eng::Ref<CustomizationUiManager> CustomizationUiManager::Instance;

namespace {

void ButtonClick() {
  if (SoundManager::Instance) SoundManager::Instance->ButtonClickSOund();
}

// Shown in the scene, parents included.
bool Shown(const eng::Ref<eng::GameObject>& object) { return object->activeInHierarchy(); }

}  // namespace

void CustomizationUiManager::Bind(eng::TypeBuilder<CustomizationUiManager>& t) {
  t.singleton(&CustomizationUiManager::Instance)
      .field("ShaderScrollview", &CustomizationUiManager::ShaderScrollview)
      .field("ColorScrollview", &CustomizationUiManager::ColorScrollview)
      .field("DecalsScrollview", &CustomizationUiManager::DecalsScrollview)
      .field("ObjectivePanel", &CustomizationUiManager::ObjectivePanel)
      .field("MainPanel", &CustomizationUiManager::MainPanel)
      .field("LoadingPanel", &CustomizationUiManager::LoadingPanel)
      .field("Congratualtions_Panel", &CustomizationUiManager::Congratualtions_Panel)
      .field("Rims_ObjectivePanel", &CustomizationUiManager::Rims_ObjectivePanel)
      .field("Editables", &CustomizationUiManager::Editables)
      .field("DecalEditables", &CustomizationUiManager::DecalEditables)
      .field("ColorEditables", &CustomizationUiManager::ColorEditables)
      .field("CustomizatioinCanvas", &CustomizationUiManager::CustomizatioinCanvas)
      .op("ShowColorScrollview", &CustomizationUiManager::ShowColorScrollview)
      .op("ShowShadersScrollview", &CustomizationUiManager::ShowShadersScrollview)
      .op("ShowDecalsScrollview", &CustomizationUiManager::ShowDecalsScrollview)
      .op("ShowEditables", &CustomizationUiManager::ShowEditables)
      .op("ShowDecalEditable", &CustomizationUiManager::ShowDecalEditable)
      .op("ShowColorEditable", &CustomizationUiManager::ShowColorEditable)
      .op("BackFromEditableDecal", &CustomizationUiManager::BackFromEditableDecal)
      .op("DecalClick", &CustomizationUiManager::DecalClick)
      .op("BackFromCustomizaiton", &CustomizationUiManager::BackFromCustomizaiton)
      .op("Go_Home", &CustomizationUiManager::Go_Home)
      .op("ShowInterstitial", &CustomizationUiManager::ShowInterstitial);
}

void CustomizationUiManager::Awake() {
  // The first live manager keeps the slot; a second one in the same scene does not replace it.
  if (!Instance) Instance = this;
}

void CustomizationUiManager::OnEnable() {
  // A menu customization keeps the panels as the scene has them.
  if (GameConstants::isMainMenu_Customization) return;
  // A visit from driving starts from a known state: objective hidden, main panel up, and the first
  // tab's button switched on if this object carries a ButtonsHeiglighter.
  ObjectivePanel->SetActive(false);
  MainPanel->SetActive(true);
  if (auto* tabs = gameObject()->GetComponent<ButtonsHeiglighter>()) {
    eng::At(tabs->buttons, 0)->gameObject()->SetActive(true);
  }
}

// --- Lists and panels -----------------------------------------------------------------------

void CustomizationUiManager::ShowColorScrollview(bool condition) {
  ButtonClick();
  // Shown takes parents into account. While a parent is off, a request for true still sets the
  // list's own flag, but a request for false changes nothing, so the list appears once the parent
  // is back on.
  if (Shown(ColorScrollview) != condition) {
    ColorScrollview->SetActive(condition);
    // The editing panels take the opposite state of the color list, and only when the list really
    // changes; a repeated press leaves them alone.
    Editables->SetActive(!condition);
  }
}

void CustomizationUiManager::ShowShadersScrollview(bool condition) {
  // Each list of the tutorial needs four presses of its own.
  if (eng::Prefs::GetInt(keys::kTutorial, 0) == 0 && ChangeColor::instacne) ChangeColor::instacne->Value = 0;
  ButtonClick();
  if (Shown(ShaderScrollview) != condition) ShaderScrollview->SetActive(condition);
}

void CustomizationUiManager::ShowDecalsScrollview(bool condition) {
  // The condition is not consulted, so closing the list restarts the count just as opening it
  // does. Once the tutorial key is no longer 0 the count is left alone.
  if (eng::Prefs::GetInt(keys::kTutorial, 0) == 0 && ChangeColor::instacne) ChangeColor::instacne->Value = 0;
  ButtonClick();
  if (Shown(DecalsScrollview) != condition) DecalsScrollview->SetActive(condition);
}

void CustomizationUiManager::ShowEditables(bool condition) {
  if (Shown(Editables) != condition) Editables->SetActive(condition);
}

void CustomizationUiManager::ShowDecalEditable(bool condition) {
  if (Shown(DecalEditables) != condition) {
    Editables->SetActive(condition);
    ColorEditables->SetActive(!condition);
    ColorScrollview->SetActive(!condition);
  }
}

void CustomizationUiManager::ShowColorEditable(bool condition) {
  if (Shown(ColorEditables) != condition) {
    // The color panel and the color list go on and off together, while the decal panel takes the
    // opposite state.
    ColorEditables->SetActive(condition);
    ColorScrollview->SetActive(condition);
    DecalEditables->SetActive(!condition);
  }
}

// Goes to the color list whatever was showing: unlike the switches above it compares nothing
// first, so calling it twice does no harm.
void CustomizationUiManager::BackFromEditableDecal() {
  Editables->SetActive(false);
  ColorScrollview->SetActive(true);
}

void CustomizationUiManager::DecalClick() {
  // An absent key counts as 0, so the panels are swapped only when 1 is stored; otherwise the
  // press just clicks.
  if (eng::Prefs::GetInt(keys::kSelectedCar, 0) == 1) {
    Congratualtions_Panel->SetActive(true);
    Rims_ObjectivePanel->SetActive(false);
  }
  ButtonClick();
}

// --- Leaving ----------------------------------------------------------------------------------

void CustomizationUiManager::Go_Home() {
  ButtonClick();
  Congratualtions_Panel->SetActive(false);
  // Must come before BackFromCustomizaiton, which hides this panel again on the way back to
  // driving. On the way to the menu it stays up while GameManager::Go_Home does its work.
  LoadingPanel->SetActive(true);
  BackFromCustomizaiton();
}

void CustomizationUiManager::BackFromCustomizaiton() {
  if (GameConstants::isMainMenu_Customization) {
    if (GameManager::Instance) GameManager::Instance->Go_Home();
    // Cleared even when there is no GameManager. Left set, the next GameManager::Start would open
    // body customization again, and OnEnable would skip its panel reset.
    GameConstants::isMainMenu_Customization = false;
    return;
  }
  if (GameManager::Instance) GameManager::Instance->BackfromCustomizaiton();
  // Back to driving, not to the menu: a loading panel that Go_Home showed
  // would otherwise cover the screen the next time customization opens.
  if (LoadingPanel) LoadingPanel->SetActive(false);
}

void CustomizationUiManager::ShowInterstitial() {
  if (MaxAdsManager::instance) MaxAdsManager::instance->ShowInterstitial();
}

}  // namespace game
