#pragma once
// Procedural RGBA images for the world: no asset files. Most are near-white detail
// maps meant to be multiplied by a palette colour (the draw colour or vertex tint),
// and all of them tile.
#include <cstdint>
#include <string_view>
#include <vector>

#include <glm/vec4.hpp>

namespace eng::gl {

struct Image {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;  // row 0 first; it becomes v = 0 once uploaded
};

namespace texgen {

Image GrassNoise(int size = 128, uint32_t seed = 1);
Image Dirt(int size = 128, uint32_t seed = 2);
// Planks run along U.
Image WoodPlanks(int size = 128, int planks = 4, uint32_t seed = 3);
Image Straw(int size = 128, uint32_t seed = 4);
Image Checker(int size = 64, int cells = 8, const glm::vec4& a = glm::vec4(1.0f),
              const glm::vec4& b = glm::vec4(0.8f, 0.8f, 0.8f, 1.0f));
// Black with alpha fading out from the centre: blob shadows under vehicles and props.
Image SoftShadow(int size = 64);
// White, opaque at v = 0 (the bottom of a Tube) fading to clear at v = 1: glow columns.
Image VerticalFade(int size = 64);

// UI sprites: white shapes on a clear background (antialiased), tinted by the image
// colour that draws them; darker greys mark details that must survive the tint.
// Row 0 is the top of the sprite. They do not tile.
Image SpriteCircle(int size = 128);
Image SpriteStar(int size = 128);          // five points, one straight up
Image SpriteCoin(int size = 128);          // a rimmed disc with a star embossed in it
Image SpritePadlock(int size = 128);       // shackle and body, dark keyhole
Image SpritePlayVideo(int size = 128);     // a rounded screen with a dark play triangle
Image SpriteArrow(int size = 128);         // pointing up, with a dark rim
Image SpriteMarker(int size = 128);        // a map pin, point at the bottom centre
Image SpriteHand(int size = 128);          // a hand pointing up with its index finger
Image SpriteBulb(int size = 128);          // a light bulb (hints)
// A steering wheel in its own greys (dark rim, light mark at the top, faint centre),
// upright: turn it as the wheel turns.
Image SpriteSteeringWheel(int size = 128);
Image SpriteRing(int size = 128);          // a knob: a white ring with dark edges
// Colour picker layers. The hue strip runs from red at the bottom through yellow,
// green, cyan, blue and magenta to red at the top; fade_white is white fading to
// clear from left to right; fade_black is black fading in from clear at the top.
Image HueStrip(int size = 128);
Image FadeWhite(int size = 128);
Image FadeBlack(int size = 128);

// Decals for the vehicles' paint: white shapes on clear, tinted by the decal colour.
// Names "decal_star", "decal_flames", "decal_stripes", "decal_lightning",
// "decal_leaf", "decal_roundel"; an empty image for any other name.
Image DecalByName(std::string_view name, int size = 256);

// The sprite of that UI name ("circle", "padlock", "play_video", "coin", "star",
// "arrow", "marker", "hand", "bulb", "steering_wheel", "ring", "hue_strip",
// "fade_white", "fade_black", every decal name, or one of the menu's); an empty
// image for any other name.
Image SpriteByName(std::string_view name, int size = 128);
// The menu's sprites (menu_sprites.cpp): badges "tick", "ring", "tick_badge",
// rims "frame" and "frame_glow", icons "gear", "gift", "cart", "shield", "grid",
// "person", "power", "music", "speaker", "diamond", "arrows", and the full-colour
// avatars "avatar_0" to "avatar_4"; an empty image for any other name.
Image MenuSpriteByName(std::string_view name, int size = 128);

}  // namespace texgen
}  // namespace eng::gl
