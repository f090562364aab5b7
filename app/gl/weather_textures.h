#pragma once
// Procedural textures of the weathers: snow and sand detail maps (near white,
// multiplied by the ground material's colour) and the open world's foliage,
// in the leaves' own colours (their meshes are white), one per weather.
#include <cstdint>
#include <string_view>

#include "app/gl/procedural_textures.h"

namespace eng::gl::texgen {

Image Snow(int size = 128, uint32_t seed = 5);
Image Sand(int size = 128, uint32_t seed = 6);
// Leaves of `rgb` (0xRRGGBB) with lighter and darker clumps; `frost` (0..1)
// dusts them with white.
Image Foliage(uint32_t rgb, float frost, int size = 64, uint32_t seed = 8);

// "snow", "sand", "leaves_forest", "leaves_snow", "leaves_desert",
// "bush_forest", "bush_snow", "bush_desert"; an empty image for other names.
Image WeatherTextureByName(std::string_view name);

}  // namespace eng::gl::texgen
