#pragma once
// The customization screen's switches: which list (colours, materials,
// decals) and which editing panels show, and the way back to driving or, for
// a customization asked for in the main menu, home to the menu.
#include "engine/core/engine.h"

namespace game {

class CustomizationUiManager : public eng::Component {
  FH_COMPONENT(CustomizationUiManager, eng::Component)
 public:
  static eng::Ref<CustomizationUiManager> Instance;
  eng::Ref<eng::GameObject> ShaderScrollview;
  eng::Ref<eng::GameObject> ColorScrollview;
  eng::Ref<eng::GameObject> DecalsScrollview;
  eng::Ref<eng::GameObject> ObjectivePanel;
  eng::Ref<eng::GameObject> MainPanel;
  eng::Ref<eng::GameObject> LoadingPanel;
  eng::Ref<eng::GameObject> Congratualtions_Panel;
  eng::Ref<eng::GameObject> Rims_ObjectivePanel;
  eng::Ref<eng::GameObject> Editables;
  eng::Ref<eng::GameObject> DecalEditables;
  eng::Ref<eng::GameObject> ColorEditables;
  eng::Ref<eng::GameObject> CustomizatioinCanvas;

  void Awake() override;
  void OnEnable() override;

  void ShowColorScrollview(bool condition);
  void ShowShadersScrollview(bool condition);
  void ShowDecalsScrollview(bool condition);
  void ShowEditables(bool condition);
  void ShowDecalEditable(bool condition);
  void ShowColorEditable(bool condition);
  void BackFromEditableDecal();
  void DecalClick();
  void BackFromCustomizaiton();
  void Go_Home();
  void ShowInterstitial();

  static void Bind(eng::TypeBuilder<CustomizationUiManager>& t);
};

}  // namespace game
