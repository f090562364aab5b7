// The colour picker stand-in: its colour rules, the keys it keeps, and the
// press protocol driven through the UI's primary pointer.
#include "services/color_picker/color_picker.h"

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/prefs/float_record.h"
#include "engine/ui/ui_builder.h"
#include "engine/ui/ui_system.h"

namespace svc {
namespace {

using eng::Color;
using eng::Vec2;
using eng::ui::Placement;

// Records what the widget asks of its editor.
class FakeEditor : public eng::Component, public ColorPickerEditor {
  FH_COMPONENT(FakeEditor, eng::Component)
 public:
  bool decal = false;
  bool dragging = false;
  // Counters rather than flags, so a test can tell one save from two.
  int bodySaves = 0, decalSaves = 0, changes = 0;
  bool PickerDecalMode() const override { return decal; }
  void SetPickerDragging(bool d) override { dragging = d; }
  void SavePickedColor() override { ++bodySaves; }
  void SavePickedDecalColor() override { ++decalSaves; }
  void PickedColorChanged(const ColorPicker&) override { ++changes; }
};

// Mixed colours carry rounding error, so each channel is compared with a small tolerance; the
// label names the case that failed.
void ExpectColor(const Color& got, const Color& want, const char* what) {
  EXPECT_NEAR(got.r, want.r, 1e-5f) << what;
  EXPECT_NEAR(got.g, want.g, 1e-5f) << what;
  EXPECT_NEAR(got.b, want.b, 1e-5f) << what;
  EXPECT_NEAR(got.a, want.a, 1e-5f) << what;
}

TEST(ColorPickerRules, HueRunsOverSixAnchorsUpTheStrip) {
  // The second anchor is not pure yellow, which shows in the values between anchors: hue 0.5 is
  // half way from red to it, giving green 117.5 / 255 and blue 2 / 255. Hues below 0 or above 6
  // are held to the ends, and both ends are red.
  const Color yellow(1.f, 235.f / 255.f, 4.f / 255.f, 1.f);
  const struct {
    float h;
    Color want;
  } cases[] = {
      {0.f, {1, 0, 0, 1}},  {1.f, yellow},          {2.f, {0, 1, 0, 1}},  {3.f, {0, 1, 1, 1}}, {4.f, {0, 0, 1, 1}},
      {5.f, {1, 0, 1, 1}},  {6.f, {1, 0, 0, 1}},    {0.5f, {1, 117.5f / 255.f, 2.f / 255.f, 1}},
      {5.5f, {1, 0, 0.5f, 1}}, {-1.f, {1, 0, 0, 1}}, {9.f, {1, 0, 0, 1}},
  };
  for (const auto& c : cases) ExpectColor(ColorPicker::HueColor(c.h), c.want, std::to_string(c.h).c_str());
}

TEST(ColorPickerRules, SquareMixesBlackWhiteAndTheHue) {
  const Color hue(0.f, 0.f, 1.f, 1.f);
  ExpectColor(ColorPicker::SquareColor(hue, 0.f, 0.f), {0, 0, 0, 1}, "bottom left");
  ExpectColor(ColorPicker::SquareColor(hue, 1.f, 0.f), {0, 0, 0, 1}, "bottom right");
  ExpectColor(ColorPicker::SquareColor(hue, 0.f, 1.f), {1, 1, 1, 1}, "top left");
  ExpectColor(ColorPicker::SquareColor(hue, 1.f, 1.f), hue, "top right");
  // Saturation mixes white with the hue and value then scales the result towards black: half way
  // from white to blue is (0.5, 0.5, 1), and half of that is (0.25, 0.25, 0.5).
  ExpectColor(ColorPicker::SquareColor(hue, 0.5f, 0.5f), {0.25f, 0.25f, 0.5f, 1}, "middle");
}

TEST(ColorPickerRules, HsvOfAColour) {
  // Hue is counted in sixths of the circle, so green is 2 and blue is 4. Black and grey have no
  // hue, and are expected to give hue 0 and saturation 0 rather than a division by zero.
  const struct {
    Color c;
    float h, s, v;
  } cases[] = {{{1, 0, 0, 1}, 0.f, 1.f, 1.f}, {{0, 1, 0, 1}, 2.f, 1.f, 1.f}, {{0, 0, 1, 1}, 4.f, 1.f, 1.f},
               {{0, 0, 0, 0}, 0.f, 0.f, 0.f}, {{0.5f, 0.5f, 0.5f, 1}, 0.f, 0.f, 0.5f}, {{1, 0, 1, 1}, 5.f, 1.f, 1.f}};
  for (const auto& c : cases) {
    // Starting from -1, which no case expects, shows up an output that was never written.
    float h = -1, s = -1, v = -1;
    ColorPicker::RgbToHsv(c.c, h, s, v);
    EXPECT_NEAR(h, c.h, 1e-5f);
    EXPECT_NEAR(s, c.s, 1e-5f);
    EXPECT_NEAR(v, c.v, 1e-5f);
  }
}

// A picker at a known place on a 1280x720 canvas (one window pixel per
// reference pixel): square 200x200 with its top left at (100, 100), hue strip
// 40x200 at x 320.
class ColorPickerTest : public ::testing::Test {
 protected:
  ColorPickerTest() : ui(eng::ui::UiSystem::Of(engine)) {
    eng::log::SetStderrLevel(eng::LogLevel::Off);
    eng::log::Clear();
  }
  ~ColorPickerTest() override { eng::log::SetStderrLevel(eng::LogLevel::Info); }

