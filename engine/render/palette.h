/*
 * Turns packed hex colours into glm vectors at compile time and gives them names for meshes and
 * UI. Each constant goes through the three-channel conversion, which only divides by 255, so the
 * values stay in sRGB and code that computes in linear space has to convert them itself. The
 * constants are inline, so a program that includes the header in several source files still has
 * one object per name.
 */
#pragma once
// The game's colours (sRGB, as the art direction lists them) for meshes and UI.
#include <cstdint>

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

namespace eng {

// Red sits in bits 16 to 23, green in 8 to 15 and blue in 0 to 7; the masks drop whatever lies
// above, so a leading alpha byte has no effect. 0x7CB342 splits into 124, 179 and 66 and gives
// about (0.486, 0.702, 0.259).
constexpr glm::vec3 ColorFromHex(uint32_t rgb) {
  return glm::vec3(static_cast<float>((rgb >> 16) & 0xFFu) / 255.0f,
                   static_cast<float>((rgb >> 8) & 0xFFu) / 255.0f,
                   static_cast<float>(rgb & 0xFFu) / 255.0f);
}

// Alpha is a fraction, not a byte: it is neither divided by 255 nor clamped.
constexpr glm::vec4 ColorFromHex(uint32_t rgb, float alpha) {
  return glm::vec4(ColorFromHex(rgb), alpha);
}

namespace palette {

// World, forest weather.
inline constexpr glm::vec3 kGrass = ColorFromHex(0x7CB342);
inline constexpr glm::vec3 kFieldCrop = ColorFromHex(0x9CCC65);
inline constexpr glm::vec3 kFieldSoil = ColorFromHex(0xC5A15A);
inline constexpr glm::vec3 kDirtRoad = ColorFromHex(0xA1887F);
inline constexpr glm::vec3 kMud = ColorFromHex(0x8D6E63);
inline constexpr glm::vec3 kWater = ColorFromHex(0x4FC3F7);
inline constexpr glm::vec3 kLeaves = ColorFromHex(0x388E3C);
inline constexpr glm::vec3 kLeavesDark = ColorFromHex(0x2E7D32);
inline constexpr glm::vec3 kTrunk = ColorFromHex(0x6D4C41);
inline constexpr glm::vec3 kRock = ColorFromHex(0x9E9E9E);
inline constexpr glm::vec3 kWood = ColorFromHex(0x8D5524);
inline constexpr glm::vec3 kBarnRed = ColorFromHex(0xC62828);
inline constexpr glm::vec3 kBarnRoof = ColorFromHex(0x7B1E1E);
inline constexpr glm::vec3 kTrim = ColorFromHex(0xF5F5F5);
inline constexpr glm::vec3 kStraw = ColorFromHex(0xE8C468);
inline constexpr glm::vec3 kStrawDark = ColorFromHex(0xCFA447);
inline constexpr glm::vec3 kCactus = ColorFromHex(0x689F38);
inline constexpr glm::vec3 kSky = ColorFromHex(0x87CEEB);

// Snow and desert weather.
inline constexpr glm::vec3 kSnowGround = ColorFromHex(0xECEFF1);
inline constexpr glm::vec3 kSnowSky = ColorFromHex(0xCFD8DC);
inline constexpr glm::vec3 kSnowLeaves = ColorFromHex(0xB0BEC5);
inline constexpr glm::vec3 kDesertGround = ColorFromHex(0xE0C084);
inline constexpr glm::vec3 kDesertRoad = ColorFromHex(0xC8A165);
inline constexpr glm::vec3 kDesertSky = ColorFromHex(0xF5D6A0);

// Vehicles and pickups.
inline constexpr glm::vec3 kTractorBody = ColorFromHex(0x2E7D32);
inline constexpr glm::vec3 kCabGlass = ColorFromHex(0x263238);
inline constexpr glm::vec3 kTyre = ColorFromHex(0x212121);
inline constexpr glm::vec3 kRimYellow = ColorFromHex(0xFBC02D);
inline constexpr glm::vec3 kTrolley = ColorFromHex(0xEF6C00);
inline constexpr glm::vec3 kCoinGold = ColorFromHex(0xFFD54F);
inline constexpr glm::vec3 kCoinRim = ColorFromHex(0xFFB300);
inline constexpr glm::vec3 kRingBlue = ColorFromHex(0x29B6F6);

// UI.
inline constexpr glm::vec3 kButtonPrimary = ColorFromHex(0x43A047);
inline constexpr glm::vec3 kButtonSecondary = ColorFromHex(0x1E88E5);
inline constexpr glm::vec3 kButtonDanger = ColorFromHex(0xE53935);
inline constexpr glm::vec3 kButtonLocked = ColorFromHex(0x9E9E9E);

}  // namespace palette
}  // namespace eng
