/*
 * Paints square RGBA images pixel by pixel: surface textures from noise, then sprites and decals
 * from signed distances. A painter first passes its size through CheckSize, fills a Blank image
 * and writes each pixel with Put; the distance shapes share this loop in Rasterize and supply only
 * a function for grey and coverage. SpriteByName is the entry by name, handing decal names to
 * DecalByName and names it does not know to MenuSpriteByName. The images depend only on the
 * arguments, as no state is kept between calls.
 */
#include "app/gl/procedural_textures.h"
#include "app/gl/sdf.h"
#include "app/gl/texture_noise.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <span>

#include <glm/common.hpp>
#include <glm/geometric.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/core/log.h"

namespace eng::gl::texgen {
namespace {

using noise::Fbm;
using noise::Hash;

// Returns the size to use, and callers must go on with that value: a request for 3000 logs a
// warning and gives 2048. The lower bound of 4 also keeps later divisions by size, size - 1 and
// size / 2 away from zero.
int CheckSize(int size, const char* what) {
  if (size >= 4 && size <= 2048) return size;
  const int used = std::clamp(size, 4, 2048);
  LogWarning(Cat("texgen: ", what, " size must be in 4..2048, got ", size, "; using ", used));
  return used;
}

Image Blank(int size) {
  Image img;
  img.width = img.height = size;
  // Starts as opaque white.
  img.rgba.assign(static_cast<std::size_t>(size) * static_cast<std::size_t>(size) * 4, 255);
  return img;
}

// Clamps first, so sums that leave 0..1 saturate instead of wrapping, then rounds: 0.5 becomes
// 128.
uint8_t Byte(float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

// Does no bounds check: x and y must lie within the image.
void Put(Image& img, int x, int y, float r, float g, float b, float a = 1.0f) {
  uint8_t* p = &img.rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(img.width) +
                          static_cast<std::size_t>(x)) * 4];
  p[0] = Byte(r);
  p[1] = Byte(g);
  p[2] = Byte(b);
  p[3] = Byte(a);
}

}  // namespace

Image GrassNoise(int size, uint32_t seed) {
  size = CheckSize(size, "grass");
  Image img = Blank(size);
  const float inv = 1.0f / static_cast<float>(size);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const float u = static_cast<float>(x) * inv, v = static_cast<float>(y) * inv;
      const float patches = Fbm(u, v, 4, 3, seed);
      // A shifted seed, so the fine layer does not repeat the pattern of the patches.
      const float fine = Fbm(u, v, 32, 2, seed + 7);
      // Taken from the pixel's own coordinates, so specks are single pixels at any size, unlike
      // the noise, which scales with the image.
      const float speck = Hash(static_cast<uint32_t>(x), static_cast<uint32_t>(y), seed);
      // The brightness may pass 1 once a light blade is added; Byte cuts it off there.
      float l = 0.9f + 0.07f * patches + 0.04f * fine;
      if (speck > 0.97f) l += 0.07f;       // light blades
      else if (speck < 0.03f) l -= 0.06f;  // dark roots
      // Drier patches lean yellow, lush ones lean blue-green.
      Put(img, x, y, l + 0.03f * patches, l, l - 0.05f * patches);
    }
  }
  return img;
}

Image Dirt(int size, uint32_t seed) {
  size = CheckSize(size, "dirt");
  Image img = Blank(size);
  const float inv = 1.0f / static_cast<float>(size);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const float u = static_cast<float>(x) * inv, v = static_cast<float>(y) * inv;
      const float n = Fbm(u, v, 8, 3, seed);
      const float pebble = Hash(static_cast<uint32_t>(x), static_cast<uint32_t>(y), seed);
      float l = 0.88f + 0.08f * n;
      if (pebble > 0.985f) l += 0.1f;
      else if (pebble < 0.02f) l -= 0.1f;
      // Slightly less green and still less blue give the grey a warm tone.
      Put(img, x, y, l, l * 0.98f, l * 0.96f);
    }
  }
  return img;
}

