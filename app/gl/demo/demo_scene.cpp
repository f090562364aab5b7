/*
 * Builds a farm scene once as a list of placed meshes, then redraws it each frame with an animated
 * layer and a flat HUD on top. Build uploads textures and meshes, fills statics_ through Add and
 * sets the camera, goal and coins, so it has to succeed before the world is drawn. Params turns
 * the stored camera into a view and projection for the frame. DrawWorld replays statics_ and
 * derives the moving parts from the time it is given. The HUD and win panel use no scene state and
 * size themselves from the window height.
 */
#include "app/gl/demo/demo_scene.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/log.h"
#include "engine/render/meshgen.h"
#include "engine/render/palette.h"

namespace eng::gl::demo {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// The product is translate * rotate * scale, so a vertex is scaled along the mesh's own axes, then
// turned about y, then moved. With scale 2 and a yaw of 90 degrees, local (1, 0, 0) becomes (2, 0,
// 0), then (0, 0, -2), then p is added.
glm::mat4 At(const glm::vec3& p, float yaw = 0.0f, const glm::vec3& scale = glm::vec3(1.0f)) {
  glm::mat4 m = glm::translate(glm::mat4(1.0f), p);
  m = glm::rotate(m, yaw, glm::vec3(0, 1, 0));
  return glm::scale(m, scale);
}

glm::vec4 Rgba(uint32_t hex, float alpha = 1.0f) { return ColorFromHex(hex, alpha); }

// --- HUD helpers ------------------------------------------------------------------

// A game button: darker 3 px bottom edge under a rounded face, bold label.
void Button(Renderer& r, const Rect& rect, const glm::vec4& color, const std::string& label, float textSize,
            float radius) {
  // Only the colour is darkened. Alpha is carried over so that a translucent button gets an
  // equally translucent edge.
  const glm::vec4 edge(glm::vec3(color) * 0.68f, color.a);
  r.DrawRect({rect.x, rect.y + 3.0f, rect.w, rect.h}, edge, radius);
  r.DrawRect({rect.x, rect.y, rect.w, rect.h}, color, radius);
  // A faint top highlight gives the face some volume.
  r.DrawRect({rect.x + 4.0f, rect.y + 3.0f, rect.w - 8.0f, rect.h * 0.42f}, glm::vec4(1, 1, 1, 0.09f),
             radius * 0.8f);
  // The pause button passes an empty label with text size 0 and draws its own symbol, so measuring
  // and drawing must both be skipped here.
  if (!label.empty()) {
    const glm::vec2 size = r.MeasureText(label, textSize, true);
    TextStyle style{.bold = true, .align = TextAlign::Center, .effect = TextEffect::Shadow,
                    .effectColor = {0, 0, 0, 0.35f}, .effectSize = 2.0f};
    // Centre alignment makes x the middle of the text, while y is its top. Half of the height left
    // over is therefore added: an 88 px button with 36 px text starts the text 26 px down.
    r.DrawText(label, {rect.x + rect.w * 0.5f, rect.y + (rect.h - size.y) * 0.5f}, textSize, {1, 1, 1, 1}, style);
  }
}

// Stacks discs from back to front: an offset dark rim, the coin, then a lighter face at 72% of the
// radius. Each is a square whose corner radius is half its side, which rounds it into a circle.
void CoinIcon(Renderer& r, glm::vec2 centre, float radius) {
  const Rect outer{centre.x - radius, centre.y - radius, radius * 2.0f, radius * 2.0f};
  r.DrawRect({outer.x, outer.y + 2.0f, outer.w, outer.h}, Rgba(0xE65100, 0.9f), radius);
  r.DrawRect(outer, Rgba(0xFFB300), radius);
  const float inner = radius * 0.72f;
  r.DrawRect({centre.x - inner, centre.y - inner, inner * 2.0f, inner * 2.0f}, Rgba(0xFFD54F), inner);
  // The text starts 0.62 radius above the centre and is 1.2 radius tall, which puts its middle
  // close to the coin's centre.
  r.DrawText("$", {centre.x, centre.y - radius * 0.62f}, radius * 1.2f, Rgba(0xF57F17),
             TextStyle{.bold = true, .align = TextAlign::Center});
}

TextStyle Outlined(TextAlign align, float size = 2.0f) {
  return TextStyle{.bold = true, .align = align, .effect = TextEffect::Outline,
                   .effectColor = {0.05f, 0.1f, 0.05f, 0.55f}, .effectSize = size};
}

}  // namespace

// Records one instance to be replayed by DrawWorld; nothing is uploaded or drawn here, so the same
// mesh handle can be added many times. Placed stores emissive before texture, unlike the parameter
// order, so keep the two lists matched by hand.
void FarmDemo::Add(MeshHandle mesh, const glm::mat4& model, const glm::vec4& color, TextureHandle texture,
                   glm::vec2 uvScale, float emissive) {
  statics_.push_back(Placed{mesh, model, color, emissive, texture, uvScale});
}

// Lays the unit quad flat with the shadow texture, using strength as alpha. The lift of 0.035 puts
// it above the verges (0.012), the road (0.02) and the barn branch (0.025), so these coplanar
// layers do not flicker against each other.
void FarmDemo::AddShadow(const glm::vec3& at, float sizeX, float sizeZ, float strength) {
  Add(quad_, At(at + glm::vec3(0, 0.035f, 0), 0.0f, {sizeX, 1.0f, sizeZ}), {1, 1, 1, strength},
      textures_.shadow);
}

