/*
 * Builds low-poly meshes from code and returns them by value, from plain solids up to whole props
 * such as a tree or a barn. The generators check their sizes with Positive and Clamped, feed faces
 * to a local MeshBuilder and finish with Build. Round shapes are drawn by Lathe from an (r, y)
 * outline, rocks and foliage start from UnitIcosphere, and boxy props are sets of placed boxes.
 * The builder carries a current transform and colour, which the helpers save and restore so that
 * placements nest. Seeded props own an Rng, so the sequence of draws decides their shape.
 */
#include "engine/render/meshgen.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <numbers>
#include <utility>
#include <vector>

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/log.h"
#include "engine/render/mesh_builder.h"

namespace eng::meshgen {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;
// Upper limit for segment, ring and row counts. Plane uses it in both directions, so its worst
// case is 256 * 256 = 65536 quads.
constexpr int kMaxSegments = 256;

// --- Input checks: log and fall back, never produce NaNs or huge meshes. --------

float Positive(float value, float fallback, const char* what) {
  // The isfinite test is needed besides the comparison: NaN already fails `> 0`, but positive
  // infinity would pass it and spread through the vertex positions.
  if (std::isfinite(value) && value > 0.0f) return value;
  LogWarning(Cat("meshgen: ", what, " must be a positive number, got ", value, "; using ",
                 fallback));
  return fallback;
}

// Needs lo <= hi, because std::clamp is undefined otherwise. Unlike Positive, a bad value moves to
// the nearest limit, not to a default: 1 segment for a cylinder becomes 3, and 1000 becomes 256.
int Clamped(int value, int lo, int hi, const char* what) {
  if (value >= lo && value <= hi) return value;
  const int used = std::clamp(value, lo, hi);
  LogWarning(Cat("meshgen: ", what, " must be in ", lo, "..", hi, ", got ", value, "; using ",
                 used));
  return used;
}

// Small deterministic generator: the same seed gives the same prop on every machine
// (std distributions are allowed to differ between library versions).
class Rng {
 public:
  // Widening the seed to 64 bits before adding 1 keeps seed 0 from giving a zero state and keeps
  // the largest 32-bit seed from wrapping round to 0.
  explicit Rng(uint32_t seed) : state_(0x9E3779B97F4A7C15ull * (uint64_t{seed} + 1)) {}
  uint64_t Next() {
    // The state advances by a fixed odd constant and the output is a scrambled copy of it.
    // Unsigned overflow wraps by definition, so these steps give the same bits on every platform.
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  float Uniform(float lo, float hi) {
    // Keeps the top 24 bits, which a float holds exactly, so t runs from 0 up to but not including
    // 1. Using more bits could round t up to 1.
    const float t = static_cast<float>(Next() >> 40) / static_cast<float>(1u << 24);
    return lo + (hi - lo) * t;
  }
  int Int(int lo, int hi) {  // inclusive
    // Needs hi >= lo; with hi == lo - 1 the modulus would be zero. Int(2, 3) takes the draw modulo
    // 2 and adds 2. One draw is used even when lo == hi.
    return lo + static_cast<int>(Next() % static_cast<uint64_t>(hi - lo + 1));
  }

 private:
  uint64_t state_;
};

glm::mat4 Translate(const glm::vec3& t) { return glm::translate(glm::mat4(1.0f), t); }
glm::mat4 RotateX(float a) { return glm::rotate(glm::mat4(1.0f), a, glm::vec3(1, 0, 0)); }
glm::mat4 RotateY(float a) { return glm::rotate(glm::mat4(1.0f), a, glm::vec3(0, 1, 0)); }
glm::mat4 RotateZ(float a) { return glm::rotate(glm::mat4(1.0f), a, glm::vec3(0, 0, 1)); }
glm::mat4 Scale(const glm::vec3& s) { return glm::scale(glm::mat4(1.0f), s); }

// --- Shape helpers on a builder --------------------------------------------------

void AddBox(MeshBuilder& b, const glm::vec3& size) {
  // The box is centred on the local origin, so a caller that wants it standing on y = 0 has to
  // lift it by half its height. The corner order in the six quads is counter-clockwise seen from
  // outside; swapping two corners would turn a face inwards.
  const float x = size.x * 0.5f, y = size.y * 0.5f, z = size.z * 0.5f;
  b.Quad({-x, -y, z}, {x, -y, z}, {x, y, z}, {-x, y, z});      // +Z
  b.Quad({x, -y, -z}, {-x, -y, -z}, {-x, y, -z}, {x, y, -z});  // -Z
  b.Quad({x, -y, z}, {x, -y, -z}, {x, y, -z}, {x, y, z});      // +X
  b.Quad({-x, -y, -z}, {-x, -y, z}, {-x, y, z}, {-x, y, -z});  // -X
  b.Quad({-x, y, z}, {x, y, z}, {x, y, -z}, {-x, y, -z});      // +Y
  b.Quad({-x, -y, -z}, {x, -y, -z}, {x, -y, z}, {-x, -y, z});  // -Y
}

// A box placed by a transform relative to the builder's current one.
void AddBoxAt(MeshBuilder& b, const glm::vec3& size, const glm::mat4& where,
              const glm::vec3& color) {
  const glm::mat4 saved = b.Transform();
  const glm::vec3 savedColor = b.Color();
  // With `where` on the right it is applied first, in the space of the transform already set.
  // Wheel relies on this: it places its lugs around the lathe axis, and the outer rotation then
  // carries them onto the axle.
  b.SetTransform(saved * where);
  b.SetColor(color);
  AddBox(b, size);
  b.SetTransform(saved);
  b.SetColor(savedColor);
}

// One corner of a Lathe outline, at distance r from the Y axis and height y. The last point's
// colour goes unused, since no band starts there.
struct ProfilePoint {
  float r;
  float y;
  glm::vec3 color;  // of the band from this point to the next
};

// Surface of revolution around Y. The profile runs counter-clockwise in the (r, y)
// half-plane (outward along the bottom, up the outside, inward along the top), which
// makes every face point out of the solid. Points with r == 0 close the surface.
void Lathe(MeshBuilder& b, std::span<const ProfilePoint> profile, int segments,
           float angleOffset = 0.0f) {
  // Sines and cosines are computed once per column and shared by all bands, so neighbouring faces
  // get bit-identical corners and no hairline gaps open between them.
  std::vector<float> sn(static_cast<std::size_t>(segments)), cs(sn.size());
  for (int j = 0; j < segments; ++j) {
    const float a = angleOffset + 2.0f * kPi * static_cast<float>(j) / static_cast<float>(segments);
    sn[static_cast<std::size_t>(j)] = std::sin(a);
    cs[static_cast<std::size_t>(j)] = std::cos(a);
  }
  const glm::vec3 saved = b.Color();
  // v grows by an equal step per band, whatever the band's length: a 4-point profile has 3 bands,
  // each covering a third of the range. The max avoids a division by zero for a one-point profile,
  // which emits nothing.
  const float vStep = 1.0f / static_cast<float>(std::max<std::size_t>(profile.size() - 1, 1));
  for (std::size_t i = 0; i + 1 < profile.size(); ++i) {
    const ProfilePoint& p0 = profile[i];
    const ProfilePoint& p1 = profile[i + 1];
    b.SetColor(p0.color);
    const float v0 = vStep * static_cast<float>(i), v1 = v0 + vStep;
    for (int j = 0; j < segments; ++j) {
      const auto j0 = static_cast<std::size_t>(j);
      // The last column wraps to column 0 and reuses its exact position, while u1 still reaches 1.
      // Taking u from the wrapped index instead would squeeze the whole texture backwards into the
      // last column.
      const auto j1 = static_cast<std::size_t>((j + 1) % segments);
      const float u0 = static_cast<float>(j) / static_cast<float>(segments);
      const float u1 = static_cast<float>(j + 1) / static_cast<float>(segments);
      // Angle 0 points along +Z and grows towards +X. This matches RotateY, so RotateY(angle)
      // turns something placed on +Z to the same spot on the surface; the wheel lugs depend on it.
      const glm::vec3 a(p0.r * sn[j0], p0.y, p0.r * cs[j0]);
      const glm::vec3 bb(p0.r * sn[j1], p0.y, p0.r * cs[j1]);
      const glm::vec3 c(p1.r * sn[j1], p1.y, p1.r * cs[j1]);
      const glm::vec3 d(p1.r * sn[j0], p1.y, p1.r * cs[j0]);
      // A band lying on the axis has no area. When one end is on the axis, the quad would have two
      // equal corners, so a single triangle is emitted instead. The tests compare with exactly 0,
      // so a profile must store a literal 0 at its poles and not a rounded cosine.
      if (p0.r == 0.0f && p1.r == 0.0f) continue;
      if (p0.r == 0.0f) {
        b.Triangle(a, c, d, {u0, v0}, {u1, v1}, {u0, v1});
      } else if (p1.r == 0.0f) {
        b.Triangle(a, bb, c, {u0, v0}, {u1, v0}, {u1, v1});
      } else {
        b.Quad(a, bb, c, d, {u0, v0}, {u1, v0}, {u1, v1}, {u0, v1});
      }
    }
  }
  b.SetColor(saved);
}

// Prism from a convex polygon (counter-clockwise in XY) between z0 < z1.
void Extrude(MeshBuilder& b, std::span<const glm::vec2> polygon, float z0, float z1) {
  // The z1 cap keeps the polygon's order and faces +Z. The z0 cap lists the same points backwards,
  // which turns it to face -Z.
  std::vector<glm::vec3> cap;
  cap.reserve(polygon.size());
  for (const glm::vec2& p : polygon) cap.emplace_back(p.x, p.y, z1);
  b.Polygon(cap);
  cap.clear();
  // The test compares before it decrements, so the unsigned index visits size - 1 down to 0 and
  // the loop ends without using a wrapped value.
  for (std::size_t i = polygon.size(); i-- > 0;) cap.emplace_back(polygon[i].x, polygon[i].y, z0);
  b.Polygon(cap);
  for (std::size_t i = 0; i < polygon.size(); ++i) {
    const glm::vec2& p = polygon[i];
    const glm::vec2& q = polygon[(i + 1) % polygon.size()];
    // Walking an edge forward at z0 and back at z1 makes the side face outwards only for a
    // counter-clockwise polygon; a clockwise one would turn the sides and both caps inside out.
    b.Quad({p.x, p.y, z0}, {q.x, q.y, z0}, {q.x, q.y, z1}, {p.x, p.y, z1});
  }
}

// Indexed unit icosphere with faces wound outward.
struct SharedMesh {
  std::vector<glm::vec3> points;
  std::vector<std::array<uint32_t, 3>> faces;
};

// Starts from the 12 corners and 20 faces of an icosahedron. A subdivision splits each face into
// four, so one level gives 80 faces on 42 points and five levels give 20480 faces.
SharedMesh UnitIcosphere(int subdivisions) {
  const float t = (1.0f + std::sqrt(5.0f)) * 0.5f;
  SharedMesh m;
  m.points = {{-1, t, 0}, {1, t, 0}, {-1, -t, 0}, {1, -t, 0}, {0, -1, t}, {0, 1, t},
              {0, -1, -t}, {0, 1, -t}, {t, 0, -1}, {t, 0, 1}, {-t, 0, -1}, {-t, 0, 1}};
  for (glm::vec3& p : m.points) p = glm::normalize(p);
  m.faces = {{0, 11, 5}, {0, 5, 1},  {0, 1, 7},   {0, 7, 10}, {0, 10, 11}, {1, 5, 9}, {5, 11, 4},
             {11, 10, 2}, {10, 7, 6}, {7, 1, 8},  {3, 9, 4},  {3, 4, 2},   {3, 2, 6}, {3, 6, 8},
             {3, 8, 9},  {4, 9, 5},  {2, 4, 11},  {6, 2, 10}, {8, 6, 7},   {9, 8, 1}};
  for (int s = 0; s < subdivisions; ++s) {
    // Two faces meet at each edge, and both must get the same midpoint index. Without this lookup
    // the midpoint would exist twice, and random jitter would pull the copies apart. The map is
    // rebuilt per level because the edges are new.
    std::map<std::pair<uint32_t, uint32_t>, uint32_t> midpoints;
    auto mid = [&](uint32_t a, uint32_t b) {
      // Sorting the pair makes edge (3, 7) and edge (7, 3) the same key, since the neighbouring
      // face walks the edge the other way. The result refers to the parameters a and b, so it must
      // not outlive this call; the map keeps its own copy of the values.
      const auto key = std::minmax(a, b);
      auto it = midpoints.find(key);
      if (it != midpoints.end()) return it->second;
      const auto index = static_cast<uint32_t>(m.points.size());
      // Normalizing pushes the midpoint from the flat edge out to the unit sphere. Without it,
      // subdividing would add triangles but leave the shape an icosahedron.
      m.points.push_back(glm::normalize(m.points[a] + m.points[b]));
      midpoints.emplace(key, index);
      return index;
    };
    std::vector<std::array<uint32_t, 3>> next;
    next.reserve(m.faces.size() * 4);
    for (const auto& f : m.faces) {
      const uint32_t ab = mid(f[0], f[1]), bc = mid(f[1], f[2]), ca = mid(f[2], f[0]);
      // Three corner triangles and the middle one, listed in the parent's winding order so that
      // its facing carries over.
      next.push_back({f[0], ab, ca});
      next.push_back({f[1], bc, ab});
      next.push_back({f[2], ca, bc});
      next.push_back({ab, bc, ca});
    }
    m.faces = std::move(next);
  }
  // Every face of a sphere around the origin must face away from it.
  for (auto& f : m.faces) {
    const glm::vec3& a = m.points[f[0]];
    const glm::vec3 n = glm::cross(m.points[f[1]] - a, m.points[f[2]] - a);
    // The sum of the corners is three times the face centre, and only the sign of the dot product
    // matters. A negative value means the normal points at the origin, and swapping two corners
    // reverses it.
    if (glm::dot(n, a + m.points[f[1]] + m.points[f[2]]) < 0.0f) std::swap(f[1], f[2]);
  }
  return m;
}

// Emits a shared mesh flat-shaded; `faceColor` may vary per face.
template <class ColorFn>
void EmitFlat(MeshBuilder& b, const SharedMesh& m, ColorFn faceColor) {
  const glm::vec3 saved = b.Color();
  for (std::size_t i = 0; i < m.faces.size(); ++i) {
    const auto& f = m.faces[i];
    // faceColor receives the position in m.faces, so a table of per-face colours must have at
    // least that many entries. AddBlob and Rock size theirs from the same face list.
    b.SetColor(faceColor(i));
    b.Triangle(m.points[f[0]], m.points[f[1]], m.points[f[2]]);
  }
  b.SetColor(saved);
}

// An icosphere blob with radial jitter, placed by `where`.
void AddBlob(MeshBuilder& b, Rng& rng, float radius, float jitter, const glm::mat4& where,
             const glm::vec3& colorA, const glm::vec3& colorB) {
  // One level gives 42 points and 80 faces, so a blob uses 122 draws: one per point for its
  // radius, then one per face for its colour. Changing the level or the order of the two loops
  // changes what later draws in the same prop produce.
  SharedMesh m = UnitIcosphere(1);
  // Points move only along their own direction from the centre, so with a jitter below 1 none
  // passes through the centre. Jitter 0.1 puts them at 0.9 to 1.1 times the radius.
  for (glm::vec3& p : m.points) p *= radius * rng.Uniform(1.0f - jitter, 1.0f + jitter);
  std::vector<glm::vec3> colors(m.faces.size());
  for (glm::vec3& c : colors) {
    // The mix weight is either 0 or 1, so a face takes one colour whole, with no blending: roughly
    // 35 in 100 get colorB and the others colorA.
    c = glm::mix(colorA, colorB, rng.Uniform(0.0f, 1.0f) < 0.35f ? 1.0f : 0.0f);
  }
  const glm::mat4 saved = b.Transform();
  b.SetTransform(saved * where);
  EmitFlat(b, m, [&](std::size_t i) { return colors[i]; });
  b.SetTransform(saved);
}

void AddLatheAt(MeshBuilder& b, std::span<const ProfilePoint> profile, int segments,
                const glm::mat4& where, float angleOffset = 0.0f) {
  const glm::mat4 saved = b.Transform();
  b.SetTransform(saved * where);
  Lathe(b, profile, segments, angleOffset);
  b.SetTransform(saved);
}

std::array<ProfilePoint, 4> CylinderProfile(float radius, float y0, float y1,
                                            const glm::vec3& color) {
  // Starts and ends on the axis, so the lathe closes both ends with a disc. The order, out along
  // y0, up, then in along y1, needs y0 < y1 for the faces to point outwards.
  return {{{0.0f, y0, color}, {radius, y0, color}, {radius, y1, color}, {0.0f, y1, color}}};
}

// A column standing on y0 with a low rounded top (cactus arms and trunk).
std::array<ProfilePoint, 5> DomedColumn(float radius, float y0, float height,
                                        const glm::vec3& color) {
  // With radius 0.275 and height 2.5 from y0 = 0, the straight wall ends near 2.35, the shoulder
  // of radius 0.18 sits near 2.47 and the tip is at 2.5. The height must exceed 0.55 times the
  // radius, or the wall would run downwards.
  const float top = y0 + height;
  return {{{0.0f, y0, color},
           {radius, y0, color},
           {radius, top - radius * 0.55f, color},
           {radius * 0.65f, top - radius * 0.1f, color},
           {0.0f, top, color}}};
}

}  // namespace

// --- Primitives ---------------------------------------------------------------------

MeshData Box(const glm::vec3& size) {
  const glm::vec3 s(Positive(size.x, 1.0f, "box width"), Positive(size.y, 1.0f, "box height"),
                    Positive(size.z, 1.0f, "box depth"));
  MeshBuilder b;
  AddBox(b, s);
  return b.Build();
}

MeshData Plane(float width, float depth, int subdivisions) {
  width = Positive(width, 10.0f, "plane width");
  depth = Positive(depth, 10.0f, "plane depth");
  const int n = Clamped(subdivisions, 1, kMaxSegments, "plane subdivisions");
  MeshBuilder b;
  auto at = [&](int i, int k) {
    const float u = static_cast<float>(i) / static_cast<float>(n);
    const float v = static_cast<float>(k) / static_cast<float>(n);
    // v grows towards -Z, which makes the corner order a, bb, c, d counter-clockwise seen from
    // above, so the plane faces +Y. Neighbouring cells compute a shared corner from the same i and
    // k and therefore get equal positions.
    return std::pair{glm::vec3((u - 0.5f) * width, 0.0f, (0.5f - v) * depth), glm::vec2(u, v)};
  };
  for (int k = 0; k < n; ++k) {
    for (int i = 0; i < n; ++i) {
      const auto [a, ua] = at(i, k);
      const auto [bb, ub] = at(i + 1, k);
      const auto [c, uc] = at(i + 1, k + 1);
      const auto [d, ud] = at(i, k + 1);
      b.Quad(a, bb, c, d, ua, ub, uc, ud);
    }
  }
  return b.Build();
}

MeshData Cylinder(float radius, float height, int segments) {
  radius = Positive(radius, 0.5f, "cylinder radius");
  height = Positive(height, 1.0f, "cylinder height");
  segments = Clamped(segments, 3, kMaxSegments, "cylinder segments");
  MeshBuilder b;
  // The cylinder is centred on the origin, whereas Cone, Ring, Tube and Ramp start at y = 0. Code
  // that swaps one for another has to adjust the height offset.
  const auto profile = CylinderProfile(radius, -height * 0.5f, height * 0.5f, glm::vec3(1.0f));
  Lathe(b, profile, segments);
  return b.Build();
}

MeshData Sphere(float radius, int rings, int segments) {
  radius = Positive(radius, 0.5f, "sphere radius");
  rings = Clamped(rings, 2, kMaxSegments, "sphere rings");
  segments = Clamped(segments, 3, kMaxSegments, "sphere segments");
  std::vector<ProfilePoint> profile;
  for (int i = 0; i <= rings; ++i) {
    const float phi = -kPi * 0.5f + kPi * static_cast<float>(i) / static_cast<float>(rings);
    // In float, cos(-pi/2) comes out tiny but not zero. Setting the poles to exact values lets
    // Lathe see r == 0 and close them with triangles instead of very thin quads.
    const bool pole = i == 0 || i == rings;
    profile.push_back({pole ? 0.0f : radius * std::cos(phi),
                       i == 0 ? -radius : (i == rings ? radius : radius * std::sin(phi)),
                       glm::vec3(1.0f)});
  }
  MeshBuilder b;
  Lathe(b, profile, segments);
  return b.Build();
}

MeshData Icosphere(float radius, int subdivisions) {
  radius = Positive(radius, 0.5f, "icosphere radius");
  // The limit is low because faces grow fourfold per level: 5 means 20480 triangles, and 6 would
  // already be 81920. Level 0 is the plain icosahedron.
  subdivisions = Clamped(subdivisions, 0, 5, "icosphere subdivisions");
  SharedMesh m = UnitIcosphere(subdivisions);
  for (glm::vec3& p : m.points) p *= radius;
  MeshBuilder b;
  EmitFlat(b, m, [](std::size_t) { return glm::vec3(1.0f); });
  return b.Build();
}

MeshData Capsule(float radius, float height, int segments, int capRings) {
  radius = Positive(radius, 0.5f, "capsule radius");
  height = Positive(height, 2.0f, "capsule height");
  // Two caps of this radius need at least a diameter of height. Below that the straight part would
  // have negative length and the caps would pass through each other.
  if (height < 2.0f * radius) {
    LogWarning(Cat("meshgen: capsule height ", height, " is below its diameter; using ",
                   2.0f * radius));
    height = 2.0f * radius;
  }
  segments = Clamped(segments, 3, kMaxSegments, "capsule segments");
  capRings = Clamped(capRings, 1, kMaxSegments, "capsule cap rings");
  // Half the length of the straight part, and so the height of the cap centres. A radius of 0.5
  // and height of 2 give 0.5, with the poles at -1 and 1.
  const float half = height * 0.5f - radius;
  std::vector<ProfilePoint> profile;
  for (int i = 0; i <= capRings; ++i) {  // south pole to equator
    const float phi = -kPi * 0.5f * (1.0f - static_cast<float>(i) / static_cast<float>(capRings));
    profile.push_back({i == 0 ? 0.0f : radius * std::cos(phi),
                       -half + (i == 0 ? -radius : radius * std::sin(phi)), glm::vec3(1.0f)});
  }
  // The equator appears twice in the profile, once per cap. The band between those two points is
  // the straight side, so no separate cylinder is needed.
  for (int i = 0; i <= capRings; ++i) {  // equator to north pole
    const float phi = kPi * 0.5f * static_cast<float>(i) / static_cast<float>(capRings);
    profile.push_back({i == capRings ? 0.0f : radius * std::cos(phi),
                       half + (i == capRings ? radius : radius * std::sin(phi)), glm::vec3(1.0f)});
  }
  MeshBuilder b;
  Lathe(b, profile, segments);
  return b.Build();
}

MeshData Cone(float radius, float height, int segments) {
  radius = Positive(radius, 0.5f, "cone radius");
  height = Positive(height, 1.0f, "cone height");
  segments = Clamped(segments, 3, kMaxSegments, "cone segments");
  const std::array<ProfilePoint, 3> profile{
      {{0.0f, 0.0f, glm::vec3(1.0f)}, {radius, 0.0f, glm::vec3(1.0f)}, {0.0f, height, glm::vec3(1.0f)}}};
  MeshBuilder b;
  Lathe(b, profile, segments);
  return b.Build();
}

MeshData Torus(float majorRadius, float minorRadius, int majorSegments, int minorSegments) {
  majorRadius = Positive(majorRadius, 1.0f, "torus major radius");
  minorRadius = Positive(minorRadius, 0.1f, "torus minor radius");
  // Keeping the minor radius below the major one keeps the profile's r positive. Otherwise the
  // tube would reach the axis and cross itself in the middle.
  if (minorRadius >= majorRadius) {
    LogWarning(Cat("meshgen: torus minor radius ", minorRadius, " must be below the major radius ",
                   majorRadius, "; using ", majorRadius * 0.25f));
    minorRadius = majorRadius * 0.25f;
  }
  majorSegments = Clamped(majorSegments, 3, kMaxSegments, "torus major segments");
  minorSegments = Clamped(minorSegments, 3, kMaxSegments, "torus minor segments");
  std::vector<ProfilePoint> profile;
  for (int i = 0; i <= minorSegments; ++i) {
    // The last point repeats the first exactly so the tube closes without a crack.
    const int k = i % minorSegments;
    const float phi = 2.0f * kPi * static_cast<float>(k) / static_cast<float>(minorSegments);
    // phi starts at the outer edge and first climbs, which is the counter-clockwise direction
    // Lathe needs for outward faces.
    profile.push_back({majorRadius + minorRadius * std::cos(phi), minorRadius * std::sin(phi),
                       glm::vec3(1.0f)});
  }
  MeshBuilder b;
  Lathe(b, profile, majorSegments);
  return b.Build();
}

MeshData Ring(float radius, float width, float height, int segments) {
  radius = Positive(radius, 2.0f, "ring radius");
  width = Positive(width, 0.3f, "ring width");
  height = Positive(height, 0.05f, "ring height");
  // The inner radius is radius - width / 2, so this keeps it above zero. The fallback width equal
  // to the radius leaves a hole of half the radius.
  if (width >= 2.0f * radius) {
    LogWarning(Cat("meshgen: ring width ", width, " must be below its diameter; using ", radius));
    width = radius;
  }
  segments = Clamped(segments, 3, kMaxSegments, "ring segments");
  const float r0 = radius - width * 0.5f, r1 = radius + width * 0.5f;
  const glm::vec3 w(1.0f);
  // The first point is repeated to close the loop. The last band runs down the inner wall, so that
  // wall faces the axis; radius 2 and width 0.3 give walls at 1.85 and 2.15.
  const std::array<ProfilePoint, 5> profile{
      {{r0, 0.0f, w}, {r1, 0.0f, w}, {r1, height, w}, {r0, height, w}, {r0, 0.0f, w}}};
  MeshBuilder b;
  Lathe(b, profile, segments);
  return b.Build();
}

MeshData Tube(float radius, float height, int segments) {
  radius = Positive(radius, 1.0f, "tube radius");
  height = Positive(height, 1.0f, "tube height");
  segments = Clamped(segments, 3, kMaxSegments, "tube segments");
  const std::array<ProfilePoint, 2> outer{
      {{radius, 0.0f, glm::vec3(1.0f)}, {radius, height, glm::vec3(1.0f)}}};
  // Walking the profile downwards turns the faces inwards.
  const std::array<ProfilePoint, 2> inner{
      {{radius, height, glm::vec3(1.0f)}, {radius, 0.0f, glm::vec3(1.0f)}}};
  MeshBuilder b;
  Lathe(b, outer, segments);
  Lathe(b, inner, segments);
  MeshData mesh = b.Build();
  // Lathe counts v along the profile, so the inner layer, walked from the top, gets v = 0 at the
  // top. Rewriting v from the height gives both layers 0 at the bottom and 1 at the top. It works
  // on positions directly because no transform was set.
  for (Vertex& v : mesh.vertices) v.uv.y = v.position.y / height;  // both layers fade alike
  return mesh;
}

// --- Pickups and vehicle parts -------------------------------------------------------

MeshData Coin(float radius, float thickness, int segments) {
  radius = Positive(radius, 0.5f, "coin radius");
  thickness = Positive(thickness, 0.12f, "coin thickness");
  segments = Clamped(segments, 3, kMaxSegments, "coin segments");
  const float h = thickness * 0.5f;
  const float recess = thickness * 0.22f;
  const float inner = radius * 0.78f;
  const glm::vec3 face = palette::kCoinGold;
  const glm::vec3 rim = glm::mix(palette::kCoinGold, palette::kCoinRim, 0.5f);
  const glm::vec3 edge = palette::kCoinRim;
  // Goes from the centre of the back face round the rim to the centre of the front face. The
  // recessed discs lie 0.22 of the thickness below the rim on both sides, leaving 0.56 of it
  // between them. Where two points share a radius, the band is a wall parallel to the axis.
  const std::array<ProfilePoint, 8> profile{{{0.0f, -(h - recess), face},
                                             {inner, -(h - recess), rim},
                                             {inner, -h, rim},
                                             {radius, -h, edge},
                                             {radius, h, rim},
                                             {inner, h, rim},
                                             {inner, h - recess, face},
                                             {0.0f, h - recess, face}}};
  MeshBuilder b;
  b.SetTransform(RotateX(kPi * 0.5f));  // lathe axis Y -> coin axis Z
  Lathe(b, profile, segments);
  return b.Build();
}

MeshData Wheel(const WheelOptions& options) {
  const float radius = Positive(options.radius, 0.6f, "wheel radius");
  const float width = Positive(options.width, 0.4f, "wheel width");
  const int segments = Clamped(options.segments, 6, kMaxSegments, "wheel segments");
  float rimFraction = options.rimFraction;
  // Written as a negated range test so that NaN, for which both comparisons are false, also takes
  // the fallback.
  if (!(rimFraction > 0.1f && rimFraction < 0.95f)) {
    LogWarning(Cat("meshgen: wheel rim fraction must be in 0.1..0.95, got ", rimFraction,
                   "; using 0.62"));
    rimFraction = 0.62f;
  }
  const float hw = width * 0.5f;
  const float rimR = radius * rimFraction;
  const float hubR = rimR * 0.38f;
  // The rim is set back from the tyre's side by 0.3 of the half width and the hub cap stands out
  // by 0.12, so the cap still ends inside the tyre, at 0.82 of the half width.
  const float dish = hw * 0.3f;
  const float capOut = hw * 0.12f;
  // Taking the smaller of the two limits keeps the bevels of a narrow wheel from meeting: together
  // they use at most 0.8 of the half width. With radius 0.6 and width 0.4 it is 0.048.
  const float bevel = std::min(radius * 0.08f, hw * 0.4f);
  const glm::vec3 tyre = options.tyreColor;
  const glm::vec3 rim = options.rimColor;
  const glm::vec3 cap = options.rimColor * 0.82f;
  // Counter-clockwise around the tyre's cross-section, hub cap to hub cap.
  const std::array<ProfilePoint, 14> profile{{{0.0f, -(hw - dish + capOut), cap},
                                              {hubR, -(hw - dish + capOut), cap},
                                              {hubR, -(hw - dish), rim},
                                              {rimR, -(hw - dish), rim},
                                              {rimR, -hw, tyre},
                                              {radius - bevel, -hw, tyre},
                                              {radius, -hw + bevel, tyre},
                                              {radius, hw - bevel, tyre},
                                              {radius - bevel, hw, tyre},
                                              {rimR, hw, rim},
                                              {rimR, hw - dish, rim},
                                              {hubR, hw - dish, cap},
                                              {hubR, hw - dish + capOut, cap},
                                              {0.0f, hw - dish + capOut, cap}}};
  MeshBuilder b;
  b.SetTransform(RotateZ(-kPi * 0.5f));  // lathe axis Y -> axle X
  Lathe(b, profile, segments);
  if (options.treads) {
    // Chevron lugs, one per facet, alternating sides like a tractor tyre.
    const float step = 2.0f * kPi / static_cast<float>(segments);
    // Distance from the axle to the middle of a flat facet, which is less than the radius because
    // only the facet's edges lie on the circle. With 6 segments it is about 0.87 of the radius.
    const float facet = radius * std::cos(step * 0.5f);
    const float lug = radius * 0.09f;
    // 2 * facet * tan(step / 2) is the length of a facet, and half of it leaves gaps between the
    // lugs.
    const glm::vec3 size(2.0f * facet * std::tan(step * 0.5f) * 0.5f, width * 0.52f, lug);
    for (int j = 0; j < segments; ++j) {
      const float angle = step * (static_cast<float>(j) + 0.5f);
      const float side = (j % 2 == 0) ? 1.0f : -1.0f;
      // Read from right to left: the lug is tilted within the plane of its facet, moved outwards
      // and to one side, then turned to facet j. The extra half step in the angle aims at the
      // facet's middle. The outward offset leaves 0.15 of the lug's thickness sunk into the tyre,
      // so no gap shows under it.
      const glm::mat4 where = RotateY(angle) *
                              Translate({0.0f, side * width * 0.22f, facet + lug * 0.5f - lug * 0.15f}) *
                              RotateZ(side * 0.45f);
      AddBoxAt(b, size, where, tyre);
    }
  }
  return b.Build();
}

MeshData Ramp(float width, float height, float depth) {
  width = Positive(width, 3.0f, "ramp width");
  height = Positive(height, 1.0f, "ramp height");
  depth = Positive(depth, 4.0f, "ramp depth");
  const float x = width * 0.5f, z = depth * 0.5f;
  // The slope rises from the ground at -Z to full height at +Z. The low end is a bare edge, so
  // five faces close the solid: three quads and two triangles.
  const glm::vec3 a(-x, 0, -z), bb(x, 0, -z), c(x, 0, z), d(-x, 0, z), e(x, height, z),
      f(-x, height, z);
  MeshBuilder b;
  b.Quad(a, bb, c, d);                                   // bottom
  b.Quad(d, c, e, f);                                    // high end
  b.Quad(a, f, e, bb, {0, 0}, {0, 1}, {1, 1}, {1, 0});   // slope
  b.Triangle(bb, e, c, {0, 0}, {1, 1}, {1, 0});          // +X side
  b.Triangle(a, d, f, {1, 0}, {0, 0}, {0, 1});           // -X side
  return b.Build();
}

// --- Props -----------------------------------------------------------------------------

MeshData Tree(const TreeOptions& options) {
  const float h = Positive(options.height, 4.0f, "tree height");
  Rng rng(options.seed);
  TreeStyle style = options.style;
  // This draw is made only for Auto, so it shifts the ones after it. An Auto tree that turns out
  // as Pine therefore differs from one asked for as Pine with the same seed.
  if (style == TreeStyle::Auto) style = rng.Int(0, 1) == 0 ? TreeStyle::Pine : TreeStyle::Round;
  MeshBuilder b, unused;
  // Every random draw happens whichever part is built, so the parts match.
  MeshBuilder& tb = options.part == TreePart::Crown ? unused : b;
  MeshBuilder& cb = options.part == TreePart::Trunk ? unused : b;
  // Sideways shift per unit of height. Cones and the main crown are moved along X by this amount
  // but not tilted, and the trunk stays upright.
  const float lean = rng.Uniform(-0.04f, 0.04f);
  if (style == TreeStyle::Pine) {
    const float trunkR = h * 0.06f;
    const auto trunk = CylinderProfile(trunkR, 0.0f, h * 0.32f, options.trunk);
    AddLatheAt(tb, trunk, 6, glm::mat4(1.0f), rng.Uniform(0.0f, 1.0f));
    // Three stacked cones, narrowing upwards, alternating the two leaf greens.
    const std::array<float, 3> base{0.22f, 0.42f, 0.60f};
    const std::array<float, 3> radius{0.34f, 0.27f, 0.19f};
    const std::array<float, 3> tall{0.40f, 0.34f, 0.40f};
    for (std::size_t i = 0; i < 3; ++i) {
      // The nominal heights add up to the requested size: the top cone starts at 0.60 and is 0.40
      // tall. For height 4 the bases are at 0.88, 1.68 and 2.4. The lowest cone's tip is at 2.35
      // or higher, above the second base, so the cones overlap whatever the random factors are.
      const float r = h * radius[i] * rng.Uniform(0.9f, 1.1f);
      const float ch = h * tall[i] * rng.Uniform(0.92f, 1.05f);
      const glm::vec3 color = (i % 2 == 0) ? options.leaves : options.leavesDark;
      const std::array<ProfilePoint, 3> cone{
          {{0.0f, 0.0f, color}, {r, 0.0f, color}, {0.0f, ch, color}}};
      const float y = h * base[i];
      AddLatheAt(cb, cone, 7, Translate({lean * y, y, 0.0f}), rng.Uniform(0.0f, 2.0f * kPi));
    }
  } else {
    const float trunkR = h * 0.065f;
    const auto trunk = CylinderProfile(trunkR, 0.0f, h * 0.5f, options.trunk);
    AddLatheAt(tb, trunk, 6, glm::mat4(1.0f), rng.Uniform(0.0f, 1.0f));
    const float crown = h * 0.3f;
    // For height 4 this is a crown of radius 1.2 centred at 2.72, so the trunk, which ends at 2.0,
    // disappears inside it. The spin is about Y, so it varies the look while the flattening stays
    // vertical.
    AddBlob(cb, rng, crown, 0.1f,
            Translate({lean * h, h * 0.68f, 0.0f}) * Scale({1.0f, 0.92f, 1.0f}) *
                RotateY(rng.Uniform(0.0f, 2.0f * kPi)),
            options.leaves, options.leavesDark);
    const float side = rng.Uniform(0.0f, 1.0f) < 0.5f ? -1.0f : 1.0f;
    // A smaller blob on a random side hides the regular outline. The two colours are swapped, so
    // this one is mostly the darker green.
    AddBlob(cb, rng, crown * 0.62f, 0.1f,
            Translate({side * crown * 0.7f, h * 0.52f, rng.Uniform(-0.3f, 0.3f) * crown}) *
                RotateY(rng.Uniform(0.0f, 2.0f * kPi)),
            options.leavesDark, options.leaves);
  }
  return b.Build();
}

MeshData Cactus(float height, uint32_t seed) {
  height = Positive(height, 2.5f, "cactus height");
  Rng rng(seed);
  const glm::vec3 green = palette::kCactus;
  const glm::vec3 dark = green * 0.86f;
  const float r = height * 0.11f;
  MeshBuilder b;
  const auto trunk = DomedColumn(r, 0.0f, height, green);
  Lathe(b, trunk, 8);
  const int arms = rng.Int(1, 2);
  float side = rng.Uniform(0.0f, 1.0f) < 0.5f ? -1.0f : 1.0f;
  // Flipping the side puts a second arm opposite the first.
  for (int i = 0; i < arms; ++i, side = -side) {
    const float ra = r * rng.Uniform(0.6f, 0.72f);
    const float y = height * rng.Uniform(0.32f, 0.55f);
    // Places the arm's axis so that a gap of 0.6 times its radius stays between the trunk and the
    // arm.
    const float out = r + ra * 1.6f;
    // Horizontal elbow from the trunk's axis, then the upright arm.
    const auto elbow = CylinderProfile(ra, 0.0f, out, dark);
    // The rotation lays the cylinder's +Y along +X or -X, depending on side. It starts at the
    // trunk's axis, so its inner end is hidden in the trunk.
    AddLatheAt(b, elbow, 8, Translate({0.0f, y, 0.0f}) * RotateZ(-side * kPi * 0.5f));
    // The arm begins at the elbow's underside, y - ra, and the extra ra in its height makes up for
    // that. Its top is then y plus 0.25 to 0.38 of the height, at most 0.93 of the height and so
    // below the trunk's top.
    const auto arm = DomedColumn(ra, y - ra, height * rng.Uniform(0.25f, 0.38f) + ra, green);
    AddLatheAt(b, arm, 8, Translate({side * out, 0.0f, 0.0f}));
  }
  // Seeds divisible by 3, including 0, get the flower. Its centre is on the trunk's tip, so its
  // lower half is sunk into the dome.
  if (seed % 3 == 0) {
    // An occasional flower on top.
    AddBlob(b, rng, r * 0.4f, 0.05f, Translate({0.0f, height, 0.0f}),
            ColorFromHex(0xF06292), ColorFromHex(0xEC407A));
  }
  return b.Build();
}

MeshData Rock(float size, uint32_t seed) {
  size = Positive(size, 1.0f, "rock size");
  Rng rng(seed);
  SharedMesh m = UnitIcosphere(1);
  const glm::vec3 squash(rng.Uniform(0.9f, 1.15f), rng.Uniform(0.55f, 0.75f),
                         rng.Uniform(0.85f, 1.1f));
  // Combines a random radius per point with one squash for the whole rock, so it is lumpy but
  // flatter than wide. The factor 0.5 makes `size` roughly a diameter.
  for (glm::vec3& p : m.points) p *= rng.Uniform(0.8f, 1.12f) * 0.5f * size * squash;
  // Sink the rock a little so it never floats on uneven ground.
  float bottom = 0.0f;
  for (const glm::vec3& p : m.points) bottom = std::min(bottom, p.y);
  // Puts the lowest point at -0.12 * size * squash.y, whatever the jitter did. With size 1 and a
  // squash of 0.65 that is 0.078 below the ground.
  const float lift = -bottom - 0.12f * size * squash.y;
  for (glm::vec3& p : m.points) p.y += lift;
  std::vector<glm::vec3> colors(m.faces.size());
  for (glm::vec3& c : colors) c = palette::kRock * rng.Uniform(0.88f, 1.06f);
  MeshBuilder b;
  EmitFlat(b, m, [&](std::size_t i) { return colors[i]; });
  return b.Build();
}

MeshData Bush(float radius, uint32_t seed, const glm::vec3& color) {
  radius = Positive(radius, 0.8f, "bush radius");
  Rng rng(seed);
  MeshBuilder b;
  const glm::vec3 dark = color * 0.85f;
  AddBlob(b, rng, radius * 0.62f, 0.12f,
          Translate({0.0f, radius * 0.5f, 0.0f}) * Scale({1.0f, 0.85f, 1.0f}), color, dark);
  const int extra = rng.Int(2, 3);
  for (int i = 0; i < extra; ++i) {
    // Each blob owns an equal slice of the circle and may shift by up to 0.6 of it, so neighbours
    // stay at least 0.4 of a slice apart. With three blobs a slice is 120 degrees, which leaves 48
    // or more between centres.
    const float a = 2.0f * kPi * (static_cast<float>(i) + rng.Uniform(0.0f, 0.6f)) /
                    static_cast<float>(extra);
    const float r = radius * rng.Uniform(0.38f, 0.5f);
    // A centre at 0.75 of the blob's radius sinks its underside into the ground. Odd blobs pass
    // the same colour twice and come out plain, but still make the same number of draws.
    AddBlob(b, rng, r, 0.12f,
            Translate({std::sin(a) * radius * 0.5f, r * 0.75f, std::cos(a) * radius * 0.5f}),
            i % 2 == 0 ? dark : color, color);
  }
  return b.Build();
}

MeshData Fence(float length, float height) {
  length = Positive(length, 4.0f, "fence length");
  height = Positive(height, 1.0f, "fence height");
  // Keeps posts about 2 units apart or closer: length 4 gives 2 spans and 3 posts, length 5 gives
  // 3 spans and 4 posts. The small subtraction stops a length a hair over 4 from gaining an extra
  // span.
  const int spans = std::max(1, static_cast<int>(std::ceil(length / 2.0f - 1e-4f)));
  const glm::vec3 wood = palette::kWood;
  const glm::vec3 rail = glm::mix(palette::kWood, glm::vec3(1.0f), 0.12f);
  // The share of the length keeps posts narrower than a very short fence, and the clamp below
  // needs that to have its lower limit under its upper one.
  const float post = std::min(0.12f, length * 0.2f);
  MeshBuilder b;
  for (int i = 0; i <= spans; ++i) {
    const float x = -length * 0.5f + length * static_cast<float>(i) / static_cast<float>(spans);
    // Pulls the end posts inwards by half their width so that they end flush with the rails: for
    // length 4 they stand at -1.94 and 1.94.
    const float clampedX = std::clamp(x, -length * 0.5f + post * 0.5f, length * 0.5f - post * 0.5f);
    AddBoxAt(b, {post, height, post}, Translate({clampedX, height * 0.5f, 0.0f}), wood);
  }
  for (const float y : {0.42f, 0.78f}) {
    // The rail's back lies at 0.475 of the post width in front of the centre line and the post's
    // face at 0.5, so the rail bites slightly into the post with no gap.
    AddBoxAt(b, {length, height * 0.11f, post * 0.45f},
             Translate({0.0f, height * y, post * 0.5f + post * 0.2f}), rail);
  }
  return b.Build();
}

MeshData Barn(const BarnOptions& options) {
  const float w = Positive(options.width, 6.0f, "barn width");
  const float d = Positive(options.depth, 7.0f, "barn depth");
  const float h = Positive(options.wallHeight, 3.2f, "barn wall height");
  const float rh = Positive(options.roofHeight, 2.0f, "barn roof height");
  const glm::vec3 red = palette::kBarnRed;
  const glm::vec3 doorRed = red * 0.8f;
  const glm::vec3 roof = palette::kBarnRoof;
  const glm::vec3 trim = palette::kTrim;
  const glm::vec3 dark = ColorFromHex(0x3E2723);
  const float hx = w * 0.5f, hz = d * 0.5f;
  MeshBuilder b;
  // Walls and gables in one pentagonal prism.
  b.SetColor(red);
  const std::array<glm::vec2, 5> body{{{-hx, 0.0f}, {hx, 0.0f}, {hx, h}, {0.0f, h + rh}, {-hx, h}}};
  Extrude(b, body, -hz, hz);
  // Roof: two slabs with an overhang on every side.
  const float slope = std::atan2(rh, hx);
  const float run = std::sqrt(hx * hx + rh * rh);
  const float overhang = 0.35f, thick = 0.16f;
  for (const float s : {1.0f, -1.0f}) {
    const glm::vec2 dir(s * std::cos(slope), -std::sin(slope));  // ridge -> eave
    const glm::vec2 normal(s * std::sin(slope), std::cos(slope));
    // Moves from the ridge halfway along the slab, then out by half its thickness, so the
    // underside rests on the gable line instead of cutting through the walls.
    const glm::vec2 mid = glm::vec2(0.0f, h + rh) + dir * ((run + overhang) * 0.5f) + normal * (thick * 0.5f);
    // The extra 0.3 of the thickness, split over both ends, pushes the slabs past the ridge line
    // so that they overlap there.
    AddBoxAt(b, {run + overhang + thick * 0.3f, thick, d + 2.0f * overhang},
             Translate({mid.x, mid.y, 0.0f}) * RotateZ(-s * slope), roof);
  }
  // The ridge piece covers the joint between the slabs. Being 0.04 longer, it ends 0.02 beyond
  // them at each gable; ends in the same plane would flicker.
  AddBoxAt(b, {thick * 2.2f, thick * 1.3f, d + 2.0f * overhang + 0.04f},
           Translate({0.0f, h + rh + thick * 0.55f, 0.0f}), roof * 0.85f);
  // White trim: corner boards, eave line across the front, gable edges.
  const float t = 0.16f;
  for (const float sx : {-1.0f, 1.0f}) {
    for (const float sz : {-1.0f, 1.0f}) {
      // Boards are centred on the wall corners, so half of their thickness, 0.08, stands out from
      // the walls and the rest is buried.
      AddBoxAt(b, {t, h, t}, Translate({sx * hx, h * 0.5f, sz * hz}), trim);
    }
  }
  for (const float sz : {-1.0f, 1.0f}) {
    AddBoxAt(b, {w, t, t}, Translate({0.0f, h, sz * hz}), trim);
    for (const float s : {1.0f, -1.0f}) {
      AddBoxAt(b, {run, t, t},
               Translate({s * hx * 0.5f, h + rh * 0.5f - t * 0.3f, sz * hz}) * RotateZ(-s * slope), trim);
    }
  }
  // Front double door with the classic white X bracing.
  const float dw = w * 0.46f, dh = h * 0.72f, dz = hz + 0.05f;
  // The door's back touches the wall plane and its front is 0.10 ahead of it. The frame pieces
  // below reach 0.14, so they stand 0.04 proud of the door.
  AddBoxAt(b, {dw, dh, 0.1f}, Translate({0.0f, dh * 0.5f, dz}), doorRed);
  const float f = 0.13f;
  AddBoxAt(b, {dw + f, f, 0.14f}, Translate({0.0f, dh, dz + 0.02f}), trim);
  AddBoxAt(b, {dw + f, f, 0.14f}, Translate({0.0f, f * 0.5f, dz + 0.02f}), trim);
  for (const float sx : {-1.0f, 0.0f, 1.0f}) {
    AddBoxAt(b, {f, dh, 0.14f}, Translate({sx * dw * 0.5f, dh * 0.5f, dz + 0.02f}), trim);
  }
  for (const float sx : {-1.0f, 1.0f}) {
    const float cx = sx * dw * 0.25f, cy = dh * 0.5f;
    // The diagonal of one leaf, half the door wide, shortened by the frame's width so its ends
    // stay within the frame. For width 6 and wall height 3.2 a leaf is 1.38 by 2.3, giving about
    // 2.56 at 59 degrees.
    const float diag = std::sqrt(dw * dw * 0.25f + dh * dh) - f;
    const float angle = std::atan2(dh, dw * 0.5f);
    for (const float sa : {-1.0f, 1.0f}) {
      AddBoxAt(b, {diag, f * 0.8f, 0.12f}, Translate({cx, cy, dz + 0.03f}) * RotateZ(sa * angle), trim);
    }
  }
  // Hay loft window in the front gable, and small windows on the sides.
  const float win = std::min(w * 0.16f, rh * 0.5f);
  const float wy = h + rh * 0.32f;
  AddBoxAt(b, {win + f * 2.0f, win + f * 2.0f, 0.1f}, Translate({0.0f, wy, hz + 0.04f}), trim);
  // The pane is a solid dark box in front of the trim box, not a hole. Its front is 0.04 further
  // out, which leaves the larger box visible as a border.
  AddBoxAt(b, {win, win, 0.1f}, Translate({0.0f, wy, hz + 0.08f}), dark);
  for (const float sx : {-1.0f, 1.0f}) {
    for (const float sz : {-0.45f, 0.45f}) {
      const glm::mat4 at = Translate({sx * (hx + 0.04f), h * 0.62f, sz * hz});
      AddBoxAt(b, {0.1f, win + f * 2.0f, win + f * 2.0f}, at, trim);
      // The shift follows sx, so on both walls the pane moves away from the barn and stays in
      // front of its trim.
      AddBoxAt(b, {0.1f, win, win}, at * Translate({sx * 0.04f, 0.0f, 0.0f}), dark);
    }
  }
  return b.Build();
}

MeshData HayBale(float radius, float width) {
  radius = Positive(radius, 0.6f, "hay bale radius");
  width = Positive(width, 1.2f, "hay bale width");
  const float hw = width * 0.5f;
  const float bevel = std::min(radius, hw) * 0.15f;
  const glm::vec3 side = palette::kStraw;
  const glm::vec3 end = glm::mix(palette::kStraw, palette::kStrawDark, 0.45f);
  const glm::vec3 core = palette::kStrawDark;
  // Colours belong to the band that starts at a point, so the two ends list them in a different
  // order and still look alike: dark core, mixed ring, straw-coloured bevel and side.
  const std::array<ProfilePoint, 8> profile{{{0.0f, -hw, core},
                                             {radius * 0.45f, -hw, end},
                                             {radius - bevel, -hw, side},
                                             {radius, -hw + bevel, side},
                                             {radius, hw - bevel, side},
                                             {radius - bevel, hw, end},
                                             {radius * 0.45f, hw, core},
                                             {0.0f, hw, core}}};
  MeshBuilder b;
  const int segments = 14;
  // Turns the lathe axis to X, then lifts it by the radius so the bale lies on its side. The twine
  // bands reuse this transform and the segment count, which lines their facets up with the bale's.
  const glm::mat4 lay = Translate({0.0f, radius, 0.0f}) * RotateZ(-kPi * 0.5f);
  AddLatheAt(b, profile, segments, lay);
  // Two twine wraps standing slightly proud of the straw.
  const glm::vec3 twine = glm::mix(palette::kStraw, glm::vec3(1.0f), 0.35f);
  for (const float y : {-hw * 0.45f, hw * 0.45f}) {
    // The inner edge at 0.92 of the radius is below the straw even at the middle of a facet, about
    // 0.975 with 14 segments, so the band has no gap under it.
    const float r0 = radius * 0.92f, r1 = radius * 1.02f, t = width * 0.025f;
    const std::array<ProfilePoint, 5> band{
        {{r0, y - t, twine}, {r1, y - t, twine}, {r1, y + t, twine}, {r0, y + t, twine}, {r0, y - t, twine}}};
    AddLatheAt(b, band, segments, lay);
  }
  return b.Build();
}

MeshData FieldRows(float width, float depth, int rows) {
  width = Positive(width, 12.0f, "field width");
  depth = Positive(depth, 16.0f, "field depth");
  rows = Clamped(rows, 1, kMaxSegments, "field rows");
  MeshBuilder b;
  const float soilHeight = 0.04f;
  AddBoxAt(b, {width, soilHeight, depth}, Translate({0.0f, soilHeight * 0.5f, 0.0f}),
           palette::kFieldSoil);
  // Ridges scale with their spacing, so more rows give narrower ridges and the gaps remain. Width
  // 12 with 12 rows gives a spacing of 1, a base of 0.56 and a top of 0.34.
  const float spacing = width / static_cast<float>(rows);
  const float bottom = spacing * 0.56f, top = spacing * 0.34f;
  // The ridges start halfway down the soil slab, so their undersides are hidden inside it. The
  // height above the soil stops growing at 0.2 for wide spacing.
  const float y0 = soilHeight * 0.5f, y1 = soilHeight + std::min(0.2f, spacing * 0.3f);
  // Bare soil left at both ends of the rows. The share of the depth keeps it to a tenth in total
  // on a short field, so a ridge cannot get a negative length.
  const float margin = std::min(0.3f, depth * 0.05f);
  b.SetColor(palette::kFieldCrop);
  for (int i = 0; i < rows; ++i) {
    const float x = -width * 0.5f + spacing * (static_cast<float>(i) + 0.5f);
    const std::array<glm::vec2, 4> ridge{
        {{x - bottom * 0.5f, y0}, {x + bottom * 0.5f, y0}, {x + top * 0.5f, y1}, {x - top * 0.5f, y1}}};
    Extrude(b, ridge, -depth * 0.5f + margin, depth * 0.5f - margin);
  }
  return b.Build();
}

// --- Assembly ----------------------------------------------------------------------

MeshData Merge(std::span<const MeshPart> parts) {
  MeshBuilder b;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    // A null mesh costs only its own part: the others are still merged, and the warning gives its
    // index in the list. With no usable parts, the result is built from an empty builder.
    if (parts[i].mesh == nullptr) {
      LogWarning(Cat("meshgen: merge part ", i, " has no mesh; skipped"));
      continue;
    }
    b.Append(*parts[i].mesh, parts[i].transform, parts[i].tint);
  }
  return b.Build();
}

MeshData Merge(std::initializer_list<MeshPart> parts) {
  // The explicit span selects the other overload. It only borrows the list's elements, which live
  // until the caller's full expression ends, and the merged mesh is built before that.
  return Merge(std::span<const MeshPart>(parts.begin(), parts.size()));
}

}  // namespace eng::meshgen
