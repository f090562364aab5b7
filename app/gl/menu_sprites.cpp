// The menu's icons, badges and avatars, drawn like the other UI sprites from
// signed distances (sprite space -1..1, y up, negative inside). Icons are white
// with darker greys for their details, so a button's colour tints them; the
// avatars carry their own colours and are drawn untinted.
#include <algorithm>
#include <array>
#include <cmath>
#include <span>
#include <string>

#include <glm/common.hpp>
#include <glm/geometric.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "app/gl/procedural_textures.h"
#include "app/gl/sdf.h"

namespace eng::gl::texgen {
namespace {

using V2 = glm::vec2;
using namespace sdf;
using V3 = glm::vec3;

// Paints layers back to front: Over(colour, coverage).
struct Paint {
  // Straight colour, not multiplied by alpha, which is how Rasterize writes it out.
  V3 rgb{0.0f};
  float alpha = 0.0f;
  // Source-over blending for straight colours. Half-covered white over opaque black gives out =
  // 0.5 + 1 * 0.5 = 1 and rgb = 0.5. When nothing is painted yet and a is 0, out is 0 and the
  // division is skipped, leaving rgb alone.
  void Over(V3 c, float a) {
    const float out = a + alpha * (1.0f - a);
    if (out > 0.0f) rgb = (c * a + rgb * alpha * (1.0f - a)) / out;
    alpha = out;
  }
  void Over(float grey, float a) { Over(V3(grey), a); }
  // Cuts a hole: what lies under `a` goes clear.
  void Erase(float a) { alpha *= 1.0f - a; }
};

template <class F>
Image Rasterize(int size, F shade) {
  // Sizes outside 4..2048 are clamped without a message, so a caller must read the real size from
  // the image.
  size = std::clamp(size, 4, 2048);
  Image img;
  img.width = img.height = size;
  img.rgba.assign(static_cast<std::size_t>(size) * static_cast<std::size_t>(size) * 4, 0);
  // The sprite spans 2 units, so at size 64 one pixel is 0.03125 units wide.
  const float pixel = 2.0f / static_cast<float>(size);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      // Samples the pixel's centre and flips y, since row 0 is the top. At size 4 the first pixel
      // is (-0.75, 0.75).
      const V2 p((static_cast<float>(x) + 0.5f) * pixel - 1.0f, 1.0f - (static_cast<float>(y) + 0.5f) * pixel);
      Paint paint;
      shade(p, pixel, paint);
      uint8_t* out = &img.rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(size) + static_cast<std::size_t>(x)) * 4];
      // Adding 0.5 turns the cast's truncation into rounding; the clamp keeps the result within a
      // byte.
      for (int i = 0; i < 3; ++i) out[i] = static_cast<uint8_t>(std::clamp(paint.rgb[i], 0.0f, 1.0f) * 255.0f + 0.5f);
      out[3] = static_cast<uint8_t>(std::clamp(paint.alpha, 0.0f, 1.0f) * 255.0f + 0.5f);
    }
  }
  return img;
}

// Splits 0xRRGGBB into channels in 0..1: 0x81C784 gives 129, 199 and 132 over 255.
V3 Hex(uint32_t rgb) {
  return V3(static_cast<float>((rgb >> 16) & 0xFFu), static_cast<float>((rgb >> 8) & 0xFFu),
            static_cast<float>(rgb & 0xFFu)) /
         255.0f;
}

// Turns the point counter-clockwise. Applied to a sample point, it makes the shape appear turned
// the other way.
V2 Rotate(V2 p, float radians) {
  const float c = std::cos(radians), s = std::sin(radians);
  return V2(c * p.x - s * p.y, s * p.x + c * p.y);
}

// Left end, low corner and right end of the tick, which CheckMark joins with two strokes.
const std::array<V2, 3> kCheck = {V2(-0.5f, 0.02f), V2(-0.14f, -0.36f), V2(0.52f, 0.36f)};
float CheckMark(V2 p, float halfWidth) {
  return std::min(Segment(p, kCheck[0], kCheck[1], halfWidth), Segment(p, kCheck[1], kCheck[2], halfWidth));
}

// --- Badges and frames -----------------------------------------------------------------

Image Tick(int size) {
  // Scaling p by 1.15 shrinks the tick by that factor; dividing the distance by it brings the
  // result back to sprite units, so the soft edge keeps the width px asks for.
  return Rasterize(size, [](V2 p, float px, Paint& o) { o.Over(1.0f, Cover(CheckMark(p * 1.15f, 0.15f) / 1.15f, px)); });
}

