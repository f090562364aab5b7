// Customization: the paint editor and its stored look, the tutorial's press
// counting, item locks and prices, the screen's switches and highlighters,
// and the controller's openings with the showroom camera.
#include <array>
#include <cmath>

#include "engine/prefs/float_record.h"
#include "engine/render/model/render_model.h"
#include "engine/tween/tween.h"
#include "engine/ui/ui_builder.h"
#include "game/customization/buttons_heiglighter.h"
#include "game/customization/change_color.h"
#include "game/customization/customization_item_info.h"
#include "game/customization/customization_ui_manager.h"
#include "game/customization/heighlight_for_selected_button.h"
#include "game/foundation/game_constants.h"
#include "game/vehicle/vehicle_manager.h"
#include "services/analytics/analytics.h"
#include "tests/game/game_test_support.h"

namespace game::testing {
namespace {

using eng::Color;

void ExpectColor(const Color& got, const Color& want, const std::string& what) {
  EXPECT_NEAR(got.r, want.r, 1e-5f) << what;
  EXPECT_NEAR(got.g, want.g, 1e-5f) << what;
  EXPECT_NEAR(got.b, want.b, 1e-5f) << what;
  EXPECT_NEAR(got.a, want.a, 1e-5f) << what;
}

// An editor over two renderers, with three materials, colours and decals,
// the two sliders and the two colour pickers, as a garage scene gives it.
class PaintEditorTest : public GameTest {
 protected:
  // Analytics is asked without naming an engine, so a fresh engine alone would not be enough to
  // forget earlier events. Clearing here makes Logged answer for this test only.
  PaintEditorTest() { svc::Analytics::Clear(); }
  ~PaintEditorTest() override {
    // Process-wide flags: no other test may see them set.
    GameConstants::isMainMenu_Customization = false;
    GameManager::CustomizationDone = false;
  }

  // Wires the editor but runs no frame. Stored preferences must be in place before the first
  // frame, because the tests expect the saved look once that frame has run.
  ChangeColor* MakeEditor() {
    auto scope = engine.Build();
    editor = engine.CreateObject("ChangeColor")->AddComponent<ChangeColor>();
    for (int i = 0; i < 3; ++i) {
      editor->bodyMaterials.push_back(eng::MakeMaterial(eng::Cat("Paint", i), Color(0.2f, 0.5f, 0.2f, 1.f)));
    }
    // Colour 1 has three different channels and an alpha of one half, so a swapped channel or a
    // lost alpha shows up in the pearl test.
    editor->bodyColors = {Color(1, 0, 0, 1), Color(0.2f, 0.4f, 0.6f, 0.5f), Color(0, 0, 1, 1)};
    editor->decalTextures = {"", "decal_star", "decal_flames"};
    for (int i = 0; i < 2; ++i) {
      auto* r = engine.CreateObject(eng::Cat("Body", i))->AddComponent<eng::MeshRenderer>();
      // The fixture's list holds raw pointers and is not emptied here. A test that calls
      // MakeEditor again must clear it first, or Block(0) would still read a renderer of the
      // earlier editor.
      renderers.push_back(r);
      editor->paintableMeshes.push_back(r);
    }
    eng::GameObject* canvas = eng::ui::MakeCanvas(engine, "Canvas")->gameObject();
    editor->decalSizeSlider = eng::ui::MakeSlider(canvas, "Size", eng::ui::Placement::Centered({200, 40}), 0.5f, 2.5f, 1.f);
    // The opacity slider runs from 0 to 35, so dividing its value by 35 yields a transparency from
    // 0 to 1.
    editor->decalOpacitySlider = eng::ui::MakeSlider(canvas, "Opacity", eng::ui::Placement::Centered({200, 40}), 0.f, 35.f, 35.f);
    editor->CarColorPickerToUse = engine.CreateObject("CarPicker")->AddComponent<svc::ColorPicker>();
    editor->DecalColorPickerToUse = engine.CreateObject("DecalPicker")->AddComponent<svc::ColorPicker>();
    return editor;
  }
  const eng::MaterialPropertyBlock& Block(int i = 0) const { return renderers[static_cast<std::size_t>(i)]->propertyBlock(); }
  // Matches whole lines, because "ActiveButton:1" is also the tail of "DeActiveButton:1" and a
  // search for contained text would count both.
  static int ExactLines(std::string_view text) {
    int n = 0;
    for (const eng::LogLine& l : eng::log::Lines()) n += l.text == text;
    return n;
  }
  // Returns copies of the error texts in log order, so a test can check their number as well as
  // their wording, and the result stays valid after the log is cleared.
  static std::vector<std::string> Errors() {
    std::vector<std::string> out;
    for (const eng::LogLine& l : eng::log::Lines()) {
      if (l.level == eng::LogLevel::Error) out.push_back(l.text);
    }
    return out;
  }

