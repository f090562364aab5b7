/*
 * Turns pointer, wheel and keyboard input into actions on UI widgets. A press is hit-tested
 * against a newly computed layout and kept as a PointerState with its widget and surrounding
 * scroll view; moves then slide, drag, scroll or update the pressed look, and the release may
 * click. The press list, the primary pointer and the focused field are shared by these steps.
 * Widget callbacks can change them, so states are copied or looked up again around such calls.
 * FrameUpdate resets the per-frame flags, drops widgets that became unusable and syncs the
 * rectangles to the transforms.
 */
#include "engine/ui/ui_system.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/core/input_tap.h"
#include "engine/core/log.h"

namespace eng::ui {
namespace {

bool Finite(Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

InputEvent ScrollEvent(Vec2 position, Vec2 wheel) {
  InputEvent e = InputEvent::Pointer(InputKind::Scroll, position.x, position.y, 0);
  e.a = wheel.x;
  e.b = wheel.y;
  return e;
}

// PointerHandler is not a Component, so this casts across to another base of the same object. A
// null component gives null, which PointerDown relies on.
PointerHandler* AsHandler(Component* c) { return dynamic_cast<PointerHandler*>(c); }

// Enabled and on an active object: only such components take part.
bool Live(const Component* c) { return c && c->isActiveAndEnabled(); }

// Whether the pointer may still act on the widget it pressed.
bool Usable(Component* c) {
  // A Selectable decides for itself; other widgets only need to be live. Null falls through to
  // Live and gives false.
  if (auto* s = dynamic_cast<Selectable*>(c)) return s->IsInteractable();
  return Live(c);
}

// One matching live component is enough. An image with raycastTarget off does not end the search,
// so a Selectable on the same object still takes the pointer.
bool TakesPointer(const GameObject& go) {
  for (const auto& c : go.components()) {
    if (!Live(c.get())) continue;
    if (auto* img = dynamic_cast<const Image*>(c.get()); img && img->raycastTarget) return true;
    if (dynamic_cast<const Selectable*>(c.get()) || dynamic_cast<const ScrollView*>(c.get()) ||
        dynamic_cast<const PointerHandler*>(c.get())) {
      return true;
    }
  }
  return false;
}

// The first match in component order wins. It is returned even when not interactable, so callers
// must check Usable before acting on it.
Component* WidgetOn(const GameObject& go) {
  for (const auto& c : go.components()) {
    if (!Live(c.get())) continue;
    if (dynamic_cast<Selectable*>(c.get()) || dynamic_cast<PointerHandler*>(c.get())) return c.get();
  }
  return nullptr;
}

// The widget the topmost pointer target at `p` belongs to.
Component* WidgetUnder(const Layout& layout, Vec2 p) { return UiSystem::HitTest(layout, p).widget; }

void SlideTo(const Layout& layout, Slider& s, Vec2 p) {
  const LayoutNode* n = layout.Find(s.gameObject());
  // Written as a negated comparison so that a NaN width is turned away along with zero and
  // negative ones, before the division below.
  if (!n || !(n->rect.width > 0)) return;
  // A slider at x 100 and 200 wide, pressed at x 150, gets 0.25. The fraction is below 0 or above
  // 1 once the pointer has left the rectangle sideways.
  s.SetNormalizedValue((p.x - n->rect.x) / n->rect.width);
}

void ScrollBy(const Layout& layout, ScrollView& sv, Vec2 delta) {
  const LayoutNode* view = layout.Find(sv.gameObject());
  const LayoutNode* content = layout.Find(sv.content.get());
  if (!view || !content) return;
  Vec2 n = sv.normalizedPosition;
  if (sv.horizontal) {
    // The overflow is the drag distance worth a whole 1 of position; content that fits is left
    // alone. Content 1000 high in a view of 600 overflows by 400, so dragging down 100 adds 0.25
    // to y. The signs differ by axis: dragging right lowers x, dragging down raises y.
    const float over = content->rect.width - view->rect.width;
    if (over > 0) n.x -= delta.x / over;
  }
  if (sv.vertical) {
    const float over = content->rect.height - view->rect.height;
    if (over > 0) n.y += delta.y / over;
  }
  sv.SetNormalizedPosition(n);
}

}  // namespace

UiSystem::UiSystem(Engine& engine) : engine_(engine) {}

UiSystem& UiSystem::Of(Engine& engine) {
  // Later calls for the same engine return the module made by the first, and the UI types are
  // registered just before it is created.
  if (UiSystem* ui = engine.GetModule<UiSystem>()) return *ui;
  RegisterUiTypes();
  return *engine.AddModule(std::make_unique<UiSystem>(engine));
}

void UiSystem::SetScreenSize(float width, float height) {
  // Zero is accepted, as a minimised window has no size and then lays out nothing. NaN needs the
  // isfinite test because it passes both comparisons with 0.
  if (!std::isfinite(width) || !std::isfinite(height) || width < 0 || height < 0) {
    LogWarning(Cat("UI: screen size ", width, "x", height, " ignored"));
    return;
  }
  width_ = width;
  height_ = height;
}

// --- Hit-testing ------------------------------------------------------------------

UiSystem::Hit UiSystem::HitTest(const Layout& layout, Vec2 position) {
  Hit hit;
  if (!Finite(position)) return hit;
  const auto& nodes = layout.nodes();
  int found = -1;
  // Nodes are in draw order, so going backwards finds the topmost one first.
  for (int i = static_cast<int>(nodes.size()) - 1; i >= 0; --i) {
    const LayoutNode& n = nodes[static_cast<std::size_t>(i)];
    if (n.Reaches(position) && TakesPointer(*n.object)) {
      found = i;
      break;
    }
  }
  if (found < 0) return hit;
  hit.object = nodes[static_cast<std::size_t>(found)].object;
  // Starts at the hit object itself and climbs, so a press on a slider's handle finds the Slider.
  // The innermost widget and the innermost live scroll view are found independently: a button in a
  // list gives both. An image with neither above it still counts as a hit through hit.object.
  for (int i = found; i >= 0; i = nodes[static_cast<std::size_t>(i)].parent) {
    GameObject& go = *nodes[static_cast<std::size_t>(i)].object;
    if (!hit.widget) hit.widget = WidgetOn(go);
    if (!hit.scrollView) {
      if (ScrollView* sv = go.GetComponent<ScrollView>(); Live(sv)) hit.scrollView = sv;
    }
  }
  return hit;
}

UiSystem::Hit UiSystem::HitTest(Vec2 position) const { return HitTest(ComputeLayout(), position); }

Component* UiSystem::WidgetAt(Vec2 position) const {
  Component* w = HitTest(position).widget;
  // Gives null for a widget that is there but not usable, though HitTest still reports it.
  return w && Usable(w) ? w : nullptr;
}

UiSystem::PointerState* UiSystem::Find(int pointer) {
  for (PointerState& p : pointers_) {
    if (p.id == pointer) return &p;
  }
  return nullptr;
}

const UiSystem::PointerState* UiSystem::Find(int pointer) const {
  for (const PointerState& p : pointers_) {
    if (p.id == pointer) return &p;
  }
  return nullptr;
}

bool UiSystem::IsPointerOverUi(int pointer) const {
  const PointerState* p = Find(pointer);
  return p && p->overUi;
}

bool UiSystem::isPointerDown(int pointer) const { return Find(pointer) != nullptr; }

// --- Pointer presses --------------------------------------------------------------

void UiSystem::Refresh(Component* target) {
  auto* s = dynamic_cast<Selectable*>(target);
  if (!s) return;
  // Several pointers can hold one widget, so its state is worked out from the whole list. With two
  // fingers on a button and one slid off, it stays held and pressed. Callers must therefore update
  // or erase their entry before calling this.
  bool held = false, pressed = false;
  for (const PointerState& p : pointers_) {
    if (p.target.get() != s) continue;
    held = true;
    pressed = pressed || p.inside;
  }
  if (!s->IsInteractable()) held = pressed = false;
  s->SetPointerState(held, pressed);
}

PointerEvent UiSystem::EventFor(const PointerState& st, const Layout& layout, Component* target, Vec2 delta) const {
  PointerEvent e;
  e.pointer = st.id;
  e.position = st.position;
  e.pressPosition = st.downPosition;
  e.delta = delta;
  // A target that is no longer laid out leaves the event with its default rectangle and a scale of
  // 1.
  if (const LayoutNode* n = target ? layout.Find(target->gameObject()) : nullptr) {
    e.rect = n->rect;
    e.scale = n->scale;
  }
  return e;
}

void UiSystem::PointerDown(Vec2 position, int pointer) {
  InputTap::Scope tap([&] { return InputEvent::Pointer(InputKind::PointerDown, position.x, position.y, pointer); });
  if (!Finite(position)) {
    LogWarning("UI: pointer down at a NaN or infinite position ignored");
    return;
  }
  if (Find(pointer)) PointerCancel(pointer);  // a lost release: start over
  // The first pointer down becomes the primary one, whether or not it hits the UI. Further fingers
  // do not replace it while it is held.
  if (!primary_.held) {
    primaryId_ = pointer;
    primary_.held = true;
    primary_.pressedThisFrame = true;
    primary_.position = position;
  }

  const Layout layout = ComputeLayout();
  const Hit hit = HitTest(layout, position);
  PointerState st;
  st.id = pointer;
  st.downPosition = st.position = position;
  st.scroll = hit.scrollView;
  st.overUi = hit.object != nullptr;
  // An unusable widget gets no press, but the scroll view is kept above, so a list can still be
  // dragged by a disabled button.
  Component* target = hit.widget && Usable(hit.widget) ? hit.widget : nullptr;
  st.target = target;
  // Added before Refresh so that this press is counted. The code below uses the local copy, which
  // stays valid if a callback changes the list.
  pointers_.push_back(st);

  auto* field = dynamic_cast<InputField*>(target);
  // A press anywhere other than on the focused field ends the text input, including a press on no
  // widget at all.
  if (focus_.get() != field) ClearFocus();
  if (field) Focus(field);
  if (auto* slider = dynamic_cast<Slider*>(target)) SlideTo(layout, *slider, position);
  Refresh(target);
  if (PointerHandler* h = AsHandler(target)) {
    const PointerEvent e = EventFor(st, layout, target, Vec2(0.f));
    detail::RunGuarded(target, "OnPointerDown", [&] { h->OnPointerDown(e); });
  }
}

void UiSystem::DropTarget(PointerState& st) {
  Component* target = st.target.get();
  // Cleared before anything is called, so Refresh no longer counts this press and a nested call
  // has nothing left to drop. The press itself stays in the list and can go on scrolling.
  st.target.reset();
  if (!target) return;
  // The reference points into pointers_, which a callback may change, so the event is built from a
  // copy.
  const PointerState copy = st;
  Refresh(target);
  if (PointerHandler* h = AsHandler(target); h && Live(target)) {
    const PointerEvent e = EventFor(copy, ComputeLayout(), target, Vec2(0.f));
    detail::RunGuarded(target, "OnPointerUp", [&] { h->OnPointerUp(e, false); });
  }
}

void UiSystem::Drag(PointerState& st, const Layout& layout, Vec2 delta) {
  if (ScrollView* sv = st.scroll.get(); sv && Live(sv)) ScrollBy(layout, *sv, delta);
}

void UiSystem::PointerMove(Vec2 position, int pointer) {
  InputTap::Scope tap([&] { return InputEvent::Pointer(InputKind::PointerMove, position.x, position.y, pointer); });
  PointerState* st = Find(pointer);
  if (!st) return;  // no hover effects: only presses matter on a touch screen
  if (!Finite(position)) {
    LogWarning("UI: pointer move to a NaN or infinite position ignored");
    return;
  }
  const Vec2 delta = position - st->position;
  st->position = position;
  if (primary_.held && pointer == primaryId_) primary_.position = position;
  const Layout layout = ComputeLayout();

  Component* target = st->target.get();
  // The widget became unusable while held. This move only lets go of it; later ones may still
  // scroll the view.
  if (target && !Usable(target)) {
    DropTarget(*st);
    return;
  }
  if (st->scrolling) {
    Drag(*st, layout, delta);
    return;
  }
  // Sliders and handlers use the movement themselves, so holding one does not turn into a scroll.
  const bool takesDrags = dynamic_cast<Slider*>(target) || AsHandler(target);
  if (st->scroll && !takesDrags) {
    const LayoutNode* n = layout.Find(st->scroll->gameObject());
    // The threshold is in reference pixels: a value of 10 at scale 2 takes 20 window pixels of
    // movement.
    const float threshold = dragThreshold * (n ? n->scale : 1.f);
    if (glm::length(position - st->downPosition) >= threshold) {
      st->scrolling = true;  // the movement up to here is the threshold, not a scroll
      // The widget gives up the press here, which is why a release after scrolling cannot click
      // it.
      DropTarget(*st);
      return;
    }
  }
  if (!target) return;
  if (auto* slider = dynamic_cast<Slider*>(target)) {
    SlideTo(layout, *slider, position);
  } else if (PointerHandler* h = AsHandler(target)) {
    const PointerEvent e = EventFor(*st, layout, target, delta);
    detail::RunGuarded(target, "OnPointerDrag", [&] { h->OnPointerDrag(e); });
  } else {
    // Sliding off the widget, or under something that covers it, shows it released; sliding back
    // presses it again.
    st->inside = WidgetUnder(layout, position) == target;
    Refresh(target);
  }
}

void UiSystem::EndPress(PointerState st, bool click) {
  Component* target = st.target.get();
  if (!target) return;
  const Layout layout = ComputeLayout();
  const bool usable = Usable(target);
  // Judged anew at the last position, so a widget that was covered, moved or disabled during the
  // press does not count as clicked.
  const bool inside = usable && WidgetUnder(layout, st.position) == target;
  Refresh(target);  // the state is already out of the list: the widget lets go
  if (PointerHandler* h = AsHandler(target); h && Live(target)) {
    const PointerEvent e = EventFor(st, layout, target, Vec2(0.f));
    detail::RunGuarded(target, "OnPointerUp", [&] { h->OnPointerUp(e, inside && click); });
  }
  // Comes last because the click may run game code that changes the scene; nothing here is used
  // after it.
  if (auto* b = dynamic_cast<Button*>(target); b && click && inside) b->Press();
}

void UiSystem::PointerUp(Vec2 position, int pointer) {
  InputTap::Scope tap([&] { return InputEvent::Pointer(InputKind::PointerUp, position.x, position.y, pointer); });
  const PointerState* down = Find(pointer);
  if (!down) return;
  // The last stretch is handled as a move first, so a slider ends where the finger left and a jump
  // past the drag threshold becomes a scroll instead of a click. A position that is not finite is
  // ignored and the last good one stands.
  if (Finite(position) && position != down->position) PointerMove(position, pointer);
  auto it = std::find_if(pointers_.begin(), pointers_.end(), [&](const PointerState& p) { return p.id == pointer; });
  if (it == pointers_.end()) return;  // a callback of the move cancelled it
  const PointerState st = *it;
  pointers_.erase(it);
  // Done before EndPress, so click and up callbacks already see the primary pointer released.
  ReleasePrimary(pointer, st.position);
  EndPress(st, !st.scrolling);
}

void UiSystem::ReleasePrimary(int pointer, Vec2 position) {
  if (!primary_.held || pointer != primaryId_) return;
  primary_.held = false;
  primary_.releasedThisFrame = true;
  primary_.position = position;
}

void UiSystem::PointerCancel(int pointer) {
  InputTap::Scope tap([&] { return InputEvent::Pointer(InputKind::PointerCancel, 0.f, 0.f, pointer); });
  auto it = std::find_if(pointers_.begin(), pointers_.end(), [&](const PointerState& p) { return p.id == pointer; });
  if (it == pointers_.end()) return;
  const PointerState st = *it;
  pointers_.erase(it);
  ReleasePrimary(pointer, st.position);
  // Without a click a Button does not fire, and a handler gets its up as outside.
  EndPress(st, false);
}

void UiSystem::CancelAllPointers() {
  InputTap::Scope tap([&] { return InputEvent::Of(InputKind::CancelAllPointers); });
  std::vector<PointerState> all;
  // Emptying the list first means Refresh sees no presses left, and a press started by a callback
  // is not cancelled along with the old ones.
  all.swap(pointers_);
  // A separate pass, so the primary pointer is settled before the first callback runs.
  for (const PointerState& st : all) ReleasePrimary(st.id, st.position);
  for (const PointerState& st : all) EndPress(st, false);
}

void UiSystem::Scroll(Vec2 position, Vec2 wheel) {
  InputTap::Scope tap([&] { return ScrollEvent(position, wheel); });
  if (!Finite(position) || !Finite(wheel)) return;
  const Layout layout = ComputeLayout();
  const Hit hit = HitTest(layout, position);
  ScrollView* sv = hit.scrollView;
  if (!sv) return;
  const LayoutNode* n = layout.Find(sv->gameObject());
  const float step = sv->scrollSensitivity * (n ? n->scale : 1.f);
  // ScrollBy expects a finger's movement, where going right lowers x, so the horizontal wheel is
  // negated to raise it. With sensitivity 30 at scale 2, a wheel y of 1 is 60 window pixels; over
  // an overflow of 400 that adds 0.15.
  ScrollBy(layout, *sv, Vec2(-wheel.x, wheel.y) * step);
}

bool UiSystem::StepSlider(Vec2 position, float sign) {
  InputTap::Scope tap([&] {
    InputEvent e = InputEvent::Pointer(InputKind::SliderStep, position.x, position.y, 0);
    e.a = sign > 0.f ? 1.f : -1.f;
    return e;
  });
  if (!Finite(position) || !std::isfinite(sign) || sign == 0.f) return false;
  auto* slider = dynamic_cast<Slider*>(WidgetAt(position));
  if (!slider) return false;
  // One step is a tenth of the range and only the sign of the argument counts. With whole numbers
  // it is rounded but kept at 1 or more: a range of 3 gives 0.3 and so 1, a range of 25 gives 2.5
  // and so 3.
  float step = (slider->maxValue - slider->minValue) / 10.f;
  if (slider->wholeNumbers) step = std::max(1.f, std::round(step));
  slider->SetValue(slider->value() + (sign > 0.f ? step : -step));
  return true;
}

// --- Text input -------------------------------------------------------------------

InputField* UiSystem::focused() const {
  InputField* f = focus_.get();
  // The reference alone is not enough, since a field can be disabled while focused. It then gets
  // no more text, and FrameUpdate clears the focus.
  return f && f->isFocused() && f->IsInteractable() ? f : nullptr;
}

void UiSystem::Focus(InputField* field) {
  // Pressing the field that already has the focus must not drop and retake it.
  if (field && field == focus_.get() && field->isFocused()) return;
  ClearFocus();
  // The old focus is gone by now, so asking for null or an unusable field leaves nothing focused.
  if (!field || !field->IsInteractable()) return;
  focus_ = field;
  field->focused_ = true;
}

void UiSystem::ClearFocus() {
  InputTap::Scope tap([&] { return InputEvent::Of(InputKind::ClearFocus); });
  if (InputField* f = focus_.get()) f->focused_ = false;
  focus_.reset();
}

void UiSystem::TextInput(std::string_view utf8) {
  InputTap::Scope tap([&] { return InputEvent::Text(InputKind::Text, std::string(utf8)); });
  if (InputField* f = focused()) f->InsertText(utf8);
}

void UiSystem::Backspace() {
  InputTap::Scope tap([&] { return InputEvent::Of(InputKind::Backspace); });
  if (InputField* f = focused()) f->DeleteLastCharacter();
}

void UiSystem::Enter() {
  InputTap::Scope tap([&] { return InputEvent::Of(InputKind::Enter); });
  InputField* f = focused();
  if (!f) return;
  // The focus goes before Submit, so a submit callback can focus another field without losing it
  // again here.
  ClearFocus();
  f->Submit();
}

// --- Module -----------------------------------------------------------------------

void UiSystem::FrameUpdate(double /*realDt*/) {
  // Input calls raise these flags, and they last until the next run of this method.
  primary_.pressedThisFrame = false;
  primary_.releasedThisFrame = false;
  // Collect first: letting go runs callbacks that may press or cancel.
  std::vector<int> stale;
  for (const PointerState& p : pointers_) {
    if (Component* t = p.target.get(); t && !Usable(t)) stale.push_back(p.id);
  }
  for (int id : stale) {
    // Looked up by id because an earlier callback may have removed or moved the entries.
    if (PointerState* p = Find(id)) DropTarget(*p);
  }
  if (focus_.get() && !focused()) ClearFocus();
  // Runs last, so moves made by the callbacks above are placed in the same frame.
  rectSync_.Sync(engine_, width_, height_);
}

// Places the new scene's rectangles at once instead of waiting for the first frame update.
void UiSystem::AfterSceneLoad() { rectSync_.Sync(engine_, width_, height_); }

void UiSystem::BeforeSceneUnload() {
  // Done before the unload so that handlers still hear their up and no press carries over into the
  // next scene.
  CancelAllPointers();
  ClearFocus();
}

}  // namespace eng::ui