Image RingSprite(int size) {
  return Rasterize(size, [](V2 p, float px, Paint& o) {
    o.Over(1.0f, Cover(Ring(p, V2(0.0f), 0.82f, 0.12f), px));
  });
}

Image TickBadge(int size) {
  return Rasterize(size, [](V2 p, float px, Paint& o) {
    o.Over(1.0f, Cover(Circle(p, V2(0.0f), 0.94f), px));
    // Same scaling as in Tick, here by 1.5, painted dark after the disc so that it shows on top.
    o.Over(0.2f, Cover(CheckMark(p * 1.5f, 0.17f) / 1.5f, px));
  });
}

// Rounded-rectangle rims; the glowing one has a soft halo inside its rim.
Image Frame(int size, bool glow) {
  return Rasterize(size, [glow](V2 p, float px, Paint& o) {
    const float d = Box(p, V2(0.0f), V2(0.97f), 0.14f);
    const float rim = glow ? 0.085f : 0.03f;
    if (glow) {
      // 1 at the edge, falling to 0 at a depth of 0.35. Halfway, at d = -0.175, it is 0.5 and the
      // halo's alpha is 0.45 * 0.25 = 0.11.
      const float inside = std::clamp(1.0f + d / 0.35f, 0.0f, 1.0f);
      o.Over(1.0f, 0.45f * inside * inside * Cover(d, px));
    }
    // Negative only where -rim < d < 0, which leaves a band just inside the box's edge.
    o.Over(1.0f, Cover(std::max(d, -d - rim), px));
  });
}

// --- Icons -------------------------------------------------------------------------------

Image Gear(int size) {
  return Rasterize(size, [](V2 p, float px, Paint& o) {
    float d = Circle(p, V2(0.0f), 0.62f);
    for (int i = 0; i < 8; ++i) {
      // Turns the point by multiples of 45 degrees and tests it against the one tooth at the top,
      // which yields eight teeth. They are joined to the disc by min before painting, so overlaps
      // leave no seam.
      const V2 q = Rotate(p, static_cast<float>(i) * 0.7853982f);
      d = std::min(d, Box(q, V2(0.0f, 0.78f), V2(0.15f, 0.18f), 0.05f));
    }
    o.Over(1.0f, Cover(d, px));
    // Comes after the body is painted: the hub becomes transparent rather than a coloured spot.
    o.Erase(Cover(Circle(p, V2(0.0f), 0.26f), px));
  });
}

Image Gift(int size) {
  return Rasterize(size, [](V2 p, float px, Paint& o) {
    o.Over(1.0f, Cover(Box(p, V2(0.0f, -0.3f), V2(0.72f, 0.56f), 0.06f), px));
    o.Over(1.0f, Cover(Box(p, V2(0.0f, 0.36f), V2(0.86f, 0.18f), 0.06f), px));
    const float bow = std::min(Ring(p, V2(-0.27f, 0.7f), 0.2f, 0.07f), Ring(p, V2(0.27f, 0.7f), 0.2f, 0.07f));
    o.Over(1.0f, Cover(bow, px));
    // The ribbon goes on last, one upright band and one across the lid; painted earlier, the white
    // parts would hide it.
    o.Over(0.45f, Cover(Box(p, V2(0.0f, -0.1f), V2(0.14f, 0.76f), 0.0f), px));
    o.Over(0.45f, Cover(Box(p, V2(0.0f, 0.36f), V2(0.86f, 0.06f), 0.0f), px));
  });
}

Image Cart(int size) {
  // The lambda below holds this array by reference, which works because Rasterize finishes calling
  // it before it returns.
  const V2 basket[] = {V2(-0.74f, 0.48f), V2(0.86f, 0.48f), V2(0.6f, -0.3f), V2(-0.5f, -0.3f)};
  return Rasterize(size, [&](V2 p, float px, Paint& o) {
    o.Over(1.0f, Cover(Polygon(p, basket), px));
    o.Over(1.0f, Cover(Segment(p, V2(-0.95f, 0.78f), V2(-0.74f, 0.48f), 0.08f), px));
    o.Over(1.0f, Cover(Segment(p, V2(-0.5f, -0.3f), V2(-0.6f, -0.46f), 0.07f), px));
    o.Over(1.0f, Cover(Circle(p, V2(-0.42f, -0.66f), 0.17f), px));
    o.Over(1.0f, Cover(Circle(p, V2(0.5f, -0.66f), 0.17f), px));
    for (int i = 0; i < 3; ++i) {
      // Bars at x = -0.34, 0.06 and 0.46, each leaning 0.02 to the right at its lower end.
      const float x = -0.34f + 0.4f * static_cast<float>(i);
      o.Over(0.45f, Cover(Segment(p, V2(x, 0.36f), V2(x + 0.02f, -0.18f), 0.045f), px));
    }
  });
}

