/*
 * Carries out the state changes behind the UI components and the events that follow from them;
 * nothing here draws or polls input. Setters clean what they are given, and Image's fill and
 * Slider's value, which can also be written by name, are clamped again on reading. Pointer state
 * enters through Selectable, whose hook turns a change of hold into Button's down and up events.
 * Slider and InputField store the new state first and notify afterwards, so a listener that reads
 * the widget back sees the new value. The Bind functions list the names under which fields and
 * operations can be reached.
 */
#include "engine/ui/widgets.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "engine/core/log.h"

namespace eng::ui {

namespace detail {

// With an engine running, the call and its failures are the engine's to handle. Without one,
// exceptions must be caught here, because one leaving a noexcept function ends the program; `who`
// is not used on that path.
void RunGuarded(const Object* who, const char* what, const std::function<void()>& fn) noexcept {
  if (Engine* e = Engine::CurrentOrNull()) {
    e->Guarded(who, what, fn);
    return;
  }
  try {
    fn();
  } catch (const std::exception& ex) {
    LogError(Cat(what, " failed: ", ex.what()));
  } catch (...) {
    LogError(Cat(what, " failed: unknown exception"));
  }
}

bool CheckBoundListener(const Component* target, std::string_view operation, ValueKind kind) {
  if (!target) {
    LogError(Cat("UI listener '", operation, "' not added: it has no target"));
    return false;
  }
  // "Component.Operation" may name a sibling component of the target.
  const Component* c = target;
  // For "Button.Press" the type name is "Button" and the operation "Press", split at the last dot.
  // The target itself is kept if it is of that type; otherwise its object is searched, and a null
  // result falls through to the "no operation" message below.
  std::string_view opName = operation;
  if (const std::size_t dot = operation.rfind('.'); dot != std::string_view::npos) {
    const std::string_view typeName = operation.substr(0, dot);
    opName = operation.substr(dot + 1);
    if (!c->type().IsA(typeName)) c = c->gameObject()->GetComponentByTypeName(typeName);
  }
  const OperationInfo* op = c ? c->type().FindOperation(opName) : nullptr;
  if (!op) {
    LogError(Cat("UI listener not added: '", target->gameObject()->name(), "' (", target->type().name(),
                 ") has no operation '", operation, "'"));
    return false;
  }
  // Int and Float may stand in for each other, so a float event can drive an int operation; every
  // other kind has to match exactly.
  const bool numeric = [](ValueKind k) { return k == ValueKind::Int || k == ValueKind::Float; }(op->argument) &&
                       (kind == ValueKind::Int || kind == ValueKind::Float);
  if (op->argument != kind && !numeric) {
    LogError(Cat("UI listener not added: ", operation, " on '", target->gameObject()->name(), "' takes ",
                 ToString(op->argument), ", the event gives ", ToString(kind)));
    return false;
  }
  return true;
}

}  // namespace detail

namespace {

// `out` is written only once the whole string has passed, so callers can hand in their live colour
// and keep it on failure. The accepted sizes are 7 and 9 because the '#' is counted.
bool ParseHex(const std::string& hex, Color* out) {
  if (hex.size() != 7 && hex.size() != 9) return false;
  if (hex[0] != '#') return false;
  for (std::size_t i = 1; i < hex.size(); ++i) {
    // The cast matters: isxdigit is undefined for negative values, which plain char can give for
    // bytes from 0x80 up.
    if (!std::isxdigit(static_cast<unsigned char>(hex[i]))) return false;
  }
  *out = Color::Hex(hex.c_str());
  return true;
}

// Bytes of the UTF-8 character starting at s[i] (a stray byte counts as one).
std::size_t CharLength(std::string_view s, std::size_t i) {
  // Needs i < s.size(). The result is at least 1, which is what lets the loops below advance on
  // malformed text. The lead byte promises a length, the end of the string caps it, and a missing
  // continuation byte cuts it short: 0xE2 followed by 'A' promises 3 but counts as 1.
  const auto c = static_cast<unsigned char>(s[i]);
  std::size_t n = 1;
  if (c >= 0xF0) {
    n = 4;
  } else if (c >= 0xE0) {
    n = 3;
  } else if (c >= 0xC0) {
    n = 2;
  }
  n = std::min(n, s.size() - i);
  for (std::size_t k = 1; k < n; ++k) {
    if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return k;
  }
  return n;
}

std::size_t CountChars(std::string_view s) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < s.size(); i += CharLength(s, i)) ++n;
  return n;
}

