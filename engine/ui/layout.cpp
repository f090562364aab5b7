#include "engine/ui/layout.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <iterator>
#include <unordered_set>

#include "engine/core/log.h"

namespace eng::ui {
namespace {

bool Finite(Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

// Once per object: a broken rectangle would otherwise log every frame.
void WarnOnce(const GameObject& go, std::string_view what) {
  static std::unordered_set<uint64_t> warned;
  const ObjectId id = go.id();
  const uint64_t key = (static_cast<uint64_t>(id.index) << 32) | id.generation;
  if (warned.insert(key).second) LogWarning(Cat("UI '", go.name(), "': ", what));
}

Rect Apply(const UIRect& r, const Rect& p, float scale) {
  const float x0 = p.x + r.anchorMin.x * p.width + r.offsetMin.x * scale;
  const float y0 = p.y + r.anchorMin.y * p.height + r.offsetMin.y * scale;
  const float x1 = p.x + r.anchorMax.x * p.width + r.offsetMax.x * scale;
  const float y1 = p.y + r.anchorMax.y * p.height + r.offsetMax.y * scale;
  return Rect{x0, y0, std::max(0.f, x1 - x0), std::max(0.f, y1 - y0)};
}

Rect Scrolled(const ScrollView& sv, const Rect& view, Rect content) {
  Vec2 n = sv.normalizedPosition;
  if (!Finite(n)) n = {0.f, 1.f};
  n = glm::clamp(n, Vec2(0.f), Vec2(1.f));
  if (sv.horizontal) {
    const float over = content.width - view.width;
    if (over > 0) content.x = view.x - n.x * over;
  }
  if (sv.vertical) {
    const float over = content.height - view.height;
    if (over > 0) content.y = view.y - (1.f - n.y) * over;
  }
  return content;
}

bool HasCanvasAbove(const GameObject& go) {
  for (const GameObject* p = go.parent(); p; p = p->parent()) {
    if (p->GetComponent<Canvas>()) return true;
  }
  return false;
}

}  // namespace

float CanvasScale(float width, float height, float matchWidthOrHeight) {
  if (!(width > 0 && height > 0)) return 1.f;
  const float m = std::isnan(matchWidthOrHeight) ? 0.5f : std::clamp(matchWidthOrHeight, 0.f, 1.f);
  const float logW = std::log2(width / kReferenceWidth);
  const float logH = std::log2(height / kReferenceHeight);
  return std::exp2(logW + (logH - logW) * m);
}

float Canvas::ScaleFor(float width, float height) const {
  float scale = CanvasScale(width, height, matchWidthOrHeight);
  // Bad limits (NaN, negative) count as none.
  if (minReferenceWidth > 0.f && width > 0.f) scale = std::min(scale, width / minReferenceWidth);
  if (minReferenceHeight > 0.f && height > 0.f) scale = std::min(scale, height / minReferenceHeight);
  return scale;
}

void Layout::Compute(const Engine& engine, float width, float height) {
  // Storage is kept between computes, so a layout recomputed every frame allocates
  // only when the UI grows.
  nodes_.clear();
  index_.clear();
  width_ = width;
  height_ = height;
  if (!(width > 0 && height > 0) || !std::isfinite(width) || !std::isfinite(height)) return;

  std::vector<Canvas*>& roots = roots_;
  roots.clear();
  engine.ForEachObject([&](GameObject& go) {
    if (!go.activeInHierarchy()) return;
    Canvas* c = go.GetComponent<Canvas>();
    if (c && c->enabled() && !HasCanvasAbove(go)) roots.push_back(c);
  });
  // By sortingOrder, equal ones keeping scene order (an insertion sort: a handful of
  // canvases, and no scratch buffer as std::stable_sort takes).
  for (std::size_t i = 1; i < roots.size(); ++i) {
    Canvas* c = roots[i];
    std::size_t j = i;
    for (; j > 0 && roots[j - 1]->sortingOrder > c->sortingOrder; --j) roots[j] = roots[j - 1];
    roots[j] = c;
  }

  const Rect window{0.f, 0.f, width, height};
  std::vector<Scroller>& scrollers = scrollers_;
  scrollers.clear();
  for (Canvas* c : roots) {
    Visit(*c->gameObject(), -1, *c, c->ScaleFor(width, height), window, window, false, scrollers);
  }
  // Looked up by object: sorted by address, then node, so the later node wins for an
  // object laid out twice, as a map assigned in visiting order would.
  std::sort(index_.begin(), index_.end(), [](const IndexEntry& a, const IndexEntry& b) {
    return a.object != b.object ? std::less<const GameObject*>()(a.object, b.object) : a.index < b.index;
  });
}

void Layout::Visit(GameObject& go, int parent, const Canvas& canvas, float scale, const Rect& parentRect,
                   const Rect& clip, bool clipped, std::vector<Scroller>& scrollers) {
  if (!go.activeInHierarchy()) return;
  const bool root = parent < 0;
  Rect rect = parentRect;
  if (!root) {
    if (const Canvas* nested = go.GetComponent<Canvas>(); nested && !nested->enabled()) return;
    if (const UIRect* r = go.GetComponent<UIRect>()) {
      if (Finite(r->anchorMin) && Finite(r->anchorMax) && Finite(r->offsetMin) && Finite(r->offsetMax)) {
        rect = Apply(*r, parentRect, scale);
        // Moved through its transform since the last sync.
        if (r->placed_) {
          const Vec3 moved = go.transform().localPosition() - r->placedLocal_;
          if (std::isfinite(moved.x) && std::isfinite(moved.y)) {
            rect.x += moved.x;
            rect.y += moved.y;
          }
        }
      } else {
        WarnOnce(go, "its UIRect has a NaN or infinite anchor or offset; it takes its parent's rectangle");
      }
    }
    for (auto it = scrollers.rbegin(); it != scrollers.rend(); ++it) {
      if (it->view->content.get() == &go) {
        rect = Scrolled(*it->view, it->rect, rect);
        break;
      }
    }
  }

  const int index = static_cast<int>(nodes_.size());
  nodes_.push_back(LayoutNode{&go, rect, clip, clipped, &canvas, scale, parent});
  index_.push_back(IndexEntry{&go, index});

  Rect childClip = clip;
  bool childClipped = clipped;
  bool scrolling = false;
  if (const ScrollView* sv = go.GetComponent<ScrollView>(); sv && sv->enabled()) {
    childClip = clipped ? clip.Intersect(rect) : rect;
    childClipped = true;
    scrollers.push_back(Scroller{sv, rect});
    scrolling = true;
  }
  // By index: the list is not edited during layout, but stay safe if it were.
  for (std::size_t i = 0; i < go.children().size(); ++i) {
    Visit(*go.children()[i], index, canvas, scale, rect, childClip, childClipped, scrollers);
  }
  if (scrolling) scrollers.pop_back();
}

// --- Transforms that follow the layout -------------------------------------------------

struct RectSync {
  static bool Placeable(const UIRect* r, float scale) {
    return r && Finite(r->anchorMin) && Finite(r->anchorMax) && Finite(r->offsetMin) && Finite(r->offsetMax) && scale > 0.f;
  }