  // Kept out of the constructor because the picker reads its stored state when it is created; a
  // test fills the store or sets decalMode first, then calls this.
  void Build() {
    // The picker must not wake before its knobs and editor are linked further down, since the
    // editor decides whether the body or the decal keys are used. The scope holds that back until
    // the function ends.
    auto scope = engine.Build();
    editor = engine.CreateObject("Editor")->AddComponent<FakeEditor>();
    editor->decal = decalMode;
    eng::GameObject* canvas = eng::ui::MakeCanvas(engine, "Canvas")->gameObject();
    eng::GameObject* root = eng::ui::MakeRect(canvas, "Picker", Placement::At({0.f, 0.f}, {300.f, 200.f}, {100.f, 100.f}, {0.f, 0.f}));
    picker = root->AddComponent<ColorPicker>();
    auto* square = eng::ui::MakeImage(root, "SatVal", Placement::At({0.f, 0.f}, {200.f, 200.f}, {0.f, 0.f}, {0.f, 0.f}));
    // Both knobs are anchored to the bottom left of their parent, so knob positions count right
    // and up, while pointer positions count down from the top of the window.
    auto* knob = eng::ui::MakeImage(square->gameObject(), "Knob", Placement::At({0.f, 1.f}, {20.f, 20.f}));
    auto* strip = eng::ui::MakeImage(root, "Hue", Placement::At({0.f, 0.f}, {40.f, 200.f}, {220.f, 0.f}, {0.f, 0.f}));
    auto* hueKnob = eng::ui::MakeImage(strip->gameObject(), "Knob", Placement::At({0.f, 1.f}, {40.f, 10.f}, {20.f, 0.f}));
    picker->satValSquare = square->gameObject();
    picker->satValKnob = knob->gameObject();
    picker->hueStrip = strip->gameObject();
    picker->hueKnob = hueKnob->gameObject();
    picker->squareHue = square;
    picker->editor = editor;
  }
  void Frame() { engine.Frame(1.0 / 60.0); }
  eng::PrefStore& store() { return engine.prefs(); }

