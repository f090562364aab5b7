/*
 * Checks procedurally made images by reading their RGBA bytes, without creating a GL context.
 * Factories held in a case table feed two parameterized suites: the whole table is tested for size
 * and repeatability, and the entries marked as tiling are also tested across their wrap. Sprites
 * get their own table of points that must be opaque or clear, while plain tests cover tinting,
 * decals, the picker layers and size clamping. The pixel checks go through one channel reader,
 * with y = 0 as the top row. The last test changes the shared log settings and must put the stderr
 * level back for the tests that follow.
 */
#include "app/gl/procedural_textures.h"

#include <cstdlib>
#include <functional>
#include <string>
#include <tuple>
#include <utility>

#include <gtest/gtest.h>

#include "engine/core/log.h"

namespace eng::gl::texgen {
namespace {

struct TextureCase {
  const char* name;
  std::function<Image()> make;
  bool tiles;
};

class TextureTest : public ::testing::TestWithParam<TextureCase> {};

// Pixels are row-major with four bytes each, so (32, 40) of a 64-wide image starts at (40 * 64 +
// 32) * 4 = 10368. There is no bounds check: callers must keep x, y and c in range.
int Channel(const Image& img, int x, int y, int c) {
  return img.rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(img.width) + static_cast<std::size_t>(x)) * 4 +
                  static_cast<std::size_t>(c)];
}

TEST_P(TextureTest, SizeDeterministic) {
  // Two separate calls with the same seed must agree byte for byte, so a generator may not draw on
  // state left over from an earlier call.
  const Image a = GetParam().make(), b = GetParam().make();
  EXPECT_EQ(a.width, 64);
  EXPECT_EQ(a.height, 64);
  EXPECT_EQ(a.rgba.size(), 64u * 64u * 4u);
  EXPECT_EQ(a.rgba, b.rgba);
}

class TilingTextureTest : public ::testing::TestWithParam<TextureCase> {};

TEST_P(TilingTextureTest, WrapsWithoutASeam) {
  const Image img = GetParam().make();
  // The step across the wrap is no bigger than typical steps inside the image.
  long wrap = 0, inside = 0;
  // Sums over all rows and the three colour channels so that one noisy row can't decide the
  // result. The columns compared are the last against the first, so this covers horizontal
  // wrapping and says nothing of the top and bottom rows.
  for (int y = 0; y < img.height; ++y) {
    for (int c = 0; c < 3; ++c) {
      wrap += std::abs(Channel(img, img.width - 1, y, c) - Channel(img, 0, y, c));
      inside += std::abs(Channel(img, img.width / 2, y, c) - Channel(img, img.width / 2 + 1, y, c));
    }
  }
  // The added slack is 4 levels per sample, 64 * 3 * 4 = 768 in total, so a texture that happens
  // to be flat across its middle columns doesn't fail over a faint step at the wrap.
  EXPECT_LE(wrap, inside * 2 + img.height * 3 * 4);
}

std::vector<TextureCase> AllTextures() {
  return {TextureCase{"Grass", [] { return GrassNoise(64, 1); }, true},
          TextureCase{"Dirt", [] { return Dirt(64, 2); }, true},
          TextureCase{"Wood", [] { return WoodPlanks(64, 4, 3); }, true},
          TextureCase{"Straw", [] { return Straw(64, 4); }, true},
          TextureCase{"Checker", [] { return Checker(64, 8); }, false},
          TextureCase{"Shadow", [] { return SoftShadow(64); }, false},
          TextureCase{"Fade", [] { return VerticalFade(64); }, false}};
}

std::vector<TextureCase> TilingTextures() {
  std::vector<TextureCase> out;
  // The loop keeps the returned vector alive until it ends, so moving cases out of it is fine.
  for (TextureCase& c : AllTextures()) {
    if (c.tiles) out.push_back(std::move(c));
  }
  return out;
}

// GoogleTest puts this name into the test's name, so it must be unique within the suite and hold
// only letters, digits and underscores.
auto CaseName = [](const auto& info) { return std::string(info.param.name); };
INSTANTIATE_TEST_SUITE_P(Maps, TextureTest, ::testing::ValuesIn(AllTextures()), CaseName);
INSTANTIATE_TEST_SUITE_P(Maps, TilingTextureTest, ::testing::ValuesIn(TilingTextures()), CaseName);

TEST(Textures, DetailMapsStayNearWhiteSoTheyTintWell) {
  const Image grass = GrassNoise(64, 1);
  long sum = 0;
  // Starts from byte 1 of each pixel, the green channel; the sum over 4096 pixels is then
  // averaged.
  for (std::size_t i = 0; i < grass.rgba.size(); i += 4) sum += grass.rgba[i + 1];
  EXPECT_GT(sum / (64 * 64), 200);
}

