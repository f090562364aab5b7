/*
 * Checks that a TrueType face bakes glyphs into one atlas per size bucket, lays out and measures
 * text, and reports files it cannot load. An atlas starts empty and grows as text or a glyph
 * lookup needs characters, so the tests watch its count, version and used area between calls. Each
 * fixture test gets a new face, so nothing baked by one test is seen by the next.
 */
#include "app/gl/font.h"

#include <map>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/log.h"

namespace eng::gl {
namespace {

constexpr const char* kRegular = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

class FontTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip in SetUp also keeps the test body from running, so the bodies can rely on a loaded
    // face.
    if (!face_.Load(kRegular)) GTEST_SKIP() << "DejaVu Sans is not installed";
  }
  FontFace face_;
};

TEST_F(FontTest, BakesLatin1AndTheUiSymbols) {
  const FontAtlas* atlas = face_.AtlasFor(24);
  ASSERT_NE(atlas, nullptr);
  for (uint32_t cp : {uint32_t('A'), uint32_t('~'), 0xE9u, 0xDFu, 0xFFu, 0x2605u, 0x25B6u, 0x21BBu}) {
    // Nothing has been laid out on this face yet, so GlyphFor itself has to bake what it returns;
    // Find, used further down, only looks.
    EXPECT_NE(face_.GlyphFor(atlas, cp), nullptr) << std::hex << cp;
  }
  EXPECT_EQ(face_.GlyphFor(atlas, 0x4E2Du), nullptr);  // CJK is outside the set
  // The atlas has ink in it.
  int inked = 0;
  // Counts texels more than half covered; the check below then fails for glyphs that have places
  // in the atlas but no outlines drawn.
  for (uint8_t c : atlas->Coverage()) inked += c > 128;
  EXPECT_GT(inked, 50);
}

// A title needs its few letters baked, not the whole set; what is baked stays where
// it is (texture coordinates never move), whatever is added later.
TEST_F(FontTest, BakesGlyphsWhenTextFirstUsesThem) {
  const FontAtlas* atlas = face_.AtlasFor(48);
  EXPECT_EQ(atlas->GlyphCount(), 0u);
  const uint32_t v0 = atlas->Version();
  const TextLayout title = face_.Layout("Farm", 48, TextAlign::Left);
  EXPECT_EQ(atlas->GlyphCount(), 4u + 1u) << "its letters and the '?' fallback";
  EXPECT_GT(atlas->Version(), v0);
  EXPECT_EQ(atlas->Find('z'), nullptr);
  const uint32_t v1 = atlas->Version();
  face_.Layout("mraF", 48, TextAlign::Left);
  EXPECT_EQ(atlas->Version(), v1) << "nothing new to bake";
  // A copy, not a pointer, so the comparison below is with the coordinates as they were before
  // more glyphs were added.
  const Glyph before = *atlas->Find('F');
  // Every glyph of the set fits, and none moves.
  std::string all;
  for (char c = 32; c < 127; ++c) all += c;
  face_.Layout(all + "\xC3\xA9\xE2\x98\x85", 48, TextAlign::Left);
  // 95 characters from 32 to 126, plus é and the star given as UTF-8 bytes. The '?' is one of the
  // 95 and is not counted twice.
  EXPECT_EQ(atlas->GlyphCount(), 95u + 2u);
  EXPECT_EQ(atlas->Find('F')->u0, before.u0);
  EXPECT_EQ(atlas->Find('F')->v1, before.v1);
  // This layout was made before the rest were baked, so text laid out earlier must still point at
  // the right texels.
  EXPECT_EQ(title.glyphs.front().v0, before.v0);
  // No two glyphs overlap in the atlas.
  std::vector<const Glyph*> baked;
  // Starts at 33 because the space has no ink that could overlap.
  for (char c = 33; c < 127; ++c) baked.push_back(atlas->Find(static_cast<uint32_t>(c)));
  for (std::size_t i = 0; i < baked.size(); ++i) {
    for (std::size_t j = i + 1; j < baked.size(); ++j) {
      const Glyph& a = *baked[i];
      const Glyph& b = *baked[j];
      // Two boxes are apart when one ends before the other begins on either axis; edges that touch
      // count as apart.
      const bool apart = a.u1 <= b.u0 || b.u1 <= a.u0 || a.v1 <= b.v0 || b.v1 <= a.v0;
      EXPECT_TRUE(apart) << i << " and " << j;
    }
  }
}

