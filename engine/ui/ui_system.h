#pragma once
// Pointer and keyboard input for the UI widgets: an engine module, so game
// code can ask it whether a pointer is over the UI and it lets go of every
// press when a scene unloads. The front end owns the window and feeds it
// (all on the main thread, between frames):
//
//   auto& ui = eng::ui::UiSystem::Of(engine);   // once
//   ui.SetScreenSize(w, h);                     // on start-up and resize
//   ui.PointerDown(p) / PointerMove(p) / PointerUp(p)   // window pixels
//   ui.Scroll(p, wheel); ui.TextInput(utf8); ui.Backspace(); ui.Enter();
//   if (ui.wantsTextInput()) SDL_StartTextInput(); ...
//   engine.Frame(dt, render);   // render draws eng::ui::ForEachVisible(...)
//
// Hit-testing uses the layout of that moment (layout.h), so it sees exactly
// what is drawn. The topmost thing under the pointer that takes it decides:
// a raycast-target Image, or an object with a Button, Slider, InputField,
// ScrollView or PointerHandler. The tap goes to the first enabled widget on
// that object or above it in the tree; when that widget is not interactable
// the tap does nothing (it does not fall through to what lies below).
//
// A button clicks when the pointer comes up over the same button; while it
// is down and over it the button reads pressed(). A slider follows the
// pointer from the moment it goes down. A press inside a scroll view that
// moves more than dragThreshold becomes a scroll drag and clicks nothing.
// Tapping an input field focuses it; tapping anything else, Enter, or the
// field going away ends the focus. Each pointer id (mouse 0, one per finger)
// is tracked on its own, so two driving buttons can be held at once.
#include <string_view>
#include <vector>

#include "engine/core/engine.h"
#include "engine/ui/layout.h"
#include "engine/ui/pointer_handler.h"
#include "engine/ui/widgets.h"

namespace eng::ui {

class UiSystem : public EngineModule {
 public:
  explicit UiSystem(Engine& engine);

  // The engine's UI module, added (and the widget types registered) on first use.
  static UiSystem& Of(Engine& engine);

  // Window size in pixels; 1280x720 until told otherwise (headless).
  void SetScreenSize(float width, float height);
  float screenWidth() const { return width_; }
  float screenHeight() const { return height_; }
  Layout ComputeLayout() const { return Layout(engine_, width_, height_); }

  struct Hit {
    GameObject* object = nullptr;    // the topmost object that takes the pointer
    Component* widget = nullptr;     // the Selectable or PointerHandler it belongs to, interactable or not
    ScrollView* scrollView = nullptr;  // the scroll view it lies in
  };
  Hit HitTest(Vec2 position) const;
  static Hit HitTest(const Layout& layout, Vec2 position);
  // The widget a tap at `position` would reach, or null (nothing there, or
  // it is not interactable).
  Component* WidgetAt(Vec2 position) const;
  // Something of the UI takes the pointer there (world input should ignore it).
  bool IsOverUi(Vec2 position) const { return HitTest(position).object != nullptr; }
  // That pointer is down and went down on the UI.
  bool IsPointerOverUi(int pointer = 0) const;
  bool isPointerDown(int pointer = 0) const;

  // The primary pointer as a game polls it once a frame: the mouse, or the
  // first finger down while no other was. `held` while it is down; the press
  // and release edges are those since the last frame's module update (they
  // clear in FrameUpdate, after the per-frame calls have seen them); the
  // position is its latest, in window pixels.
  struct PrimaryPointer {
    bool held = false;
    bool pressedThisFrame = false;
    bool releasedThisFrame = false;
    Vec2 position{0.f};
  };
  const PrimaryPointer& primaryPointer() const { return primary_; }

  // Pointer input in window pixels, origin top left.
  void PointerDown(Vec2 position, int pointer = 0);
  void PointerMove(Vec2 position, int pointer = 0);
  void PointerUp(Vec2 position, int pointer = 0);
  // The pointer went away without a release (window lost focus, touch
  // cancelled): its press ends and clicks nothing.
  void PointerCancel(int pointer = 0);
  void CancelAllPointers();
  // Mouse wheel steps (y > 0 away from the user) over a scroll view.
  void Scroll(Vec2 position, Vec2 wheel);
  // A pad's left or right on a focused slider: the slider a tap at `position`
  // would reach steps a tenth of its range up (sign > 0) or down (whole-number
  // sliders at least one). False when no usable slider is there.
  bool StepSlider(Vec2 position, float sign);

  // Keyboard for the focused input field.
  void TextInput(std::string_view utf8);
  void Backspace();
  void Enter();  // submits and ends the focus
  InputField* focused() const;
  // Null or a field a tap cannot reach ends the focus.
  void Focus(InputField* field);
  void ClearFocus();
  bool wantsTextInput() const { return focused() != nullptr; }

  // Reference pixels a press inside a scroll view travels before it scrolls.
  float dragThreshold = 10.f;

  // Lets go of presses whose widget went away or stopped being interactable.
  // Also keeps UI transforms at their laid-out place (SyncRectTransforms).
  void FrameUpdate(double realDt) override;
  void BeforeSceneUnload() override;
  void AfterSceneLoad() override;
  const RectSyncer& rectSync() const { return rectSync_; }

 private:
  struct PointerState {
    int id = 0;
    Vec2 downPosition{0.f};
    Vec2 position{0.f};
    Ref<Component> target;  // the widget it pressed, while it may act on it
    Ref<ScrollView> scroll;
    bool inside = true;
    bool scrolling = false;
    bool overUi = false;
  };
  PointerState* Find(int pointer);
  const PointerState* Find(int pointer) const;
  // Recomputes a selectable's held/pressed state from every pointer.
  void Refresh(Component* target);
  // Ends a pointer's press: the widget hears it let go, a button clicks
  // when `click` and the pointer is over it.
  void EndPress(PointerState st, bool click);
  void DropTarget(PointerState& st);
  void Drag(PointerState& st, const Layout& layout, Vec2 delta);
  PointerEvent EventFor(const PointerState& st, const Layout& layout, Component* target, Vec2 delta) const;

  Engine& engine_;
  float width_ = kReferenceWidth;
  float height_ = kReferenceHeight;
  std::vector<PointerState> pointers_;
  Ref<InputField> focus_;
  PrimaryPointer primary_;
  int primaryId_ = -1;
  RectSyncer rectSync_;
  void ReleasePrimary(int pointer, Vec2 position);
};

}  // namespace eng::ui
