#pragma once
// The ground's surface volumes, which the wheels' surface effects sense:
// trigger boxes tagged "_Ground", "_Dirt", "_Mud", "_Road" or "Water".
//
// A map is drawn as areas over a base surface, later areas over earlier
// ones, then cut into boxes that never overlap, so a wheel is always in the
// volume of the one surface it is on (two overlapping volumes would take
// turns recolouring its dust every step). The cut follows a grid of `cell`
// metres; borders that are not on the grid (a diagonal road) become steps.
#include <string>
#include <vector>

#include "engine/core/engine.h"

namespace content {

inline constexpr float kSurfaceCell = 2.f;
// The volumes reach from below the ground to above a wheel's centre, and
// stay below the vehicles' bodies so only the wheels meet them.
inline constexpr float kSurfaceBottom = -0.3f;
inline constexpr float kSurfaceTop = 0.3f;

class SurfaceMap {
 public:
  // A square of `halfSize` metres each way around the origin, all `baseTag`.
  SurfaceMap(std::string baseTag, float halfSize, float cell = kSurfaceCell);

  // A rectangle `size` (x, z) around `centre`, turned by `yaw` degrees.
  void Rect(const std::string& tag, eng::Vec3 centre, eng::Vec2 size, float yaw = 0.f);
  void Disc(const std::string& tag, eng::Vec3 centre, float radius);
  // A strip `width` wide from `from` to `to`, with square ends reaching half
  // the width past them (as the roads are drawn).
  void Strip(const std::string& tag, eng::Vec3 from, eng::Vec3 to, float width);

  struct Box {
    std::string tag;
    float x0, z0, x1, z1;
  };
  // The areas cut into boxes that do not overlap.
  std::vector<Box> Boxes() const;
  // The volumes under `parent` (an object named "Surfaces"); returns it.
  eng::GameObject* Build(eng::Engine& engine, eng::GameObject* parent) const;
  // The surface at a point on the ground, as the boxes have it.
  std::string TagAt(eng::Vec3 p) const;

 private:
  struct Area {
    int tag;
    bool disc;
    eng::Vec2 centre, half;  // half: rectangle half extents, or (radius, radius)
    float yaw;               // radians
  };
  int TagIndex(const std::string& tag);
  bool Contains(const Area& a, eng::Vec2 p) const;
  std::vector<int> Cells() const;

  std::vector<std::string> tags_;
  std::vector<Area> areas_;
  float half_, cell_;
  int n_;
};

}  // namespace content