// Appends the tractor and its trolley to statics_ and six puff positions to dust_. It needs quad_
// and textures_ to be set already, and the caller clears both lists. Parts are laid out around a
// local origin on the ground with the hood towards +z, and where moves them all.
void FarmDemo::BuildTractor(Renderer& r, const glm::mat4& where, float trolleyYaw) {
  using namespace meshgen;
  auto box = [](glm::vec3 size, glm::vec3 at) {
    return std::pair{Box(size), glm::translate(glm::mat4(1.0f), at)};
  };
  // Body: white parts merged into one mesh so the paint colour repaints all of it.
  const auto parts = {box({0.86f, 0.34f, 3.0f}, {0, 0.72f, 0.25f}),     // chassis
                      box({0.98f, 0.78f, 1.7f}, {0, 1.18f, 0.95f}),     // hood
                      box({1.34f, 0.55f, 1.25f}, {0, 1.16f, -0.72f}),   // cab base
                      box({1.56f, 0.12f, 1.5f}, {0, 2.62f, -0.72f}),    // roof
                      box({0.62f, 0.1f, 1.32f}, {0.98f, 1.62f, -0.8f}), // fenders
                      box({0.62f, 0.1f, 1.32f}, {-0.98f, 1.62f, -0.8f}),
                      box({0.1f, 1.05f, 0.1f}, {0.62f, 1.98f, -0.02f}), // cab pillars
                      box({0.1f, 1.05f, 0.1f}, {-0.62f, 1.98f, -0.02f}),
                      box({0.1f, 1.05f, 0.1f}, {0.62f, 1.98f, -1.42f}),
                      box({0.1f, 1.05f, 0.1f}, {-0.62f, 1.98f, -1.42f})};
  std::vector<MeshData> keep;
  std::vector<MeshPart> bodyParts;
  keep.reserve(parts.size());
  // The elements of an initializer list are const, so the meshes are copied out rather than moved.
  for (const auto& [mesh, at] : parts) keep.push_back(mesh);
  std::size_t i = 0;
  // MeshPart holds a pointer into keep, which is why this is a second loop: keep is complete by
  // now and will not reallocate under those pointers. White part colours leave the tint entirely
  // to the colour passed to Add.
  for (const auto& [mesh, at] : parts) bodyParts.push_back({&keep[i++], at, glm::vec3(1.0f)});
  const MeshHandle body = r.Upload(Merge(std::span<const MeshPart>(bodyParts)));
  Add(body, where, glm::vec4(palette::kTractorBody, 1.0f));

  // Cab glass: a dark box inside the pillars, a touch of sheen from the emissive term.
  const MeshHandle glass = r.Upload(Box({1.18f, 0.98f, 1.32f}));
  // The glass is 1.18 wide, so its side lies at x = 0.59, within the pillars that span 0.57 to
  // 0.67. It meets them without a gap and without showing through on the outside. Texture and UV
  // scale are spelled out only to reach the emissive argument.
  Add(glass, where * glm::translate(glm::mat4(1.0f), {0, 1.96f, -0.72f}), glm::vec4(palette::kCabGlass, 1.0f), {},
      glm::vec2(1.0f), 0.08f);

  // Fixed-colour details: grille, lights, exhaust stack, steps, hitch.
  const MeshData grille = Box({0.8f, 0.55f, 0.06f});
  const MeshData lamp = Box({0.2f, 0.14f, 0.06f});
  const MeshData stack = Cylinder(0.07f, 1.0f, 8);
  const MeshData cap = Cylinder(0.1f, 0.12f, 8);
  const MeshData step = Box({0.3f, 0.06f, 0.3f});
  const MeshData hitch = Box({0.2f, 0.15f, 0.6f});
  const MeshData seat = Box({0.5f, 0.12f, 0.5f});
  auto t = [](glm::vec3 p) { return glm::translate(glm::mat4(1.0f), p); };
  // Each part carries its own colour into the merged mesh, so all these pieces cost one entry in
  // statics_. Add is then called with its default white, which leaves the baked colours as they
  // are.
  const MeshData details = Merge({{&grille, t({0, 1.18f, 1.81f}), ColorFromHex(0x37474F)},
                                  {&lamp, t({0.3f, 1.5f, 1.82f}), ColorFromHex(0xFFF9C4)},
                                  {&lamp, t({-0.3f, 1.5f, 1.82f}), ColorFromHex(0xFFF9C4)},
                                  {&stack, t({0.3f, 2.05f, 1.3f}), ColorFromHex(0x424242)},
                                  {&cap, t({0.3f, 2.58f, 1.3f}), ColorFromHex(0xBDBDBD)},
                                  {&step, t({0.6f, 0.6f, -0.05f}), ColorFromHex(0x424242)},
                                  {&hitch, t({0, 0.62f, -1.45f}), ColorFromHex(0x424242)},
                                  {&seat, t({0, 1.5f, -0.95f}), ColorFromHex(0x212121)}});
  Add(r.Upload(details), where);

  const MeshHandle rear = r.Upload(Wheel({.radius = 0.78f, .width = 0.52f, .segments = 18}));
  const MeshHandle front = r.Upload(Wheel({.radius = 0.44f, .width = 0.3f, .segments = 14}));
  // Each wheel's centre sits at a height equal to its radius, 0.78 at the rear and 0.44 in front,
  // so the tyres rest on y = 0. Changing a radius means changing the height too.
  for (const float s : {-1.0f, 1.0f}) {
    Add(rear, where * t({s * 0.98f, 0.78f, -0.8f}));
    Add(front, where * t({s * 0.72f, 0.44f, 1.35f}));
  }

  // Trolley: orange bed (paintable), wooden sides, drawbar, its own wheels, hay on top.
  // The trolley swings about the hitch; its drawbar ends 2.75 m ahead of its centre.
  const glm::vec3 hitchPoint = glm::vec3(where * glm::vec4(0, 0, -1.75f, 1));
  // Only the hitch position comes from the tractor; trolleyYaw is a heading in world space, not an
  // angle relative to the tractor. With the yaws used by Build, 0.2 and 0.06, the joint bends by
  // 0.14 rad. Moving back 2.75 after the turn makes the trolley pivot about the hitch.
  const glm::mat4 trolley = At(hitchPoint, trolleyYaw) * t({0, 0, -2.75f});
  const MeshHandle bed = r.Upload(Box({1.9f, 0.22f, 2.7f}));
  // Heights stack exactly: the chassis ends at 0.65 + 0.1 = 0.75, where the bed starts, and the
  // bed ends at 0.86 + 0.11 = 0.97, where the boards and bales start. A change to one thickness
  // has to be passed up the stack.
  Add(bed, trolley * t({0, 0.86f, 0}), glm::vec4(palette::kTrolley, 1.0f));
  const MeshHandle chassis = r.Upload(Box({1.2f, 0.2f, 2.3f}));
  Add(chassis, trolley * t({0, 0.65f, 0}), Rgba(0x424242));
  const MeshHandle side = r.Upload(Box({0.08f, 0.5f, 2.7f}));
  const MeshHandle endBoard = r.Upload(Box({1.9f, 0.5f, 0.08f}));
  for (const float s : {-1.0f, 1.0f}) {
    // With half a thickness of 0.04 the side reaches 0.91 + 0.04 = 0.95, flush with the edge of
    // the 1.9 wide bed. The end boards do the same at 1.31 + 0.04 = 1.35.
    Add(side, trolley * t({s * 0.91f, 1.22f, 0}), glm::vec4(palette::kWood, 1.0f), textures_.wood, {3.0f, 1.0f});
    Add(endBoard, trolley * t({0, 1.22f, s * 1.31f}), glm::vec4(palette::kWood, 1.0f), textures_.wood, {2.0f, 1.0f});
  }
  const MeshHandle bar = r.Upload(Box({0.12f, 0.1f, 1.5f}));
  // The bar is 1.5 long and centred at z = 2.0, so its front end lands at 2.75, right on the hitch
  // point.
  Add(bar, trolley * t({0, 0.66f, 2.0f}), Rgba(0x424242));
  const MeshHandle trolleyWheel = r.Upload(Wheel({.radius = 0.46f, .width = 0.32f, .segments = 14}));
  for (const float s : {-1.0f, 1.0f}) Add(trolleyWheel, trolley * t({s * 1.0f, 0.46f, -0.2f}));
  const MeshHandle bale = r.Upload(HayBale(0.5f, 0.95f));
  Add(bale, trolley * t({0, 0.97f, 0.58f}), glm::vec4(1.0f), textures_.straw, {2.0f, 2.0f});
  Add(bale, trolley * t({0, 0.97f, -0.58f}), glm::vec4(1.0f), textures_.straw, {2.0f, 2.0f});

  // These two skip AddShadow because it takes a position only; here the quad has to turn with the
  // vehicle above it.
  Add(quad_, where * At({0, 0.035f, 0.2f}, 0, {3.2f, 1, 4.8f}), {1, 1, 1, 0.42f}, textures_.shadow);
  Add(quad_, trolley * At({0, 0.035f, 0}, 0, {3.0f, 1, 3.6f}), {1, 1, 1, 0.38f}, textures_.shadow);
  // Pushes three puffs per side, from nearest and lowest to farthest and highest. DrawWorld reads
  // the age of a puff from its index modulo 3, so the count and order must stay in step with it.
  // The offsets are added after the transform, so the trail runs along world -z whatever the
  // trolley's heading.
  for (const float s : {-1.0f, 1.0f}) {
    const glm::vec3 wheel = glm::vec3(trolley * glm::vec4(s * 1.0f, 0, -0.7f, 1));
    dust_.push_back(wheel + glm::vec3(0, 0.35f, -0.5f));
    dust_.push_back(wheel + glm::vec3(s * 0.15f, 0.55f, -1.3f));
    dust_.push_back(wheel + glm::vec3(s * 0.3f, 0.8f, -2.1f));
  }
}