  // Game code may move a UI object's transform itself; that move becomes part of its
  // offsets, so the layout keeps it.
  static UIRect& TakeMove(UIRect& r, const Transform& t, float scale) {
    if (!r.placed_) return r;
    const Vec3 moved = t.localPosition() - r.placedLocal_;
    if (std::isfinite(moved.x) && std::isfinite(moved.y) && (moved.x != 0.f || moved.y != 0.f)) {
      const Vec2 d(moved.x / scale, moved.y / scale);
      r.offsetMin += d;
      r.offsetMax += d;
    }
    return r;
  }

  // The transform goes to the rectangle's centre, relative to its parent.
  static void Place(UIRect& r, Transform& t, const Rect& rect, const Mat4& parentWorld) {
    const Vec2 c = rect.center();
    const Vec3 local = Vec3(c.x, c.y, 0.f) - Vec3(parentWorld[3]);
    if (t.localPosition() != local) t.SetLocalPosition(local);
    r.placedLocal_ = local;
    r.placed_ = true;
  }

  struct Scroll {
    const ScrollView* view;
    Rect rect;
    const Scroll* up;
  };

  // `parentWorld` is the parent's local-to-world matrix, carried down so that no
  // node multiplies its way up the hierarchy again.
  static void Visit(GameObject& go, float scale, const Rect& parentRect, const Mat4& parentWorld,
                    const Scroll* scrolls) {
    Rect rect = parentRect;
    if (UIRect* r = go.GetComponent<UIRect>(); Placeable(r, scale)) {
      Transform& t = go.transform();
      rect = Apply(TakeMove(*r, t, scale), parentRect, scale);
      for (const Scroll* s = scrolls; s; s = s->up) {
        if (s->view->content.get() == &go) {
          rect = Scrolled(*s->view, s->rect, rect);
          break;
        }
      }
      Place(*r, t, rect, parentWorld);
    }
    Scroll here{nullptr, rect, scrolls};
    const Scroll* inner = scrolls;
    if (const ScrollView* sv = go.GetComponent<ScrollView>()) {
      here.view = sv;
      inner = &here;
    }
    if (go.children().empty()) return;
    const Mat4 world = parentWorld * go.transform().localMatrix();
    for (std::size_t i = 0; i < go.children().size(); ++i) {
      Visit(*go.children()[i], scale, rect, world, inner);
    }
  }
};

namespace {

// Down to the first canvas of each branch; the canvases below it are laid out
// as part of it, so each UI object is visited once.
void SyncBranch(GameObject& go, const Rect& window) {
  if (const Canvas* c = go.GetComponent<Canvas>()) {
    const float scale = c->ScaleFor(window.width, window.height);
    const Mat4 origin = go.transform().localToWorldMatrix();
    for (std::size_t i = 0; i < go.children().size(); ++i) {
      RectSync::Visit(*go.children()[i], scale, window, origin, nullptr);
    }
    return;
  }
  for (std::size_t i = 0; i < go.children().size(); ++i) SyncBranch(*go.children()[i], window);
}

}  // namespace

void SyncRectTransforms(Engine& engine, float width, float height) {
  if (!(width > 0 && height > 0) || !std::isfinite(width) || !std::isfinite(height)) return;
  const Rect window{0.f, 0.f, width, height};
  for (std::size_t i = 0; i < engine.roots().size(); ++i) SyncBranch(*engine.roots()[i], window);
}

// --- The same placement over trees collected once ---------------------------------

void RectSyncer::Collect(Engine& engine) {
  roots_.clear();
  nodes_.clear();
  for (std::size_t i = 0; i < engine.roots().size(); ++i) CollectBranch(*engine.roots()[i]);
  rects_.resize(nodes_.size());
  worlds_.resize(nodes_.size());
  worldStamps_.assign(nodes_.size(), 0);
  flags_.assign(nodes_.size(), kRectChanged | kWorldMoved);
  scrollers_.assign(nodes_.size(), -1);
  contents_.assign(nodes_.size(), nullptr);
  placeStamps_.assign(nodes_.size(), 0);
  keys_.assign(nodes_.size(), RectKey{});
  fresh_ = true;
  engine_ = &engine;
  version_ = engine.structureVersion();
  valid_ = true;
  ++collections_;
}

// As SyncBranch: down to the first canvas of each branch.
void RectSyncer::CollectBranch(GameObject& go) {
  if (const Canvas* c = go.GetComponent<Canvas>()) {
    const std::size_t begin = nodes_.size();
    for (std::size_t i = 0; i < go.children().size(); ++i) CollectNode(*go.children()[i], -1, -1);
    roots_.push_back(Root{c, begin, nodes_.size()});
    return;
  }
  for (std::size_t i = 0; i < go.children().size(); ++i) CollectBranch(*go.children()[i]);
}

void RectSyncer::CollectNode(GameObject& go, int parent, int scrolls) {
  const int index = static_cast<int>(nodes_.size());
  Node n{&go, &go.transform(), nullptr, nullptr, parent, scrolls, -1, !go.children().empty()};
  for (const auto& c : go.components()) {
    if (!n.rect) n.rect = ComponentCast<UIRect>(c.get());
    if (!n.view) n.view = ComponentCast<ScrollView>(c.get());
  }
  int inner = scrolls;
  if (n.view) {
    n.scrollUp = scrolls;
    inner = index;
  }
  nodes_.push_back(n);
  for (std::size_t i = 0; i < go.children().size(); ++i) CollectNode(*go.children()[i], index, inner);
}

namespace {
template <class T>
bool SameBits(const T& a, const T& b) {
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}
}  // namespace

void RectSyncer::Sync(Engine& engine, float width, float height) {
  if (!(width > 0 && height > 0) || !std::isfinite(width) || !std::isfinite(height)) return;
  if (!valid_ || engine_ != &engine || version_ != engine.structureVersion()) Collect(engine);
  const Rect window{0.f, 0.f, width, height};
  const bool fresh = fresh_;
  const bool windowChanged = fresh || !SameBits(window, window_);
  window_ = window;
  // The kept state through plain local pointers: the byte flags written below
  // would otherwise make the compiler load every member again for each node.
  const Node* const nodes = nodes_.data();
  Rect* const rects = rects_.data();
  Mat4* const worlds = worlds_.data();
  uint64_t* const worldStamps = worldStamps_.data();
  uint8_t* const flags = flags_.data();
  RectKey* const keys = keys_.data();
  uint64_t* const placeStamps = placeStamps_.data();
  int* const scrollers = scrollers_.data();
  const GameObject** const contents = contents_.data();
  // Node by node in the order RectSync::Visit goes, with the same arithmetic, so
  // every transform gets the same value to the bit. A node whose inputs are all
  // as they were at the last sync (its UIRect's fields, its transform's stamp, its
  // parent's rectangle and world matrix, the canvas scale; not a scroll view's
  // content) would get the same result again, and is left as it is.
  for (Root& root : roots_) {
    const float scale = root.canvas->ScaleFor(width, height);
    const Mat4 origin = root.canvas->gameObject()->transform().localToWorldMatrix();
    const bool originMoved = fresh || origin != root.origin;
    const bool scaleChanged = fresh || !SameBits(scale, root.scale);
    root.origin = origin;
    root.scale = scale;
    // What a node below the canvas itself takes from its parent.
    const uint8_t rootFlags = static_cast<uint8_t>((windowChanged ? kRectChanged : 0) | (originMoved ? kWorldMoved : 0));
    for (std::size_t i = root.begin; i < root.end; ++i) {
      const Node& n = nodes[i];
      const bool below = n.parent >= 0;
      const auto parent = static_cast<std::size_t>(n.parent);
      const uint8_t up = below ? flags[parent] : rootFlags;
      Transform& t = *n.transform;
      UIRect* r = n.rect;
      // The scroll view (innermost first) whose content this node is: that one
      // moves it, and is read every time.
      if (n.view) contents[i] = n.view->content.get();  // once a sync, for all below it
      // The common case first: nothing changed above, the node is not below a
      // scroll view, and its own inputs (rectangle fields, transform stamp) are
      // as they were. The full test below gives the same answer, with more steps.
      if (!fresh && up == 0 && n.scrolls < 0 &&
          (!r || (!scaleChanged && placeStamps[i] == t.ownChangeStamp() &&
                  SameBits(keys[i], RectKey{r->anchorMin, r->anchorMax, r->offsetMin, r->offsetMax}))) &&
          (!n.hasChildren || worldStamps[i] == t.ownChangeStamp())) {
        flags[i] = 0;
        continue;
      }
      int scroller = -1;
      if (r) {
        for (int s = n.scrolls; s >= 0; s = nodes[static_cast<std::size_t>(s)].scrollUp) {
          if (contents[static_cast<std::size_t>(s)] == n.object) {
            scroller = s;
            break;
          }
        }
      }
      const bool parentMoved = (up & kWorldMoved) != 0;
      bool redo = fresh || (up & kRectChanged) != 0;
      if (r) {
        const bool scrolled = scroller >= 0 || scroller != scrollers[i];
        scrollers[i] = scroller;
        redo = redo || scaleChanged || parentMoved || scrolled || placeStamps[i] != t.ownChangeStamp() ||
               !SameBits(keys[i], RectKey{r->anchorMin, r->anchorMax, r->offsetMin, r->offsetMax});
      } else {
        scrollers[i] = -1;
      }
      uint8_t mine = 0;
      if (redo) {
        const Rect& parentRect = below ? rects[parent] : window;
        Rect rect = parentRect;
        if (RectSync::Placeable(r, scale)) {
          rect = Apply(RectSync::TakeMove(*r, t, scale), parentRect, scale);
          if (scroller >= 0) {
            const auto sv = static_cast<std::size_t>(scroller);
            rect = Scrolled(*nodes[sv].view, rects[sv], rect);
          }
          RectSync::Place(*r, t, rect, below ? worlds[parent] : origin);
        }
        if (r) {
          keys[i] = RectKey{r->anchorMin, r->anchorMax, r->offsetMin, r->offsetMax};
          placeStamps[i] = t.ownChangeStamp();
        }
        if (fresh || !SameBits(rect, rects[i])) mine |= kRectChanged;
        rects[i] = rect;
      }
      if (n.hasChildren) {
        // The same product as before from the same inputs gives the same matrix:
        // kept unless an input changed.
        if (fresh || parentMoved || worldStamps[i] != t.ownChangeStamp()) {
          worlds[i] = (below ? worlds[parent] : origin) * t.localMatrix();
          worldStamps[i] = t.ownChangeStamp();
          mine |= kWorldMoved;
        }
      }
      flags[i] = mine;
    }
  }
  fresh_ = false;
}

const LayoutNode* Layout::Find(const GameObject* object) const {
  const int i = IndexOf(object);
  return i < 0 ? nullptr : &nodes_[static_cast<std::size_t>(i)];
}

int Layout::IndexOf(const GameObject* object) const {
  // The last of the entries for the object (see Compute).
  auto it = std::upper_bound(index_.begin(), index_.end(), object,
                             [](const GameObject* o, const IndexEntry& e) { return std::less<const GameObject*>()(o, e.object); });
  return it == index_.begin() || std::prev(it)->object != object ? -1 : std::prev(it)->index;
}

std::optional<Rect> Layout::RectOf(const GameObject* object) const {
  if (const LayoutNode* n = Find(object)) return n->rect;
  return std::nullopt;
}

}  // namespace eng::ui