// The first `limit` characters of `s`.
std::string_view FirstChars(std::string_view s, std::size_t limit) {
  // Steps by whole characters, so the cut does not split one. The result is a view into `s` and is
  // valid only as long as its bytes are.
  std::size_t i = 0;
  for (std::size_t n = 0; i < s.size() && n < limit; ++n) i += CharLength(s, i);
  return s.substr(0, i);
}

}  // namespace

Rect Rect::Intersect(const Rect& o) const {
  const float x0 = std::max(x, o.x);
  const float y0 = std::max(y, o.y);
  const float x1 = std::min(x + width, o.x + o.width);
  const float y1 = std::min(y + height, o.y + o.height);
  // Without the floor at 0, rectangles that do not meet would get a negative size: spans 0..10 and
  // 20..30 give x0 = 20 and x1 = 10, hence width 0.
  return Rect{x0, y0, std::max(0.f, x1 - x0), std::max(0.f, y1 - y0)};
}

// --- Canvas, UIRect ------------------------------------------------------------

void Canvas::Bind(TypeBuilder<Canvas>& t) {
  t.field("sortingOrder", &Canvas::sortingOrder)
      .field("matchWidthOrHeight", &Canvas::matchWidthOrHeight)
      .field("minReferenceWidth", &Canvas::minReferenceWidth)
      .field("minReferenceHeight", &Canvas::minReferenceHeight);
}

void UIRect::Place(Vec2 anchor, Vec2 size, Vec2 position, Vec2 pivot) {
  anchorMin = anchorMax = anchor;
  // A 100x40 size at position 0 with the pivot at 0.5, 0.5 gives offsets (-50, -20) and (50, 20);
  // with the pivot at 0, 0 the top left corner lies on the position itself.
  offsetMin = position - pivot * size;
  offsetMax = offsetMin + size;
}

void UIRect::Stretch(float inset) {
  anchorMin = {0.f, 0.f};
  anchorMax = {1.f, 1.f};
  offsetMin = {inset, inset};
  // Negative because offsets are added to the anchored corner, here the parent's bottom right: an
  // inset of 10 in a parent 200 wide spans 10 to 190.
  offsetMax = {-inset, -inset};
}

void UIRect::SetSize(Vec2 s) {
  // Read before the offsets change, since the centre is computed from them.
  const Vec2 c = anchoredPosition();
  offsetMin = c - s * 0.5f;
  offsetMax = c + s * 0.5f;
}

void UIRect::SetAnchoredPosition(Vec2 position) {
  const Vec2 d = position - anchoredPosition();
  offsetMin += d;
  offsetMax += d;
}

void UIRect::Bind(TypeBuilder<UIRect>& /*t*/) {}

// --- Text, Image -----------------------------------------------------------------

void Text::SetColorHex(std::string hex) {
  if (!ParseHex(hex, &color)) LogWarning(Cat("Text '", name(), "': '", hex, "' is not a #RRGGBB[AA] colour"));
}

void Text::Bind(TypeBuilder<Text>& t) {
  t.field("text", &Text::text)
      .field("fontSize", &Text::fontSize)
      .field("bold", &Text::bold)
      .field("outline", &Text::outline)
      .op("SetText", &Text::SetText)
      .op("SetColor", &Text::SetColorHex);
}

void Image::SetFillAmount(float f) {
  // Tested apart because std::clamp lets NaN through: both of its comparisons are false.
  if (std::isnan(f)) {
    LogWarning(Cat("Image '", name(), "': fill amount NaN ignored"));
    return;
  }
  fillAmount = std::clamp(f, 0.f, 1.f);
}

void Image::SetColorHex(std::string hex) {
  if (!ParseHex(hex, &color)) LogWarning(Cat("Image '", name(), "': '", hex, "' is not a #RRGGBB[AA] colour"));
}

void Image::SetAlpha(float a) {
  if (std::isnan(a)) return;
  color.a = std::clamp(a, 0.f, 1.f);
}

float Image::fill() const { return std::isnan(fillAmount) ? 0.f : std::clamp(fillAmount, 0.f, 1.f); }

