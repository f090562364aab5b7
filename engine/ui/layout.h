#pragma once
// Screen rectangles of the UI for a window of width x height pixels.
//
// Every active Canvas with no Canvas above it is a root covering the whole
// window. It scales the 1280x720 reference screen to the window keeping the
// aspect: scale = 2^lerp(log2(W/1280), log2(H/720), matchWidthOrHeight),
// so at 0.5 a wider window gets a wider canvas (W/scale reference pixels
// across) rather than stretched widgets. Below it, a UIRect places its
// object inside the parent's rectangle: anchors are fractions of the parent
// (0,0 = top left), offsets are reference pixels times the scale. An object
// without a UIRect takes its parent's rectangle. A ScrollView moves its
// content by its normalised position and clips everything below it.
//
// Draw order (nodes()): canvases by sortingOrder, equal ones in scene order;
// within a canvas depth first in child order, so later siblings are on top.
// Inactive objects and the trees of disabled canvases are left out.
#include <optional>
#include <unordered_map>
#include <vector>

#include "engine/ui/widgets.h"

namespace eng::ui {

// Window pixels per reference pixel.
float CanvasScale(float width, float height, float matchWidthOrHeight = 0.5f);

// UI transforms follow the layout of a width x height window, so UI objects
// can be moved and aimed at by world position like any object (a coin that
// flies to the coin counter). Every object with a UIRect under a root canvas,
// active or not, gets the centre of its rectangle in window pixels (x right,
// y down, from the window's top left; z 0) as its world position. A transform
// moved since the last call moves its rectangle by as much: the move goes
// into the UIRect's offsets first. The UI system calls it every frame; a
// Layout computed in between already shows such a move.
void SyncRectTransforms(Engine& engine, float width, float height);

// SyncRectTransforms with the scene's UI trees kept between calls: the canvases
// and the objects below them are collected once, and again only when the
// engine's structure changes (Engine::structureVersion), so a frame places the
// rectangles without walking the rest of the world or looking up components.
// Places exactly what SyncRectTransforms places, in the same order.
class RectSyncer {
 public:
  void Sync(Engine& engine, float width, float height);
  // Forgets the collected trees (the next Sync collects them again).
  void Invalidate() { valid_ = false; }
  // How many times the trees were collected (for tests and benchmarks).
  uint64_t collections() const { return collections_; }

 private:
  struct Node {
    GameObject* object;
    Transform* transform;
    UIRect* rect;             // the first UIRect on it, or null
    const ScrollView* view;   // a ScrollView on it, or null
    int parent;               // node index, or -1 below the canvas itself
    int scrolls;              // innermost node with a view at or above the parent, or -1
    int scrollUp;             // for a node with a view: the next one out, or -1
    bool hasChildren;
  };
  struct Root {
    const Canvas* canvas;
    std::size_t begin, end;  // its nodes
    Mat4 origin{0.f};        // the canvas's world matrix at the last sync
    float scale = 0.f;       // and its scale
  };
  struct RectKey {  // a UIRect's fields at the last placement
    Vec2 anchorMin, anchorMax, offsetMin, offsetMax;
  };
  void Collect(Engine& engine);
  void CollectBranch(GameObject& go);
  void CollectNode(GameObject& go, int parent, int scrolls);

  bool valid_ = false;
  const Engine* engine_ = nullptr;
  uint64_t version_ = 0;
  uint64_t collections_ = 0;
  std::vector<Root> roots_;
  std::vector<Node> nodes_;
  std::vector<Rect> rects_;
  // Each node's world matrix (nodes with children), kept while neither its own
  // transform (by its change stamp) nor any parent's world changed.
  std::vector<Mat4> worlds_;
  std::vector<uint64_t> worldStamps_;
  // What each node was placed from, and whether its rectangle changed this sync.
  std::vector<RectKey> keys_;
  std::vector<uint64_t> placeStamps_;
  // What changed for each node this sync: its rectangle, its world matrix
  // (recomputed). A child redoes its placement on the first, its world on the second.
  enum : uint8_t { kRectChanged = 1, kWorldMoved = 2 };
  std::vector<uint8_t> flags_;
  std::vector<int> scrollers_;  // the scroll view whose content it was, or -1
  std::vector<const GameObject*> contents_;  // a view's content, read this sync
  Rect window_;
  bool fresh_ = true;  // nothing kept yet: place everything
};

struct LayoutNode {
  GameObject* object = nullptr;
  Rect rect;             // window pixels
  Rect clip;             // the part that may show (set when clipped)
  bool clipped = false;  // inside a scroll view
  const Canvas* canvas = nullptr;  // the root canvas it belongs to
  float scale = 1.f;     // window pixels per reference pixel
  int parent = -1;       // index of the parent's node; -1 for a root canvas

  // Whether the point lies on the visible part of the rectangle.
  bool Reaches(Vec2 p) const { return rect.Contains(p) && (!clipped || clip.Contains(p)); }
};

class Layout {
 public:
  Layout() = default;
  Layout(const Engine& engine, float width, float height) { Compute(engine, width, height); }

  // An empty or minimised window (a size that is not positive) lays out nothing.
  void Compute(const Engine& engine, float width, float height);

  // Every laid-out object, in draw order.
  const std::vector<LayoutNode>& nodes() const { return nodes_; }
  const LayoutNode* Find(const GameObject* object) const;
  int IndexOf(const GameObject* object) const;  // -1 when not laid out
  // The object's rectangle in window pixels, when it is laid out.
  std::optional<Rect> RectOf(const GameObject* object) const;

  float width() const { return width_; }
  float height() const { return height_; }

 private:
  struct Scroller {
    const ScrollView* view;
    Rect rect;
  };
  void Visit(GameObject& go, int parent, const Canvas& canvas, float scale, const Rect& parentRect,
             const Rect& clip, bool clipped, std::vector<Scroller>& scrollers);

  struct IndexEntry {
    const GameObject* object;
    int index;
  };
  std::vector<LayoutNode> nodes_;
  std::vector<IndexEntry> index_;  // sorted by object after Compute
  // Scratch kept between computes.
  std::vector<Canvas*> roots_;
  std::vector<Scroller> scrollers_;
  float width_ = 0.f;
  float height_ = 0.f;
};

}  // namespace eng::ui