TEST(Textures, ShadowAndFadeCarryTheirShapeInAlpha) {
  const Image shadow = SoftShadow(64);
  // With an even width no pixel is centred on the middle: pixel 32 lies half a pixel off, and the
  // bound leaves room below 255.
  EXPECT_GT(Channel(shadow, 32, 32, 3), 240);
  EXPECT_EQ(Channel(shadow, 0, 0, 3), 0);
  const Image fade = VerticalFade(64);
  EXPECT_EQ(Channel(fade, 10, 0, 3), 255);   // v = 0
  EXPECT_EQ(Channel(fade, 10, 63, 3), 0);    // v = 1
}

struct SpriteCase {
  const char* name;
  // Points (in 0..1 of the sprite, y down) that must be opaque / clear.
  std::vector<std::pair<float, float>> solid, clear;
};

class SpriteTest : public ::testing::TestWithParam<SpriteCase> {};

// Truncates to the pixel holding the point: 0.08 * 64 = 5.12 reads pixel 5. A coordinate of 1
// would give 64, so it is clamped to 63; negative values are not clamped.
int AlphaAt(const Image& img, float u, float v) {
  return Channel(img, std::min(img.width - 1, static_cast<int>(u * static_cast<float>(img.width))),
                 std::min(img.height - 1, static_cast<int>(v * static_cast<float>(img.height))), 3);
}

TEST_P(SpriteTest, AlphaClearEdge) {
  const Image img = SpriteByName(GetParam().name, 64);
  ASSERT_EQ(img.width, 64);
  ASSERT_EQ(img.rgba.size(), 64u * 64u * 4u);
  EXPECT_EQ(img.rgba, SpriteByName(GetParam().name, 64).rgba);
  // Exact 255 and 0 mean the listed points must lie clear of any softened edge, where alpha takes
  // values in between.
  for (const auto& [u, v] : GetParam().solid) EXPECT_EQ(AlphaAt(img, u, v), 255) << u << "," << v;
  for (const auto& [u, v] : GetParam().clear) EXPECT_EQ(AlphaAt(img, u, v), 0) << u << "," << v;
  for (int i = 0; i < 64; ++i) {
    EXPECT_EQ(Channel(img, i, 0, 3), 0) << "top row, x " << i;
    EXPECT_EQ(Channel(img, 0, i, 3), 0) << "left column, y " << i;
  }
}