void Image::Bind(TypeBuilder<Image>& t) {
  t.field("fillAmount", &Image::fillAmount)
      .field("sprite", &Image::sprite)
      .field("cornerRadius", &Image::cornerRadius)
      .field("raycastTarget", &Image::raycastTarget)
      .op("SetFillAmount", &Image::SetFillAmount)
      .op("SetColor", &Image::SetColorHex)
      .op("SetAlpha", &Image::SetAlpha);
}

// --- Selectable, Button -----------------------------------------------------------

void Selectable::SetPointerState(bool held, bool pressed) {
  // Pressed is stored before the early return because it can change while the hold does not, as
  // when the pointer slides off a held button. held_ is set before the hook runs, so a listener
  // sees the new state and a nested call with the same value stops at the check.
  pressed_ = held && pressed;
  if (held == held_) return;
  held_ = held;
  OnHeldChanged(held);
}

// A widget disabled while held is let go of here, so a Button still fires onPointerUp and whatever
// its onPointerDown started can end.
void Selectable::OnDisable() { SetPointerState(false, false); }

void Selectable::Bind(TypeBuilder<Selectable>& t) { t.field("interactable", &Selectable::interactable); }

int Button::AddListener(std::function<void()> fn) { return listeners_.AddCallback(std::move(fn)); }
void Button::RemoveListener(int token) { listeners_.RemoveToken(token); }

void Button::Press() {
  // Checked once per click: an onClick operation that turns interactable off does not keep the
  // code listeners from running.
  if (!IsInteractable()) return;
  onClick.Invoke();
  listeners_.Invoke();
}

void Button::OnHeldChanged(bool held) {
  if (held) {
    onPointerDown.Invoke();
  } else {
    onPointerUp.Invoke();
  }
}

void Button::Bind(TypeBuilder<Button>& t) {
  t.field("onClick", &Button::onClick)
      .field("onPointerDown", &Button::onPointerDown)
      .field("onPointerUp", &Button::onPointerUp)
      .op("Press", &Button::Press);
}

// --- Slider ---------------------------------------------------------------------

float Slider::Clamp(float v) const {
  float lo = minValue, hi = maxValue;
  // std::clamp is undefined when the lower bound exceeds the upper, and both bounds are public
  // fields that may be set in either order.
  if (lo > hi) std::swap(lo, hi);
  if (std::isnan(v)) v = lo;
  v = std::clamp(v, lo, hi);
  return wholeNumbers ? std::round(v) : v;
}

float Slider::value() const { return Clamp(value_); }

float Slider::normalizedValue() const {
  // The sign is kept so that a reversed range works: from 10 down to 0, a value of 2.5 gives -7.5
  // / -10 = 0.75. The negated test below catches a NaN range as well as a zero one, before the
  // division.
  const float range = maxValue - minValue;
  if (!(std::fabs(range) > 0.f)) return 0.f;
  return std::clamp((value() - minValue) / range, 0.f, 1.f);
}

void Slider::SetValue(float v) {
  if (std::isnan(v)) {
    LogWarning(Cat("Slider '", name(), "': value NaN ignored"));
    return;
  }
  // Compared as read, not as stored: if 5 was written by name into a 0..1 slider, it already reads
  // as 1, so SetValue(1) stores 1 without notifying.
  const float before = value();
  value_ = Clamp(v);
  SyncVisuals();
  if (value_ != before) onValueChanged.Invoke(value_);
}

void Slider::SetValueWithoutNotify(float v) {
  if (std::isnan(v)) {
    LogWarning(Cat("Slider '", name(), "': value NaN ignored"));
    return;
  }
  value_ = Clamp(v);
  SyncVisuals();
}

void Slider::SetNormalizedValue(float t) {
  if (std::isnan(t)) return;
  // Goes through SetValue, so it rounds and notifies likewise: 0.25 on a 10..20 slider asks for
  // 12.5.
  SetValue(minValue + (maxValue - minValue) * std::clamp(t, 0.f, 1.f));
}

void Slider::SyncVisuals() {
  const float t = normalizedValue();
  if (Image* fill = fillImage.get()) fill->fillAmount = t;
  // Both anchors get the same x, so the handle keeps the width its offsets give it and only moves.
  if (UIRect* handle = handleRect.get()) handle->anchorMin.x = handle->anchorMax.x = t;
}

void Slider::OnEnable() { SyncVisuals(); }
// Catches a value written by name (scene data, scripts) before it is drawn.
void Slider::LateUpdate() { SyncVisuals(); }

