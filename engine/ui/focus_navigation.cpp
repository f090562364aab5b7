/*
 * Picks the widget that a four-way control should focus and acts on it. Each request computes a
 * fresh layout, filters it down to a target list and chooses from that list by geometry, so a
 * widget that moved or got covered is judged as it is now. Between calls the navigator keeps just
 * a reference to the focused widget; target pointers are good only as long as the list they point
 * into.
 */
#include "engine/ui/focus_navigation.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/ui/ui_system.h"

namespace eng::ui {
namespace {

// The part of a node a tap can reach.
Rect VisiblePart(const LayoutNode& n) { return n.clipped ? n.rect.Intersect(n.clip) : n.rect; }

// A button that does nothing on a click (a hold-to-drive pedal) is no target.
bool DoesSomething(const Selectable& s) {
  if (const auto* b = dynamic_cast<const Button*>(&s)) return !b->onClick.calls().empty() || b->listenerCount() > 0;
  // Selectables that are neither buttons nor sliders are left out, since Move and Press have no
  // action for them.
  return dynamic_cast<const Slider*>(&s) != nullptr;
}

// Rows a few pixels apart still read as one row.
constexpr float kRowTolerance = 8.f;

}  // namespace

std::vector<FocusTarget> FocusTargets(const Layout& layout) {
  std::vector<FocusTarget> out;
  for (const LayoutNode& n : layout.nodes()) {
    for (const auto& c : n.object->components()) {
      auto* s = dynamic_cast<Selectable*>(c.get());
      if (!s || !s->IsInteractable() || !DoesSomething(*s)) continue;
      const Rect r = VisiblePart(n);
      if (r.empty()) break;
      // The tap point is the centre of the visible part. If something else answers there, the
      // object is dropped, even when other parts of it are uncovered. Press and StepSlider later
      // use this same point.
      if (UiSystem::HitTest(layout, r.center()).widget != s) break;
      out.push_back(FocusTarget{s, r, n.canvas ? n.canvas->sortingOrder : 0});
      break;
    }
  }
  return out;
}

// The result points into `targets`, so the list must outlive it.
const FocusTarget* FirstTarget(const std::vector<FocusTarget>& targets,
                               const std::function<bool(const Selectable&)>& passOver) {
  const FocusTarget* best = nullptr;
  bool bestPassed = false;
  for (const FocusTarget& t : targets) {
    // With no passOver set, nothing is passed over.
    const bool passed = passOver && passOver(*t.widget);
    // The topmost canvas first, then what is not passed over, then reading order.
    bool better = !best || t.sortingOrder > best->sortingOrder;
    if (best && t.sortingOrder == best->sortingOrder) {
      if (passed != bestPassed) {
        better = !passed;
      } else {
        // Against a best at (300, 100), a target at (40, 105) is in the same row and wins by its
        // smaller x; one at y = 90 wins whatever its x, being more than 8 higher.
        const bool higher = t.rect.y < best->rect.y - kRowTolerance;
        const bool sameRow = std::abs(t.rect.y - best->rect.y) <= kRowTolerance;
        better = higher || (sameRow && t.rect.x < best->rect.x);
      }
    }
    if (better) {
      best = &t;
      bestPassed = passed;
    }
  }
  return best;
}

const FocusTarget* NeighbourOf(const std::vector<FocusTarget>& targets, const Rect& from, NavDirection direction) {
  const Vec2 c = from.center();
  const FocusTarget* best = nullptr;
  float bestScore = std::numeric_limits<float>::max();
  for (const FocusTarget& t : targets) {
    // The focus is known here only by its rectangle, so this is what keeps it from being its own
    // neighbour.
    if (t.rect == from) continue;
    const Vec2 d = t.rect.center() - c;
    // Across the direction, what counts is how far the target's span lies from
    // the focus's centre: a wide slider right below a button is its neighbour.
    auto gap = [](float v, float lo, float len) { return v < lo ? lo - v : v > lo + len ? v - lo - len : 0.f; };
    const float gapX = gap(c.x, t.rect.x, t.rect.width), gapY = gap(c.y, t.rect.y, t.rect.height);
    float along = 0.f, across = 0.f;
    switch (direction) {
      // Window y grows downwards, so up is the negated difference.
      case NavDirection::Up: along = -d.y, across = gapX; break;
      case NavDirection::Down: along = d.y, across = gapX; break;
      case NavDirection::Left: along = -d.x, across = gapY; break;
      case NavDirection::Right: along = d.x, across = gapY; break;
    }
    // The centre has to lie at least one pixel that way, which rules out targets level with the
    // focus or behind it.
    if (along < 1.f) continue;
    // A target 100 px below whose span covers the centre scores 100; one 60 px below but 30 px to
    // the side scores 60 + 2 * 30 = 120 and loses. On equal scores the earlier in the list stays.
    const float score = along + 2.f * across;
    if (score < bestScore) {
      bestScore = score;
      best = &t;
    }
  }
  return best;
}

FocusNavigator::FocusNavigator(Engine& engine) : engine_(engine) {}

Selectable* FocusNavigator::focused() const { return focus_.get(); }

// Empty also when the widget still exists but is not a target at the moment, for instance while a
// panel covers it.
std::optional<FocusTarget> FocusNavigator::Current(const std::vector<FocusTarget>& targets) const {
  Selectable* s = focus_.get();
  if (!s) return std::nullopt;
  for (const FocusTarget& t : targets) {
    if (t.widget == s) return t;
  }
  return std::nullopt;
}

bool FocusNavigator::FocusFirst() {
  const Layout layout = UiSystem::Of(engine_).ComputeLayout();
  const std::vector<FocusTarget> targets = FocusTargets(layout);
  const FocusTarget* first = FirstTarget(targets, passOver);
  focus_ = first ? first->widget : nullptr;
  return first != nullptr;
}

bool FocusNavigator::Move(NavDirection direction) {
  const Layout layout = UiSystem::Of(engine_).ComputeLayout();
  const std::vector<FocusTarget> targets = FocusTargets(layout);
  const std::optional<FocusTarget> now = Current(targets);
  // A focus that is no longer a target starts over at the first one instead of stepping from its
  // old place.
  if (!now) {
    const FocusTarget* first = FirstTarget(targets, passOver);
    focus_ = first ? first->widget : nullptr;
    return first != nullptr;
  }
  if (dynamic_cast<Slider*>(now->widget) && (direction == NavDirection::Left || direction == NavDirection::Right)) {
    // As input of its own (a recording hears it), at the point a tap would reach the slider.
    UiSystem::Of(engine_).StepSlider(now->rect.center(), direction == NavDirection::Right ? 1.f : -1.f);
    return true;
  }
  // With no neighbour that way the focus stays put, and the result is still true.
  if (const FocusTarget* next = NeighbourOf(targets, now->rect, direction)) focus_ = next->widget;
  return true;
}

bool FocusNavigator::Press() {
  const Layout layout = UiSystem::Of(engine_).ComputeLayout();
  const std::vector<FocusTarget> targets = FocusTargets(layout);
  const std::optional<FocusTarget> now = Current(targets);
  if (!now) {
    focus_.reset();
    return false;
  }
  // A focused slider refuses the press but keeps the focus.
  if (!dynamic_cast<Button*>(now->widget)) return false;
  auto& ui = UiSystem::Of(engine_);
  const Vec2 p = now->rect.center();
  // Both halves share the point and the pointer id, so they make up one tap.
  ui.PointerDown(p, kPointer);
  ui.PointerUp(p, kPointer);
  return true;
}

void FocusNavigator::Refresh() {
  if (!focus_) {
    focus_.reset();
    return;
  }
  const Layout layout = UiSystem::Of(engine_).ComputeLayout();
  if (!Current(FocusTargets(layout))) focus_.reset();
}

// Looks in the layout, not the target list, and takes the whole rectangle rather than the visible
// part, so a covered widget still has one until Refresh drops the focus.
std::optional<Rect> FocusNavigator::FocusedRect() const {
  Selectable* s = focus_.get();
  if (!s) return std::nullopt;
  const Layout layout = UiSystem::Of(engine_).ComputeLayout();
  const LayoutNode* n = layout.Find(s->gameObject());
  if (!n) return std::nullopt;
  Rect r = n->rect;
  // A slider's handle stands out of its track: the ring goes round both.
  const auto* slider = dynamic_cast<const Slider*>(s);
  const UIRect* handle = slider ? slider->handleRect.get() : nullptr;
  if (const LayoutNode* h = handle ? layout.Find(handle->gameObject()) : nullptr; h && !h->rect.empty()) {
    // The union of both: a track from x 100 to 300 and a handle from 290 to 320 give x 100 and
    // width 220.
    const float x0 = std::min(r.x, h->rect.x), y0 = std::min(r.y, h->rect.y);
    const float x1 = std::max(r.x + r.width, h->rect.x + h->rect.width);
    const float y1 = std::max(r.y + r.height, h->rect.y + h->rect.height);
    r = Rect{x0, y0, x1 - x0, y1 - y0};
  }
  return r;
}

}  // namespace eng::ui