// Each name is both the sprite looked up and the test's suffix, so it has to suit both. Clear
// points inside a shape pin its holes, such as the ring's centre and the gap at (0.5, 0.33) under
// the padlock's opaque (0.5, 0.2).
INSTANTIATE_TEST_SUITE_P(
    Icons, SpriteTest,
    ::testing::Values(SpriteCase{"circle", {{0.5f, 0.5f}, {0.1f, 0.5f}}, {{0.08f, 0.08f}}},
                      SpriteCase{"star", {{0.5f, 0.5f}, {0.5f, 0.1f}}, {{0.5f, 0.9f}, {0.2f, 0.2f}}},
                      SpriteCase{"coin", {{0.5f, 0.5f}, {0.5f, 0.05f}}, {{0.1f, 0.1f}}},
                      SpriteCase{"padlock", {{0.2f, 0.75f}, {0.5f, 0.2f}}, {{0.5f, 0.33f}, {0.05f, 0.3f}}},
                      SpriteCase{"play_video", {{0.1f, 0.5f}, {0.9f, 0.3f}}, {{0.5f, 0.05f}}},
                      SpriteCase{"arrow", {{0.5f, 0.1f}, {0.5f, 0.9f}}, {{0.1f, 0.9f}, {0.9f, 0.9f}}},
                      SpriteCase{"marker", {{0.5f, 0.2f}, {0.5f, 0.8f}}, {{0.1f, 0.9f}, {0.9f, 0.9f}}},
                      SpriteCase{"hand", {{0.44f, 0.15f}, {0.53f, 0.7f}}, {{0.9f, 0.1f}, {0.1f, 0.1f}}},
                      SpriteCase{"bulb", {{0.5f, 0.4f}, {0.5f, 0.85f}}, {{0.1f, 0.9f}, {0.9f, 0.9f}}},
                      SpriteCase{"steering_wheel", {{0.5f, 0.5f}, {0.5f, 0.08f}, {0.08f, 0.5f}}, {{0.06f, 0.06f}}},
                      SpriteCase{"ring", {{0.87f, 0.5f}, {0.5f, 0.13f}}, {{0.5f, 0.5f}, {0.06f, 0.06f}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Textures, SpriteDetailsStayDarkUnderTheTint) {
  // The keyhole and the play triangle are opaque but dark, so they show on any colour.
  const Image lock = SpritePadlock(64);
  EXPECT_EQ(Channel(lock, 32, 40, 3), 255);
  EXPECT_LT(Channel(lock, 32, 40, 0), 100);
  const Image play = SpritePlayVideo(64);
  EXPECT_LT(Channel(play, 32, 32, 0), 100);
  // The body around the triangle has to stay near white, since a tint multiplies it and a darker
  // body would dull the chosen colour.
  EXPECT_GT(Channel(play, 8, 32, 0), 240);
  EXPECT_TRUE(SpriteByName("no such sprite").rgba.empty());
  // The steering wheel's top mark is light on a dark rim, so its turn shows.
  const Image wheel = SpriteSteeringWheel(64);
  EXPECT_GT(Channel(wheel, 32, 4, 0), 200);
  EXPECT_LT(Channel(wheel, 4, 32, 0), 90);
}

// Decals are white shapes on clear with clear corners, so a face shows its paint
// around them; "decal_" sprite names give the same pictures for the list's thumbnails.
TEST(Textures, DecalsAreWhiteShapesOnClear) {
  for (const char* name : {"decal_star", "decal_flames", "decal_stripes", "decal_lightning", "decal_leaf", "decal_roundel"}) {
    const Image img = DecalByName(name, 64);
    ASSERT_EQ(img.width, 64) << name;
    EXPECT_EQ(img.rgba, DecalByName(name, 64).rgba) << name;
    EXPECT_EQ(img.rgba, SpriteByName(name, 64).rgba) << name;
    int solid = 0, clear = 0;
    for (int y = 0; y < 64; ++y) {
      for (int x = 0; x < 64; ++x) {
        solid += Channel(img, x, y, 3) == 255;
        clear += Channel(img, x, y, 3) == 0;
        // Partly transparent edge pixels count here too: a darker colour under them would show as
        // a fringe once blended.
        if (Channel(img, x, y, 3) > 0) {
          EXPECT_EQ(Channel(img, x, y, 0), 255) << name;
        }
      }
    }
    // Of 4096 pixels, more than 409 must be fully opaque and more than 819 fully clear, which
    // rules out a blank or a filled picture.
    EXPECT_GT(solid, 64 * 64 / 10) << name;
    EXPECT_GT(clear, 64 * 64 / 5) << name;
    for (auto [x, y] : {std::pair{1, 1}, {62, 1}, {1, 62}, {62, 62}}) EXPECT_EQ(Channel(img, x, y, 3), 0) << name;
  }
  EXPECT_TRUE(DecalByName("decal_nothing").rgba.empty());
  EXPECT_TRUE(DecalByName("").rgba.empty());
}

TEST(Textures, PickerLayersFollowTheHueStripAndTheFades) {
  // Sixty rows over six hue units make ten rows a unit, so row y has hue (59.5 - y) / 10; row 29
  // gives 3.05. The exact comparisons below also pin rounding: 0.05 * 255 = 12.75 is expected as
  // 12 at the bottom and 13 at the top.
  const Image hue = HueStrip(60);
  auto rgb = [&](int y) { return std::tuple{Channel(hue, 5, y, 0), Channel(hue, 5, y, 1), Channel(hue, 5, y, 2)}; };
  // Each row samples its middle: hue 0.05 at the bottom, 5.95 at the top.
  EXPECT_EQ(rgb(59), std::tuple(255, 12, 0));   // red, a touch towards yellow
  EXPECT_EQ(rgb(0), std::tuple(255, 0, 13));    // magenta almost back to red
  EXPECT_EQ(rgb(29), std::tuple(0, 242, 255));  // cyan (hue 3), a touch towards blue
  const Image white = FadeWhite(64), black = FadeBlack(64);
  EXPECT_GT(Channel(white, 0, 10, 3), 250);
  EXPECT_LT(Channel(white, 63, 10, 3), 5);
  // The colour stays white even where alpha has run out, so the fade is carried by alpha alone.
  EXPECT_EQ(Channel(white, 63, 10, 0), 255);
  EXPECT_LT(Channel(black, 10, 0, 3), 5);
  EXPECT_GT(Channel(black, 10, 63, 3), 250);
  EXPECT_EQ(Channel(black, 10, 63, 0), 0);
}

TEST(Textures, SeedsChangeTheNoise) { EXPECT_NE(GrassNoise(32, 1).rgba, GrassNoise(32, 2).rgba); }

TEST(Textures, BadSizesAreClampedWithAWarning) {
  const LogLevel saved = log::StderrLevel();
  log::SetStderrLevel(LogLevel::Off);
  // Emptied first so that a message from an earlier test can't satisfy the check below.
  log::Clear();
  const Image img = Dirt(-5);
  log::SetStderrLevel(saved);
  // The negative size is raised to the lower limit of 4 and still yields an image, not an empty
  // one.
  EXPECT_EQ(img.width, 4);
  EXPECT_TRUE(log::Contains("dirt size must be in 4..2048"));
}

}  // namespace
}  // namespace eng::gl::texgen