  ChangeColor* editor = nullptr;
  std::vector<eng::MeshRenderer*> renderers;
};

TEST_F(PaintEditorTest, FreshInstallLook) {
  MakeEditor();
  Frames(1);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(renderers[static_cast<std::size_t>(i)]->sharedMaterial, editor->bodyMaterials[0]);
    // The odd fallback of nines tells a property that was set to zero from one that was never set:
    // a missing _Color would come back as nines and fail.
    EXPECT_EQ(Block(i).GetColor("_Color", Color(9, 9, 9, 9)), Color(0, 0, 0, 0));
    EXPECT_EQ(Block(i).GetColor("_PearlescentColor", Color(9, 9, 9, 9)), Color(0, 0, 0, 0));
    EXPECT_EQ(Block(i).GetColor("_DecalColor", Color(9, 9, 9, 9)), Color(0, 0, 0, 0));
    EXPECT_EQ(Block(i).GetTexture("_Decal"), "");
  }
  // The first start writes the index itself. The fallback of -1 and the HasKey check make sure
  // that the 0 is a stored value and not just the answer for a missing key.
  EXPECT_EQ(eng::Prefs::GetInt("MaterialIndex", -1), 0);
  EXPECT_TRUE(eng::Prefs::HasKey("MaterialIndex"));
  EXPECT_EQ(LogLines("SaveMaterial"), 1);
  EXPECT_TRUE(Errors().empty());
}

// The whole look is stored before the editor exists, so start-up alone must bring it back. The
// second renderer is read to show that the look reaches more than the first mesh.
TEST_F(PaintEditorTest, SavedLookAppliedAtStart) {
  eng::records::SetColor(engine.prefs(), "CarColor", Color(1, 0, 0, 1));
  eng::records::SetColor(engine.prefs(), "DecalColor", Color(1, 1, 1, 1));
  eng::Prefs::SetInt("DecalID", 2);
  eng::Prefs::SetInt("MaterialIndex", 1);
  MakeEditor();
  Frames(1);
  EXPECT_EQ(editor->currentMaterialID, 1);
  EXPECT_EQ(renderers[1]->sharedMaterial, editor->bodyMaterials[1]);
  EXPECT_EQ(Block(1).GetColor("_Color"), Color(1, 0, 0, 1));
  EXPECT_EQ(Block(1).GetColor("_DecalColor"), Color(1, 1, 1, 1));
  EXPECT_EQ(Block(1).GetTexture("_Decal"), "decal_flames");
}

// Pearl paint is one minus each colour channel with alpha forced to 1: (0.2, 0.4, 0.6, 0.5) gives
// (0.8, 0.6, 0.4, 1). Without pearl the property repeats the colour itself, alpha of 0.5 included.
TEST_F(PaintEditorTest, PearlIsTheOpaqueComplement) {
  MakeEditor();
  Frames(1);
  const struct {
    bool pearl;
    Color want;
  } cases[] = {{true, Color(0.8f, 0.6f, 0.4f, 1.f)}, {false, Color(0.2f, 0.4f, 0.6f, 0.5f)}};
  for (const auto& c : cases) {
    // The mode is chosen first and SetColor then paints both properties. The second case also
    // shows that the pearl mode of the first can be switched off again.
    c.pearl ? editor->IsPearl() : editor->IsNotPearl();
    editor->SetColor(1);
    ExpectColor(Block(0).GetColor("_Color"), Color(0.2f, 0.4f, 0.6f, 0.5f), "colour");
    ExpectColor(Block(0).GetColor("_PearlescentColor"), c.want, c.pearl ? "pearl" : "no pearl");
  }
  // The record must hold the chosen colour in the order red, green, blue, alpha. The comparison is
  // on the encoded text, so a change of the stored format would fail here too.
  EXPECT_EQ(eng::Prefs::GetString("CarColor"), eng::records::EncodeFloats(std::array<float, 4>{0.2f, 0.4f, 0.6f, 0.5f}));
  EXPECT_FALSE(editor->isDecal);
}

TEST_F(PaintEditorTest, SizeAsIsOpacityOver35) {
  MakeEditor();
  Frames(1);
  const struct {
    float slider, transparency;
  } cases[] = {{35.f, 1.f}, {7.f, 0.2f}, {0.f, 0.f}, {17.5f, 0.5f}};
  for (const auto& c : cases) {
    editor->decalOpacitySlider->SetValue(c.slider);
    editor->SliderValueChangeDecalOpacity();
    EXPECT_NEAR(Block(1).GetFloat("_DecalTransparency", -1.f), c.transparency, 1e-6f) << c.slider;
  }
  editor->decalSizeSlider->SetValue(1.7f);
  editor->SliderValueChangeDecalSize();
  EXPECT_FLOAT_EQ(Block(0).GetFloat("_DecalUVScale", -1.f), 1.7f);
  // Neither is saved.
  EXPECT_FALSE(eng::Prefs::HasKey("_DecalUVScale"));
}

// The setters build on one set of properties. SetDecal must leave the colour from SetColor in
// place, and SetDecalColor must leave the decal; a setter that began with an empty block would
// wipe the choices made before it.
TEST_F(PaintEditorTest, SharedBlockKeepsEarlierChoices) {
  MakeEditor();
  Frames(1);
  editor->SetColor(0);
  editor->SetDecal(1);
  EXPECT_TRUE(editor->isDecal);
  EXPECT_EQ(eng::Prefs::GetInt("DecalID", -1), 1);
  EXPECT_EQ(Block(1).GetColor("_Color"), Color(1, 0, 0, 1));
  EXPECT_EQ(Block(1).GetTexture("_Decal"), "decal_star");
  editor->SetDecalColor(Color(0, 1, 0, 1));
  EXPECT_EQ(Block(0).GetColor("_DecalColor"), Color(0, 1, 0, 1));
  EXPECT_EQ(eng::records::GetColor(engine.prefs(), "DecalColor"), Color(0, 1, 0, 1));
  EXPECT_EQ(Block(0).GetTexture("_Decal"), "decal_star");
}

TEST_F(PaintEditorTest, PickersSaveWithoutPainting) {
  MakeEditor();
  Frames(1);
  editor->CarColorPickerToUse->currentColor = Color(0.1f, 0.2f, 0.3f, 1.f);
  editor->DecalColorPickerToUse->currentColor = Color(0.9f, 0.8f, 0.7f, 1.f);
  // Saving only writes the pickers' colours to the records; the mesh keeps its zero paint.
  // SetBodyMaterial then reads the stored car colour and paints it, which is why the saved colour
  // appears only after that call.
  editor->SaveColor();
  editor->SaveDecalColor();
  EXPECT_EQ(eng::records::GetColor(engine.prefs(), "CarColor"), Color(0.1f, 0.2f, 0.3f, 1.f));
  EXPECT_EQ(eng::records::GetColor(engine.prefs(), "DecalColor"), Color(0.9f, 0.8f, 0.7f, 1.f));
  EXPECT_EQ(Block(0).GetColor("_Color"), Color(0, 0, 0, 0));
  editor->SetBodyMaterial(2);
  EXPECT_EQ(Block(0).GetColor("_Color"), Color(0.1f, 0.2f, 0.3f, 1.f));
  EXPECT_EQ(eng::Prefs::GetInt("MaterialIndex", -1), 2);
  // A dragged colour shows at once.
  editor->CarColorPickerToUse->currentColor = Color(0, 0, 1, 1);
  // The picker is passed in person, and its current colour goes to the mesh without a SaveColor or
  // SetBodyMaterial call in between.
  editor->PickedColorChanged(*editor->CarColorPickerToUse);
  EXPECT_EQ(Block(1).GetColor("_Color"), Color(0, 0, 1, 1));
}

// With three entries the valid indexes are 0 to 2. A stored value on either side of that range
// must read as 0 and be reported exactly once, naming the value and the size of the list.
TEST_F(PaintEditorTest, OutOfRangeIndexesReadAsZero) {
  const struct {
    const char* key;
    int stored;
    const char* error;
  } cases[] = {{"DecalID", 9, "Stored DecalID 9 is outside the 3 decals; reading 0"},
               {"DecalID", -2, "Stored DecalID -2 is outside the 3 decals; reading 0"},
               {"MaterialIndex", 7, "Stored MaterialIndex 7 is outside the 3 body materials; reading 0"},
               {"MaterialIndex", -1, "Stored MaterialIndex -1 is outside the 3 body materials; reading 0"}};
  for (const auto& c : cases) {
    eng::log::Clear();
    renderers.clear();
    // Each case needs empty preferences. Without this, the DecalID of -2 from the second case
    // would still be stored when MaterialIndex 7 is tried, and two errors would appear instead of
    // one.
    engine.prefs().DeleteAll();
    eng::Prefs::SetInt(c.key, c.stored);
    MakeEditor();
    Frames(1);
    EXPECT_EQ(renderers[0]->sharedMaterial, editor->bodyMaterials[0]) << c.key;
    EXPECT_EQ(Block(0).GetTexture("_Decal"), "") << c.key;
    const auto errors = Errors();
    ASSERT_EQ(errors.size(), 1u) << c.key << " " << c.stored;
    EXPECT_EQ(errors[0], c.error);
    // Removes this case's editor so that the next one paints and logs alone. The canvas, pickers
    // and bodies are separate root objects and stay in the engine.
    engine.Destroy(editor->gameObject());
    Frames(1);
  }
}

// An unreadable colour record must leave the paint at zero and must not be overwritten. A row
// without an error text stands for a record that is turned down silently.
TEST_F(PaintEditorTest, BadColourKeepsDefaultPaint) {
  const struct {
    const char* text;
    const char* error;
  } cases[] = {{"BwAAgD8AAAAAAAAAAAAAgD8=", "CarColor is not a Float array"},
               {"AAAAgD8AAAAAAAAAAA==", nullptr},
               {"%%%", "Corrupt preference file for CarColor (not Base64 text)"},
               {"AAAAwH8AAAAAAAAAAAAAgD8=", "CarColor holds a value that is not a finite number"}};
  for (const auto& c : cases) {
    eng::log::Clear();
    renderers.clear();
    eng::Prefs::SetString("CarColor", c.text);
    MakeEditor();
    Frames(1);
    // No paint covers the material's own coat.
    EXPECT_EQ(Block(0).GetColor("_Color", Color(9, 9, 9, 9)), Color(0, 0, 0, 0)) << c.text;
    const auto errors = Errors();
    if (c.error) {
      // The editor and both pickers read the record, and each read says why.
      ASSERT_FALSE(errors.empty()) << c.text;
      for (const std::string& e : errors) EXPECT_EQ(e, c.error);
    } else {
      EXPECT_TRUE(errors.empty()) << c.text;
    }
    // Nothing already saved is lost: the record stays as it was.
    EXPECT_EQ(eng::Prefs::GetString("CarColor"), c.text);
    engine.Destroy(editor->gameObject());
    Frames(1);
  }
}

// The editor's own reference to the destroyed renderer has to be noticed and skipped while the
// other mesh is still painted. The fixture's pointer to it is raw, so from here on only Block(1)
// may be read.
TEST_F(PaintEditorTest, GoneRendererIsSkipped) {
  MakeEditor();
  Frames(1);
  engine.Destroy(renderers[0]->gameObject());
  Frames(1);
  editor->SetColor(2);
  EXPECT_EQ(Block(1).GetColor("_Color"), Color(0, 0, 1, 1));
  EXPECT_TRUE(Errors().empty());
}

// Three frames with the flag set give three warnings. The count must still be 3 after two more
// frames with it cleared, so the warning follows the flag and is not a one-time notice.
TEST_F(PaintEditorTest, DraggingLogsAWarningEachFrame) {
  MakeEditor();
  Frames(1);
  editor->isDragging = true;
  Frames(3);
  EXPECT_EQ(LogLines("IsDragging"), 3);
  editor->isDragging = false;
  Frames(2);
  EXPECT_EQ(LogLines("IsDragging"), 3);
}

// --- The customization tutorial -------------------------------------------------------

class GarageTutorialTest : public PaintEditorTest {
 protected:
  // Builds the editor and the screen without running a frame, so a test can still store the
  // "Tutorial" preference before anything starts. Each test therefore begins with its own first
  // frame.
  GarageTutorialTest() {
    MakeEditor();
    auto scope = engine.Build();
    eng::GameObject* canvas = engine.CreateObject("Screen");
    ui = canvas->AddComponent<CustomizationUiManager>();
    tabs = canvas->AddComponent<ButtonsHeiglighter>();
    for (eng::Ref<eng::GameObject>* panel :
         {&ui->ShaderScrollview, &ui->ColorScrollview, &ui->DecalsScrollview, &ui->ObjectivePanel, &ui->MainPanel,
          &ui->LoadingPanel, &ui->Congratualtions_Panel, &ui->Rims_ObjectivePanel, &ui->Editables, &ui->ColorEditables,
          &ui->CustomizatioinCanvas}) {
      *panel = engine.CreateObject("Panel", canvas);
    }
    ui->DecalEditables = engine.CreateObject("DecalEditables", ui->Editables.get());
    // New objects are active, so switching these off leaves the colour list as the open one. The
    // tests of the tutorial and of the list switches start from that state.
    ui->ShaderScrollview->SetActive(false);
    ui->DecalsScrollview->SetActive(false);
    ui->Editables->SetActive(false);
    for (int i = 0; i < 5; ++i) {
      eng::GameObject* tab = engine.CreateObject(eng::Cat("Tab", i), canvas);
      tab->AddComponent<eng::ui::Button>();
      // The highlight must stay the first child of its tab, because Highlighted looks at child 0.
      engine.CreateObject("Highlight", tab)->SetActive(false);
      tabs->buttons.push_back(tab->GetComponent<eng::ui::Button>());
    }
    // Buttons and hands are paired by index: a tutorial step for button 1 also shows hand 1. The
    // hands start hidden, so a visible one proves that a step ran.
    for (int i = 0; i < 4; ++i) {
      eng::GameObject* b = engine.CreateObject(eng::Cat("Button", i), canvas);
      b->AddComponent<eng::ui::Button>();
      editor->AllGamePlayButtons.push_back(b);
      eng::GameObject* hand = engine.CreateObject(eng::Cat("Hand", i), canvas);
      hand->SetActive(false);
      editor->AnimatedHand.push_back(hand);
    }
  }
  bool Interactable(int i) const {
    return editor->AllGamePlayButtons[static_cast<std::size_t>(i)]->GetComponent<eng::ui::Button>()->interactable;
  }
  bool Highlighted(int tab) const { return tabs->buttons[static_cast<std::size_t>(tab)]->gameObject()->GetChild(0)->activeSelf(); }

