/*
 * Paints the listed renderers through one shared property block: each setter changes its own
 * entries, ApplyBlock pushes the whole block to every renderer, and colour, decal and material
 * choices are written to the preferences. Start and SetBodyMaterial rebuild the look from those
 * stored values. The tutorial half locks all but one button at a time and moves on after every
 * fourth counted press. Both halves live on one registered instance, and the picker widgets reach
 * it through the editor overrides.
 */
#include "game/customization/change_color.h"

#include "engine/prefs/float_record.h"
#include "game/customization/buttons_heiglighter.h"
#include "game/customization/customization_ui_manager.h"
#include "game/foundation/pref_keys.h"
#include "game/level/game_manager.h"
#include "game/sound/sound_manager.h"

namespace game {

eng::Ref<ChangeColor> ChangeColor::instacne;

namespace {

// The opacity slider runs 0..35; the shader takes 0..1.
constexpr float kOpacitySliderMax = 35.f;

// A missing key reads as 0, so a fresh install counts as still in the tutorial.
bool TutorialRunning() { return eng::Prefs::GetInt(keys::kTutorial, 0) == 0; }

eng::ui::Button& ButtonOn(const eng::Ref<eng::GameObject>& object) {
  eng::ui::Button* b = object->GetComponent<eng::ui::Button>();
  if (!b) eng::ThrowNullReference(typeid(eng::ui::Button));
  return *b;
}

// The highlighter is looked up on the customization UI manager's own object; null when either is
// absent, and callers then skip the highlight.
ButtonsHeiglighter* Tabs() {
  CustomizationUiManager* ui = CustomizationUiManager::Instance.get();
  return ui ? ui->gameObject()->GetComponent<ButtonsHeiglighter>() : nullptr;
}

}  // namespace

void ChangeColor::Bind(eng::TypeBuilder<ChangeColor>& t) {
  t.singleton(&ChangeColor::instacne)
      .field("isDragging", &ChangeColor::isDragging)
      .field("isDecal", &ChangeColor::isDecal)
      .field("isPearl", &ChangeColor::isPearl)
      .field("isFlakes", &ChangeColor::isFlakes)
      .field("decalTextures", &ChangeColor::decalTextures)
      .field("decalSizeSlider", &ChangeColor::decalSizeSlider)
      .field("decalOpacitySlider", &ChangeColor::decalOpacitySlider)
      .field("paintableMeshes", &ChangeColor::paintableMeshes)
      .field("bodyMaterials", &ChangeColor::bodyMaterials)
      .field("bodyColors", &ChangeColor::bodyColors)
      .field("CarColorPickerToUse", &ChangeColor::CarColorPickerToUse)
      .field("DecalColorPickerToUse", &ChangeColor::DecalColorPickerToUse)
      .field("currentMaterialID", &ChangeColor::currentMaterialID)
      .field("AllGamePlayButtons", &ChangeColor::AllGamePlayButtons)
      .field("AnimatedHand", &ChangeColor::AnimatedHand)
      .field("Value", &ChangeColor::Value)
      .op("SetBodyMaterial", &ChangeColor::SetBodyMaterial)
      .op("SetColor", &ChangeColor::SetColor)
      .op("SetDecal", &ChangeColor::SetDecal)
      .op("SliderValueChangeDecalSize", &ChangeColor::SliderValueChangeDecalSize)
      .op("SliderValueChangeDecalOpacity", &ChangeColor::SliderValueChangeDecalOpacity)
      .op("SaveColor", &ChangeColor::SaveColor)
      .op("SaveDecalColor", &ChangeColor::SaveDecalColor)
      .op("IsCarColor", &ChangeColor::IsCarColor)
      .op("IsDecalColor", &ChangeColor::IsDecalColor)
      .op("IsPearl", &ChangeColor::IsPearl)
      .op("IsNotPearl", &ChangeColor::IsNotPearl)
      .op("TutorialManager", &ChangeColor::TutorialManager)
      .op("TutorialGetNextValue", &ChangeColor::TutorialGetNextValue)
      .op("TutorialDecalView", &ChangeColor::TutorialDecalView)
      .op("TutorialCCustomizaitonomplete", &ChangeColor::TutorialCCustomizaitonomplete)
      .op("OFFCustomizationTutorial", &ChangeColor::OFFCustomizationTutorial)
      .op("GamePlay_Tutorial", &ChangeColor::GamePlay_Tutorial);
}

// --- Lifecycle -------------------------------------------------------------------------

void ChangeColor::Awake() {
  // The first live instance keeps the registration; a later one does not replace it.
  if (!instacne) instacne = this;
}

void ChangeColor::Start() {
  propertyBlock = eng::MaterialPropertyBlock();
  const int stored = SaveMaterial();
  // An empty material array yields -1, which is raised to 0 here. For an array of 5, a stored 7
  // also becomes 0, and SetBodyMaterial then writes that 0 back to the store.
  currentMaterialID = std::max(StoredIndexIn(keys::kMaterialIndex, stored, bodyMaterials.size(), "body materials"), 0);
  SetBodyMaterial(currentMaterialID);
}

void ChangeColor::Update() {
  if (isDragging) eng::LogWarning("IsDragging");
}

// Only reads the preference, despite its name; the write happens at the end of SetBodyMaterial.
int ChangeColor::SaveMaterial() {
  eng::LogInfo("SaveMaterial");
  return eng::Prefs::HasKey(keys::kMaterialIndex) ? eng::Prefs::GetInt(keys::kMaterialIndex, 0) : 0;
}

int ChangeColor::StoredIndexIn(const char* key, int index, std::size_t size, const char* what) {
  // An empty array is reported by -1 alone, without a log, and the caller has to handle it before
  // indexing.
  if (size == 0) return -1;
  if (index >= 0 && static_cast<std::size_t>(index) < size) return index;
  eng::LogError(eng::Cat("Stored ", key, " ", index, " is outside the ", size, " ", what, "; reading 0"));
  return 0;
}

// --- Applying -----------------------------------------------------------------------------

eng::Color ChangeColor::PearlescentFor(eng::Color body) const {
  // With the pearl finish, a body of (0.2, 0.5, 1) gives (0.8, 0.5, 0) with alpha 1. IsPearl and
  // IsNotPearl only set the flag, so the finish shows the next time a body colour is applied.
  return isPearl ? eng::Color(1.f - body.r, 1.f - body.g, 1.f - body.b, 1.f) : body;
}

void ChangeColor::ApplyBlock() {
  // A renderer that went with its vehicle is skipped, not painted.
  for (const auto& r : paintableMeshes) {
    if (eng::MeshRenderer* renderer = r.get()) renderer->SetPropertyBlock(propertyBlock);
  }
}

// Swaps the shared material on the renderers, then refills the block from the stored colours and
// decal, so a colour that was previewed but never saved is replaced. Decal size and opacity are
// not touched and keep whatever the block already holds. Start comes through here as well, so the
// sound call and the preference write also happen on scene start.
void ChangeColor::SetBodyMaterial(int index) {
  if (SoundManager::Instance) SoundManager::Instance->ShaderChange();
  isDecal = false;
  currentMaterialID = index;
  const eng::MaterialPtr& chosen = eng::At(bodyMaterials, index);
  for (const auto& r : paintableMeshes) {
    if (eng::MeshRenderer* renderer = r.get()) renderer->sharedMaterial = chosen;
  }
  eng::PrefStore& store = engine().prefs();
  const eng::Color body = eng::records::GetColor(store, keys::kCarColor);
  const eng::Color decalColor = eng::records::GetColor(store, keys::kDecalColor);
  // A bad stored decal number is read as 0 but not rewritten, unlike the material number.
  const int decal = StoredIndexIn(keys::kDecalID, store.GetInt(keys::kDecalID, 0), decalTextures.size(), "decals");
  propertyBlock.SetColor("_Color", body);
  propertyBlock.SetColor("_PearlescentColor", PearlescentFor(body));
  propertyBlock.SetColor("_DecalColor", decalColor);
  // The -1 of an empty decal array must not reach the index, hence the test.
  propertyBlock.SetTexture("_Decal", decal >= 0 ? decalTextures[static_cast<std::size_t>(decal)] : std::string());
  ApplyBlock();
  eng::Prefs::SetInt(keys::kMaterialIndex, currentMaterialID);
}

// The swatch path: it takes a preset by number, plays the sound and leaves decal mode, while
// SetCarColor does none of these.
void ChangeColor::SetColor(int index) {
  if (SoundManager::Instance) SoundManager::Instance->ColorChange();
  isDecal = false;
  const eng::Color c = eng::At(bodyColors, index);
  propertyBlock.SetColor("_Color", c);
  propertyBlock.SetColor("_PearlescentColor", PearlescentFor(c));
  ApplyBlock();
  eng::records::SetColor(engine().prefs(), keys::kCarColor, c);
}

// PickedColorChanged calls this for the body widget, so each reported change is both shown and
// stored. The pearlescent entry is derived again from the new colour, otherwise it would keep the
// tint of the previous one.
void ChangeColor::SetCarColor(eng::Color color) {
  propertyBlock.SetColor("_Color", color);
  propertyBlock.SetColor("_PearlescentColor", PearlescentFor(color));
  ApplyBlock();
  eng::records::SetColor(engine().prefs(), keys::kCarColor, color);
}

void ChangeColor::SetDecalColor(eng::Color color) {
  propertyBlock.SetColor("_DecalColor", color);
  ApplyBlock();
  eng::records::SetColor(engine().prefs(), keys::kDecalColor, color);
}

void ChangeColor::SetDecal(int index) {
  if (SoundManager::Instance) SoundManager::Instance->DecalChange();
  // The pickers read this flag through PickerDecalMode, so choosing a decal also switches them to
  // decal mode.
  isDecal = true;
  propertyBlock.SetTexture("_Decal", eng::At(decalTextures, index));
  ApplyBlock();
  eng::Prefs::SetInt(keys::kDecalID, index);
  // Flushes the preferences at once; the colour and material setters here make no such call.
  eng::Prefs::Save();
}

void ChangeColor::SliderValueChangeDecalSize() {
  // Changes only the block; neither slider value is written to the preferences.
  propertyBlock.SetFloat("_DecalUVScale", decalSizeSlider->value());
  ApplyBlock();
}

void ChangeColor::SliderValueChangeDecalOpacity() {
  // Scales the slider to the shader's range: 35 gives 1 and 17.5 gives 0.5.
  propertyBlock.SetFloat("_DecalTransparency", decalOpacitySlider->value() / kOpacitySliderMax);
  ApplyBlock();
}

void ChangeColor::SaveColor() {
  // Stores the picker's current colour without repainting; SetCarColor is the path that does both.
  eng::records::SetColor(engine().prefs(), keys::kCarColor, CarColorPickerToUse->currentColor);
}

void ChangeColor::SaveDecalColor() {
  eng::records::SetColor(engine().prefs(), keys::kDecalColor, DecalColorPickerToUse->currentColor);
}

void ChangeColor::PickedColorChanged(const svc::ColorPicker& widget) {
  // Widgets are told apart by address, so one that is neither of the two assigned pickers is
  // ignored.
  if (&widget == CarColorPickerToUse.get()) {
    SetCarColor(widget.currentColor);
  } else if (&widget == DecalColorPickerToUse.get()) {
    SetDecalColor(widget.currentColor);
  }
}

// --- Tutorial --------------------------------------------------------------------------------

void ChangeColor::TutorialManager(int Index) {
  // Moves the tutorial to one step: every button is locked and every hand hidden before the entry
  // at Index is unlocked and shown, so the order matters. The same Index is used for both lists,
  // which therefore have to line up.
  if (!TutorialRunning()) return;
  eng::LogInfo("ActiveTutorial");
  for (std::size_t i = 0; i < AllGamePlayButtons.size(); ++i) {
    ButtonOn(AllGamePlayButtons[i]).interactable = false;
    eng::LogInfo(eng::Cat("DeActiveButton:", i));
  }
  for (const auto& hand : AnimatedHand) hand->SetActive(false);
  ButtonOn(eng::At(AllGamePlayButtons, Index)).interactable = true;
  eng::At(AnimatedHand, Index)->SetActive(true);
  eng::LogInfo(eng::Cat("ActiveButton:", Index));
  if (GameManager* gm = GameManager::Instance.get()) {
    // The gameplay screen's first hand pointed at the customization button.
    if (!gm->AnimatedHand.empty()) gm->AnimatedHand[0]->SetActive(false);
  }
}

// One counter serves all three tutorial steps. Presses one to three only raise Value and return
// false; the fourth moves the tutorial to button Input, sets Value back to 0 and returns true, so
// the next step counts from the start.
bool ChangeColor::FourthPress(int Input) {
  if (!TutorialRunning()) return false;
  Value = Value + 1;
  if (Value != 4) return false;
  TutorialManager(Input);
  Value = 0;
  return true;
}

// By the time the tabs change here, FourthPress has already moved the hand and the unlocked
// button; without a UI manager only that part happens. The colour list then gives way to the
// shader list under tab 1.
void ChangeColor::TutorialGetNextValue(int Input) {
  if (!FourthPress(Input)) return;
  CustomizationUiManager* ui = CustomizationUiManager::Instance.get();
  if (!ui) return;
  if (ButtonsHeiglighter* tabs = Tabs()) tabs->HighlightButton(1);
  ui->ShowColorScrollview(false);
  ui->ShowShadersScrollview(true);
}

// Same pattern one step on: the shader list gives way to the decal list under tab 2.
void ChangeColor::TutorialDecalView(int Input) {
  if (!FourthPress(Input)) return;
  CustomizationUiManager* ui = CustomizationUiManager::Instance.get();
  if (!ui) return;
  if (ButtonsHeiglighter* tabs = Tabs()) tabs->HighlightButton(2);
  ui->ShowShadersScrollview(false);
  ui->ShowDecalsScrollview(true);
}

// The last of the three counted steps: it closes the decal list and opens no other, leaving tab 4
// highlighted.
void ChangeColor::TutorialCCustomizaitonomplete(int Input) {
  if (!FourthPress(Input)) return;
  CustomizationUiManager* ui = CustomizationUiManager::Instance.get();
  if (!ui) return;
  if (ButtonsHeiglighter* tabs = Tabs()) tabs->HighlightButton(4);
  ui->ShowDecalsScrollview(false);
}

void ChangeColor::OFFCustomizationTutorial() {
  // Unlocking is always safe, so this runs even after the tutorial is saved
  // as done: no button of the screen can stay locked.
  for (const auto& button : AllGamePlayButtons) ButtonOn(button).interactable = true;
  for (const auto& hand : AnimatedHand) hand->SetActive(false);
}

void ChangeColor::GamePlay_Tutorial() {
  if (!TutorialRunning()) return;
  if (GameManager* gm = GameManager::Instance.get()) {
    // Hands the tutorial over to the gameplay screen before this one is unlocked.
    gm->TutorialManager(3);
    gm->OnGamePlayTutorial();
  }
  // Runs with or without a game manager, so the locks and hands left by TutorialManager are
  // cleared either way.
  OFFCustomizationTutorial();
}

}  // namespace game