// Uploads everything and lays out the scene. It returns false if cube_ or quad_ could not be made,
// before anything has been placed. On success it also resets the camera, so a custom view from
// SetCamera must be set afterwards.
bool FarmDemo::Build(Renderer& r) {
  using namespace meshgen;
  // Add only appends, so a second Build without this would draw the old scene along with the new
  // one.
  statics_.clear();
  textures_ = UploadStandardTextures(r);
  cube_ = r.Upload(Box());
  // A plane of size 1 lets the scale given to At be read directly as the width and length in the
  // scene.
  quad_ = r.Upload(Plane(1, 1, 1));
  coin_ = r.Upload(Coin(0.42f, 0.1f, 18));
  ring_ = r.Upload(Ring(2.6f, 0.34f, 0.07f, 40));
  glow_ = r.Upload(Tube(2.6f, 1.7f, 40));
  blueRing_ = r.Upload(Torus(1.5f, 0.14f, 28, 6));
  if (!cube_ || !quad_) return false;

  // Ground, road and the branch to the barn.
  const MeshHandle ground = r.Upload(Plane(1, 1, 1));
  Add(ground, At({0, 0, 60}, 0, {700, 1, 700}), glm::vec4(palette::kGrass, 1.0f), textures_.grass, {120, 120});
  // The flat layers are separated by small steps in height: verge, road, branch, then shadows. The
  // UV scale follows the size to keep the dirt even: 6.5 / 1.6 and 260 / 65 both give about 4
  // units per repeat, and the branch matches that.
  Add(quad_, At({0, 0.02f, 60}, 0, {6.5f, 1, 260}), glm::vec4(palette::kDirtRoad, 1.0f), textures_.dirt, {1.6f, 65});
  Add(quad_, At({8.6f, 0.025f, 29.5f}, 0, {10.5f, 1, 4.5f}), glm::vec4(palette::kDirtRoad, 1.0f), textures_.dirt,
      {2.6f, 1.1f});
  // Verges: slightly darker grass strips along the road edges.
  for (const float s : {-1.0f, 1.0f}) {
    // Each verge covers x from 3.2 to 4.2 and the road ends at 3.25, so they overlap slightly. The
    // road lies higher and hides the seam.
    Add(quad_, At({s * 3.7f, 0.012f, 60}, 0, {1.0f, 1, 260}), glm::vec4(palette::kGrass * 0.9f, 1.0f),
        textures_.grass, {0.2f, 50});
  }

  // Crop field on the left behind a fence.
  const MeshHandle field = r.Upload(FieldRows(16, 24, 11));
  Add(field, At({-13.5f, 0, 22}));
  const MeshHandle fence = r.Upload(Fence(4.0f, 1.0f));
  // The step of 4 matches the section length, so the pieces join into one run, and the quarter
  // turn lines them up with the road.
  for (int k = 0; k < 7; ++k) Add(fence, At({-4.6f, 0, 8.0f + 4.0f * static_cast<float>(k)}, kPi * 0.5f));
  for (int k = 0; k < 6; ++k) Add(fence, At({4.6f, 0, -8.0f + 4.0f * static_cast<float>(k)}, kPi * 0.5f));
  // The right-hand fence is split in two: no section is placed between z = 12 and z = 34. That
  // leaves the way open for the branch, which covers z from 27.25 to 31.75.
  for (int k = 0; k < 4; ++k) Add(fence, At({4.6f, 0, 34.0f + 4.0f * static_cast<float>(k)}, kPi * 0.5f));

  // Barn, facing the road, and hay bales by its side.
  const MeshHandle barn = r.Upload(Barn({.width = 7.0f, .depth = 8.0f, .wallHeight = 3.6f, .roofHeight = 2.4f}));
  // A yaw of -90 degrees turns local +z to world -x, which points at the road from x = 17.5.
  Add(barn, At({17.5f, 0, 29.5f}, -kPi * 0.5f));
  AddShadow({17.0f, 0, 29.5f}, 12.0f, 13.0f, 0.25f);
  const MeshHandle bale = r.Upload(HayBale(0.6f, 1.2f));
  const glm::vec3 bales[] = {{10.5f, 0, 24.0f}, {12.2f, 0, 23.4f}, {11.3f, 1.15f, 23.7f}, {9.0f, 0, 35.5f}};
  const float baleYaw[] = {0.2f, -0.15f, 0.05f, 1.2f};
  for (int k = 0; k < 4; ++k) {
    Add(bale, At(bales[k], baleYaw[k]), glm::vec4(1.0f), textures_.straw, {2, 2});
    // The bale at y = 1.15 rests on two others, and a shadow for it would float at 1.185.
    // Comparing floats exactly works because the heights are the literals in the table above.
    if (bales[k].y == 0.0f) AddShadow(bales[k], 2.2f, 2.0f, 0.3f);
  }

  // Trees: a few close ones and a loose wood line further away.
  struct TreeSpot { glm::vec3 at; float height; uint32_t seed; TreeStyle style; };
  const TreeSpot trees[] = {{{-7.5f, 0, 3}, 5.0f, 1, TreeStyle::Pine},     {{8.0f, 0, -3}, 4.4f, 2, TreeStyle::Round},
                            {{-9.0f, 0, -7}, 4.2f, 3, TreeStyle::Round},   {{9.5f, 0, 12}, 5.6f, 4, TreeStyle::Pine},
                            {{-24.0f, 0, 38}, 6.0f, 5, TreeStyle::Pine},   {{-20.0f, 0, 44}, 5.0f, 6, TreeStyle::Round},
                            {{-10.0f, 0, 46}, 6.5f, 7, TreeStyle::Pine},   {{-6.5f, 0, 52}, 5.0f, 8, TreeStyle::Round},
                            {{7.0f, 0, 50}, 6.0f, 9, TreeStyle::Pine},     {{12.0f, 0, 46}, 5.5f, 10, TreeStyle::Round},
                            {{24.0f, 0, 40}, 6.5f, 11, TreeStyle::Pine},   {{27.0f, 0, 22}, 5.0f, 12, TreeStyle::Round},
                            {{-30.0f, 0, 20}, 5.5f, 13, TreeStyle::Round}, {{-4.8f, 0, 64}, 6.0f, 14, TreeStyle::Pine},
                            {{5.5f, 0, 70}, 6.5f, 15, TreeStyle::Pine},    {{16.0f, 0, 60}, 6.0f, 16, TreeStyle::Round},
                            {{-16.0f, 0, 62}, 6.0f, 17, TreeStyle::Pine},  {{30.0f, 0, 8}, 6.0f, 18, TreeStyle::Pine},
                            {{-28.0f, 0, 2}, 5.0f, 19, TreeStyle::Pine},   {{18.0f, 0, 4}, 4.5f, 20, TreeStyle::Round}};
  for (const TreeSpot& spot : trees) {
    // Every tree gets its own mesh because height, seed and style are built into the geometry. The
    // seed is also used as the yaw in radians below, so a new seed changes both the shape and the
    // heading.
    const MeshHandle tree = r.Upload(Tree({.height = spot.height, .seed = spot.seed, .style = spot.style}));
    Add(tree, At(spot.at, static_cast<float>(spot.seed)));
    AddShadow(spot.at, spot.height * 0.6f, spot.height * 0.6f, 0.3f);
  }

  // Rocks and bushes along the verges.
  for (uint32_t k = 0; k < 6; ++k) {
    // Even k goes left and odd k right, while the bushes below start on the right. The rock size
    // cycles through 0.6, 0.85 and 1.1, and the distance from the road grows by 1 with the same k
    // % 3.
    const float side = k % 2 == 0 ? -1.0f : 1.0f;
    const MeshHandle rock = r.Upload(Rock(0.6f + 0.25f * static_cast<float>(k % 3), k + 3));
    Add(rock, At({side * (5.6f + static_cast<float>(k % 3)), 0, -4.0f + 9.0f * static_cast<float>(k)},
                 static_cast<float>(k)));
  }
  for (uint32_t k = 0; k < 5; ++k) {
    const float side = k % 2 == 0 ? 1.0f : -1.0f;
    const MeshHandle bush = r.Upload(Bush(0.8f, k));
    Add(bush, At({side * 5.4f, 0, 2.0f + 7.5f * static_cast<float>(k)}, static_cast<float>(k)));
  }

  // Rolling hills far away, softened by the fog.
  const MeshHandle hill = r.Upload(Icosphere(1.0f, 2));
  const glm::vec4 hillGreen = Rgba(0x8BC34A);
  const glm::vec3 hills[] = {{-90, -8, 190}, {10, -14, 230}, {110, -10, 200}, {-170, -10, 150}, {180, -12, 140}};
  const float hillSize[] = {70, 90, 80, 70, 80};
  for (int k = 0; k < 5; ++k) {
    // The unit sphere is flattened and sunk so that just a low cap shows. The first hill is 70 *
    // 0.32 = 22.4 high with its centre at -8, so it peaks at 14.4.
    Add(hill, At(hills[k], 0, {hillSize[k], hillSize[k] * 0.32f, hillSize[k] * 0.8f}), hillGreen);
  }

  // BuildTractor appends its puffs, so old ones must go first. They would otherwise pile up on a
  // rebuild.
  dust_.clear();
  BuildTractor(r, At({0.4f, 0, 0}, 0.2f), 0.06f);

  goal_ = {0, 0, 23};
  // Three coins lead along the road towards the goal at z = 23, 3.5 apart, and a pair flanks the
  // road beyond it.
  coins_ = {{0, 1.0f, 8.5f}, {0, 1.0f, 12.0f}, {0, 1.0f, 15.5f}, {-1.6f, 1.0f, 31.0f}, {1.6f, 1.0f, 31.0f}};
  cameraTarget_ = {0, 1.2f, 7.0f};
  cameraPosition_ = {-0.6f, 7.0f, -14.0f};
  return true;
}