// The renderer uploads only the used part of an atlas, and from the current shelf
// down when glyphs are added: both must cover every glyph, with its blank margin.
TEST_F(FontTest, UsedPartAndShelfTopCoverWhatIsBaked) {
  const FontAtlas* atlas = face_.AtlasFor(44);
  EXPECT_EQ(atlas->UsedWidth(), 0);
  EXPECT_EQ(atlas->UsedHeight(), 0);
  std::string all;
  for (char c = 33; c < 127; ++c) all += c;
  std::map<uint32_t, int> shelfTopBefore;  // ShelfTop() before each code point was baked
  // 94 characters in steps of 7 make 14 layouts, the last with 3 characters, so the shelf top is
  // sampled many times while the atlas fills.
  for (std::size_t n = 0; n < all.size(); n += 7) {
    const int top = atlas->ShelfTop();
    const std::string chunk = all.substr(n, 7);
    for (char c : chunk) {
      // Characters baked earlier are left out: '?' comes in with the first chunk as the fallback,
      // so a later shelf top says nothing about its place.
      if (atlas->Find(static_cast<uint32_t>(c)) == nullptr) shelfTopBefore[static_cast<uint32_t>(c)] = top;
    }
    face_.Layout(chunk, 44, TextAlign::Left);
  }
  const float w = static_cast<float>(atlas->Width()), h = static_cast<float>(atlas->Height());
  for (char c : all) {
    const Glyph* g = atlas->Find(static_cast<uint32_t>(c));
    ASSERT_NE(g, nullptr);
    // u1 is a fraction of the atlas width, so u1 * w is in texels, and the added 1 is the blank
    // margin.
    EXPECT_LE(g->u1 * w + 1.0f, static_cast<float>(atlas->UsedWidth())) << c;
    EXPECT_LE(g->v1 * h + 1.0f, static_cast<float>(atlas->UsedHeight())) << c;
    if (shelfTopBefore.count(static_cast<uint32_t>(c))) {
      // A glyph baked after the shelf top was read must not start above it, or uploading from that
      // row down would miss part of it.
      EXPECT_GE(g->v0 * h, static_cast<float>(shelfTopBefore[static_cast<uint32_t>(c)])) << c;
    }
  }
  // Nothing is inked outside the used part.
  const auto coverage = atlas->Coverage();
  int stray = 0;
  for (int y = 0; y < atlas->Height(); ++y) {
    for (int x = 0; x < atlas->Width(); ++x) {
      if (x < atlas->UsedWidth() && y < atlas->UsedHeight()) continue;
      stray += coverage[static_cast<std::size_t>(y) * static_cast<std::size_t>(atlas->Width()) + static_cast<std::size_t>(x)] != 0;
    }
  }
  EXPECT_EQ(stray, 0);
}

TEST_F(FontTest, TheWholeSetFitsAtTheLargestSize) {
  const LogLevel saved = log::StderrLevel();
  // Only stderr goes quiet; messages are still kept for Contains. Clear drops those of earlier
  // tests, so "is full" could only come from the layouts below.
  log::SetStderrLevel(LogLevel::Off);
  log::Clear();
  std::string all;
  for (char c = 32; c < 127; ++c) all += c;
  for (int cp = 160; cp < 256; ++cp) {
    // Two-byte UTF-8: 233 (é) gives 0xC0 | 3 = 0xC3, then 0x80 | 0x29 = 0xA9.
    all += static_cast<char>(0xC0 | (cp >> 6));
    all += static_cast<char>(0x80 | (cp & 0x3F));
  }
  all += "\xE2\x98\x85\xE2\x99\xA5\xE2\x9A\x99\xE2\x86\xBB";
  for (float size : {6.f, 13.f, 40.f, 96.f, 160.f}) face_.Layout(all, size, TextAlign::Left);
  log::SetStderrLevel(saved);
  EXPECT_FALSE(log::Contains("is full"));
  // 95 ASCII characters, 96 from 160 to 255 and the 4 symbols; a glyph that found no room would be
  // missing from the count.
  EXPECT_EQ(face_.AtlasFor(160)->GlyphCount(), 95u + 96u + 4u);
}

TEST_F(FontTest, UnknownCharactersTakeTheQuestionMarksPlace) {
  // The three bytes are one character, so the width is that of one '?', not three.
  EXPECT_FLOAT_EQ(face_.Measure("\xE4\xB8\xAD", 20).x, face_.Measure("?", 20).x);
}

