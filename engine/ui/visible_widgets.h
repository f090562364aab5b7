#pragma once
// What the renderer draws of the UI, from the same layout that hit-testing
// uses: one record per enabled Image, non-empty Text and InputField on an
// active laid-out object, in draw order (back to front).
//
// Drawing hints for the front end (docs/art.md):
// - `owner` is the nearest enabled Button, Slider or InputField on the
//   object or above it. A button's own graphic (ownGraphic, owner Button)
//   gets the 3 px darker bottom edge; while state.pressed the whole button
//   (every record with that owner) drops 2 px and the edge goes.
// - color already carries the selectable's tint on its own graphic:
//   pressed x0.85, not interactable x0.78 with half alpha.
// - InputText: the field's text (or its placeholder, greyed), inset from
//   the field's rectangle; draw a caret after it when state.focused.
// - clipped: draw only inside `clip` (scroll views).
// Fully transparent, empty or clipped-away widgets are not listed.
#include <functional>
#include <string_view>
#include <vector>

#include "engine/core/engine.h"
#include "engine/ui/layout.h"
#include "engine/ui/widgets.h"

namespace eng::ui {

enum class WidgetKind { Image, Text, InputText };
enum class OwnerKind { None, Button, Slider, InputField };

struct WidgetState {
  bool interactable = true;
  bool pressed = false;  // held and under the pointer (a dragged slider)
  bool held = false;
  bool focused = false;  // an input field taking the keyboard
};

struct VisibleWidget {
  WidgetKind kind = WidgetKind::Image;
  const Component* component = nullptr;  // the Image, Text or InputField
  const GameObject* object = nullptr;
  Rect rect;             // window pixels
  Rect clip;
  bool clipped = false;
  float scale = 1.f;     // window pixels per reference pixel
  int sortingOrder = 0;  // of its canvas
  Color color;

  // Images.
  std::string_view sprite;
  float fillAmount = 1.f;  // 0..1
  FillMethod fillMethod = FillMethod::Horizontal;
  float cornerRadius = 0.f;  // window pixels

  // Texts and input fields.
  std::string_view text;
  float fontSize = 0.f;  // window pixels
  bool bold = false;
  TextAlign alignment = TextAlign::Center;
  bool outline = false;
  bool placeholder = false;

  OwnerKind owner = OwnerKind::None;
  const Selectable* selectable = nullptr;
  bool ownGraphic = false;  // on the selectable's own object
  WidgetState state;
};

using VisibleFn = std::function<void(const VisibleWidget&)>;

void ForEachVisible(const Layout& layout, const VisibleFn& fn);
// The same with the caller's scratch for the owners, so a frame that draws the UI
// allocates nothing here.
void ForEachVisible(const Layout& layout, const VisibleFn& fn, std::vector<const Selectable*>& owners);
void ForEachVisible(const Engine& engine, float width, float height, const VisibleFn& fn);

// Reference pixels between an input field's edge and its text.
inline constexpr float kInputTextInset = 16.f;

}  // namespace eng::ui