Image WoodPlanks(int size, int planks, uint32_t seed) {
  size = CheckSize(size, "wood");
  // Must follow CheckSize. At most size / 2 planks means a plank has two rows or more.
  planks = std::clamp(planks, 1, size / 2);
  Image img = Blank(size);
  const float inv = 1.0f / static_cast<float>(size);
  for (int y = 0; y < size; ++y) {
    // Integer division sorts rows into planks: with 64 rows and 4 planks, row 16 gives 16 * 4 / 64
    // = 1 and is row 0 of that plank.
    const int plank = y * planks / size;
    const int inPlank = y - plank * size / planks;
    // One hash for the whole plank, so boards differ in brightness but each keeps a single base
    // shade.
    const float shade = 0.86f + 0.1f * Hash(static_cast<uint32_t>(plank), 0, seed);
    for (int x = 0; x < size; ++x) {
      const float u = static_cast<float>(x) * inv, v = static_cast<float>(y) * inv;
      // The factor 4 on v squeezes the noise across the board, which stretches the grain along it;
      // the plank's number in the seed gives each board its own pattern.
      const float grain = Fbm(u, v * 4.0f, 4, 2, seed + static_cast<uint32_t>(plank));
      // The sine runs through 20 waves over the image's height, and the grain shifts its phase so
      // the lines waver instead of lying straight.
      float l = shade + 0.06f * grain + 0.04f * std::sin((v * 40.0f + grain * 3.0f) * 3.14159f);
      if (inPlank == 0) l *= 0.6f;  // gap between planks
      Put(img, x, y, l, l * 0.97f, l * 0.94f);
    }
  }
  return img;
}

Image Straw(int size, uint32_t seed) {
  size = CheckSize(size, "straw");
  Image img = Blank(size);
  const float inv = 1.0f / static_cast<float>(size);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const float u = static_cast<float>(x) * inv, v = static_cast<float>(y) * inv;
      // Long strands: noise stretched along U.
      const float strands = Fbm(u, v * 16.0f, 2, 3, seed);
      const float speck = Hash(static_cast<uint32_t>(x), static_cast<uint32_t>(y), seed);
      float l = 0.9f + 0.1f * strands;
      if (speck > 0.98f) l -= 0.12f;
      Put(img, x, y, l, l * 0.97f, l * 0.9f);
    }
  }
  return img;
}

Image Checker(int size, int cells, const glm::vec4& a, const glm::vec4& b) {
  size = CheckSize(size, "checker");
  // No more cells than pixels, so a cell is at least one pixel wide.
  cells = std::clamp(cells, 1, size);
  Image img = Blank(size);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      // Column and row numbers are added and their parity picks the colour. At size 8 with 4
      // cells, x = 3 falls in column 1 and y = 0 in row 0, so the sum is odd and gives b. An even
      // count of cells lets the image repeat without a seam.
      const bool first = ((x * cells / size) + (y * cells / size)) % 2 == 0;
      const glm::vec4& c = first ? a : b;
      Put(img, x, y, c.r, c.g, c.b, c.a);
    }
  }
  return img;
}

Image SoftShadow(int size) {
  size = CheckSize(size, "shadow");
  Image img = Blank(size);
  const float half = static_cast<float>(size) * 0.5f;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      // Distance from the centre in units of half the image, so r is 1 at the middle of each side
      // and the corners lie beyond it.
      const float dx = (static_cast<float>(x) + 0.5f - half) / half;
      const float dy = (static_cast<float>(y) + 0.5f - half) / half;
      const float r = std::sqrt(dx * dx + dy * dy);
      // Full up to r = 0.4, then down to 0 at r = 1; r = 0.7 gives 0.5.
      const float a = std::clamp((1.0f - r) / 0.6f, 0.0f, 1.0f);
      // The smoothstep curve flattens both ends of the fade, so no ring shows where it starts or
      // stops.
      Put(img, x, y, 0.0f, 0.0f, 0.0f, a * a * (3.0f - 2.0f * a));
    }
  }
  return img;
}