Image Shield(int size) {
  const V2 shield[] = {V2(0.0f, 0.92f), V2(0.78f, 0.62f), V2(0.7f, -0.1f), V2(0.0f, -0.94f), V2(-0.7f, -0.1f), V2(-0.78f, 0.62f)};
  return Rasterize(size, [&](V2 p, float px, Paint& o) {
    o.Over(1.0f, Cover(Polygon(p, shield), px));
    // Shrinks the tick by 1.6 as in Tick; the offset of -0.05 on the scaled point raises it by
    // about 0.03.
    o.Over(0.25f, Cover(CheckMark(p * 1.6f + V2(0.0f, -0.05f), 0.16f) / 1.6f, px));
  });
}

Image Grid(int size) {
  return Rasterize(size, [](V2 p, float px, Paint& o) {
    for (int i = 0; i < 4; ++i) {
      // i runs left to right, then down: 0 and 1 are the upper squares, 2 and 3 the lower ones.
      const V2 c((i % 2 == 0 ? -0.44f : 0.44f), (i < 2 ? 0.44f : -0.44f));
      o.Over(1.0f, Cover(Box(p, c, V2(0.36f), 0.1f), px));
    }
  });
}

Image Person(int size) {
  return Rasterize(size, [](V2 p, float px, Paint& o) {
    o.Over(1.0f, Cover(Circle(p, V2(0.0f, 0.38f), 0.36f), px));
    // The circle reaches from y = -0.08 down past the sprite's lower edge, so only its upper part
    // shows, as shoulders.
    const float body = std::max(Circle(p, V2(0.0f, -0.86f), 0.78f), p.y - -0.08f);
    o.Over(1.0f, Cover(body, px));
  });
}

Image Power(int size) {
  return Rasterize(size, [](V2 p, float px, Paint& o) {
    const float angle = std::atan2(p.x, p.y);  // 0 straight up
    // The second term is positive within 0.62 radians of straight up, so max opens a gap of about
    // 71 degrees in the ring for the bar.
    const float arc = std::max(Ring(p, V2(0.0f, -0.06f), 0.66f, 0.12f), 0.62f - std::abs(angle));
    o.Over(1.0f, Cover(arc, px));
    o.Over(1.0f, Cover(Segment(p, V2(0.0f, 0.82f), V2(0.0f, 0.1f), 0.12f), px));
  });
}

Image Music(int size) {
  return Rasterize(size, [](V2 p, float px, Paint& o) {
    const V2 a(-0.42f, -0.56f), b(0.5f, -0.4f);
    // Note heads, stems and beam are merged with min into one distance and painted once, which
    // avoids faint seams where they overlap.
    float d = std::min(Circle(p, a, 0.26f), Circle(p, b, 0.26f));
    d = std::min(d, Box(p, V2(-0.22f, 0.12f), V2(0.07f, 0.68f), 0.0f));
    d = std::min(d, Box(p, V2(0.7f, 0.28f), V2(0.07f, 0.68f), 0.0f));
    d = std::min(d, Segment(p, V2(-0.22f, 0.74f), V2(0.7f, 0.9f), 0.12f));
    o.Over(1.0f, Cover(d, px));
  });
}

Image Speaker(int size) {
  const V2 cone[] = {V2(-0.76f, 0.26f), V2(-0.4f, 0.26f), V2(0.06f, 0.7f), V2(0.06f, -0.7f), V2(-0.4f, -0.26f),
                     V2(-0.76f, -0.26f)};
  return Rasterize(size, [&](V2 p, float px, Paint& o) {
    o.Over(1.0f, Cover(Polygon(p, cone), px));
    for (float r : {0.42f, 0.72f}) {
      // Keeps the part of the ring within 0.8 radians, about 46 degrees, above and below the
      // rightward axis, measured from the ring's own centre.
      const float arc = std::max(Ring(p, V2(0.06f, 0.0f), r, 0.07f), std::abs(std::atan2(p.y, p.x - 0.06f)) - 0.8f);
      o.Over(1.0f, Cover(std::max(arc, 0.1f - p.x), px));
    }
  });
}

