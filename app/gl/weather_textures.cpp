/*
 * Paints small square textures one pixel at a time from noise. Paint makes the image and calls a
 * shading function for each pixel, giving it whole coordinates for Hash speckles and 0..1
 * coordinates for Fbm, whose wrapping lattice lets opposite edges meet. The same size and seed
 * give the same picture.
 */
#include "app/gl/weather_textures.h"
#include "app/gl/texture_noise.h"

#include <algorithm>
#include <cmath>

namespace eng::gl::texgen {
namespace {

using noise::Fbm;
using noise::Hash;

Image Blank(int size) {
  // Sizes outside 4..2048 are clamped, so the result may differ from the size asked for; Paint
  // therefore reads the image's width.
  size = std::clamp(size, 4, 2048);
  Image img;
  img.width = img.height = size;
  img.rgba.assign(static_cast<std::size_t>(size) * static_cast<std::size_t>(size) * 4, 255);
  return img;
}

// Shades may overshoot, as a bright sand grain can pass 1, so they are clamped before rounding to
// the nearest byte.
uint8_t Byte(float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

void Put(Image& img, int x, int y, float r, float g, float b) {
  uint8_t* p = &img.rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(img.width) + static_cast<std::size_t>(x)) * 4];
  p[0] = Byte(r);
  p[1] = Byte(g);
  p[2] = Byte(b);
  p[3] = 255;
}

template <class Shade>
Image Paint(int size, Shade shade) {
  Image img = Blank(size);
  const float inv = 1.0f / static_cast<float>(img.width);
  for (int y = 0; y < img.height; ++y) {
    for (int x = 0; x < img.width; ++x) {
      float r, g, b;
      shade(x, y, static_cast<float>(x) * inv, static_cast<float>(y) * inv, r, g, b);
      Put(img, x, y, r, g, b);
    }
  }
  return img;
}

}  // namespace

Image Snow(int size, uint32_t seed) {
  return Paint(size, [seed](int x, int y, float u, float v, float& r, float& g, float& b) {
    // Soft drifts in blue-grey shade, and the odd glint.
    const float drift = Fbm(u, v, 4, 3, seed);
    const float glint = Hash(static_cast<uint32_t>(x), static_cast<uint32_t>(y), seed);
    float l = 0.95f + 0.04f * drift;
    if (glint > 0.985f) l = 1.0f;
    // Only hollows, where drift is negative, turn blue: drift -0.5 gives red 0.92, green 0.925 and
    // blue 0.93.
    r = l - 0.02f * std::max(0.0f, -drift);
    g = l - 0.01f * std::max(0.0f, -drift);
    b = l;
  });
}

Image Sand(int size, uint32_t seed) {
  return Paint(size, [seed](int x, int y, float u, float v, float& r, float& g, float& b) {
    // Wind ripples across the dunes, bent by a slow noise, and grains.
    const float bend = Fbm(u, v, 2, 2, seed);
    // Twelve whole waves fit from top to bottom, so the ripples join when the texture repeats.
    const float ripple = std::sin((v * 12.0f + bend * 1.5f) * 6.2831853f);
    const float grain = Hash(static_cast<uint32_t>(x), static_cast<uint32_t>(y), seed);
    float l = 0.92f + 0.035f * ripple + 0.03f * Fbm(u, v, 8, 2, seed + 3);
    // About two pixels in a hundred are lightened and as many darkened.
    if (grain > 0.98f) l += 0.05f;
    else if (grain < 0.02f) l -= 0.05f;
    r = l + 0.02f;
    g = l;
    b = l - 0.03f;
  });
}

Image Foliage(uint32_t rgb, float frost, int size, uint32_t seed) {
  const float cr = static_cast<float>((rgb >> 16) & 0xFFu) / 255.0f;
  const float cg = static_cast<float>((rgb >> 8) & 0xFFu) / 255.0f;
  const float cb = static_cast<float>(rgb & 0xFFu) / 255.0f;
  return Paint(size, [=](int x, int y, float u, float v, float& r, float& g, float& b) {
    const float clumps = Fbm(u, v, 4, 3, seed);
    const float speck = Hash(static_cast<uint32_t>(x), static_cast<uint32_t>(y), seed);
    const float l = 1.0f + 0.12f * clumps;
    // Half of `frost` is the share of pixels whitened: 0.5 touches about a quarter, and 0 none,
    // since Hash is never negative. A touched channel of 0.5 becomes 0.8.
    const float white = speck < frost * 0.5f ? 0.6f : 0.0f;
    r = cr * l + (1.0f - cr * l) * white;
    g = cg * l + (1.0f - cg * l) * white;
    b = cb * l + (1.0f - cb * l) * white;
  });
}

Image WeatherTextureByName(std::string_view name) {
  if (name == "snow") return Snow();
  if (name == "sand") return Sand();
  if (name == "leaves_forest") return Foliage(0x388E3C, 0.0f);
  if (name == "leaves_snow") return Foliage(0xB0BEC5, 0.5f);
  if (name == "leaves_desert") return Foliage(0xA1A35A, 0.0f);
  // Bushes take another seed than leaves, so their clumps fall differently.
  if (name == "bush_forest") return Foliage(0x43A047, 0.0f, 64, 9);
  if (name == "bush_snow") return Foliage(0xCFD8DC, 0.5f, 64, 9);
  if (name == "bush_desert") return Foliage(0xB5A86A, 0.0f, 64, 9);
  return {};
}

}  // namespace eng::gl::texgen