Image VerticalFade(int size) {
  size = CheckSize(size, "fade");
  Image img = Blank(size);
  for (int y = 0; y < size; ++y) {
    // Dividing by size - 1 makes the top row exactly 1 and the bottom row exactly 0. Squaring
    // makes the fade drop faster near the top: halfway down alpha is 0.25.
    const float t = 1.0f - static_cast<float>(y) / static_cast<float>(size - 1);
    for (int x = 0; x < size; ++x) Put(img, x, y, 1.0f, 1.0f, 1.0f, t * t);
  }
  return img;
}

}  // namespace eng::gl::texgen

// --- UI sprites ---------------------------------------------------------------------------
// Shapes are signed distances in sprite space (-1..1 across, y up, negative inside),
// so one evaluation per pixel gives an antialiased edge at any size.

namespace eng::gl::texgen {
namespace {

using V2 = glm::vec2;
using namespace sdf;

// Five tips and five notches in turn, starting straight up at pi / 2 and going counter-clockwise
// in steps of pi / 5, or 36 degrees. Even entries use outer and odd ones inner, so the order is
// ready for Polygon.
std::array<V2, 10> StarPoints(V2 centre, float outer, float inner) {
  std::array<V2, 10> pts{};
  for (int i = 0; i < 10; ++i) {
    const float a = 1.5707963f + static_cast<float>(i) * 0.6283185f;
    const float r = i % 2 == 0 ? outer : inner;
    pts[static_cast<std::size_t>(i)] = centre + r * V2(std::cos(a), std::sin(a));
  }
  return pts;
}

// `shade(p, pixel)` gives (grey, coverage) at sprite point p; `pixel` is one pixel in
// sprite units, for edge widths.
template <class F>
Image Rasterize(int size, const char* what, F shade) {
  // what only names the sprite in the size warning.
  size = CheckSize(size, what);
  Image img = Blank(size);
  const float pixel = 2.0f / static_cast<float>(size);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      // Pixel centres, with y flipped because row 0 is the top: at size 4 the first sample is
      // (-0.75, 0.75).
      const V2 p((static_cast<float>(x) + 0.5f) * pixel - 1.0f, 1.0f - (static_cast<float>(y) + 0.5f) * pixel);
      const V2 s = shade(p, pixel);
      Put(img, x, y, s.x, s.x, s.x, s.y);
    }
  }
  return img;
}

}  // namespace

Image SpriteCircle(int size) {
  return Rasterize(size, "circle", [](V2 p, float px) { return V2(1.0f, Cover(Circle(p, V2(0.0f), 0.96f), px)); });
}

Image SpriteStar(int size) {
  const auto pts = StarPoints(V2(0.0f, -0.06f), 0.98f, 0.42f);
  return Rasterize(size, "star", [&](V2 p, float px) {
    const float d = Polygon(p, pts);
    // A slightly darker rim gives the star an edge over a card of a similar colour.
    const float grey = 0.8f + 0.2f * std::clamp((-d - 0.06f) / px, 0.0f, 1.0f);
    return V2(grey, Cover(d, px));
  });
}

Image SpriteCoin(int size) {
  const auto pts = StarPoints(V2(0.0f, -0.03f), 0.46f, 0.2f);
  return Rasterize(size, "coin", [&](V2 p, float px) {
    const float r = glm::length(p);
    // A hard step between the outer band and the face; the darker groove painted next is centred
    // on the same radius and hides it.
    float grey = r > 0.78f ? 0.84f : 1.0f;
    // abs(r - 0.78) - 0.035 is negative in a ring 0.07 wide around that radius.
    grey = glm::mix(grey, 0.68f, Cover(std::abs(r - 0.78f) - 0.035f, px));
    grey = glm::mix(grey, 0.8f, Cover(Polygon(p, pts), px));
    return V2(grey, Cover(r - 0.96f, px));
  });
}