void FarmDemo::SetCamera(const glm::vec3& position, const glm::vec3& target) {
  cameraPosition_ = position;
  cameraTarget_ = target;
}

// The field of view is vertical, so a wider window shows more at the sides and leaves the height
// unchanged. The far plane of 600 still takes in the farthest ground corners, about 550 from the
// default camera.
FrameParams FarmDemo::Params(int width, int height) const {
  FrameParams p;
  p.view = glm::lookAt(cameraPosition_, cameraTarget_, glm::vec3(0, 1, 0));
  // A height of 0 is raised to 1 so that the division stays finite.
  const float aspect = static_cast<float>(width) / static_cast<float>(std::max(height, 1));
  p.projection = glm::perspective(glm::radians(55.0f), aspect, 0.3f, 600.0f);
  return p;
}

// Submits the world for one moment. It changes no member and takes all motion from time, so the
// same time gives the same poses. It has to run between the renderer's BeginFrame and EndFrame.
void FarmDemo::DrawWorld(Renderer& r, float time) {
  for (const Placed& p : statics_) {
    // The values are positional and so tied to the field order of DrawItem. A change there has to
    // be followed here and in the glow below.
    r.Draw(DrawItem{p.mesh, p.model, p.color, p.emissive, p.texture, glm::vec2(0.0f), p.uvScale});
  }
  // Goal: a pulsing ring with a soft column of light.
  const float pulse = 0.5f + 0.5f * std::sin(time * 4.0f);
  r.Draw(DrawItem{.mesh = ring_,
                  .model = At(goal_ + glm::vec3(0, 0.03f, 0), 0, glm::vec3(1.0f + 0.04f * pulse)),
                  .color = Rgba(0xFFEE58),
                  .emissive = 1.0f + 0.25f * pulse});
  r.Draw(DrawItem{glow_, At(goal_), Rgba(0xFFF176, 0.5f + 0.2f * pulse), 1.0f, textures_.fade});
  // Coins spin; the blue ring hovers.
  for (std::size_t i = 0; i < coins_.size(); ++i) {
    // The index shifts the phase by 0.7 rad per coin, so neighbours do not spin in lockstep. The
    // bobbing below is shifted in the same way.
    const float yaw = time * 2.5f + static_cast<float>(i) * 0.7f;
    const glm::vec3 bob(0, 0.1f * std::sin(time * 3.0f + static_cast<float>(i)), 0);
    r.Draw(DrawItem{.mesh = coin_, .model = At(coins_[i] + bob, yaw), .emissive = 0.3f});
  }
  r.Draw(DrawItem{.mesh = blueRing_,
                  .model = glm::rotate(At({0, 2.4f + 0.15f * std::sin(time * 2.0f), 38.0f}), kPi * 0.5f,
                                       glm::vec3(1, 0, 0)),
                  .color = glm::vec4(palette::kRingBlue, 1.0f),
                  .emissive = 0.35f});
  // Dust behind the trolley and sparkles around the coins.
  std::vector<Billboard> dust;
  for (std::size_t i = 0; i < dust_.size(); ++i) {
    const float k = static_cast<float>(i);
    // Puffs come in threes, nearest the wheel first, as BuildTractor stored them. Older ones are
    // larger and fainter: sizes 0.55, 0.85 and 1.15 with alpha 0.4, 0.3 and 0.2.
    const float age = static_cast<float>(i % 3);
    dust.push_back({dust_[i], 0.55f + 0.3f * age, {0.82f, 0.74f, 0.64f, 0.4f - 0.1f * age}});
    (void)k;
  }
  r.DrawBillboards(dust);
  std::vector<Billboard> sparkles;
  for (std::size_t i = 0; i < coins_.size(); ++i) {
    for (int s = 0; s < 3; ++s) {
      // 2.1 rad is about a third of a turn, which spaces three sparkles evenly around each coin.
      // The factor 1.3 on the height makes them weave up and down instead of repeating one flat
      // circle.
      const float a = time * 1.5f + static_cast<float>(s) * 2.1f + static_cast<float>(i);
      sparkles.push_back({coins_[i] + glm::vec3(0.55f * std::cos(a), 0.3f * std::sin(a * 1.3f), 0.55f * std::sin(a)),
                          0.22f, {1.0f, 0.95f, 0.6f, 0.9f}});
    }
  }
  r.DrawBillboards(sparkles, true);
}

