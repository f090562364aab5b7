#pragma once
// The paint editor of the customization screen: body material, body colour,
// pearlescent tint, decal, decal colour, size and opacity, applied to the
// renderers the vehicle manager puts in its list (the body or the rims), and
// the customization part of the first-play tutorial.
//
// Saved look: "CarColor" and "DecalColor" (colour records), "DecalID" and
// "MaterialIndex" (ints). It is applied when the scene starts and again by
// every SetBodyMaterial. A stored decal or material number outside its array
// (an old or damaged save) is logged and read as 0.
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/render/model/render_model.h"
#include "engine/ui/widgets.h"
#include "game/vehicle/vehicle_manager.h"
#include "services/color_picker/color_picker.h"

namespace game {

class ChangeColor : public eng::Component, public PaintableMeshList, public svc::ColorPickerEditor {
  FH_COMPONENT(ChangeColor, eng::Component)
 public:
  // Fields in declaration order.
  bool isDragging = false;
  bool isDecal = false;
  bool isPearl = false;
  bool isFlakes = false;  // kept for the scenes; nothing reads it
  eng::MaterialPtr material;  // kept for the scenes; nothing reads it
  std::vector<std::string> decalTextures;  // procedural texture names; "" is no decal
  eng::Ref<eng::ui::Slider> decalSizeSlider;
  eng::Ref<eng::ui::Slider> decalOpacitySlider;
  std::vector<eng::Ref<eng::MeshRenderer>> paintableMeshes;
  std::vector<eng::MaterialPtr> bodyMaterials;
  std::vector<eng::Color> bodyColors;
  eng::Ref<svc::ColorPicker> CarColorPickerToUse;
  eng::Ref<svc::ColorPicker> DecalColorPickerToUse;
  int currentMaterialID = 0;
  eng::MaterialPropertyBlock propertyBlock;
  std::vector<eng::Ref<eng::GameObject>> AllGamePlayButtons;
  std::vector<eng::Ref<eng::GameObject>> AnimatedHand;
  static eng::Ref<ChangeColor> instacne;
  int Value = 0;

  void Awake() override;
  void Start() override;
  void Update() override;

  void SetBodyMaterial(int index);
  void SetColor(int index);
  void SetCarColor(eng::Color color);
  void SetDecalColor(eng::Color color);
  void SetDecal(int index);
  void SliderValueChangeDecalSize();
  void SliderValueChangeDecalOpacity();
  void SaveColor();
  void SaveDecalColor();
  void IsCarColor() { isDecal = false; }
  void IsDecalColor() { isDecal = true; }
  void IsPearl() { isPearl = true; }
  void IsNotPearl() { isPearl = false; }

  // Customization tutorial (every step does nothing once "Tutorial" is 1).
  void TutorialManager(int Index);
  void TutorialGetNextValue(int Input);
  void TutorialDecalView(int Input);
  void TutorialCCustomizaitonomplete(int Input);
  void OFFCustomizationTutorial();
  void GamePlay_Tutorial();

  // The stored material number ("MaterialIndex", 0 when absent).
  static int SaveMaterial();
  // "_PearlescentColor" for a body colour: its opaque complement with the
  // pearl finish, the colour itself without.
  eng::Color PearlescentFor(eng::Color body) const;

  // The vehicle manager fills this list.
  std::vector<eng::Ref<eng::MeshRenderer>>& paintableMeshList() override { return paintableMeshes; }
  // The colour picker widgets feed the editor through these.
  bool PickerDecalMode() const override { return isDecal; }
  void SetPickerDragging(bool dragging) override { isDragging = dragging; }
  void SavePickedColor() override { SaveColor(); }
  void SavePickedDecalColor() override { SaveDecalColor(); }
  // A dragged colour shows at once: the body widget's through SetCarColor,
  // the decal widget's through SetDecalColor.
  void PickedColorChanged(const svc::ColorPicker& widget) override;

  static void Bind(eng::TypeBuilder<ChangeColor>& t);

 private:
  void ApplyBlock();
  // Entry `index` of an array read from the store, or 0 with an error log
  // when it lies outside; -1 when the array is empty.
  static int StoredIndexIn(const char* key, int index, std::size_t size, const char* what);
  // A tutorial step's press counter: true on the fourth press, which also
  // moves the tutorial to button `Input`.
  bool FourthPress(int Input);
};

}  // namespace game