Image SpritePadlock(int size) {
  return Rasterize(size, "padlock", [](V2 p, float px) {
    const float body = Box(p, V2(0.0f, -0.32f), V2(0.74f, 0.56f), 0.16f);
    const V2 arcCentre(0.0f, 0.28f);
    // The first term is a ring of radius 0.4 and half-width 0.11; the second is positive below
    // arcCentre and cuts away its lower half.
    const float arc = std::max(std::abs(glm::length(p - arcCentre) - 0.4f) - 0.11f, arcCentre.y - p.y);
    // Short legs continue the half ring's ends at x = -0.4 and 0.4 down into the body. Without
    // them a slit would stay open between the arc, which stops at y = 0.28, and the body's top at
    // 0.24.
    const float legs = std::min(Box(p, V2(-0.4f, 0.25f), V2(0.11f, 0.05f), 0.0f), Box(p, V2(0.4f, 0.25f), V2(0.11f, 0.05f), 0.0f));
    const float shape = std::min(body, std::min(arc, legs));
    const float keyhole = std::min(Circle(p, V2(0.0f, -0.22f), 0.13f), Box(p, V2(0.0f, -0.42f), V2(0.055f, 0.16f), 0.0f));
    // The keyhole is a dark grey on the body rather than a hole: alpha comes from shape alone.
    return V2(glm::mix(1.0f, 0.25f, Cover(keyhole, px)), Cover(shape, px));
  });
}

Image SpritePlayVideo(int size) {
  const V2 tri[] = {V2(-0.26f, 0.4f), V2(-0.26f, -0.4f), V2(0.42f, 0.0f)};
  return Rasterize(size, "play_video", [&](V2 p, float px) {
    const float screen = Box(p, V2(0.0f), V2(0.94f, 0.74f), 0.24f);
    // The triangle too is only a darker grey; the screen decides the coverage.
    return V2(glm::mix(1.0f, 0.2f, Cover(Polygon(p, tri), px)), Cover(screen, px));
  });
}

Image SpriteArrow(int size) {
  const V2 arrow[] = {V2(0.0f, 0.96f),  V2(0.78f, 0.12f),  V2(0.3f, 0.12f), V2(0.3f, -0.92f),
                      V2(-0.3f, -0.92f), V2(-0.3f, 0.12f), V2(-0.78f, 0.12f)};
  return Rasterize(size, "arrow", [&](V2 p, float px) {
    const float d = Polygon(p, arrow);
    // The dark rim keeps a light arrow readable over sky and snow alike.
    const float grey = glm::mix(0.15f, 1.0f, std::clamp((-d - 0.09f) / px + 0.5f, 0.0f, 1.0f));
    return V2(grey, Cover(d, px));
  });
}

Image SpriteMarker(int size) {
  // A map pin: a round head tapering to a point at the bottom, a dark dot inside.
  const V2 tail[] = {V2(-0.5f, 0.05f), V2(0.5f, 0.05f), V2(0.0f, -0.96f)};
  return Rasterize(size, "marker", [&](V2 p, float px) {
    const float pin = std::min(Circle(p, V2(0.0f, 0.34f), 0.6f), Polygon(p, tail));
    const float rim = glm::mix(0.15f, 1.0f, std::clamp((-pin - 0.08f) / px + 0.5f, 0.0f, 1.0f));
    // Mixed after the rim, so the dot replaces whatever grey is beneath it.
    const float grey = glm::mix(rim, 0.2f, Cover(Circle(p, V2(0.0f, 0.34f), 0.24f), px));
    return V2(grey, Cover(pin, px));
  });
}

Image SpriteHand(int size) {
  // A pointing hand, index finger straight up: the finger, a rounded fist with
  // the curled fingers' creases, the thumb along its side and a cuff below; white
  // with a dark rim so it reads over any button colour.
  return Rasterize(size, "hand", [](V2 p, float px) {
    const float finger = Box(p, V2(-0.12f, 0.36f), V2(0.16f, 0.5f), 0.16f);
    const float fist = Box(p, V2(0.06f, -0.28f), V2(0.42f, 0.36f), 0.24f);
    const float thumb = Box(p, V2(-0.42f, -0.14f), V2(0.14f, 0.24f), 0.14f);
    const float cuff = Box(p, V2(0.06f, -0.78f), V2(0.34f, 0.12f), 0.05f);
    const float shape = std::min(std::min(finger, fist), std::min(thumb, cuff));
    // Larger than any distance in the sprite, so the first crease replaces it.
    float crease = 1e9f;
    for (float y : {-0.1f, -0.32f}) crease = std::min(crease, Box(p, V2(0.24f, y), V2(0.2f, 0.014f), 0.0f));
    float grey = glm::mix(0.18f, 1.0f, std::clamp((-shape - 0.07f) / px + 0.5f, 0.0f, 1.0f));
    grey = glm::mix(grey, 0.45f, Cover(crease, px));
    grey = glm::mix(grey, 0.62f, Cover(std::max(cuff, -(shape + 0.07f)), px));
    return V2(grey, Cover(shape, px));
  });
}

