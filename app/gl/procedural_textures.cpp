#include "app/gl/procedural_textures.h"

#include <algorithm>
#include <cmath>

#include <stb_perlin.h>

#include "engine/core/log.h"

namespace eng::gl::texgen {
namespace {

int CheckSize(int size, const char* what) {
  if (size >= 4 && size <= 2048) return size;
  const int used = std::clamp(size, 4, 2048);
  LogWarning(Cat("texgen: ", what, " size must be in 4..2048, got ", size, "; using ", used));
  return used;
}

Image Blank(int size) {
  Image img;
  img.width = img.height = size;
  img.rgba.assign(static_cast<std::size_t>(size) * static_cast<std::size_t>(size) * 4, 255);
  return img;
}

uint8_t Byte(float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

void Put(Image& img, int x, int y, float r, float g, float b, float a = 1.0f) {
  uint8_t* p = &img.rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(img.width) +
                          static_cast<std::size_t>(x)) * 4];
  p[0] = Byte(r);
  p[1] = Byte(g);
  p[2] = Byte(b);
  p[3] = Byte(a);
}

// Tiling fractal noise in -1..1: each octave's lattice wraps at its own frequency.
float Fbm(float u, float v, int baseFrequency, int octaves, uint32_t seed) {
  float sum = 0.0f, amplitude = 1.0f, norm = 0.0f;
  int f = baseFrequency;
  const float z = static_cast<float>(seed % 97) * 1.37f;
  for (int o = 0; o < octaves && f <= 256; ++o, f *= 2) {
    sum += amplitude * stb_perlin_noise3(u * static_cast<float>(f), v * static_cast<float>(f), z, f, f, 0);
    norm += amplitude;
    amplitude *= 0.5f;
  }
  return norm > 0.0f ? sum / norm : 0.0f;
}

// Integer hash for per-pixel speckles.
float Hash(uint32_t x, uint32_t y, uint32_t seed) {
  uint32_t h = x * 374761393u + y * 668265263u + seed * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return static_cast<float>((h ^ (h >> 16)) & 0xFFFFu) / 65535.0f;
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
      const float fine = Fbm(u, v, 32, 2, seed + 7);
      const float speck = Hash(static_cast<uint32_t>(x), static_cast<uint32_t>(y), seed);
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
      Put(img, x, y, l, l * 0.98f, l * 0.96f);
    }
  }
  return img;
}

Image WoodPlanks(int size, int planks, uint32_t seed) {
  size = CheckSize(size, "wood");
  planks = std::clamp(planks, 1, size / 2);
  Image img = Blank(size);
  const float inv = 1.0f / static_cast<float>(size);
  for (int y = 0; y < size; ++y) {
    const int plank = y * planks / size;
    const int inPlank = y - plank * size / planks;
    const float shade = 0.86f + 0.1f * Hash(static_cast<uint32_t>(plank), 0, seed);
    for (int x = 0; x < size; ++x) {
      const float u = static_cast<float>(x) * inv, v = static_cast<float>(y) * inv;
      const float grain = Fbm(u, v * 4.0f, 4, 2, seed + static_cast<uint32_t>(plank));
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
  cells = std::clamp(cells, 1, size);
  Image img = Blank(size);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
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
      const float dx = (static_cast<float>(x) + 0.5f - half) / half;
      const float dy = (static_cast<float>(y) + 0.5f - half) / half;
      const float r = std::sqrt(dx * dx + dy * dy);
      const float a = std::clamp((1.0f - r) / 0.6f, 0.0f, 1.0f);
      Put(img, x, y, 0.0f, 0.0f, 0.0f, a * a * (3.0f - 2.0f * a));
    }
  }
  return img;
}

Image VerticalFade(int size) {
  size = CheckSize(size, "fade");
  Image img = Blank(size);
  for (int y = 0; y < size; ++y) {
    const float t = 1.0f - static_cast<float>(y) / static_cast<float>(size - 1);
    for (int x = 0; x < size; ++x) Put(img, x, y, 1.0f, 1.0f, 1.0f, t * t);
  }
  return img;
}

}  // namespace eng::gl::texgen