  CustomizationUiManager* ui = nullptr;
  ButtonsHeiglighter* tabs = nullptr;
};

// Three presses keep the colour list open; the fourth opens the material list, moves tab, button
// and hand to index 1, and sets the count back to 0.
TEST_F(GarageTutorialTest, FourthPaletteTapOpensMaterials) {
  Frames(1);
  editor->TutorialManager(0);
  EXPECT_TRUE(Interactable(0));
  EXPECT_FALSE(Interactable(1));
  EXPECT_TRUE(editor->AnimatedHand[0]->activeSelf());
  for (int press = 1; press <= 3; ++press) {
    // Painting does not count as a press. If SetColor counted too, the list would change before
    // the third round; the fourth press below comes without it and still switches.
    editor->SetColor(0);
    editor->TutorialGetNextValue(1);
    EXPECT_TRUE(ui->ColorScrollview->activeSelf()) << press;
    EXPECT_FALSE(ui->ShaderScrollview->activeSelf()) << press;
  }
  editor->TutorialGetNextValue(1);
  EXPECT_FALSE(ui->ColorScrollview->activeSelf());
  EXPECT_TRUE(ui->ShaderScrollview->activeSelf());
  EXPECT_TRUE(Highlighted(1));
  EXPECT_FALSE(Highlighted(0));
  EXPECT_TRUE(Interactable(1));
  EXPECT_FALSE(Interactable(0));
  EXPECT_TRUE(editor->AnimatedHand[1]->activeSelf());
  EXPECT_FALSE(editor->AnimatedHand[0]->activeSelf());
  EXPECT_EQ(editor->Value, 0);
  EXPECT_EQ(ExactLines("ActiveButton:1"), 1);
  // One line from the call for step 0 and one from the move to step 1: each step locks the buttons
  // other than its own.
  EXPECT_EQ(LogLines("DeActiveButton:3"), 2);
}

// The count belongs to the list that is open. Three presses followed by ShowShadersScrollview
// start again at 0, so the next three are not enough either, and only the fourth after the reset
// opens the decals.
TEST_F(GarageTutorialTest, EachListNeedsFourPresses) {
  Frames(1);
  for (int i = 0; i < 3; ++i) editor->TutorialDecalView(2);
  EXPECT_EQ(editor->Value, 3);
  ui->ShowShadersScrollview(true);  // already open or not, the count starts again
  EXPECT_EQ(editor->Value, 0);
  for (int i = 0; i < 3; ++i) editor->TutorialDecalView(2);
  EXPECT_FALSE(ui->DecalsScrollview->activeSelf());
  editor->TutorialDecalView(2);
  EXPECT_TRUE(ui->DecalsScrollview->activeSelf());
  EXPECT_FALSE(ui->ShaderScrollview->activeSelf());
  EXPECT_TRUE(Highlighted(2));
  // The decal list's own four presses finish on tab 4 with the list closed.
  for (int i = 0; i < 4; ++i) editor->TutorialCCustomizaitonomplete(3);
  EXPECT_FALSE(ui->DecalsScrollview->activeSelf());
  EXPECT_TRUE(Highlighted(4));
  EXPECT_TRUE(Interactable(3));
}

TEST_F(GarageTutorialTest, AFinishedTutorialIgnoresEveryStep) {
  eng::Prefs::SetInt("Tutorial", 1);
  Frames(1);
  editor->TutorialManager(0);
  // Eight presses are two full rounds of four, enough to switch lists twice if the stored flag
  // were ignored. The list, the count and the buttons must stay as they were.
  for (int i = 0; i < 8; ++i) editor->TutorialGetNextValue(1);
  EXPECT_EQ(editor->Value, 0);
  EXPECT_TRUE(Interactable(2));
  EXPECT_TRUE(ui->ColorScrollview->activeSelf());
  EXPECT_EQ(LogLines("ActiveTutorial"), 0);
  ui->ShowShadersScrollview(true);
  EXPECT_TRUE(ui->ShaderScrollview->activeSelf());
}

TEST_F(GarageTutorialTest, EndUnlocksButtonsHidesHands) {
  Frames(1);
  // Starts a step first, so that three buttons are locked and a hand is visible. Without it the
  // checks below would pass on the untouched start state.
  editor->TutorialManager(2);
  editor->GamePlay_Tutorial();
  for (int i = 0; i < 4; ++i) {
    EXPECT_TRUE(Interactable(i)) << i;
    EXPECT_FALSE(editor->AnimatedHand[static_cast<std::size_t>(i)]->activeSelf()) << i;
  }
}

// --- Items and locks ---------------------------------------------------------------------

class ItemTest : public GameTest {
 protected:
  // An item with the child tree the lock needs, under `parent`.
  CustomizationItemInfo* MakeItem(eng::GameObject* parent, const std::string& name, ItemType type, LockType lock, int price,
                                  std::string id = {}) {
    // Creates the children but leaves lockedImage, priceText and adIcon unset; the tests read them
    // after the first frame. Lock must stay the first child, since one test reaches it by index.
    // Only a rewarded item gets an AdBadge, so adIcon should be asked for on those items alone.
    auto scope = engine.Build();
    eng::GameObject* go = engine.CreateObject(name, parent);
    engine.CreateObject("Lock", go);
    eng::GameObject* priceHolder = engine.CreateObject("Price", go);
    engine.CreateObject("PriceTag", priceHolder)->AddComponent<eng::ui::Text>()->text = std::to_string(price);
    if (lock == LockType::LockedWithReward) engine.CreateObject("AdBadge", go);
    auto* info = go->AddComponent<CustomizationItemInfo>();
    info->itemType = type;
    info->lockType = lock;
    info->price = price;
    info->itemID = std::move(id);
    return info;
  }
  static bool Shown(const eng::Ref<eng::GameObject>& go) { return go->activeSelf(); }
};

// Exactly the price is enough: 300 coins become 0 and 1000 become 700. With 299 nothing may
// change, neither the balance nor the display, and no lock key may be written.
TEST_F(ItemTest, CoinItemNeedsItsPrice) {
  const struct {
    int coins;
    bool unlocks;
  } cases[] = {{300, true}, {299, false}, {1000, true}};
  for (const auto& c : cases) {
    engine.prefs().DeleteAll();
    eng::Prefs::SetInt("coin", c.coins);
    auto* item = MakeItem(nullptr, eng::Cat("Black", c.coins), ItemType::Color, LockType::LockedWithCoins, 300);
    Frames(1);
    ASSERT_TRUE(Shown(item->lockedImage));
    ASSERT_TRUE(item->priceText->gameObject()->activeSelf());
    item->UnlockItem();
    // The fallback of -1 keeps a spent balance of 0 apart from a balance that is missing.
    EXPECT_EQ(eng::Prefs::GetInt("coin", -1), c.unlocks ? c.coins - 300 : c.coins) << c.coins;
    EXPECT_EQ(Shown(item->lockedImage), !c.unlocks) << c.coins;
    EXPECT_EQ(item->priceText->gameObject()->activeSelf(), !c.unlocks) << c.coins;
    EXPECT_EQ(eng::Prefs::HasKey(item->GetLockKey()), c.unlocks) << c.coins;
    if (c.unlocks) {
      EXPECT_EQ(eng::Prefs::GetInt(item->GetLockKey(), 0), 1);
    }
  }
}

// A generated identifier joins type, parent name, own name and position among the siblings. Four
// other children take positions 0 to 3, so the first Star gets 4 and its twin 5, which keeps items
// of the same name apart. The key puts the type in front once more, hence the doubled Decal.
TEST_F(ItemTest, IdsFromTheTreeKeysFromType) {
  eng::GameObject* list = engine.CreateObject("DecalList");
  for (int i = 0; i < 4; ++i) engine.CreateObject(eng::Cat("Other", i), list);
  auto* star = MakeItem(list, "Star", ItemType::Decal, LockType::Free, 0);
  auto* twin = MakeItem(list, "Star", ItemType::Decal, LockType::Free, 0);
  auto* loose = MakeItem(nullptr, "Matte", ItemType::Shader, LockType::Free, 0);
  Frames(1);
  EXPECT_EQ(star->itemID, "Decal_DecalList_Star_4");
  EXPECT_EQ(star->GetLockKey(), "CustomizationItem_Decal_Decal_DecalList_Star_4");
  EXPECT_EQ(twin->itemID, "Decal_DecalList_Star_5");
  EXPECT_EQ(LogLines("Generated ItemID: Decal_DecalList_Star_4"), 1);
  // An item without a parent uses Root in its place. Its position depends on what else is in the
  // scene, so only the beginning is compared.
  EXPECT_TRUE(loose->itemID.starts_with("Shader_Root_Matte_"));
}

TEST_F(ItemTest, APresetIdentifierIsKeptWithoutALog) {
  auto* item = MakeItem(nullptr, "Gold", ItemType::Color, LockType::LockedWithReward, 0, "GoldSwatch");
  Frames(1);
  EXPECT_EQ(item->itemID, "GoldSwatch");
  EXPECT_EQ(item->GetLockKey(), "CustomizationItem_Color_GoldSwatch");
  EXPECT_EQ(LogLines("Generated ItemID"), 0);
  // Locked and rewarded: the overlay and the advert badge show, the price does not.
  EXPECT_TRUE(Shown(item->lockedImage));
  EXPECT_TRUE(Shown(item->adIcon));
  EXPECT_FALSE(item->priceText->gameObject()->activeSelf());
}

TEST_F(ItemTest, TheStoredLockValueDecidesTheDisplay) {
  const struct {
    int stored;
    bool lockShown;
  } cases[] = {{1, false}, {2, false}, {0, true}};
  for (const auto& c : cases) {
    auto* item = MakeItem(nullptr, "Item", ItemType::Color, LockType::LockedWithReward, 0, eng::Cat("id", c.stored));
    // The key can be asked for before the first frame because the identifier was preset. The value
    // has to be stored now, since the item reads it when it starts.
    eng::Prefs::SetInt(item->GetLockKey(), c.stored);
    Frames(1);
    // Both 1 and 2 count as unlocked. The row with 0 shows that an existing key is not enough: its
    // value decides.
    EXPECT_EQ(Shown(item->lockedImage), c.lockShown) << c.stored;
    EXPECT_EQ(Shown(item->adIcon), c.lockShown) << c.stored;
  }
  // Any other value leaves the overlay exactly as the scene has it.
  auto* odd = MakeItem(nullptr, "Odd", ItemType::Color, LockType::LockedWithCoins, 300, "odd");
  // Hidden by hand, so that an item which treated the unknown 5 as locked would be caught
  // switching the overlay back on.
  odd->gameObject()->GetChild(0)->SetActive(false);
  eng::Prefs::SetInt(odd->GetLockKey(), 5);
  Frames(1);
  EXPECT_FALSE(Shown(odd->lockedImage));
  EXPECT_TRUE(odd->priceText->gameObject()->activeSelf());
}

TEST_F(ItemTest, FreeAndRewardedUnlockAtOnce) {
  auto* free = MakeItem(nullptr, "Free", ItemType::Shader, LockType::Free, 0, "free");
  auto* reward = MakeItem(nullptr, "Reward", ItemType::Shader, LockType::LockedWithReward, 0, "reward");
  Frames(1);
  EXPECT_TRUE(Shown(free->lockedImage));  // a free item shows the lock until it is claimed
  free->UnlockItem();
  reward->UnlockItem();
  // A free item stores 2 and a rewarded one stores 1. Calling UnlockItem directly grants the
  // reward without an advert.
  EXPECT_EQ(eng::Prefs::GetInt(free->GetLockKey(), 0), 2);
  EXPECT_EQ(eng::Prefs::GetInt(reward->GetLockKey(), 0), 1);
  EXPECT_FALSE(Shown(free->lockedImage));
  EXPECT_FALSE(Shown(reward->adIcon));
}

TEST_F(ItemTest, NoAdServiceRewardedStaysLocked) {
  auto* reward = MakeItem(nullptr, "Reward", ItemType::Decal, LockType::LockedWithReward, 0, "reward");
  Frames(1);
  // This test creates no ad manager, so the request cannot lead to a reward. The item has to stay
  // locked and must not write its key.
  reward->UnlockWithRewardedVideo();
  EXPECT_FALSE(eng::Prefs::HasKey(reward->GetLockKey()));
  EXPECT_TRUE(Shown(reward->lockedImage));
}

// --- Highlighters and the screen's switches ------------------------------------------------

class ScreenTest : public GarageTutorialTest {};

// The two highlighters differ in layout and start: tabs mark child 0 and begin on button 0, while
// the second one marks child 1, after a label, and begins on button 1.
TEST_F(ScreenTest, HighlightersStartAndRefuseBadIndex) {
  eng::GameObject* bar = engine.CreateObject("Bar");
  auto* second = bar->AddComponent<Heighlight_for_SelectedButton>();
  for (int i = 0; i < 2; ++i) {
    eng::GameObject* b = engine.CreateObject(eng::Cat("Choice", i), bar);
    b->AddComponent<eng::ui::Button>();
    engine.CreateObject("Label", b);
    engine.CreateObject("Highlight", b)->SetActive(false);
    second->buttons.push_back(b->GetComponent<eng::ui::Button>());
  }
  Frames(1);
  EXPECT_TRUE(Highlighted(0));
  EXPECT_TRUE(second->buttons[1]->gameObject()->GetChild(1)->activeSelf());
  EXPECT_FALSE(second->buttons[0]->gameObject()->GetChild(1)->activeSelf());
  // Five tabs allow 0 to 4, so 5 is the first index past the end. A refused index logs once and
  // must leave the current highlight alone instead of clearing it first.
  for (int bad : {-1, 5, 99}) {
    eng::log::Clear();
    tabs->HighlightButton(bad);
    EXPECT_EQ(LogLines("Invalid button index"), 1) << bad;
    EXPECT_TRUE(Highlighted(0)) << bad;
  }
  tabs->HighlightButton(3);
  EXPECT_TRUE(Highlighted(3));
  EXPECT_FALSE(Highlighted(0));
}

TEST_F(ScreenTest, ListSwitchesChangeOnlyWhatDiffers) {
  Frames(1);
  ui->ShowColorScrollview(true);  // already shown: nothing changes
  EXPECT_TRUE(ui->ColorScrollview->activeSelf());
  EXPECT_FALSE(ui->Editables->activeSelf());
  // Hiding the colour list brings up the editing controls in its place, so the two are not open
  // together.
  ui->ShowColorScrollview(false);
  EXPECT_FALSE(ui->ColorScrollview->activeSelf());
  EXPECT_TRUE(ui->Editables->activeSelf());
  ui->ShowColorEditable(false);  // shown: hides with the colour list, brings the decal controls
  EXPECT_FALSE(ui->ColorEditables->activeSelf());
  EXPECT_TRUE(ui->DecalEditables->activeSelf());
  // Closing the decal controls restores the starting state: the editing group is hidden, and the
  // colour controls and colour list are back. BackFromEditableDecal at the end has to reach the
  // same hidden group and visible list.
  ui->ShowDecalEditable(false);
  EXPECT_FALSE(ui->Editables->activeSelf());
  EXPECT_TRUE(ui->ColorEditables->activeSelf());
  EXPECT_TRUE(ui->ColorScrollview->activeSelf());
  ui->ShowDecalEditable(true);
  EXPECT_TRUE(ui->Editables->activeSelf());
  EXPECT_FALSE(ui->ColorScrollview->activeSelf());
  ui->BackFromEditableDecal();
  EXPECT_FALSE(ui->Editables->activeSelf());
  EXPECT_TRUE(ui->ColorScrollview->activeSelf());
}

TEST_F(ScreenTest, ADecalOnTheRimsFinishesTheRimsTask) {
  Frames(1);
  // The panel was created active, so it has to be hidden before a click can be seen to open it.
  ui->Congratualtions_Panel->SetActive(false);
  ui->DecalClick();
  EXPECT_FALSE(ui->Congratualtions_Panel->activeSelf());
  // 1 is the value that Rims_Customization stores. Only with it does a decal click open the
  // congratulations panel and close the rims objective.
  eng::Prefs::SetInt("SelectedCar", 1);
  ui->DecalClick();
  EXPECT_TRUE(ui->Congratualtions_Panel->activeSelf());
  EXPECT_FALSE(ui->Rims_ObjectivePanel->activeSelf());
}

TEST_F(ScreenTest, EnableResetsPanelsUnlessMenu) {
  Frames(1);
  ui->ObjectivePanel->SetActive(true);
  ui->MainPanel->SetActive(false);
  // Switching the object off and on runs its enable step again. In gameplay this hides the
  // objective and shows the main panel; with the menu flag set, the objective must stay as it is.
  ui->gameObject()->SetActive(false);
  ui->gameObject()->SetActive(true);
  EXPECT_FALSE(ui->ObjectivePanel->activeSelf());
  EXPECT_TRUE(ui->MainPanel->activeSelf());
  GameConstants::isMainMenu_Customization = true;
  ui->ObjectivePanel->SetActive(true);
  ui->gameObject()->SetActive(false);
  ui->gameObject()->SetActive(true);
  EXPECT_TRUE(ui->ObjectivePanel->activeSelf());
}

// --- The controller's openings -------------------------------------------------------------

class OpeningTest : public ScreenTest {
 protected:
  // The base fixtures have already built the editor, the screen and the renderers, which the
  // controller and the vehicle manager are connected to here.
  OpeningTest() {
    gm = MakeController();
    auto scope = engine.Build();
    gm->RccCam = engine.CreateObject("RccCam");
    gm->Cam_Customization = engine.CreateObject("Cam_Customization");
    gm->Cam_Customization->SetActive(false);
    // The controller's panel and the screen's canvas are the same object, so an opening made
    // through the controller can be checked on the screen.
    gm->CustomizationPanel = ui->CustomizatioinCanvas;
    gm->AllGamePlayButtons.push_back(engine.CreateObject("CUSTOMIZATION"));
    gm->RccCanvas->SetActive(true);
    gm->GerenraCanvas->SetActive(true);
    eng::GameObject* tractor = engine.CreateObject("Tractor");
    tractor->AddComponent<eng::Rigidbody>();
    eng::GameObject* vmObject = engine.CreateObject("VehicleManager");
    vm = vmObject->AddComponent<VehicleManager>();
    vm->ColorController = editor;
    // Both entries share one tractor but own different meshes: entry 0 is the body and entry 1 the
    // rims. SelectedCar is stored with the same numbers, so changing this order would paint the
    // wrong part.
    PlayerData body, rims;
    body.Car = rims.Car = tractor;
    body.MeshRenderCarbody = {renderers[0]};
    rims.MeshRenderCarbody = {renderers[1]};
    vm->Car_Data = {body, rims};
  }
  void ExpectPose(eng::Vec3 position, eng::Vec3 euler, const char* what) {
    const eng::Transform& t = gm->Cam_Customization->transform();
    EXPECT_NEAR(glm::length(t.localPosition() - position), 0.f, 1e-4f) << what;
    const eng::Quat want = eng::QuatFromEuler(euler);
    // A quaternion and its negative describe the same rotation, so the absolute value of the dot
    // product is compared with 1.
    EXPECT_NEAR(std::abs(glm::dot(t.localRotation(), want)), 1.f, 1e-5f) << what;
  }
  GameManager* gm = nullptr;
  VehicleManager* vm = nullptr;
};

TEST_F(OpeningTest, RimsPaintRimsBodyPaintsBody) {
  Frames(1);
  gm->Customization_On = true;
  gm->Rims_Customization();
  EXPECT_EQ(eng::Prefs::GetInt("SelectedCar", -1), 1);
  // The editor began with two meshes. Opening the rims must replace that list, not add to it, and
  // the assert also guards the access to element 0.
  ASSERT_EQ(editor->paintableMeshes.size(), 1u);
  EXPECT_EQ(editor->paintableMeshes[0].get(), renderers[1]);
  EXPECT_FALSE(gm->Customization_On);
  EXPECT_TRUE(ui->CustomizatioinCanvas->activeSelf());
  EXPECT_FALSE(gm->RccCanvas->activeSelf());
  EXPECT_FALSE(gm->GerenraCanvas->activeSelf());
  EXPECT_TRUE(ui->ColorScrollview->activeSelf());
  EXPECT_FALSE(ui->ShaderScrollview->activeSelf());
  EXPECT_TRUE(gm->Cam_Customization->activeSelf());
  EXPECT_FALSE(gm->RccCam->activeSelf());
  EXPECT_TRUE(svc::Analytics::Logged("Rims_Customization"));
  // Called while the rims are still open, so moving between the two parts must work without
  // closing the garage first.
  gm->Body_Customization();
  EXPECT_EQ(eng::Prefs::GetInt("SelectedCar", -1), 0);
  EXPECT_EQ(editor->paintableMeshes[0].get(), renderers[0]);
  EXPECT_TRUE(svc::Analytics::Logged("Body_Customization"));
}

TEST_F(OpeningTest, CameraTweensAndQuickReturnRests) {
  Frames(1);
  gm->ChangeCamera_Customization(true);
  Seconds(1.3);
  ExpectPose({-5.f, 1.f, 4.5f}, {10.f, 132.f, 0.f}, "showroom");
  gm->ChangeCamera_Customization(true);
  // No frame runs between the two calls, so the return has to cancel a showroom tween that has
  // only just been requested, and the driving camera must be back at once.
  gm->ChangeCamera_Customization(false);
  EXPECT_FALSE(gm->Cam_Customization->activeSelf());
  EXPECT_TRUE(gm->RccCam->activeSelf());
  Frames(7);  // 0.1 s, and the frame that sums past it
  ExpectPose({-6.f, 1.5f, -2.5f}, {15.5f, 63.f, 0.f}, "resting after 0.1 s");
  Seconds(1.5);  // the killed showroom tween does not come back
  ExpectPose({-6.f, 1.5f, -2.5f}, {15.5f, 63.f, 0.f}, "resting later");
}

TEST_F(OpeningTest, BackToDrivingHidesScreenAndLoading) {
  Frames(1);
  gm->Body_Customization();
  // The menu flag is clear here, which makes this button return to driving. With the flag set,
  // leaving the garage goes to the menu behind the loading panel, as the next test shows.
  ui->Go_Home();  // from gameplay the screen's home button goes back to driving
  EXPECT_FALSE(ui->CustomizatioinCanvas->activeSelf());
  EXPECT_TRUE(gm->RccCanvas->activeSelf());
  EXPECT_TRUE(gm->GerenraCanvas->activeSelf());
  EXPECT_FALSE(ui->LoadingPanel->activeSelf());
  EXPECT_FALSE(gm->LoadingPanel->activeSelf());
  EXPECT_TRUE(svc::Analytics::Logged("BackfromCustomizaiton"));
}

TEST_F(OpeningTest, FromMenuBackGoesHomeClearsFlag) {
  Frames(1);
  // Set after the first frame on purpose of order: the controller checks the flag when it starts,
  // and setting it earlier would already open the garage there.
  GameConstants::isMainMenu_Customization = true;
  // Raised by hand so that its clearing on the way home can be seen.
  gm->Fail = true;
  ui->BackFromCustomizaiton();
  EXPECT_FALSE(GameConstants::isMainMenu_Customization);
  EXPECT_TRUE(gm->LoadingPanel->activeSelf());
  EXPECT_FALSE(gm->Fail);
  EXPECT_TRUE(svc::Analytics::Logged("Go_Home_Customization"));
}

// The controller holds the level sequencer back for 0.5 s at scene start; a
// customization asked for in the menu keeps it back for good.
TEST_F(OpeningTest, MenuCustomizationStartsNoLevel) {
  GameConstants::isMainMenu_Customization = true;
  Frames(1);  // the controller starts: the garage opens, the level stays away
  EXPECT_TRUE(ui->CustomizatioinCanvas->activeSelf());
  EXPECT_TRUE(GameManager::CustomizationDone);
  // Well past the 0.5 s hold, so a level that was merely delayed would be running by now.
  Seconds(1.0);
  EXPECT_FALSE(gm->LevelManagerRef->gameObject()->activeSelf());
  EXPECT_FALSE(gm->LevelManagerRef->isTimerRunning);
  gm->Body_Customization();  // the body tab again changes nothing of it
  Seconds(0.6);
  EXPECT_FALSE(gm->LevelManagerRef->gameObject()->activeSelf());
}

TEST_F(OpeningTest, OutsideTheMenuFlowTheLevelStarts) {
  Frames(1);
  gm->Body_Customization();
  // The counterpart of the test above: 0.6 s is past the hold, and opening the garage from driving
  // must not keep the level away.
  Seconds(0.6);
  EXPECT_TRUE(gm->LevelManagerRef->gameObject()->activeSelf());
}

TEST_F(OpeningTest, ButtonStartsTheEditorsTutorial) {
  Frames(1);
  // The button hides itself and starts step 0, which shows the first hand and locks the other
  // buttons.
  gm->Customization_Tutorial();
  EXPECT_FALSE(gm->AllGamePlayButtons[0]->activeSelf());
  EXPECT_TRUE(editor->AnimatedHand[0]->activeSelf());
  EXPECT_FALSE(Interactable(1));
  // Once the tutorial is done the button stays.
  gm->AllGamePlayButtons[0]->SetActive(true);
  eng::Prefs::SetInt("Tutorial", 1);
  gm->Customization_Tutorial();
  EXPECT_TRUE(gm->AllGamePlayButtons[0]->activeSelf());
}

TEST_F(OpeningTest, StopAnimationDisablesAnimator) {
  // Assigned before the first frame, so the controller has its button when it starts.
  gm->CUSTOMIZATION = engine.CreateObject("CUSTOMIZATION");
  auto* animator = gm->CUSTOMIZATION->AddComponent<eng::Animator>();
  Frames(1);
  gm->CUSTOMIZATION_STOP_ANIMATION();
  EXPECT_FALSE(animator->enabled());
}

}  // namespace
}  // namespace game::testing