  // The engine must be declared before ui, because members are initialised in this order and ui is
  // taken from the engine.
  eng::Engine engine;
  eng::ui::UiSystem& ui;
  FakeEditor* editor = nullptr;
  ColorPicker* picker = nullptr;
  bool decalMode = false;
};

TEST_F(ColorPickerTest, FreshInstallStartsOnRed) {
  Build();
  EXPECT_EQ(picker->hue, 0.f);
  ExpectColor(picker->hueColor, {1, 0, 0, 1}, "hue colour");
  // Creation alone writes the defaults, before any frame, and only under the keys of the current
  // mode.
  EXPECT_FLOAT_EQ(store().GetFloat("hueKnobUI", -1.f), 0.f);
  EXPECT_EQ(eng::records::GetPosition(store(), "satvalKnob"), eng::Vec3(0.f));
  EXPECT_EQ(eng::records::GetColor(store(), "UIPickerColor"), Color(1, 0, 0, 1));
  EXPECT_FALSE(store().HasKey("UIPickerColorDecal"));
  Frame();
  // Started: the current colour is the editor's stored one, absent here.
  EXPECT_EQ(picker->currentColor, Color(0, 0, 0, 0));
}

TEST_F(ColorPickerTest, CreationRestoresKnobsAndHue) {
  eng::records::SetPosition(store(), "satvalKnob", eng::Vec3(50.f, 150.f, 0.f));
  // On a 200 high strip a knob at 100 would mean hue 3, while the stored blue means hue 4. The two
  // disagree on purpose, to show that the hue is restored from the colour and not from the knob.
  store().SetFloat("hueKnobUI", 100.f);
  eng::records::SetColor(store(), "UIPickerColor", Color(0, 0, 1, 1));
  eng::records::SetColor(store(), "CarColor", Color(0.2f, 0.4f, 0.6f, 1.f));
  Build();
  EXPECT_EQ(picker->squareKnobPosition(), Vec2(50.f, 150.f));
  EXPECT_EQ(picker->hueKnobPosition().y, 100.f);
  EXPECT_NEAR(picker->hue, 4.f, 1e-5f);  // the stored hue colour's hue
  // The editor's colour is read when the picker starts, on its first frame, not while it is being
  // created.
  Frame();
  EXPECT_EQ(picker->currentColor, Color(0.2f, 0.4f, 0.6f, 1.f));
}

TEST_F(ColorPickerTest, SquareDragSavesAfterRelease) {
  Build();
  Frame();
  // Press in the square 150 px right and 50 px up from its bottom left.
  ui.PointerDown(Vec2(250.f, 250.f));
  // This frame only notices the press and enters the drag; the colour follows from the next frame
  // on.
  Frame();
  EXPECT_EQ(picker->state(), ColorPicker::State::DraggingSquare);
  EXPECT_TRUE(editor->dragging);
  EXPECT_TRUE(picker->unsavedPress);
  Frame();  // the drag's first frame
  // The square spans 100 to 300 both ways, so the press gives (250 - 100) / 200 = 0.75 across and
  // (300 - 250) / 200 = 0.25 up.
  EXPECT_NEAR(picker->saturation, 0.75f, 1e-5f);
  EXPECT_NEAR(picker->value, 0.25f, 1e-5f);
  ExpectColor(picker->currentColor, ColorPicker::SquareColor({1, 0, 0, 1}, 0.75f, 0.25f), "dragged colour");
  EXPECT_EQ(picker->squareKnobPosition(), Vec2(150.f, 50.f));
  // The key holds the knob from before this frame's move.
  EXPECT_EQ(eng::records::GetPosition(store(), "satvalKnob"), eng::Vec3(0.f));
  ui.PointerMove(Vec2(500.f, 80.f));  // outside: held to the square's corner
  Frame();
  EXPECT_EQ(picker->squareKnobPosition(), Vec2(200.f, 200.f));
  // The stored position trails the knob by one frame: it now holds the first drag position while
  // the knob is already in the corner.
  EXPECT_EQ(eng::records::GetPosition(store(), "satvalKnob"), eng::Vec3(150.f, 50.f, 0.f));
  EXPECT_GE(editor->changes, 2);
  ui.PointerUp(Vec2(500.f, 80.f));
  // The release ends the drag, but the save waits for the next idle frame, so two frames are
  // needed before bodySaves changes.
  Frame();
  EXPECT_EQ(picker->state(), ColorPicker::State::Idle);
  EXPECT_EQ(editor->bodySaves, 0);
  Frame();
  EXPECT_EQ(editor->bodySaves, 1);
  EXPECT_FALSE(editor->dragging);
  EXPECT_FALSE(picker->unsavedPress);
}

TEST_F(ColorPickerTest, DraggingTheHueStripMovesTheHueKnob) {
  Build();
  Frame();
  ui.PointerDown(Vec2(340.f, 200.f));  // half way up the strip
  Frame();
  EXPECT_EQ(picker->state(), ColorPicker::State::DraggingHue);
  Frame();
  // The strip is 200 high and covers hues 0 to 6, so 100 up gives 6 * 100 / 200 = 3.
  EXPECT_NEAR(picker->hue, 3.f, 1e-4f);
  ExpectColor(picker->hueColor, {0, 1, 1, 1}, "cyan");
  EXPECT_NEAR(picker->hueKnobPosition().y, 100.f, 1e-4f);
  EXPECT_FLOAT_EQ(store().GetFloat("hueKnobUI", -1.f), 0.f);  // stored before the move
  // Unlike the knob position, the hue colour is stored after the move, within the same frame.
  EXPECT_EQ(eng::records::GetColor(store(), "UIPickerColor"), Color(0, 1, 1, 1));
  ui.PointerUp(Vec2(340.f, 200.f));
  Frame();
  Frame();
  EXPECT_EQ(editor->bodySaves, 1);
}

TEST_F(ColorPickerTest, PressOutsideSavesNextFrame) {
  Build();
  Frame();
  ui.PointerDown(Vec2(900.f, 600.f));
  Frame();
  EXPECT_EQ(picker->state(), ColorPicker::State::Idle);
  // A press that hits neither the square nor the strip still marks the editor as dragging,
  // although the state stays Idle.
  EXPECT_TRUE(editor->dragging);
  Frame();  // still held: not a new press, so the press ends here
  EXPECT_EQ(editor->bodySaves, 1);
  EXPECT_FALSE(editor->dragging);
  ui.PointerUp(Vec2(900.f, 600.f));
  // The press was already ended and saved, so letting go must not save again.
  Frame();
  EXPECT_EQ(editor->bodySaves, 1);
}

TEST_F(ColorPickerTest, DecalModeUsesTheDecalKeysAndSave) {
  // Has to be set before Build, which copies it to the editor.
  decalMode = true;
  Build();
  EXPECT_TRUE(store().HasKey("UIPickerColorDecal"));
  EXPECT_TRUE(store().HasKey("satvalKnobDecal"));
  EXPECT_TRUE(store().HasKey("hueKnobUIDecal"));
  EXPECT_FALSE(store().HasKey("UIPickerColor"));
  Frame();
  ui.PointerDown(Vec2(150.f, 150.f));
  // The press lands in the square. One frame starts the drag, the next sees the release and the
  // third saves.
  Frame();
  ui.PointerUp(Vec2(150.f, 150.f));
  Frame();
  Frame();
  EXPECT_EQ(editor->decalSaves, 1);
  EXPECT_EQ(editor->bodySaves, 0);
}

TEST_F(ColorPickerTest, QuickTapEndsTheDragAtOnce) {
  Build();
  Frame();
  // Down and up between two frames: the drag sees a pointer that has gone.
  ui.PointerDown(Vec2(200.f, 200.f));
  ui.PointerUp(Vec2(200.f, 200.f));
  // The press is still picked up although the pointer is already up. The next frame applies the
  // position once, (200 - 100) / 200 = 0.5, before going idle, so a tap is enough to choose a
  // colour.
  Frame();
  EXPECT_EQ(picker->state(), ColorPicker::State::DraggingSquare);
  Frame();
  EXPECT_EQ(picker->state(), ColorPicker::State::Idle);
  EXPECT_NEAR(picker->saturation, 0.5f, 1e-5f);
  Frame();
  EXPECT_EQ(editor->bodySaves, 1);
}

}  // namespace
}  // namespace svc
