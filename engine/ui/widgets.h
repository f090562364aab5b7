#pragma once
// UI widgets as components. Layout is by anchors and offsets (UIRect) on a
// reference screen of 1280x720 (landscape phone), scaled to the window by
// the Canvas (layout.h). The window front end draws them (visible_widgets.h);
// headless they are the same objects with the same state, so every
// behaviour is testable. Pointer input reaches them through ui_system.h.
//
// Game code is written against the names here (classes, fields, operation
// names): extend, do not rename.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/math.h"
#include "engine/core/scene_event.h"
#include "engine/ui/value_event.h"

namespace eng::ui {

inline constexpr float kReferenceWidth = 1280.f;
inline constexpr float kReferenceHeight = 720.f;

struct Rect {
  float x = 0, y = 0, width = 0, height = 0;  // y grows downwards (screen pixels)
  bool Contains(Vec2 p) const { return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height; }
  Vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
  bool empty() const { return !(width > 0 && height > 0); }
  // The overlap of two rectangles (empty when they do not meet).
  Rect Intersect(const Rect& o) const;
  friend bool operator==(const Rect&, const Rect&) = default;
};

enum class TextAlign { Left, Center, Right };
enum class FillMethod { Horizontal, Vertical, Radial360 };

// The root of a UI tree, covering the whole window. Canvases with a higher
// sortingOrder draw on top (and take the pointer first). A Canvas below
// another Canvas is an ordinary child of it; disabling any Canvas hides its
// tree.
class Canvas : public Component {
  FH_COMPONENT(Canvas, Component)
 public:
  int sortingOrder = 0;
  // How the reference screen is scaled to the window: 0 matches the width,
  // 1 the height, 0.5 (a phone canvas) the geometric mean of both.
  float matchWidthOrHeight = 0.5f;
  // The canvas never gets fewer reference pixels across / down than these (0:
  // no limit): in a narrow or a low window its widgets shrink rather than
  // overlap. The HUD needs room for its pills side by side.
  float minReferenceWidth = 0.f;
  float minReferenceHeight = 0.f;
  // Window pixels per reference pixel for a window of this size.
  float ScaleFor(float width, float height) const;
  static void Bind(TypeBuilder<Canvas>& t);
};

// Where a UI object sits inside its parent's rectangle, in reference pixels.
// anchorMin/anchorMax are fractions of the parent (0,0 = top left);
// offsetMin/offsetMax are added to the anchored corners. An object under a
// canvas without a UIRect takes its parent's rectangle.
class UIRect : public Component {
  FH_COMPONENT(UIRect, Component)
 public:
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 offsetMin{-50.f, -50.f};
  Vec2 offsetMax{50.f, 50.f};

  void SetAnchors(Vec2 min, Vec2 max) {
    anchorMin = min;
    anchorMax = max;
  }
  void SetOffsets(Vec2 min, Vec2 max) {
    offsetMin = min;
    offsetMax = max;
  }
  // Anchored at one point: `size` around that point moved by `position`,
  // with `pivot` (fractions of the rectangle, 0,0 = its top left) on it.
  void Place(Vec2 anchor, Vec2 size, Vec2 position = {0.f, 0.f}, Vec2 pivot = {0.5f, 0.5f});
  // Fills the parent, less `inset` reference pixels on every side.
  void Stretch(float inset = 0.f);
  // Size and centre relative to the anchors (the size is exact when both
  // anchors are the same point).
  Vec2 size() const { return offsetMax - offsetMin; }
  void SetSize(Vec2 size);  // keeps the centre
  Vec2 anchoredPosition() const { return (offsetMin + offsetMax) * 0.5f; }
  void SetAnchoredPosition(Vec2 position);  // keeps the size

  static void Bind(TypeBuilder<UIRect>& t);

 private:
  // Where SyncRectTransforms (layout.h) last put the transform; a transform
  // moved since then moves the rectangle by as much.
  friend class Layout;
  friend struct RectSync;
  friend class RectSyncer;
  Vec3 placedLocal_{0.f};
  bool placed_ = false;
};

class Text : public Component {
  FH_COMPONENT(Text, Component)
 public:
  std::string text;
  Color color{1, 1, 1, 1};
  float fontSize = 28.f;  // reference pixels
  bool bold = false;
  TextAlign alignment = TextAlign::Center;
  bool outline = true;  // dark outline so it reads over the world
  void SetText(std::string t) { text = std::move(t); }
  // "#RRGGBB" or "#RRGGBBAA"; anything else is logged and ignored.
  void SetColorHex(std::string hex);
  static void Bind(TypeBuilder<Text>& t);
};

class Image : public Component {
  FH_COMPONENT(Image, Component)
 public:
  Color color{1, 1, 1, 1};
  std::string sprite;       // name of a procedural sprite; empty = flat colour
  float fillAmount = 1.f;   // 0..1
  FillMethod fillMethod = FillMethod::Horizontal;
  float cornerRadius = 0.f;  // reference pixels
  // Takes the pointer: it blocks whatever lies below it (a panel covering
  // buttons) and passes a tap to the widget it belongs to.
  bool raycastTarget = true;
  void SetFillAmount(float f);  // clamps to 0..1
  void SetColorHex(std::string hex);
  void SetAlpha(float a);
  // The fill as drawn: fillAmount clamped to 0..1.
  float fill() const;
  static void Bind(TypeBuilder<Image>& t);
};

class UiSystem;

// What Button, Slider and InputField share: the interactable flag and the
// pointer state the UI system keeps on them.
class Selectable : public Component {
  FH_COMPONENT(Selectable, Component)
 public:
  bool interactable = true;
  // A tap can reach it: interactable, enabled and its object active in the scene.
  bool IsInteractable() const { return interactable && isActiveAndEnabled(); }
  // A pointer went down on it and has not come up (or been cancelled): what
  // driving pedals hold on to.
  bool held() const { return held_; }
  // Held and the pointer is over it now: the pressed look.
  bool pressed() const { return pressed_; }
  void OnDisable() override;
  static void Bind(TypeBuilder<Selectable>& t);

