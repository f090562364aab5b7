#include "app/gl/procedural_textures.h"

#include <cstdlib>
#include <functional>
#include <string>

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

int Channel(const Image& img, int x, int y, int c) {
  return img.rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(img.width) + static_cast<std::size_t>(x)) * 4 +
                  static_cast<std::size_t>(c)];
}

TEST_P(TextureTest, HasTheRequestedSizeAndIsDeterministic) {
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
  for (int y = 0; y < img.height; ++y) {
    for (int c = 0; c < 3; ++c) {
      wrap += std::abs(Channel(img, img.width - 1, y, c) - Channel(img, 0, y, c));
      inside += std::abs(Channel(img, img.width / 2, y, c) - Channel(img, img.width / 2 + 1, y, c));
    }
  }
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
  for (TextureCase& c : AllTextures()) {
    if (c.tiles) out.push_back(std::move(c));
  }
  return out;
}

auto CaseName = [](const auto& info) { return std::string(info.param.name); };
INSTANTIATE_TEST_SUITE_P(Textures, TextureTest, ::testing::ValuesIn(AllTextures()), CaseName);
INSTANTIATE_TEST_SUITE_P(Textures, TilingTextureTest, ::testing::ValuesIn(TilingTextures()), CaseName);

TEST(Textures, DetailMapsStayNearWhiteSoTheyTintWell) {
  const Image grass = GrassNoise(64, 1);
  long sum = 0;
  for (std::size_t i = 0; i < grass.rgba.size(); i += 4) sum += grass.rgba[i + 1];
  EXPECT_GT(sum / (64 * 64), 200);
}

TEST(Textures, ShadowAndFadeCarryTheirShapeInAlpha) {
  const Image shadow = SoftShadow(64);
  EXPECT_GT(Channel(shadow, 32, 32, 3), 240);
  EXPECT_EQ(Channel(shadow, 0, 0, 3), 0);
  const Image fade = VerticalFade(64);
  EXPECT_EQ(Channel(fade, 10, 0, 3), 255);   // v = 0
  EXPECT_EQ(Channel(fade, 10, 63, 3), 0);    // v = 1
}

TEST(Textures, SeedsChangeTheNoise) { EXPECT_NE(GrassNoise(32, 1).rgba, GrassNoise(32, 2).rgba); }

TEST(Textures, BadSizesAreClampedWithAWarning) {
  const LogLevel saved = log::StderrLevel();
  log::SetStderrLevel(LogLevel::Off);
  log::Clear();
  const Image img = Dirt(-5);
  log::SetStderrLevel(saved);
  EXPECT_EQ(img.width, 4);
  EXPECT_TRUE(log::Contains("dirt size must be in 4..2048"));
}

}  // namespace
}  // namespace eng::gl::texgen