void Slider::Bind(TypeBuilder<Slider>& t) {
  t.field("value", &Slider::value_)
      .field("minValue", &Slider::minValue)
      .field("maxValue", &Slider::maxValue)
      .field("wholeNumbers", &Slider::wholeNumbers)
      .field("fillImage", &Slider::fillImage)
      .field("handleRect", &Slider::handleRect)
      .op("SetValue", &Slider::SetValue)
      .op("SetValueWithoutNotify", &Slider::SetValueWithoutNotify)
      .op("SetNormalizedValue", &Slider::SetNormalizedValue);
}

// --- InputField -----------------------------------------------------------------

std::string InputField::Limited(std::string t) const {
  // Zero and negative limits both mean none. Characters are counted, not bytes, so three two-byte
  // letters fit a limit of 3.
  if (characterLimit > 0 && CountChars(t) > static_cast<std::size_t>(characterLimit)) {
    t = std::string(FirstChars(t, static_cast<std::size_t>(characterLimit)));
  }
  return t;
}

void InputField::SetText(std::string t) {
  // Cut before comparing: with a limit of 3, typing "d" after "abc" yields "abc" again, so nothing
  // is notified.
  t = Limited(std::move(t));
  if (t == text) return;
  text = std::move(t);
  onValueChanged.Invoke(text);
}

void InputField::SetTextWithoutNotify(std::string t) { text = Limited(std::move(t)); }

void InputField::InsertText(std::string_view utf8) {
  std::string typed;
  typed.reserve(utf8.size());
  for (char ch : utf8) {
    const auto c = static_cast<unsigned char>(ch);
    // Bytes from 0x80 up pass, which keeps multi-byte UTF-8 characters whole.
    if (c >= 0x20 && c != 0x7F) typed.push_back(ch);  // one line: no newlines, tabs or controls
  }
  if (typed.empty()) return;
  SetText(text + typed);
}

void InputField::DeleteLastCharacter() {
  if (text.empty()) return;
  // Characters can only be measured from their first byte, so the walk runs from the front and
  // remembers where the last one began. For an 'a' followed by a two-byte letter it ends at 1, and
  // both bytes go.
  std::size_t last = 0;
  for (std::size_t i = 0; i < text.size(); i += CharLength(text, i)) last = i;
  SetText(text.substr(0, last));
}

void InputField::Submit() {
  if (!IsInteractable()) return;
  onSubmit.Invoke(text);
}

void InputField::OnDisable() {
  focused_ = false;
  // This override replaces the base version, which must still run to clear the held and pressed
  // state.
  Selectable::OnDisable();
}

void InputField::Bind(TypeBuilder<InputField>& t) {
  t.field("text", &InputField::text)
      .field("characterLimit", &InputField::characterLimit)
      .field("placeholder", &InputField::placeholder)
      .op("SetText", &InputField::SetText)
      .op("SetTextWithoutNotify", &InputField::SetTextWithoutNotify)
      .op("Submit", &InputField::Submit);
}

// --- ScrollView -----------------------------------------------------------------

void ScrollView::SetNormalizedPosition(Vec2 p) {
  // NaN on either axis refuses the whole position, so the two axes never update separately.
  if (std::isnan(p.x) || std::isnan(p.y)) {
    LogWarning(Cat("ScrollView '", name(), "': NaN position ignored"));
    return;
  }
  normalizedPosition = glm::clamp(p, Vec2(0.f), Vec2(1.f));
}

void ScrollView::SetVerticalPosition(float y) { SetNormalizedPosition({normalizedPosition.x, y}); }
void ScrollView::SetHorizontalPosition(float x) { SetNormalizedPosition({x, normalizedPosition.y}); }

void ScrollView::Bind(TypeBuilder<ScrollView>& t) {
  t.field("content", &ScrollView::content)
      .field("horizontal", &ScrollView::horizontal)
      .field("vertical", &ScrollView::vertical)
      .field("scrollSensitivity", &ScrollView::scrollSensitivity)
      .op("SetVerticalPosition", &ScrollView::SetVerticalPosition)
      .op("SetHorizontalPosition", &ScrollView::SetHorizontalPosition);
}

void RegisterUiTypes() {
  RegisterType<Canvas>();
  RegisterType<UIRect>();
  RegisterType<Text>();
  RegisterType<Image>();
  RegisterType<Selectable>();
  RegisterType<Button>();
  RegisterType<Slider>();
  RegisterType<InputField>();
  RegisterType<ScrollView>();
}

}  // namespace eng::ui
