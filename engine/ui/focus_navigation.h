#pragma once
// Moving through the UI with a pad's D-pad (or any four-way control) and
// pressing what has the focus, for players who hold no mouse:
//
//   eng::ui::FocusNavigator nav(engine);
//   nav.Move(eng::ui::NavDirection::Down);   // the first target, then its neighbours
//   nav.Press();                             // a tap at the focused button's centre
//   nav.Refresh();                           // once a frame: drops a focus gone out of reach
//   if (auto r = nav.FocusedRect()) drawRing(*r);
//
// Targets are what a tap could reach right now: interactable buttons that do
// something when clicked (hold-to-drive pedals have no click and are left
// out) and sliders, whose centre a tap would hit (a covering panel or a scroll
// view's clip takes them out). A press is delivered as a tap on a pointer of
// its own, so the game cannot tell it from one and a finger holding a pedal is
// not disturbed. Left and right on a focused slider step its value by a tenth
// of its range instead of moving the focus.
#include <functional>
#include <optional>
#include <vector>

#include "engine/core/engine.h"
#include "engine/ui/layout.h"
#include "engine/ui/widgets.h"

namespace eng::ui {

enum class NavDirection { Up, Down, Left, Right };

struct FocusTarget {
  Selectable* widget = nullptr;
  Rect rect;             // window pixels
  int sortingOrder = 0;  // of its root canvas
};

// Every target of `layout`, in draw order.
std::vector<FocusTarget> FocusTargets(const Layout& layout);

// Where the focus starts: the top-left-most target (rows first) on the topmost
// canvas that has one, passing over those `passOver` names (a panel's close
// button in its corner) while there are others. Null when there is none.
const FocusTarget* FirstTarget(const std::vector<FocusTarget>& targets,
                               const std::function<bool(const Selectable&)>& passOver = {});

// The nearest target from `from` in `direction`: its centre must lie that way;
// how far its span lies across the direction from `from`'s centre counts twice
// as much as the distance along it. Null when nothing lies that way.
const FocusTarget* NeighbourOf(const std::vector<FocusTarget>& targets, const Rect& from, NavDirection direction);

class FocusNavigator {
 public:
  // The pointer id the presses use (the mouse is 0, fingers count up from 1).
  static constexpr int kPointer = 997;

  explicit FocusNavigator(Engine& engine);

  // Moves the focus one step; with nothing focused it goes to FirstTarget. On a
  // slider, left and right change the value. True when something has the focus
  // afterwards.
  bool Move(NavDirection direction);
  // Focuses FirstTarget (nothing when there is no target).
  bool FocusFirst();
  // Taps the focused button at its centre. False when nothing is focused or the
  // focus is on a slider.
  bool Press();
  // Drops the focus when its widget is gone, cannot be used or cannot be reached.
  void Refresh();
  void Clear() { focus_.reset(); }

  Selectable* focused() const;
  // Targets the focus does not start on when it can start elsewhere.
  std::function<bool(const Selectable&)> passOver;
  // The focused widget's rectangle in window pixels, when it is laid out.
  std::optional<Rect> FocusedRect() const;

 private:
  std::optional<FocusTarget> Current(const std::vector<FocusTarget>& targets) const;

  Engine& engine_;
  Ref<Selectable> focus_;
};

}  // namespace eng::ui