// Lays out the HUD for a 720 px high window and multiplies sizes by s, so at 1080 the margin of 18
// becomes 27. Width only moves the anchors: left edge, centre or right edge. Later calls cover
// earlier ones, so backgrounds come first.
void FarmDemo::DrawHud(Renderer& r, int width, int height, float time) {
  const float s = static_cast<float>(height) / 720.0f;
  const float w = static_cast<float>(width);
  const float h = static_cast<float>(height);
  const glm::vec4 pill(0.05f, 0.09f, 0.12f, 0.5f);
  const float m = 18.0f * s;

  // Level, top left: a green badge with the number in a dark pill.
  const Rect level{m, m, 190.0f * s, 64.0f * s};
  r.DrawRect(level, pill, level.h * 0.5f);
  r.DrawText("LEVEL", {level.x + 24 * s, level.y + 17 * s}, 28 * s, {1, 1, 1, 1}, Outlined(TextAlign::Left, 1.5f));
  // The 48 px badge sits in the 64 px pill with 8 px left above, below and to the right. A radius
  // of 24 makes it a circle.
  r.DrawRect({level.x + level.w - 56 * s, level.y + 8 * s, 48 * s, 48 * s}, Rgba(0x43A047), 24 * s);
  r.DrawRectOutline({level.x + level.w - 56 * s, level.y + 8 * s, 48 * s, 48 * s}, {1, 1, 1, 0.9f}, 2.5f * s, 24 * s);
  r.DrawText("3", {level.x + level.w - 32 * s, level.y + 11 * s}, 34 * s, {1, 1, 1, 1}, Outlined(TextAlign::Center, 1.5f));

  // Timer, top centre.
  const Rect timer{w * 0.5f - 105 * s, m, 210 * s, 64 * s};
  r.DrawRect(timer, pill, timer.h * 0.5f);
  const glm::vec2 clock(timer.x + 38 * s, timer.y + 32 * s);
  r.DrawRect({clock.x - 15 * s, clock.y - 15 * s, 30 * s, 30 * s}, Rgba(0xFFFFFF), 15 * s);
  r.DrawRect({clock.x - 11 * s, clock.y - 11 * s, 22 * s, 22 * s}, Rgba(0x1E88E5), 11 * s);
  // Both hands overlap at the clock's centre: one reaches 8 px up and the other 6.5 px to the
  // right.
  r.DrawRect({clock.x - 1.5f * s, clock.y - 8 * s, 3 * s, 9 * s}, Rgba(0xFFFFFF), 1.5f * s);
  r.DrawRect({clock.x - 1.5f * s, clock.y - 1.5f * s, 8 * s, 3 * s}, Rgba(0xFFFFFF), 1.5f * s);
  // The cast drops the fraction, so the display changes once per whole second. At time 0.35 this
  // gives 84, shown as 01:24; at 20.4 it gives 64, shown as 01:04 thanks to the padding zero.
  const int seconds = 84 - static_cast<int>(time);
  const std::string clockText = Cat("0", seconds / 60, ":", (seconds % 60) < 10 ? "0" : "", seconds % 60);
  r.DrawText(clockText, {timer.x + 128 * s, timer.y + 9 * s}, 40 * s, {1, 1, 1, 1}, Outlined(TextAlign::Center));

  // Pause in the corner, coin counter beside it.
  const Rect pause{w - m - 88 * s, m - 6 * s, 88 * s, 76 * s};
  Button(r, pause, Rgba(0x1E88E5), "", 0, 18 * s);
  r.DrawRect({pause.x + 30 * s, pause.y + 22 * s, 10 * s, 32 * s}, {1, 1, 1, 1}, 3 * s);
  r.DrawRect({pause.x + 48 * s, pause.y + 22 * s, 10 * s, 32 * s}, {1, 1, 1, 1}, 3 * s);
  const Rect coins{pause.x - 14 * s - 176 * s, m, 176 * s, 64 * s};
  r.DrawRect(coins, pill, coins.h * 0.5f);
  CoinIcon(r, {coins.x + 34 * s, coins.y + 32 * s}, 22 * s);
  r.DrawText("125", {coins.x + coins.w - 24 * s, coins.y + 11 * s}, 38 * s, {1, 1, 1, 1}, Outlined(TextAlign::Right));

  // Reset and horn on the right.
  const float rx = w - m - 84 * s;
  const char* icons[] = {"\u21BB", "\u266A"};
  const char* labels[] = {"RESET", "HORN"};
  for (int i = 0; i < 2; ++i) {
    // The step of 118 leaves 34 px under each 84 px button, enough for the 16 px caption placed 6
    // px below it.
    const Rect b{rx, h * 0.36f + static_cast<float>(i) * 118 * s, 84 * s, 84 * s};
    r.DrawRect({b.x, b.y + 3 * s, b.w, b.h}, {0, 0, 0, 0.25f}, b.w * 0.5f);
    r.DrawRect(b, {1, 1, 1, 0.3f}, b.w * 0.5f);
    r.DrawRectOutline(b, {1, 1, 1, 0.75f}, 3 * s, b.w * 0.5f);
    r.DrawText(icons[i], {b.x + b.w * 0.5f, b.y + 14 * s}, 44 * s, {1, 1, 1, 1},
               TextStyle{.bold = true, .align = TextAlign::Center, .effect = TextEffect::Shadow, .effectSize = 2});
    r.DrawText(labels[i], {b.x + b.w * 0.5f, b.y + b.h + 6 * s}, 16 * s, {1, 1, 1, 1}, Outlined(TextAlign::Center, 1.2f));
  }

  // Driving buttons: steering bottom left, pedals bottom right, all translucent.
  const float size = 118 * s;
  const float by = h - m - size;
  const char* arrows[] = {"\u25C0", "\u25B6"};
  for (int i = 0; i < 2; ++i) {
    const Rect b{m + 8 * s + static_cast<float>(i) * (size + 22 * s), by, size, size};
    r.DrawRect({b.x, b.y + 4 * s, b.w, b.h}, {0, 0, 0, 0.22f}, 26 * s);
    r.DrawRect(b, {1, 1, 1, 0.28f}, 26 * s);
    r.DrawRectOutline(b, {1, 1, 1, 0.7f}, 3 * s, 26 * s);
    r.DrawText(arrows[i], {b.x + b.w * 0.5f, b.y + 26 * s}, 58 * s, {1, 1, 1, 0.95f},
               TextStyle{.bold = true, .align = TextAlign::Center, .effect = TextEffect::Shadow, .effectSize = 2});
  }
  struct Pedal { const char* label; glm::vec4 color; float height; };
  const Pedal pedals[] = {{"BRAKE", Rgba(0xE53935, 0.6f), size}, {"GAS", Rgba(0x43A047, 0.62f), size * 1.3f}};
  for (int i = 0; i < 2; ++i) {
    const float pw = 100 * s;
    // Subtracting each pedal's own height keeps the bottoms level although GAS is 1.3 times as
    // tall. The 1 - i puts GAS outermost: at 1280x720 it starts at x = 1154 and BRAKE at 1032.
    const Rect b{w - m - 8 * s - pw - static_cast<float>(1 - i) * (pw + 22 * s), h - m - pedals[i].height, pw,
                 pedals[i].height};
    r.DrawRect({b.x, b.y + 4 * s, b.w, b.h}, {0, 0, 0, 0.22f}, 22 * s);
    r.DrawRect(b, pedals[i].color, 22 * s);
    r.DrawRectOutline(b, {1, 1, 1, 0.7f}, 3 * s, 22 * s);
    for (int g = 0; g < 3; ++g) {
      r.DrawRect({b.x + 22 * s, b.y + 18 * s + static_cast<float>(g) * 16 * s, b.w - 44 * s, 7 * s},
                 {1, 1, 1, 0.45f}, 3.5f * s);
    }
    r.DrawText(pedals[i].label, {b.x + b.w * 0.5f, b.y + b.h - 40 * s}, 22 * s, {1, 1, 1, 1},
               Outlined(TextAlign::Center, 1.5f));
  }

  // Objective card, centred under the timer.
  const Rect card{w * 0.5f - 250 * s, 104 * s, 500 * s, 150 * s};
  r.DrawShadow({card.x, card.y + 6 * s, card.w, card.h}, {0, 0, 0, 0.35f}, 20 * s, 18 * s);
  r.DrawRect(card, {1, 1, 1, 0.96f}, 20 * s);
  // Redraws the whole rounded card in green but lets only the top 46 px through. The header thus
  // keeps the card's rounded top corners and gets a straight lower edge. The clip must be popped
  // before the text, or the lines below would be cut off.
  r.PushClipRect({card.x, card.y, card.w, 46 * s});
  r.DrawRect(card, Rgba(0x43A047), 20 * s);
  r.PopClipRect();
  r.DrawText("DELIVER THE HAY", {w * 0.5f, card.y + 8 * s}, 28 * s, {1, 1, 1, 1}, Outlined(TextAlign::Center, 1.5f));
  r.DrawText("Bring the trolley to the barn before time runs out.", {w * 0.5f, card.y + 60 * s}, 20 * s,
             Rgba(0x37474F), TextStyle{.align = TextAlign::Center});
  const Rect bar{card.x + 30 * s, card.y + 100 * s, card.w - 150 * s, 26 * s};
  r.DrawRect(bar, Rgba(0xE0E0E0), 13 * s);
  // The fill of 0.5 is written by hand to agree with the "2 / 4" beside it.
  r.DrawImage(bar, {}, Rgba(0xFBC02D), 0.5f, FillDirection::LeftToRight, 13 * s);
  r.DrawText("2 / 4", {card.x + card.w - 30 * s, card.y + 98 * s}, 24 * s, Rgba(0x37474F),
             TextStyle{.bold = true, .align = TextAlign::Right});
}

