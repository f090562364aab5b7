/*
 * Turns rectangles, discs and strips drawn on the ground plane into trigger boxes for the physics
 * engine. Drawing only records areas; the grid is worked out afresh on each query or build, so all
 * drawing must come before the build. Each cell takes the last area that contains its centre, or
 * the base surface, and equal cells are then merged into boxes. The point lookup repeats the same
 * centre test, so it agrees with the boxes.
 */
#include "content/prefabs/surfaces.h"

#include <algorithm>
#include <cmath>

#include "content/prefabs/assets.h"
#include "engine/physics/components/colliders.h"

namespace content {

// The cell count rounds up, so the grid can pass the far edge: half 5 with cell 3 gives 4 cells,
// from -5 to 7. The base tag must go in first, because index 0 means "no area here".
SurfaceMap::SurfaceMap(std::string baseTag, float halfSize, float cell)
    : half_(std::max(halfSize, 1.f)), cell_(std::max(cell, 0.25f)) {
  tags_.push_back(std::move(baseTag));
  n_ = std::max(1, static_cast<int>(std::ceil(2.f * half_ / cell_)));
}

// A repeated tag gets its existing index, so drawing with the base tag restores the base surface
// over earlier areas.
int SurfaceMap::TagIndex(const std::string& tag) {
  for (std::size_t i = 0; i < tags_.size(); ++i) {
    if (tags_[i] == tag) return static_cast<int>(i);
  }
  tags_.push_back(tag);
  return static_cast<int>(tags_.size() - 1);
}

void SurfaceMap::Rect(const std::string& tag, eng::Vec3 centre, eng::Vec2 size, float yaw) {
  areas_.push_back(Area{TagIndex(tag), false, {centre.x, centre.z}, glm::abs(size) * 0.5f, glm::radians(yaw)});
}

void SurfaceMap::Disc(const std::string& tag, eng::Vec3 centre, float radius) {
  areas_.push_back(Area{TagIndex(tag), true, {centre.x, centre.z}, eng::Vec2(std::abs(radius)), 0.f});
}

// The length lies along local z, hence atan2(x, z). From (0,0,0) to (10,0,0) with width 4 gives
// centre x 5, size (4, 14) and yaw 90, covering x from -2 to 12. Equal ends give a square.
void SurfaceMap::Strip(const std::string& tag, eng::Vec3 from, eng::Vec3 to, float width) {
  const eng::Vec3 d = to - from;
  const float len = glm::length(eng::Vec2(d.x, d.z));
  Rect(tag, (from + to) * 0.5f, {width, len + width}, glm::degrees(std::atan2(d.x, d.z)));
}

bool SurfaceMap::Contains(const Area& a, eng::Vec2 p) const {
  const eng::Vec2 q = p - a.centre;
  if (a.disc) return glm::dot(q, q) <= a.half.x * a.half.x;
  // Into the rectangle's frame: its local z runs along the yaw.
  const float c = std::cos(a.yaw), s = std::sin(a.yaw);
  const eng::Vec2 local(q.x * c - q.y * s, q.x * s + q.y * c);
  return std::abs(local.x) <= a.half.x && std::abs(local.y) <= a.half.y;
}

// The surface of every grid cell, by its centre; row-major, z rows of x cells.
std::vector<int> SurfaceMap::Cells() const {
  std::vector<int> cells(static_cast<std::size_t>(n_) * static_cast<std::size_t>(n_), 0);
  // floor, not a plain cast, keeps points just below the grid at -1 instead of pulling them into
  // cell 0.
  auto cellOf = [&](float v) { return static_cast<int>(std::floor((v + half_) / cell_)); };
  for (const Area& a : areas_) {
    // Only the cells the area's bounds touch.
    const float reach = a.disc ? a.half.x : glm::length(a.half);
    // For an area wholly off the grid the clamped start passes the end, so the loops do nothing.
    const int x0 = std::max(cellOf(a.centre.x - reach), 0), x1 = std::min(cellOf(a.centre.x + reach), n_ - 1);
    const int z0 = std::max(cellOf(a.centre.y - reach), 0), z1 = std::min(cellOf(a.centre.y + reach), n_ - 1);
    for (int z = z0; z <= z1; ++z) {
      for (int x = x0; x <= x1; ++x) {
        const eng::Vec2 p(-half_ + (static_cast<float>(x) + 0.5f) * cell_, -half_ + (static_cast<float>(z) + 0.5f) * cell_);
        // Overwriting makes later areas win. An area that covers no cell centre leaves no trace,
        // such as a small disc on a grid corner.
        if (Contains(a, p)) cells[static_cast<std::size_t>(z) * static_cast<std::size_t>(n_) + static_cast<std::size_t>(x)] = a.tag;
      }
    }
  }
  return cells;
}

std::vector<SurfaceMap::Box> SurfaceMap::Boxes() const {
  const std::vector<int> cells = Cells();
  struct Open {
    int x0, x1, tag, z0;
  };
  std::vector<Box> out;
  // open holds the boxes that reach the current row, next the runs found in it.
  std::vector<Open> open, next;
  auto close = [&](const Open& o, int zEnd) {
    out.push_back(Box{tags_[static_cast<std::size_t>(o.tag)], -half_ + static_cast<float>(o.x0) * cell_,
                      -half_ + static_cast<float>(o.z0) * cell_, -half_ + static_cast<float>(o.x1) * cell_,
                      -half_ + static_cast<float>(zEnd) * cell_});
  };
  // Runs of one surface along each row; a run exactly like one in the row
  // before grows that box instead of starting a new one.
  for (int z = 0; z <= n_; ++z) {
    // The extra pass at z == n_ has no runs, so it closes every box still open.
    next.clear();
    if (z < n_) {
      const int* row = &cells[static_cast<std::size_t>(z) * static_cast<std::size_t>(n_)];
      for (int x = 0; x < n_;) {
        int end = x + 1;
        while (end < n_ && row[end] == row[x]) ++end;
        next.push_back(Open{x, end, row[x], z});
        x = end;
      }
    }
    for (const Open& o : open) {
      auto same = std::find_if(next.begin(), next.end(),
                               [&](const Open& n) { return n.x0 == o.x0 && n.x1 == o.x1 && n.tag == o.tag; });
      if (same != next.end()) {
        // The run takes over the older start row, so the box keeps growing. If rows 0 and 1 match
        // and row 2 differs, it closes with zEnd 2, an exclusive edge.
        same->z0 = o.z0;
      } else {
        close(o, z);
      }
    }
    open.swap(next);
  }
  return out;
}

eng::GameObject* SurfaceMap::Build(eng::Engine& engine, eng::GameObject* parent) const {
  eng::GameObject* root = engine.CreateObject("Surfaces", parent);
  for (const Box& b : Boxes()) {
    eng::GameObject* go = engine.CreateObject(b.tag, root);
    go->SetTag(b.tag);
    Place(go, eng::Vec3((b.x0 + b.x1) * 0.5f, (kSurfaceBottom + kSurfaceTop) * 0.5f, (b.z0 + b.z1) * 0.5f));
    auto* box = go->AddComponent<eng::BoxCollider>();
    box->isTrigger = true;
    box->size = eng::Vec3(b.x1 - b.x0, kSurfaceTop - kSurfaceBottom, b.z1 - b.z0);
  }
  return root;
}

std::string SurfaceMap::TagAt(eng::Vec3 p) const {
  const int x = static_cast<int>(std::floor((p.x + half_) / cell_));
  const int z = static_cast<int>(std::floor((p.z + half_) / cell_));
  // Off the grid there is no box, so the result is an empty string, not the base tag.
  if (x < 0 || z < 0 || x >= n_ || z >= n_) return {};
  int tag = 0;
  // Tests the cell's centre, not the point itself: with half 4 and cell 2, x = 0.3 falls in cell 2
  // and is judged at x = 1.
  const eng::Vec2 c(-half_ + (static_cast<float>(x) + 0.5f) * cell_, -half_ + (static_cast<float>(z) + 0.5f) * cell_);
  for (const Area& a : areas_) {
    if (Contains(a, c)) tag = a.tag;
  }
  return tags_[static_cast<std::size_t>(tag)];
}

}  // namespace content