Image Diamond(int size) {
  const V2 gem[] = {V2(-0.52f, 0.58f), V2(0.52f, 0.58f), V2(0.9f, 0.16f), V2(0.0f, -0.9f), V2(-0.9f, 0.16f)};
  const V2 top[] = {V2(-0.52f, 0.58f), V2(0.52f, 0.58f), V2(0.9f, 0.16f), V2(-0.9f, 0.16f)};
  const V2 facet[] = {V2(-0.3f, 0.16f), V2(0.3f, 0.16f), V2(0.0f, -0.9f)};
  return Rasterize(size, [&](V2 p, float px, Paint& o) {
    // The full outline goes first, then the upper part and the middle facet over it; the facets
    // differ only in their grey.
    o.Over(0.78f, Cover(Polygon(p, gem), px));
    o.Over(1.0f, Cover(Polygon(p, top), px));
    o.Over(0.9f, Cover(Polygon(p, facet), px));
  });
}

// A joystick-free pair of arrows: the touch-button control choice.
Image ArrowsPair(int size) {
  const V2 left[] = {V2(-0.95f, 0.0f), V2(-0.2f, 0.62f), V2(-0.2f, -0.62f)};
  const V2 right[] = {V2(0.95f, 0.0f), V2(0.2f, 0.62f), V2(0.2f, -0.62f)};
  return Rasterize(size, [&](V2 p, float px, Paint& o) {
    o.Over(1.0f, Cover(Polygon(p, left), px));
    o.Over(1.0f, Cover(Polygon(p, right), px));
  });
}

// --- Avatars: a face on a coloured disc ---------------------------------------------------

struct AvatarLook {
  // Colours as 0xRRGGBB, read by Hex. The hat's colour also dyes the shirt, so it matters even for
  // a look without a hat.
  uint32_t background, skin, hair, hat;
  int hatKind;  // 0 straw hat, 1 cap, 2 bandana, 3 none (long hair), 4 beanie
  bool beard;
};

// Paints one face from the back forward: disc, shirt, neck, long hair, face, beard, features and
// headgear. The order is what hides the joins, so a new part belongs at its depth in this
// sequence.
Image Avatar(int size, const AvatarLook& look) {
  return Rasterize(size, [&](V2 p, float px, Paint& o) {
    const V3 bg = Hex(look.background), skin = Hex(look.skin), hair = Hex(look.hair), hat = Hex(look.hat);
    const float disc = Circle(p, V2(0.0f), 0.97f);
    o.Over(bg, Cover(disc, px));
    // Intersects a part with the disc, so the shirt does not spill out of the round background.
    const auto inDisc = [&](float d) { return std::max(d, disc); };
    // Shoulders (a shirt in the hat's colour) and the neck.
    o.Over(hat * 0.85f, Cover(inDisc(Circle(p, V2(0.0f, -1.45f), 0.95f)), px));
    o.Over(skin * 0.9f, Cover(inDisc(Box(p, V2(0.0f, -0.42f), V2(0.16f, 0.16f), 0.04f)), px));
    // Painted before the face, which then covers its middle and leaves hair at the sides and
    // below.
    if (look.hatKind == 3) o.Over(hair, Cover(Box(p, V2(0.0f, -0.02f), V2(0.52f, 0.46f), 0.3f), px));
    o.Over(skin, Cover(Circle(p, V2(0.0f, 0.08f), 0.42f), px));
    // Only the part below y = -0.02 stays; eyes and smile follow, so the mouth lies over the
    // beard.
    if (look.beard) o.Over(hair, Cover(std::max(Circle(p, V2(0.0f, -0.06f), 0.4f), p.y + 0.02f), px));
    // Eyes and smile.
    o.Over(0.12f, Cover(std::min(Circle(p, V2(-0.15f, 0.14f), 0.055f), Circle(p, V2(0.15f, 0.14f), 0.055f)), px));
    // Cuts the ring to what lies below y = -0.06, leaving a curve that bends upwards at its ends.
    const float smile = std::max(Ring(p, V2(0.0f, 0.02f), 0.2f, 0.03f), p.y - -0.06f);
    o.Over(V3(0.45f, 0.15f, 0.12f), Cover(smile, px));
    switch (look.hatKind) {
      case 0:  // straw hat: brim and crown
        o.Over(hat, Cover(Box(p, V2(0.0f, 0.42f), V2(0.76f, 0.07f), 0.06f), px));
        o.Over(hat, Cover(Box(p, V2(0.0f, 0.6f), V2(0.36f, 0.2f), 0.14f), px));
        o.Over(hat * 0.7f, Cover(Box(p, V2(0.0f, 0.46f), V2(0.36f, 0.04f), 0.0f), px));
        break;
      case 1:  // cap with a peak
        // 0.34 - p.y is negative above y = 0.34, so max keeps just the top of the circle. The
        // bandana, fringe and beanie are cut the same way.
        o.Over(hat, Cover(std::max(Circle(p, V2(0.0f, 0.3f), 0.44f), 0.34f - p.y), px));
        o.Over(hat * 0.75f, Cover(Box(p, V2(0.28f, 0.36f), V2(0.32f, 0.05f), 0.04f), px));
        break;
      case 2:  // bandana over hair
        // This hair reaches down to y = 0.02 and covers the eyes, so skin and eyes are painted
        // again before the cloth goes on.
        o.Over(hair, Cover(std::max(Circle(p, V2(0.0f, 0.12f), 0.46f), 0.02f - p.y), px));
        o.Over(skin, Cover(std::max(Circle(p, V2(0.0f, 0.06f), 0.4f), p.y - 0.3f), px));
        o.Over(0.12f, Cover(std::min(Circle(p, V2(-0.15f, 0.14f), 0.055f), Circle(p, V2(0.15f, 0.14f), 0.055f)), px));
        o.Over(hat, Cover(std::max(Circle(p, V2(0.0f, 0.2f), 0.45f), 0.32f - p.y), px));
        break;
      case 3:  // fringe
        o.Over(hair, Cover(std::max(Circle(p, V2(0.0f, 0.14f), 0.46f), 0.3f - p.y), px));
        break;
      default:  // beanie with a bobble
        o.Over(hat, Cover(std::max(Circle(p, V2(0.0f, 0.26f), 0.45f), 0.32f - p.y), px));
        o.Over(hat * 0.8f, Cover(Box(p, V2(0.0f, 0.34f), V2(0.45f, 0.06f), 0.03f), px));
        o.Over(V3(1.0f), Cover(Circle(p, V2(0.0f, 0.74f), 0.1f), px));
        break;
    }
  });
}