Image SpriteBulb(int size) {
  // A light bulb for hints: round glass over a screw base.
  return Rasterize(size, "bulb", [](V2 p, float px) {
    // The box is the bulb's neck. It reaches from y = -0.1 to -0.54 and so overlaps both the round
    // glass and the base, which keeps the outline in one piece.
    const float glass = std::min(Circle(p, V2(0.0f, 0.22f), 0.62f), Box(p, V2(0.0f, -0.32f), V2(0.3f, 0.22f), 0.08f));
    const float base = Box(p, V2(0.0f, -0.7f), V2(0.26f, 0.2f), 0.08f);
    const float shape = std::min(glass, base);
    float grey = glm::mix(1.0f, 0.55f, Cover(base, px));
    // A thin dark line across the middle of the base, mixed in after the base's own grey.
    grey = glm::mix(grey, 0.4f, Cover(Box(p, V2(0.0f, -0.7f), V2(0.27f, 0.02f), 0.0f), px));
    return V2(grey, Cover(shape, px));
  });
}

Image SpriteSteeringWheel(int size) {
  return Rasterize(size, "steering_wheel", [](V2 p, float px) {
    // Layers painted back to front: (grey, opacity) over what is there.
    float grey = 0.0f, alpha = 0.0f;
    // Blends a layer over the ones before it, with grey kept straight rather than multiplied by
    // alpha. The test avoids dividing by zero where nothing has been painted.
    auto over = [&](float g, float a) {
      const float out = a + alpha * (1.0f - a);
      if (out > 0.0f) grey = (g * a + grey * alpha * (1.0f - a)) / out;
      alpha = out;
    };
    const float r = glm::length(p);
    // A see-through dark disc behind everything; the 0.45 is its opacity, so what lies under the
    // sprite shows between the spokes.
    over(0.12f, 0.45f * Cover(r - 0.8f, px));
    // One bar across the full width and one from the centre down make three spokes.
    const float spokes = std::min(Box(p, V2(0.0f), V2(0.8f, 0.075f), 0.03f), Box(p, V2(0.0f, -0.4f), V2(0.075f, 0.4f), 0.03f));
    over(0.3f, Cover(spokes, px));
    over(0.36f, Cover(r - 0.22f, px));
    // Covers r from 0.74 to 0.96. Painted after the spokes, it hides their outer ends.
    const float rim = std::abs(r - 0.85f) - 0.11f;
    over(0.22f, Cover(rim, px));
    // The mark at the top shows how far the wheel is turned.
    const float mark = std::max(rim, std::abs(std::atan2(p.x, p.y)) * r - 0.09f);
    over(0.92f, Cover(mark, px));
    return V2(grey, alpha);
  });
}

Image SpriteRing(int size) {
  return Rasterize(size, "ring", [](V2 p, float px) {
    const float r = glm::length(p);
    // Covers r from 0.54 to 0.94.
    const float ring = std::abs(r - 0.74f) - 0.2f;
    // Dark edges keep the knob visible over white and black alike.
    const float grey = glm::mix(0.15f, 1.0f, std::clamp((-ring - 0.07f) / px + 0.5f, 0.0f, 1.0f));
    return V2(grey, Cover(ring, px));
  });
}

