#pragma once
// The noise the textures drawn in code are made from.
#include <cstdint>

#include <stb_perlin.h>

namespace eng::gl::noise {

// Tiling fractal noise in -1..1: each octave's lattice wraps at its own frequency.
inline float Fbm(float u, float v, int baseFrequency, int octaves, uint32_t seed) {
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

// Integer hash for per-pixel speckles, in 0..1.
inline float Hash(uint32_t x, uint32_t y, uint32_t seed) {
  uint32_t h = x * 374761393u + y * 668265263u + seed * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return static_cast<float>((h ^ (h >> 16)) & 0xFFFFu) / 65535.0f;
}

}  // namespace eng::gl::noise
