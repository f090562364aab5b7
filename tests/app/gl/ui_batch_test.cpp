#include "app/gl/ui_batch.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

namespace eng::gl {
namespace {

struct Extent {
  float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
};

Extent ExtentOf(const UiBatcher& b) {
  Extent e;
  for (const UiVertex& v : b.Vertices()) {
    e.x0 = std::min(e.x0, v.position.x);
    e.y0 = std::min(e.y0, v.position.y);
    e.x1 = std::max(e.x1, v.position.x);
    e.y1 = std::max(e.y1, v.position.y);
  }
  return e;
}

// Where quads of different kinds overlap, each call holds one kind and the calls come
// in the order the quads were drawn.
TEST(UiBatch, OverlappingQuadsKeepTheirOrder) {
  UiBatcher b;
  b.FillRect({0, 0, 10, 10}, {1, 0, 0, 1}, 0);
  b.Image({0, 0, 10, 10}, 7, {1, 1, 1, 1}, 1.0f, FillDirection::LeftToRight, 0);
  b.FillRect({0, 0, 10, 10}, {0, 1, 0, 1}, 0);
  b.Image({0, 0, 10, 10}, 7, {1, 1, 1, 1}, 1.0f, FillDirection::LeftToRight, 0);
  ASSERT_EQ(b.Batches().size(), 4u);
  const UiKind kinds[] = {UiKind::Shape, UiKind::Image, UiKind::Shape, UiKind::Image};
  for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(b.Batches()[i].kind, kinds[i]) << i;
  EXPECT_EQ(b.Batches()[1].texture, 7u);
  EXPECT_EQ(b.Batches()[0].texture, 0u) << "shapes sample no texture";
  EXPECT_EQ(b.Vertices()[12].color.g, 1.0f) << "the second shape is drawn third";
}

// A HUD: buttons side by side, each a shape with a label over it. The labels do not
// overlap the other buttons, so all shapes go in one call and all labels in another.
TEST(UiBatch, SeparateWidgetsShareCallsByKind) {
  TextLayout label;
  label.glyphs.push_back({0, 0, 8, 10, 0, 0, 1, 1});
  label.glyphs.push_back({8, 0, 16, 10, 0, 0, 1, 1});
  UiBatcher b;
  for (int i = 0; i < 5; ++i) {
    const float x = 200.0f * static_cast<float>(i);
    b.FillRect({x, 0, 120, 90}, {0, 0, 1, 1}, 18);
    b.Glyphs(label, {x + 40, 30}, 5, {1, 1, 1, 1});
  }
  ASSERT_EQ(b.Batches().size(), 2u);
  EXPECT_EQ(b.Batches()[0].kind, UiKind::Shape);
  EXPECT_EQ(b.Batches()[0].vertexCount, 5u * 6u);
  EXPECT_EQ(b.Batches()[1].kind, UiKind::Text);
  EXPECT_EQ(b.Batches()[1].vertexCount, 10u * 6u);
  // A panel over everything, then its title: both come after what they cover.
  b.FillRect({0, 0, 1000, 100}, {0, 0, 0, 0.5f}, 0);
  b.Glyphs(label, {500, 40}, 5, {1, 1, 1, 1});
  ASSERT_EQ(b.Batches().size(), 4u);
  EXPECT_EQ(b.Batches()[2].kind, UiKind::Shape);
  EXPECT_EQ(b.Batches()[3].kind, UiKind::Text);
}

// Outlined labels on buttons: one outline quad a glyph, wide enough for the copies
// (a diagonal step of 0.7 × 2 px lands one or two pixels out by where the origin
// falls), with the copies' offsets packed for the shader; all outlines share a call
// under all the letters.
TEST(UiBatch, OutlinesAreOneWiderQuadAGlyphUnderTheLetters) {
  TextLayout label;
  label.glyphs.push_back({0, 0, 8, 10, 0.0f, 0.0f, 0.5f, 1.0f});
  label.glyphs.push_back({8, 0, 16, 10, 0.5f, 0.0f, 1.0f, 1.0f});
  UiBatcher b;
  for (int i = 0; i < 3; ++i) {
    const float x = 200.0f * static_cast<float>(i);
    b.FillRect({x, 0, 120, 90}, {0, 0, 1, 1}, 18);
    b.GlyphOutlines(label, {x + 40.4f, 30.6f}, 5, {0, 0, 0, 0.5f}, 2.0f);
    b.Glyphs(label, {x + 40.4f, 30.6f}, 5, {1, 1, 1, 1});
  }
  ASSERT_EQ(b.Batches().size(), 3u);
  EXPECT_EQ(b.Batches()[1].kind, UiKind::TextOutline);
  EXPECT_EQ(b.Batches()[1].vertexCount, 6u * 6u);
  EXPECT_EQ(b.Batches()[2].kind, UiKind::Text);
  const UiVertex* outline = &b.Vertices()[b.Batches()[1].firstVertex];
  // The first glyph sits at (40, 31); x steps -2, 2, -1 (40.4 - 1.41), 2 (40.4 + 1.41);
  // y steps -2, 2, -2 (30.6 - 1.41), 1 (30.6 + 1.41).
  EXPECT_FLOAT_EQ(outline[0].position.x, 38.0f);
  EXPECT_FLOAT_EQ(outline[0].position.y, 29.0f);
  EXPECT_FLOAT_EQ(outline[2].position.x, 50.0f);
  EXPECT_FLOAT_EQ(outline[2].position.y, 43.0f);
  EXPECT_FLOAT_EQ(outline[0].uv.x, -2.0f * 0.5f / 8.0f) << "the atlas read as the glyph's own quad maps it";
  EXPECT_FLOAT_EQ(outline[0].params.w, 0.5f / 8.0f);
  auto unpack = [](float packed) {
    std::vector<int> steps;
    for (int v = static_cast<int>(packed), i = 0; i < 4; ++i, v >>= 6) steps.push_back((v & 63) - 32);
    return steps;
  };
  EXPECT_EQ(unpack(outline[0].params.x), (std::vector<int>{-2, 2, -1, 2}));
  EXPECT_EQ(unpack(outline[0].params.y), (std::vector<int>{-2, 2, -2, 1}));
  // The shape is the glyph's own box, so the shader can tell each copy's inside.
  EXPECT_FLOAT_EQ(outline[0].shape.x, -6.0f);
  EXPECT_FLOAT_EQ(outline[0].shape.z, 4.0f);
  EXPECT_FLOAT_EQ(outline[0].shape.w, 5.0f);
}

TEST(UiBatch, APartOfARectKeepsTheWholeShape) {
  UiBatcher b;
  b.FillRectPart({10, 10, 100, 50}, {1, 0, 0, 1}, 18, {0, 40, 200, 100});
  const Extent e = ExtentOf(b);
  EXPECT_FLOAT_EQ(e.y0, 40);
  EXPECT_FLOAT_EQ(e.y1, 61) << "the antialiased margin below stays";
  EXPECT_FLOAT_EQ(e.x0, 9);
  EXPECT_FLOAT_EQ(e.x1, 111);
  EXPECT_FLOAT_EQ(b.Vertices()[0].shape.w, 25) << "the corners are those of the whole rectangle";
  b.FillRectPart({10, 10, 100, 50}, {1, 0, 0, 1}, 18, {0, 200, 10, 10});
  EXPECT_EQ(b.Vertices().size(), 6u) << "a part outside the shape draws nothing";
}

TEST(UiBatch, RotatedImageTurnsAboutItsCentre) {
  UiBatcher b;
  b.RotatedImage({0, 0, 40, 20}, 7, {1, 1, 1, 1}, 1.5707963f);
  ASSERT_EQ(b.Vertices().size(), 6u);
  const Extent e = ExtentOf(b);
  EXPECT_NEAR(e.x0, 10, 1e-3);  // 20 wide, 40 tall around the centre (20, 10)
  EXPECT_NEAR(e.x1, 30, 1e-3);
  EXPECT_NEAR(e.y0, -10, 1e-3);
  EXPECT_NEAR(e.y1, 30, 1e-3);
  // Its top-left corner (uv 0,0) turned clockwise lands top right.
  EXPECT_NEAR(b.Vertices()[0].position.x, 30, 1e-3);
  EXPECT_NEAR(b.Vertices()[0].position.y, -10, 1e-3);
  for (const UiVertex& v : b.Vertices()) {
    EXPECT_NEAR(std::abs(v.shape.x), 20, 1e-3);
    EXPECT_NEAR(std::abs(v.shape.y), 10, 1e-3);
  }
  b.RotatedImage({0, 0, 0, 20}, 7, {1, 1, 1, 1}, 1.0f);
  b.RotatedImage({0, 0, 10, 20}, 7, {1, 1, 1, 1}, std::nanf(""));
  EXPECT_EQ(b.Vertices().size(), 6u) << "empty or non-finite input draws nothing";
}

TEST(UiBatch, ATextureOrClipChangeStartsANewBatch) {
  UiBatcher b;
  b.Image({0, 0, 10, 10}, 7, {1, 1, 1, 1}, 1.0f, FillDirection::LeftToRight, 0);
  b.Image({0, 0, 10, 10}, 8, {1, 1, 1, 1}, 1.0f, FillDirection::LeftToRight, 0);
  b.PushClip({0, 0, 5, 5});
  b.Image({0, 0, 10, 10}, 8, {1, 1, 1, 1}, 1.0f, FillDirection::LeftToRight, 0);
  b.PopClip();
  b.FillRect({0, 0, 10, 10}, {1, 0, 0, 1}, 0);
  ASSERT_EQ(b.Batches().size(), 4u);
  EXPECT_FALSE(b.Batches()[1].clipped);
  EXPECT_EQ(b.Batches()[3].kind, UiKind::Shape);
  EXPECT_TRUE(b.Batches()[2].clipped);
  EXPECT_FALSE(b.Batches()[3].clipped);
  // Call order is kept: vertices of later batches come later.
  for (std::size_t i = 1; i < b.Batches().size(); ++i) {
    EXPECT_EQ(b.Batches()[i].firstVertex, b.Batches()[i - 1].firstVertex + b.Batches()[i - 1].vertexCount);
  }
}

TEST(UiBatch, NestedClipsIntersect) {
  UiBatcher b;
  b.PushClip({0, 0, 100, 100});
  b.PushClip({50, 60, 100, 100});
  b.FillRect({0, 0, 10, 10}, {1, 1, 1, 1}, 0);
  const Rect clip = b.Batches().back().clip;
  EXPECT_EQ(clip.x, 50);
  EXPECT_EQ(clip.y, 60);
  EXPECT_EQ(clip.w, 50);
  EXPECT_EQ(clip.h, 40);
  b.PopClip();
  b.PopClip();
  b.PopClip();  // one too many is harmless
  EXPECT_EQ(b.ClipDepth(), 0u);
}

struct FillCase {
  const char* name;
  FillDirection direction;
  float fill;
  Extent expected;
};

class UiFillTest : public ::testing::TestWithParam<FillCase> {};

TEST_P(UiFillTest, FromStartingSide) {
  UiBatcher b;
  b.Image({100, 200, 80, 40}, 3, {1, 1, 1, 1}, GetParam().fill, GetParam().direction, 0);
  const Extent e = ExtentOf(b);
  const Extent& want = GetParam().expected;
  EXPECT_FLOAT_EQ(e.x0, want.x0);
  EXPECT_FLOAT_EQ(e.x1, want.x1);
  EXPECT_FLOAT_EQ(e.y0, want.y0);
  EXPECT_FLOAT_EQ(e.y1, want.y1);
  // The rounded shape still refers to the whole rectangle.
  EXPECT_FLOAT_EQ(b.Vertices()[0].shape.z, 40.0f);
}

INSTANTIATE_TEST_SUITE_P(
    Fill, UiFillTest,
    ::testing::Values(FillCase{"LeftHalf", FillDirection::LeftToRight, 0.5f, {100, 200, 140, 240}},
                      FillCase{"RightQuarter", FillDirection::RightToLeft, 0.25f, {160, 200, 180, 240}},
                      FillCase{"BottomHalf", FillDirection::BottomToTop, 0.5f, {100, 220, 180, 240}},
                      FillCase{"TopAll", FillDirection::TopToBottom, 1.0f, {100, 200, 180, 240}},
                      FillCase{"OverfullClamps", FillDirection::LeftToRight, 3.0f, {100, 200, 180, 240}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(UiBatch, EmptyFillsAndBadRectsDrawNothing) {
  UiBatcher b;
  b.Image({0, 0, 10, 10}, 3, {1, 1, 1, 1}, 0.0f, FillDirection::LeftToRight, 0);
  b.Image({0, 0, 10, 10}, 3, {1, 1, 1, 1}, -1.0f, FillDirection::LeftToRight, 0);
  b.Image({0, 0, 10, 10}, 3, {1, 1, 1, 1}, std::nanf(""), FillDirection::LeftToRight, 0);
  b.FillRect({0, 0, std::nanf(""), 10}, {1, 1, 1, 1}, 0);
  b.FillRect({0, 0, 10, 10}, {1, 1, 1, 0}, 0);  // invisible
  b.OutlineRect({0, 0, 10, 10}, {1, 1, 1, 1}, 0.0f, 0);
  b.PushClip({0, 0, 0, 0});
  b.FillRect({0, 0, 10, 10}, {1, 1, 1, 1}, 0);
  EXPECT_TRUE(b.Vertices().empty());
}

TEST(UiBatch, GlyphsLandOnWholePixels) {
  TextLayout layout;
  layout.glyphs.push_back({0.4f, 1.6f, 8.4f, 11.6f, 0, 0, 1, 1});
  UiBatcher b;
  b.Glyphs(layout, {10.3f, 20.2f}, 5, {1, 1, 1, 1});
  ASSERT_EQ(b.Vertices().size(), 6u);
  const UiVertex& first = b.Vertices()[0];
  EXPECT_EQ(first.position.x, std::round(first.position.x));
  EXPECT_EQ(first.position.y, std::round(first.position.y));
  EXPECT_FLOAT_EQ(b.Vertices()[2].position.x - first.position.x, 8.0f);
}

}  // namespace
}  // namespace eng::gl