 protected:
  virtual void OnHeldChanged(bool /*held*/) {}

 private:
  friend class UiSystem;
  void SetPointerState(bool held, bool pressed);
  bool held_ = false;
  bool pressed_ = false;
};

class Button : public Selectable {
  FH_COMPONENT(Button, Selectable)
 public:
  SceneEvent onClick;  // bound operations, fired in order on a click
  // Fired when a pointer goes down on the button / lets go of it (also when
  // the press is cancelled), for hold-to-drive buttons.
  SceneEvent onPointerDown;
  SceneEvent onPointerUp;
  // Code listeners, called after onClick, in the order added.
  int AddListener(std::function<void()> fn);
  void RemoveListener(int token);
  std::size_t listenerCount() const { return listeners_.size(); }
  // A click as a tap would make it: nothing when not interactable or not
  // active and enabled.
  void Press();
  static void Bind(TypeBuilder<Button>& t);

 protected:
  void OnHeldChanged(bool held) override;

 private:
  detail::ListenerList<> listeners_;
};

// A horizontal slider, minimum on the left. The slider keeps its fill image
// and handle in step with the value when they are set.
class Slider : public Selectable {
  FH_COMPONENT(Slider, Selectable)
 public:
  float minValue = 0.f;
  float maxValue = 1.f;
  bool wholeNumbers = false;
  ValueEvent<float> onValueChanged;
  Ref<Image> fillImage;   // its fillAmount follows the normalised value
  Ref<UIRect> handleRect;  // its anchors' x follows the normalised value
  // Clamped to [minValue, maxValue] (even after the range changed).
  float value() const;
  float normalizedValue() const;
  void SetValue(float v);                 // clamps; notifies when it changed
  void SetValueWithoutNotify(float v);
  void SetNormalizedValue(float t);
  void OnEnable() override;
  void LateUpdate() override;
  static void Bind(TypeBuilder<Slider>& t);

 private:
  float Clamp(float v) const;
  void SyncVisuals();
  // Scene data and `set @Slider.value` write this directly: clamped when
  // read, never notified.
  float value_ = 0.f;
};

// A one-line text field. Typing (ui_system.h) appends at the end. SetText
// and typing never leave more than characterLimit characters (UTF-8 code
// points); the field written by name (scene data, `set`) is taken as is.
class InputField : public Selectable {
  FH_COMPONENT(InputField, Selectable)
 public:
  std::string text;
  int characterLimit = 0;  // 0 = none
  std::string placeholder;  // shown, greyed, while the text is empty
  float fontSize = 28.f;
  Color textColor{0.13f, 0.13f, 0.13f, 1.f};
  Color placeholderColor{0.5f, 0.5f, 0.5f, 1.f};
  ValueEvent<std::string> onSubmit;        // the text, on Enter or Submit()
  ValueEvent<std::string> onValueChanged;  // the text, after every change
  // Cut to the limit; notifies onValueChanged when the text changed.
  // Programmatic: works on a non-interactable field too.
  void SetText(std::string t);
  void SetTextWithoutNotify(std::string t);
  // As typing does: appends (control characters dropped) up to the limit,
  // or deletes the last character.
  void InsertText(std::string_view utf8);
  void DeleteLastCharacter();
  // Fires onSubmit with the text, as Enter would: nothing when a tap could
  // not reach the field.
  void Submit();
  bool isFocused() const { return focused_; }
  void OnDisable() override;
  static void Bind(TypeBuilder<InputField>& t);

 private:
  friend class UiSystem;
  std::string Limited(std::string t) const;
  bool focused_ = false;
};

// Scrolls `content` (a UIRect object below this one, usually larger than
// it) inside this object's rectangle, which also clips what is drawn and
// what the pointer reaches. normalizedPosition is 0..1 on each axis: x = 0
// shows the left edge, y = 1 the top.
class ScrollView : public Component {
  FH_COMPONENT(ScrollView, Component)
 public:
  Ref<GameObject> content;
  bool horizontal = false;
  bool vertical = true;
  Vec2 normalizedPosition{0.f, 1.f};
  float scrollSensitivity = 60.f;  // reference pixels per mouse-wheel step
  void SetNormalizedPosition(Vec2 p);  // clamps to 0..1
  void SetVerticalPosition(float y);
  void SetHorizontalPosition(float x);
  static void Bind(TypeBuilder<ScrollView>& t);
};

// Makes every widget type known by name (scene data, scripts) before any
// instance exists.
void RegisterUiTypes();

}  // namespace eng::ui