Image HueStrip(int size) {
  size = CheckSize(size, "hue_strip");
  Image img = Blank(size);
  // Six hues in order, blended in between; the modulo below leads the last one back to red. The
  // second is a yellow with a little less than full green, so the strip differs from a plain HSV
  // one there.
  const glm::vec3 anchors[6] = {{1.0f, 0.0f, 0.0f}, {1.0f, 235.0f / 255.0f, 4.0f / 255.0f}, {0.0f, 1.0f, 0.0f},
                                {0.0f, 1.0f, 1.0f}, {0.0f, 0.0f, 1.0f},                    {1.0f, 0.0f, 1.0f}};
  for (int y = 0; y < size; ++y) {
    // Row 0 is the top: hue 6 (red again); the bottom row is hue 0.
    const float h = 6.0f * (1.0f - (static_cast<float>(y) + 0.5f) / static_cast<float>(size));
    // The whole part of h picks the anchor and the rest the blend. At size 64, row 31 has h =
    // 3.047: anchor 3, cyan, moved about 5 percent towards blue.
    const int i = std::clamp(static_cast<int>(h), 0, 5);
    const glm::vec3 c = glm::mix(anchors[i], anchors[(i + 1) % 6], std::clamp(h - static_cast<float>(i), 0.0f, 1.0f));
    for (int x = 0; x < size; ++x) Put(img, x, y, c.r, c.g, c.b);
  }
  return img;
}

Image FadeWhite(int size) {
  size = CheckSize(size, "fade_white");
  Image img = Blank(size);
  for (int y = 0; y < size; ++y) {
    // Opacity falls from left to right. Taken at pixel centres, it does not quite reach 1 or 0: at
    // size 4 it runs 0.875, 0.625, 0.375, 0.125.
    for (int x = 0; x < size; ++x) Put(img, x, y, 1.0f, 1.0f, 1.0f, 1.0f - (static_cast<float>(x) + 0.5f) / static_cast<float>(size));
  }
  return img;
}

Image FadeBlack(int size) {
  size = CheckSize(size, "fade_black");
  Image img = Blank(size);
  for (int y = 0; y < size; ++y) {
    // Opacity grows from top to bottom, also taken at pixel centres.
    for (int x = 0; x < size; ++x) Put(img, x, y, 0.0f, 0.0f, 0.0f, (static_cast<float>(y) + 0.5f) / static_cast<float>(size));
  }
  return img;
}

// --- Decals -------------------------------------------------------------------------------

Image DecalStar(int size) {
  const auto pts = StarPoints(V2(0.0f, -0.05f), 0.92f, 0.4f);
  // The colour is white throughout; the shape is held in alpha alone.
  return Rasterize(size, "decal_star", [&](V2 p, float px) { return V2(1.0f, Cover(Polygon(p, pts), px)); });
}

Image DecalFlames(int size) {
  const V2 flames[] = {V2(-0.92f, -0.72f), V2(-0.9f, 0.05f),  V2(-0.66f, -0.28f), V2(-0.48f, 0.62f),
                       V2(-0.26f, -0.12f), V2(-0.02f, 0.94f), V2(0.2f, -0.02f),   V2(0.44f, 0.66f),
                       V2(0.58f, -0.18f),  V2(0.86f, 0.32f),  V2(0.92f, -0.72f),  V2(0.6f, -0.92f),
                       V2(-0.6f, -0.92f)};
  return Rasterize(size, "decal_flames", [&](V2 p, float px) {
    // An inner tongue half see-through draws the flames' core.
    const V2 core[] = {V2(-0.4f, -0.7f), V2(-0.2f, 0.1f), V2(-0.02f, -0.3f), V2(0.02f, 0.5f), V2(0.2f, -0.3f),
                       V2(0.36f, 0.14f), V2(0.44f, -0.7f)};
    // Inside the core alpha falls to 0.55 while the colour stays white, so the surface below shows
    // through.
    return V2(1.0f, Cover(Polygon(p, flames), px) * (1.0f - 0.45f * Cover(Polygon(p, core), px)));
  });
}

