/*
 * Turns pointer drags on a hue strip and a saturation-value square into a paint colour, shows it
 * and hands it to an editor component. Awake puts the knobs back from their stored positions and
 * Start takes up the editor's stored colour; after that Update runs a small state machine that
 * sends the pointer to DragHue or DragSquare. A drag maps the pointer into its area and derives
 * the values as fractions of the area's size. ApplyHue has to run before ApplySaturationValue,
 * because the second mixes and stores the hue colour that the first one sets.
 */
#include "services/color_picker/color_picker.h"

#include <algorithm>
#include <cmath>

#include "engine/prefs/float_record.h"
#include "engine/ui/ui_system.h"

namespace svc {
namespace {

constexpr eng::Color kAnchors[6] = {
    {1.f, 0.f, 0.f, 1.f},                          // red
    {1.f, 235.f / 255.f, 4.f / 255.f, 1.f},        // yellow
    {0.f, 1.f, 0.f, 1.f},                          // green
    {0.f, 1.f, 1.f, 1.f},                          // cyan
    {0.f, 0.f, 1.f, 1.f},                          // blue
    {1.f, 0.f, 1.f, 1.f},                          // magenta
};

eng::Color Lerp(const eng::Color& a, const eng::Color& b, float t) {
  return eng::Color(a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t);
}

// The stored colour the editor paints with, read by the editor's mode.
constexpr const char* kCarColor = "CarColor";
constexpr const char* kDecalColor = "DecalColor";

}  // namespace

void ColorPicker::Bind(eng::TypeBuilder<ColorPicker>& t) {
  t.field("hueStrip", &ColorPicker::hueStrip)
      .field("hueKnob", &ColorPicker::hueKnob)
      .field("satValSquare", &ColorPicker::satValSquare)
      .field("satValKnob", &ColorPicker::satValKnob)
      .field("squareHue", &ColorPicker::squareHue)
      .field("preview", &ColorPicker::preview)
      .field("editor", &ColorPicker::editor)
      .field("hue", &ColorPicker::hue)
      .field("saturation", &ColorPicker::saturation)
      .field("value", &ColorPicker::value)
      .field("unsavedPress", &ColorPicker::unsavedPress);
}

// --- Colour rules ------------------------------------------------------------------

eng::Color ColorPicker::HueColor(float h) {
  // Converting NaN or infinity to int is undefined behaviour, so such a hue becomes red before the
  // cast.
  if (!std::isfinite(h)) h = 0.f;
  // Hue 1.5 gives i = 1 and f = 0.5, halfway from yellow to green. Hue 6 is held at i = 5 with f =
  // 1, and the modulo below then lands on red again, so the strip's top matches its bottom.
  const int i = std::clamp(static_cast<int>(h), 0, 5);
  const float f = std::clamp(h - static_cast<float>(i), 0.f, 1.f);
  return Lerp(kAnchors[i], kAnchors[(i + 1) % 6], f);
}

eng::Color ColorPicker::SquareColor(eng::Color hue, float s, float v) {
  const eng::Color black(0.f, 0.f, 0.f, 1.f), white(1.f, 1.f, 1.f, 1.f);
  const eng::Color bottom = Lerp(black, black, s);
  const eng::Color top = Lerp(white, hue, s);
  return Lerp(bottom, top, v);
}

// Works on a 0 to 1 hue inside and scales it to 0 to 6 at the end. For (0.2, 0.4, 0.8) blue
// dominates: delta is 0.6, saturation 0.75 and hue 4 + (0.2 - 0.4) / 0.6, about 3.67.
void ColorPicker::RgbToHsv(eng::Color c, float& h, float& s, float& v) {
  // The dominant channel picks the sextant, as the engines' colour helpers do.
  auto helper = [&](float offset, float dominant, float c1, float c2) {
    v = dominant;
    if (v == 0.f) {
      s = 0.f;
      h = 0.f;
      return;
    }
    const float delta = v - std::min(c1, c2);
    if (delta == 0.f) {
      s = 0.f;
      h = offset + (c1 - c2);
    } else {
      s = delta / v;
      h = offset + (c1 - c2) / delta;
    }
    h /= 6.f;
    // Reds that lean to blue come out negative: (1, 0, 0.5) gives -0.5, which wraps to 5.5 on the
    // 0 to 6 scale.
    if (h < 0.f) h += 1.f;
  };
  // The comparisons are strict, so ties fall through: equal red and green above blue use the red
  // case and give 1, equal green and blue above red use the green case and give 3, and grey ends
  // in the red case with hue 0.
  if (c.b > c.g && c.b > c.r) {
    helper(4.f, c.b, c.r, c.g);
  } else if (c.g > c.r) {
    helper(2.f, c.g, c.b, c.r);
  } else {
    helper(0.f, c.r, c.g, c.b);
  }
  h *= 6.f;
}

// --- Keys ------------------------------------------------------------------------------

ColorPickerEditor* ColorPicker::Editor() const { return dynamic_cast<ColorPickerEditor*>(editor.get()); }
bool ColorPicker::DecalMode() const {
  const ColorPickerEditor* e = Editor();
  return e && e->PickerDecalMode();
}
const char* ColorPicker::HueKey() const { return DecalMode() ? "hueKnobUIDecal" : "hueKnobUI"; }
const char* ColorPicker::KnobKey() const { return DecalMode() ? "satvalKnobDecal" : "satvalKnob"; }
const char* ColorPicker::HueColorKey() const { return DecalMode() ? "UIPickerColorDecal" : "UIPickerColor"; }
const char* ColorPicker::ColorKey() const { return DecalMode() ? kDecalColor : kCarColor; }

// --- Geometry ----------------------------------------------------------------------------

namespace {

eng::Vec2 KnobLocal(const eng::Ref<eng::GameObject>& knob) {
  const eng::GameObject* go = knob.get();
  const auto* r = go ? go->GetComponent<eng::ui::UIRect>() : nullptr;
  if (!r) return eng::Vec2(0.f);
  // Knobs are anchored at their area's bottom-left corner; UI y grows down.
  const eng::Vec2 p = r->anchoredPosition();
  return eng::Vec2(p.x, 0.f - p.y);  // 0 - 0 is +0: a knob at the bottom stores 0, not -0
}

// Returns reference pixels: the laid-out size with the UI scale divided out, so a rect 600 pixels
// wide at scale 2 counts as 300. The rect's own size is used when there is no UI system or no
// usable layout node.
eng::Vec2 AreaSize(const eng::Engine& engine, const eng::Ref<eng::GameObject>& area) {
  const eng::GameObject* go = area.get();
  if (!go) return eng::Vec2(0.f);
  auto* ui = engine.GetModule<eng::ui::UiSystem>();
  if (ui) {
    const eng::ui::Layout layout = ui->ComputeLayout();
    if (const eng::ui::LayoutNode* n = layout.Find(go); n && n->scale > 0.f) {
      return eng::Vec2(n->rect.width, n->rect.height) / n->scale;
    }
  }
  const auto* r = go->GetComponent<eng::ui::UIRect>();
  return r ? r->size() : eng::Vec2(0.f);
}

}  // namespace

eng::Vec2 ColorPicker::hueKnobPosition() const { return KnobLocal(hueKnob); }
eng::Vec2 ColorPicker::squareKnobPosition() const { return KnobLocal(satValKnob); }
eng::Vec2 ColorPicker::hueStripSize() const { return AreaSize(engine(), hueStrip); }
eng::Vec2 ColorPicker::squareSize() const { return AreaSize(engine(), satValSquare); }

void ColorPicker::MoveKnob(const eng::Ref<eng::GameObject>& knob, eng::Vec2 local) {
  eng::GameObject* go = knob.get();
  auto* r = go ? go->GetComponent<eng::ui::UIRect>() : nullptr;
  if (r) r->SetAnchoredPosition(eng::Vec2(local.x, -local.y));
}

bool ColorPicker::LocalPoint(const eng::GameObject* area, eng::Vec2 pointer, eng::Vec2& local, bool& inside) const {
  inside = false;
  auto* ui = engine().GetModule<eng::ui::UiSystem>();
  if (!ui || !area) return false;
  const eng::ui::Layout layout = ui->ComputeLayout();
  const eng::ui::LayoutNode* n = layout.Find(area);
  if (!n || !(n->scale > 0.f) || n->rect.empty()) return false;
  // Tested on the unclamped pointer. The clamped point below lies in the area even when the
  // pointer has left it, which lets a drag run on past the edge.
  inside = n->Reaches(pointer);
  const eng::Vec2 size = eng::Vec2(n->rect.width, n->rect.height) / n->scale;
  // Window y grows down, so the height is measured from the rect's bottom edge: with y = 100,
  // height 200 and scale 2, a pointer at 200 gives (300 - 200) / 2 = 50.
  local = eng::Vec2((pointer.x - n->rect.x) / n->scale, (n->rect.y + n->rect.height - pointer.y) / n->scale);
  local = glm::clamp(local, eng::Vec2(0.f), size);
  return true;
}

// --- Recomputing ---------------------------------------------------------------------------

void ColorPicker::ApplyHue() {
  eng::PrefStore& store = engine().prefs();
  store.SetFloat(HueKey(), hueKnobPosition().y);
  hueColor = HueColor(hue);
}

void ColorPicker::ApplySaturationValue() {
  eng::PrefStore& store = engine().prefs();
  const eng::Vec2 knob = squareKnobPosition();
  eng::records::SetPosition(store, KnobKey(), eng::Vec3(knob.x, knob.y, 0.f));
  eng::records::SetColor(store, HueColorKey(), hueColor);
  currentColor = SquareColor(hueColor, saturation, value);
  SyncVisuals();
}

void ColorPicker::SyncVisuals() {
  if (eng::ui::Image* img = squareHue.get()) img->color = hueColor;
  if (eng::ui::Image* img = preview.get()) img->color = eng::Color(currentColor.r, currentColor.g, currentColor.b, 1.f);
}

// --- Lifecycle -------------------------------------------------------------------------------

void ColorPicker::Awake() {
  eng::PrefStore& store = engine().prefs();
  currentColor = eng::records::GetColor(store, ColorKey());
  const eng::Vec3 knob = eng::records::GetPosition(store, KnobKey());
  MoveKnob(satValKnob, eng::Vec2(knob.x, knob.y));
  // With no stored height the hue knob stays where the scene put it; x is kept in both cases,
  // since only the height is stored.
  if (store.HasKey(HueKey())) {
    MoveKnob(hueKnob, eng::Vec2(hueKnobPosition().x, store.GetFloat(HueKey(), 0.f)));
  }
  // A fresh install reads (0, 0, 0, 0): hue 0, red.
  RgbToHsv(eng::records::GetColor(store, HueColorKey()), hue, saturation, value);
  // The knobs have to be in place by now: these two calls write the knob positions back to the
  // store and would otherwise replace the saved ones with the scene's.
  ApplyHue();
  ApplySaturationValue();
}

void ColorPicker::Start() {
  // Awake leaves currentColor mixed from the saturation and value of the stored hue colour, so the
  // editor's colour is read again here for the preview.
  currentColor = eng::records::GetColor(engine().prefs(), ColorKey());
  SyncVisuals();
}

void ColorPicker::Update() {
  auto* ui = engine().GetModule<eng::ui::UiSystem>();
  if (!ui) return;
  const eng::ui::UiSystem::PrimaryPointer& p = ui->primaryPointer();
  // A press and release between two frames (a quick tap) reaches a drag
  // already released: that ends it too, instead of dragging a finger that
  // has gone.
  const bool released = p.releasedThisFrame || !p.held;
  switch (state_) {
    case State::Idle:
      if (p.pressedThisFrame) {
        eng::Vec2 local;
        bool onStrip = false, onSquare = false;
        LocalPoint(hueStrip.get(), p.position, local, onStrip);
        if (!onStrip) LocalPoint(satValSquare.get(), p.position, local, onSquare);
        if (onStrip) {
          state_ = State::DraggingHue;
        } else if (onSquare) {
          state_ = State::DraggingSquare;
        }
        if (ColorPickerEditor* e = Editor()) e->SetPickerDragging(true);
        unsavedPress = true;
      } else if (unsavedPress) {
        ColorPickerEditor* e = Editor();
        // Reached on an idle frame after the press, so a drag is saved once it has ended. Clearing
        // the flag keeps it to one save per press.
        unsavedPress = false;
        if (e) {
          e->SetPickerDragging(false);
          if (e->PickerDecalMode()) {
            e->SavePickedDecalColor();
          } else {
            e->SavePickedColor();
          }
        }
      }
      break;
    case State::DraggingHue:
      DragHue(p.position);
      if (released) state_ = State::Idle;
      break;
    case State::DraggingSquare:
      DragSquare(p.position);
      if (released) state_ = State::Idle;
      break;
  }
}

void ColorPicker::DragHue(eng::Vec2 pointer) {
  eng::Vec2 local;
  bool inside = false;
  if (!LocalPoint(hueStrip.get(), pointer, local, inside)) return;
  const eng::Vec2 square = squareSize();
  const eng::Vec2 knob = squareKnobPosition();
  // Saturation and value are taken from the square knob's place, since after loading the fields
  // hold those of the hue colour and not the knob's.
  saturation = square.x > 0.f ? knob.x / square.x : 0.f;
  value = square.y > 0.f ? knob.y / square.y : 0.f;
  ApplySaturationValue();
  const float height = hueStripSize().y;
  // On a strip 300 high, a pointer 75 up gives 6 * 75 / 300 = 1.5.
  hue = height > 0.f ? 6.f * local.y / height : 0.f;
  ApplyHue();
  ApplySaturationValue();
  MoveKnob(hueKnob, eng::Vec2(hueKnobPosition().x, local.y));
  if (ColorPickerEditor* e = Editor()) e->PickedColorChanged(*this);
}

void ColorPicker::DragSquare(eng::Vec2 pointer) {
  eng::Vec2 local;
  bool inside = false;
  if (!LocalPoint(satValSquare.get(), pointer, local, inside)) return;
  const eng::Vec2 size = squareSize();
  saturation = size.x > 0.f ? local.x / size.x : 0.f;
  value = size.y > 0.f ? local.y / size.y : 0.f;
  ApplySaturationValue();
  MoveKnob(satValKnob, local);
  if (ColorPickerEditor* e = Editor()) e->PickedColorChanged(*this);
}

}  // namespace svc