// The position is the digit in the sprite's name, so reordering changes which face a name gives.
constexpr AvatarLook kAvatars[] = {
    {0x81C784, 0xF1C27D, 0x6D4C41, 0xE0B050, 0, false},  // farmer in a straw hat
    {0x64B5F6, 0xE0AC69, 0xB71C1C, 0xC62828, 3, false},  // red-haired girl
    {0xFFB74D, 0xC68642, 0x9E9E9E, 0x2E7D32, 1, true},   // bearded farmer in a green cap
    {0xBA68C8, 0x8D5524, 0x212121, 0x1E88E5, 2, false},  // woman in a blue bandana
    {0x4DD0E1, 0xFFDBAC, 0x5D4037, 0xEF6C00, 4, false},  // boy in an orange beanie
};

}  // namespace

// Names must match exactly; an unknown one yields a default Image, which the caller has to expect.
Image MenuSpriteByName(std::string_view name, int size) {
  if (name == "tick") return Tick(size);
  if (name == "ring") return RingSprite(size);
  if (name == "tick_badge") return TickBadge(size);
  if (name == "frame") return Frame(size, false);
  if (name == "frame_glow") return Frame(size, true);
  if (name == "gear") return Gear(size);
  if (name == "gift") return Gift(size);
  if (name == "cart") return Cart(size);
  if (name == "shield") return Shield(size);
  if (name == "grid") return Grid(size);
  if (name == "person") return Person(size);
  if (name == "power") return Power(size);
  if (name == "music") return Music(size);
  if (name == "speaker") return Speaker(size);
  if (name == "diamond") return Diamond(size);
  if (name == "arrows") return ArrowsPair(size);
  // The prefix has seven characters, so a length of 8 makes name[7] valid and refuses avatar_12.
  if (name.starts_with("avatar_") && name.size() == 8) {
    const int i = name[7] - '0';
    // Characters before '0' give a negative i and later ones may pass the table's end; both fall
    // through to the empty image. avatar_4 is the last valid name.
    if (i >= 0 && i < static_cast<int>(std::size(kAvatars))) return Avatar(size, kAvatars[i]);
  }
  return Image{};
}

}  // namespace eng::gl::texgen