TEST_F(FontTest, MeasuresLinesAndWidth) {
  const glm::vec2 one = face_.Measure("Farm", 20);
  const glm::vec2 longer = face_.Measure("Farm Haul", 20);
  const glm::vec2 two = face_.Measure("Farm\nFarm Haul", 20);
  EXPECT_GT(one.x, 20.0f);
  EXPECT_GT(longer.x, one.x);
  // The width of a text is that of its widest line, here the second.
  EXPECT_FLOAT_EQ(two.x, longer.x);
  EXPECT_NEAR(two.y, 2.0f * one.y, 1e-3f);
  EXPECT_NEAR(one.y, 20.0f, 1.0f);  // the pixel size spans ascent to descent
  EXPECT_NEAR(face_.Measure("Farm", 40).x, 2.0f * one.x, 2.0f);
  EXPECT_EQ(face_.Measure("", 20).x, 0.0f);
}

TEST_F(FontTest, AppliesKerning) {
  const float pair = face_.Measure("AV", 40).x;
  const float apart = face_.Measure("A", 40).x + face_.Measure("V", 40).x;
  // Kerning pulls A and V together by more than a pixel at this size, so the pair is narrower than
  // the two measured alone.
  EXPECT_LT(pair, apart - 1.0f);
}

TEST_F(FontTest, AlignsEachLineAroundTheAnchor) {
  const TextLayout left = face_.Layout("Hay", 30, TextAlign::Left);
  const TextLayout centre = face_.Layout("Hay", 30, TextAlign::Center);
  const TextLayout right = face_.Layout("Hay", 30, TextAlign::Right);
  ASSERT_EQ(left.glyphs.size(), 3u);
  const float w = left.size.x;
  // Centring moves the line left by half its width and right alignment by all of it, so each glyph
  // keeps its place within the line.
  EXPECT_NEAR(centre.glyphs[0].x0, left.glyphs[0].x0 - w * 0.5f, 1e-3f);
  EXPECT_NEAR(right.glyphs[2].x1, left.glyphs[2].x1 - w, 1e-3f);
  for (const PlacedGlyph& g : left.glyphs) {
    EXPECT_GE(g.y0, 0.0f);  // the first line hangs below the anchor
    EXPECT_LE(g.y1, left.size.y);
  }
}

TEST_F(FontTest, BucketsPixelSizesIntoFewAtlases) {
  // Small sizes go to the nearest whole pixel and larger ones to coarser steps (41 to 42, 70 to
  // 72), while the ends are held at 6 and 160.
  EXPECT_EQ(FontFace::AtlasSizeFor(13.4f), 13);
  EXPECT_EQ(FontFace::AtlasSizeFor(41.0f), 42);
  EXPECT_EQ(FontFace::AtlasSizeFor(70.0f), 72);
  EXPECT_EQ(FontFace::AtlasSizeFor(1000.0f), 160);
  EXPECT_EQ(FontFace::AtlasSizeFor(0.5f), 6);
  // Both round to 20, so the very same atlas must come back.
  EXPECT_EQ(face_.AtlasFor(20.2f), face_.AtlasFor(19.8f));
  // Big text scales the largest atlas instead of baking a huge one.
  EXPECT_NEAR(face_.Measure("W", 320).x, 2.0f * face_.Measure("W", 160).x, 1.0f);
}

TEST_F(FontTest, IgnoresNonsenseSizes) {
  EXPECT_TRUE(face_.Layout("x", 0, TextAlign::Left).glyphs.empty());
  EXPECT_TRUE(face_.Layout("x", -5, TextAlign::Left).glyphs.empty());
  // NaN compares false with everything, so a plain "size <= 0" test would let it through.
  EXPECT_TRUE(face_.Layout("x", std::numeric_limits<float>::quiet_NaN(), TextAlign::Left).glyphs.empty());
}

TEST(FontLoad, ReportsMissingAndInvalidFiles) {
  const LogLevel saved = log::StderrLevel();
  log::SetStderrLevel(LogLevel::Off);
  log::Clear();
  FontFace face;
  EXPECT_FALSE(face.Load("/nonexistent/font.ttf"));
  EXPECT_TRUE(log::Contains("cannot open /nonexistent/font.ttf"));
  EXPECT_FALSE(face.Load("/etc/hostname"));
  EXPECT_TRUE(log::Contains("is not a TrueType font"));
  log::SetStderrLevel(saved);
  EXPECT_FALSE(face.Loaded());
  // A face that failed to load can still be asked: it gives no atlas and a zero size.
  EXPECT_EQ(face.AtlasFor(20), nullptr);
  EXPECT_EQ(face.Measure("text", 20), glm::vec2(0.0f));
}

}  // namespace
}  // namespace eng::gl