Image DecalStripes(int size) {
  return Rasterize(size, "decal_stripes", [](V2 p, float px) {
    // The stripes reach to y = -1.2 and 1.2, past the sprite's edges, so their ends are not
    // visible.
    const float wide = std::min(Box(p, V2(-0.3f, 0.0f), V2(0.16f, 1.2f), 0.0f), Box(p, V2(0.3f, 0.0f), V2(0.16f, 1.2f), 0.0f));
    const float thin = std::min(Box(p, V2(-0.66f, 0.0f), V2(0.05f, 1.2f), 0.0f), Box(p, V2(0.66f, 0.0f), V2(0.05f, 1.2f), 0.0f));
    return V2(1.0f, Cover(std::min(wide, thin), px));
  });
}

Image DecalLightning(int size) {
  const V2 bolt[] = {V2(0.2f, 0.96f), V2(-0.56f, -0.06f), V2(-0.06f, -0.06f), V2(-0.28f, -0.96f),
                     V2(0.58f, 0.14f), V2(0.06f, 0.14f)};
  return Rasterize(size, "decal_lightning", [&](V2 p, float px) { return V2(1.0f, Cover(Polygon(p, bolt), px)); });
}

Image DecalLeaf(int size) {
  return Rasterize(size, "decal_leaf", [](V2 p, float px) {
    // A leaf from two circles' overlap, tilted; its vein is left clear.
    const float c = 0.7071f;
    // Turns the sample point 45 degrees counter-clockwise, so the leaf, which is laid out along
    // q.x, runs from the upper left to the lower right.
    const V2 q(c * p.x - c * p.y, c * p.x + c * p.y);
    // max keeps only what both circles share: a lens 0.58 thick to each side of its long axis,
    // pointed at both ends.
    const float leaf = std::max(Circle(q, V2(0.0f, -0.62f), 1.2f), Circle(q, V2(0.0f, 0.62f), 1.2f));
    // A strip along the long axis, 0.035 to each side, ending at 0.75 so that it stops short of
    // the tips. Negating it in the next step cuts it out of the leaf.
    const float vein = std::max(std::abs(q.y) - 0.035f, std::abs(q.x) - 0.75f);
    return V2(1.0f, Cover(std::max(leaf, -vein), px));
  });
}

Image DecalRoundel(int size) {
  return Rasterize(size, "decal_roundel", [](V2 p, float px) {
    const float r = glm::length(p);
    // A ring from r = 0.64 to 0.92 and a disc up to 0.36, with a clear gap between them.
    const float rings = std::min(std::abs(r - 0.78f) - 0.14f, r - 0.36f);
    return V2(1.0f, Cover(rings, px));
  });
}

// A decal needs its line here to be reachable by name; an unknown name gives a default Image.
Image DecalByName(std::string_view name, int size) {
  if (name == "decal_star") return DecalStar(size);
  if (name == "decal_flames") return DecalFlames(size);
  if (name == "decal_stripes") return DecalStripes(size);
  if (name == "decal_lightning") return DecalLightning(size);
  if (name == "decal_leaf") return DecalLeaf(size);
  if (name == "decal_roundel") return DecalRoundel(size);
  return Image{};
}

// The order decides: a name listed here wins over the same name in MenuSpriteByName, and anything
// starting with decal_ ends in DecalByName even when it is unknown there.
Image SpriteByName(std::string_view name, int size) {
  if (name == "steering_wheel") return SpriteSteeringWheel(size);
  if (name == "ring") return SpriteRing(size);
  if (name == "hue_strip") return HueStrip(size);
  if (name == "fade_white") return FadeWhite(size);
  if (name == "fade_black") return FadeBlack(size);
  if (name.starts_with("decal_")) return DecalByName(name, size);
  if (name == "circle") return SpriteCircle(size);
  if (name == "star") return SpriteStar(size);
  if (name == "coin") return SpriteCoin(size);
  if (name == "padlock") return SpritePadlock(size);
  if (name == "play_video") return SpritePlayVideo(size);
  if (name == "arrow") return SpriteArrow(size);
  if (name == "marker") return SpriteMarker(size);
  if (name == "hand") return SpriteHand(size);
  if (name == "bulb") return SpriteBulb(size);
  return MenuSpriteByName(name, size);
}

}  // namespace eng::gl::texgen