// Dims the whole window first and then stacks the card on it. It stands apart from DrawHud and
// uses the same 720 px reference.
void FarmDemo::DrawWinPanel(Renderer& r, int width, int height) {
  const float s = static_cast<float>(height) / 720.0f;
  const float w = static_cast<float>(width), h = static_cast<float>(height);
  r.DrawRect({0, 0, w, h}, {0.02f, 0.05f, 0.08f, 0.5f});
  const Rect card{w * 0.5f - 300 * s, h * 0.5f - 215 * s, 600 * s, 430 * s};
  r.DrawShadow({card.x, card.y + 10 * s, card.w, card.h}, {0, 0, 0, 0.45f}, 26 * s, 30 * s);
  r.DrawRect(card, Rgba(0xFFFDF5), 26 * s);
  r.PushClipRect({card.x, card.y, card.w, 78 * s});
  r.DrawRect(card, Rgba(0x43A047), 26 * s);
  r.PopClipRect();
  r.DrawText("Level Complete", {w * 0.5f, card.y + 12 * s}, 48 * s, {1, 1, 1, 1}, Outlined(TextAlign::Center, 2.0f));
  // Stars: the middle one larger, like a burst.
  const float starY = card.y + 76 * s;
  const float sizes[] = {120, 160, 120};
  const float offs[] = {-120, 0, 120};
  for (int i = 0; i < 3; ++i) {
    const float sz = sizes[i] * s;
    // The outer stars are centred 150 px from the middle at scale 1. They start 30 px lower
    // because they are 40 px smaller, which keeps the three nearly level.
    r.DrawText("\u2605", {w * 0.5f + offs[i] * s * 1.25f, starY + (i == 1 ? 0.0f : 30 * s)}, sz, Rgba(0xFFC107),
               TextStyle{.bold = true, .align = TextAlign::Center, .effect = TextEffect::Outline,
                         .effectColor = Rgba(0xE65100, 0.9f), .effectSize = 3 * s});
  }
  CoinIcon(r, {w * 0.5f - 46 * s, card.y + 268 * s}, 24 * s);
  r.DrawText("+50", {w * 0.5f - 12 * s, card.y + 248 * s}, 40 * s, Rgba(0x37474F),
             TextStyle{.bold = true, .align = TextAlign::Left});
  // Three buttons of 160 px and two gaps of 20 px make 520 px, leaving 40 px on each side of the
  // 600 px card.
  const float bw = 160 * s, bh = 88 * s, by = card.y + card.h - bh - 28 * s;
  Button(r, {w * 0.5f - bw * 1.5f - 20 * s, by, bw, bh}, Rgba(0x1E88E5), "HOME", 30 * s, 18 * s);
  Button(r, {w * 0.5f - bw * 0.5f, by, bw, bh}, Rgba(0xE53935), "RETRY", 30 * s, 18 * s);
  Button(r, {w * 0.5f + bw * 0.5f + 20 * s, by, bw, bh}, Rgba(0x43A047), "NEXT", 30 * s, 18 * s);
}

void FarmDemo::DrawManyObjects(Renderer& r, int count) {
  // Picks the smallest square grid that holds count boxes: 10 gives a side of 4, filled as rows of
  // 4, 4 and 2. A count of 0 draws nothing.
  const int side = std::max(1, static_cast<int>(std::ceil(std::sqrt(static_cast<float>(count)))));
  for (int i = 0; i < count; ++i) {
    // Integer division makes an even side lean left by half a cell: with 4 columns x runs from
    // -3.2 to 1.6.
    const float x = static_cast<float>(i % side - side / 2) * 1.6f;
    const float z = 6.0f + static_cast<float>(i / side) * 1.6f;
    const glm::vec3 color = (i % 3 == 0) ? palette::kTrolley : (i % 3 == 1 ? palette::kRingBlue : palette::kBarnRed);
    // All boxes share cube_ and differ in matrix and colour only. A height of 0.4 is half the 0.8
    // edge, so they stand on the ground.
    r.Draw(DrawItem{.mesh = cube_,
                    .model = At({x, 0.4f, z}, static_cast<float>(i) * 0.3f, glm::vec3(0.8f)),
                    .color = glm::vec4(color, 1.0f)});
  }
}

}  // namespace eng::gl::demo
