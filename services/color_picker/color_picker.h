#pragma once
// Stand-in for the colour-picker widget package: a hue strip with a knob and
// a saturation-value square with a knob, feeding a paint editor the colour
// the player drags. It keeps its knob state in the preference store under
// its own keys (body and decal variants, chosen by the editor's decal mode):
//
//   "hueKnobUI" / "hueKnobUIDecal"     float, the hue knob's height
//   "satvalKnob" / "satvalKnobDecal"   position record, the square knob
//   "UIPickerColor" / "UIPickerColorDecal"  colour record, the hue colour
//
// Hue h runs 0..6 up the strip over six opaque anchors (red, yellow, green,
// cyan, blue, magenta, back to red at the top). The square's colour mixes
// black at its two bottom corners, white at the top left and the hue colour
// at the top right, by saturation s (x) and value v (y).
//
// Press protocol (polled each frame from the UI's primary pointer):
//   idle: a new press on the strip drags the hue, on the square drags the
//     square; any new press sets the editor's dragging flag and marks the
//     press unsaved. On a later idle frame without a new press, an unsaved
//     press ends: dragging flag cleared, the editor saves (decal colour in
//     decal mode, else body colour).
//   dragging: follows the pointer limited to its area; the keys are stored
//     before the knob moves, so they hold the previous frame's knob; back to
//     idle on the frame the pointer is released. The editor hears each
//     dragged colour (PickedColorChanged) to show it at once.
// Knob positions are in reference pixels from the area's bottom-left corner,
// y up.
#include <string>

#include "engine/core/engine.h"
#include "engine/ui/widgets.h"

namespace svc {

// What the widget needs of the editor it feeds.
class ColorPickerEditor {
 public:
  virtual ~ColorPickerEditor() = default;
  virtual bool PickerDecalMode() const = 0;
  virtual void SetPickerDragging(bool dragging) = 0;
  virtual void SavePickedColor() = 0;       // the body colour from the body widget
  virtual void SavePickedDecalColor() = 0;  // the decal colour from the decal widget
  // While the player drags: the widget's colour after each change.
  virtual void PickedColorChanged(const class ColorPicker& /*widget*/) {}
};

class ColorPicker : public eng::Component {
  FH_COMPONENT(ColorPicker, eng::Component)
 public:
  // Scene references.
  eng::Ref<eng::GameObject> hueStrip;
  eng::Ref<eng::GameObject> hueKnob;
  eng::Ref<eng::GameObject> satValSquare;
  eng::Ref<eng::GameObject> satValKnob;
  eng::Ref<eng::ui::Image> squareHue;  // the square's top-right tint layer
  eng::Ref<eng::ui::Image> preview;    // shows the current colour (optional)
  eng::Ref<eng::Component> editor;     // a component that is a ColorPickerEditor

  eng::Color currentColor{0, 0, 0, 0};
  eng::Color hueColor{1, 0, 0, 1};
  float hue = 0.f;  // 0..6
  float saturation = 0.f;
  float value = 0.f;
  bool unsavedPress = false;

  enum class State { Idle, DraggingHue, DraggingSquare };
  State state() const { return state_; }

  void Awake() override;
  void Start() override;
  void Update() override;

  // The colour rules, for the widget and its tests.
  static eng::Color HueColor(float h);
  static eng::Color SquareColor(eng::Color hue, float s, float v);
  // Hue 0..6, saturation and value 0..1 of a colour (the hue of grey is 0).
  static void RgbToHsv(eng::Color c, float& h, float& s, float& v);

  // Knob positions (reference pixels from the area's bottom-left, y up).
  eng::Vec2 hueKnobPosition() const;
  eng::Vec2 squareKnobPosition() const;
  eng::Vec2 hueStripSize() const;
  eng::Vec2 squareSize() const;

  static void Bind(eng::TypeBuilder<ColorPicker>& t);

 private:
  ColorPickerEditor* Editor() const;
  bool DecalMode() const;
  const char* HueKey() const;
  const char* KnobKey() const;
  const char* HueColorKey() const;
  const char* ColorKey() const;  // the editor's stored colour for this mode
  void ApplyHue();
  void ApplySaturationValue();
  void DragHue(eng::Vec2 pointer);
  void DragSquare(eng::Vec2 pointer);
  // The pointer (window pixels) in the area's local space, limited to it;
  // false when the area is not laid out.
  bool LocalPoint(const eng::GameObject* area, eng::Vec2 pointer, eng::Vec2& local, bool& inside) const;
  void MoveKnob(const eng::Ref<eng::GameObject>& knob, eng::Vec2 local);
  void SyncVisuals();

  State state_ = State::Idle;
};

}  // namespace svc
