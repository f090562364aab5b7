#include "app/gl/renderer.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>

#include <stb_image.h>

#include <epoxy/gl.h>
#include <glm/gtc/matrix_transform.hpp>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/gl/gl_context.h"
#include "app/gl/procedural_textures.h"
#include "engine/core/log.h"
#include "engine/render/meshgen.h"

namespace eng::gl {
namespace {

constexpr int kW = 160, kH = 120;

struct Rgb {
  int r, g, b;
};

// One offscreen context and renderer for the whole suite: context creation and shader
// compilation dominate the cost of a GL test.
class RendererTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    const LogLevel saved = log::StderrLevel();
    log::SetStderrLevel(LogLevel::Warning);
    context_ = GlContext::Create({.mode = ContextMode::Offscreen, .width = kW, .height = kH});
    if (context_) {
      renderer_ = std::make_unique<Renderer>();
      if (renderer_->Init()) {
        cube_ = renderer_->Upload(meshgen::Box());
      } else {
        renderer_.reset();
      }
    }
    log::SetStderrLevel(saved);
  }
  static void TearDownTestSuite() {
    renderer_.reset();
    context_.reset();
  }
  void SetUp() override {
    if (!renderer_) GTEST_SKIP() << "no GL context can be created here";
    context_->MakeCurrent();
  }

  // Camera at the origin looking down -Z; the light shines straight at it, so a face
  // towards the camera gets ambient + light exactly, and fog is off.
  static FrameParams Params() {
    FrameParams p;
    p.skyColor = {0.2f, 0.4f, 0.6f};
    p.fogDensity = 0.0f;
    p.lightDirection = {0, 0, -1};
    p.lightColor = glm::vec3(0.6f);
    p.ambientSky = p.ambientGround = glm::vec3(0.2f);
    p.view = glm::mat4(1.0f);
    p.projection = glm::perspective(glm::radians(60.0f), float(kW) / float(kH), 0.1f, 100.0f);
    return p;
  }

  void Render(const std::function<void(Renderer&)>& draw, int w = kW, int h = kH) {
    renderer_->BeginFrame(w, h, Params());
    draw(*renderer_);
    renderer_->EndFrame();
    ASSERT_TRUE(renderer_->ReadPixels(pixels_, width_, height_));
  }

  Rgb At(int x, int y) const {
    const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)) * 4;
    return {pixels_[i], pixels_[i + 1], pixels_[i + 2]};
  }

  static DrawItem Cube(const glm::vec3& at, const glm::vec4& color, float scale = 1.0f) {
    return DrawItem{.mesh = cube_,
                    .model = glm::scale(glm::translate(glm::mat4(1.0f), at), glm::vec3(scale)),
                    .color = color};
  }

  static std::unique_ptr<GlContext> context_;
  static std::unique_ptr<Renderer> renderer_;
  static MeshHandle cube_;
  std::vector<uint8_t> pixels_;
  int width_ = 0, height_ = 0;
};

std::unique_ptr<GlContext> RendererTest::context_;
std::unique_ptr<Renderer> RendererTest::renderer_;
MeshHandle RendererTest::cube_;

MATCHER_P2(NearRgb, expected, tolerance, "") {
  return std::abs(arg.r - expected.r) <= tolerance && std::abs(arg.g - expected.g) <= tolerance &&
         std::abs(arg.b - expected.b) <= tolerance;
}

void PrintTo(const Rgb& c, std::ostream* os) { *os << "(" << c.r << ", " << c.g << ", " << c.b << ")"; }

TEST_F(RendererTest, EmptyFrameShowsTheSkyColour) {
  Render([](Renderer&) {});
  EXPECT_EQ(width_, kW);
  EXPECT_EQ(height_, kH);
  EXPECT_THAT(At(3, 3), NearRgb(Rgb{51, 102, 153}, 1));
  EXPECT_THAT(At(kW - 2, kH - 2), NearRgb(Rgb{51, 102, 153}, 1));
}

TEST_F(RendererTest, BoxInFrontOfTheCameraShowsItsLitColour) {
  Render([](Renderer& r) { r.Draw(Cube({0, 0, -4}, {1.0f, 0.5f, 0.25f, 1.0f})); });
  // Facing the light: colour × (ambient 0.2 + light 0.6).
  EXPECT_THAT(At(kW / 2, kH / 2), NearRgb(Rgb{204, 102, 51}, 3));
  EXPECT_THAT(At(3, 3), NearRgb(Rgb{51, 102, 153}, 1));
}

// The sky is drawn after the opaque world, on the far plane: it fills what nothing
// covers, leaves the boxes alone and is what a translucent box blends over, with and
// without multisampling.
TEST_F(RendererTest, SkyFillsOnlyWhatTheWorldLeavesUncovered) {
  for (const int samples : {0, 4}) {
    renderer_->SetMsaaSamples(samples);
    FrameParams p = Params();
    p.drawSky = true;
    p.horizonColor = {0.8f, 0.8f, 0.8f};
    renderer_->BeginFrame(kW, kH, p);
    renderer_->Draw(Cube({-1.2f, 0, -4}, {1.0f, 0.5f, 0.25f, 1.0f}));
    renderer_->Draw(Cube({1.2f, 0, -4}, {1, 0, 0, 0.5f}));
    renderer_->EndFrame();
    ASSERT_TRUE(renderer_->ReadPixels(pixels_, width_, height_));
    // Straight ahead is the horizon; the opaque box keeps its lit colour.
    EXPECT_THAT(At(kW / 2, kH / 2), NearRgb(Rgb{204, 204, 204}, 2)) << samples;
    EXPECT_THAT(At(kW / 2 - 33, kH / 2), NearRgb(Rgb{204, 102, 51}, 3)) << samples;
    // Its lit red (204) half over the horizon's grey.
    EXPECT_THAT(At(kW / 2 + 33, kH / 2), NearRgb(Rgb{204, 102, 102}, 6)) << samples;
    // Looking up, the sky turns to its colour overhead.
    EXPECT_LT(At(kW / 2, 2).r, 200) << samples;
    // The colour is not cleared under a sky: a frame with nothing in it must still
    // show no trace of the one before.
    renderer_->BeginFrame(kW, kH, p);
    renderer_->EndFrame();
    ASSERT_TRUE(renderer_->ReadPixels(pixels_, width_, height_));
    EXPECT_THAT(At(kW / 2 - 33, kH / 2), NearRgb(Rgb{204, 204, 204}, 2)) << samples;
  }
  renderer_->SetMsaaSamples(4);
}

TEST_F(RendererTest, EmissiveIgnoresTheLight) {
  Render([](Renderer& r) {
    DrawItem item = Cube({0, 0, -4}, {0.2f, 0.8f, 0.4f, 1.0f});
    item.emissive = 1.0f;
    r.Draw(item);
  });
  EXPECT_THAT(At(kW / 2, kH / 2), NearRgb(Rgb{51, 204, 102}, 2));
}

TEST_F(RendererTest, FogPullsDistantObjectsToItsColour) {
  FrameParams p = Params();
  p.fogDensity = 0.2f;
  p.fogColor = {1, 1, 1};
  renderer_->BeginFrame(kW, kH, p);
  renderer_->Draw(Cube({0, 0, -10}, {0, 0, 0, 1}, 2.0f));
  renderer_->EndFrame();
  ASSERT_TRUE(renderer_->ReadPixels(pixels_, width_, height_));
  // exp(-(0.2 × 9)²) ≈ 0.04 of the black box is left.
  EXPECT_GT(At(kW / 2, kH / 2).r, 230);
}

TEST_F(RendererTest, NearerBoxHidesFartherOneWhateverTheOrder) {
  Render([](Renderer& r) {
    r.Draw(Cube({0, 0, -3}, {1, 0, 0, 1}));
    r.Draw(Cube({0, 0, -6}, {0, 1, 0, 1}, 3.0f));
  });
  const Rgb c = At(kW / 2, kH / 2);
  EXPECT_GT(c.r, 150);
  EXPECT_LT(c.g, 20);
}

// Batches go nearest first, so the plain and the textured programs take turns; each
// keeps the frame's camera and light from its first turn.
TEST_F(RendererTest, PlainAndTexturedProgramsTakeTurnsLit) {
  const Image white = texgen::Checker(2, 2, {1, 1, 1, 1}, {1, 1, 1, 1});
  const TextureHandle tex = renderer_->UploadTexture(white, TextureOptions{.repeat = true, .smooth = false});
  Render([&](Renderer& r) {
    r.Draw(Cube({-1.6f, 0, -4}, {1.0f, 0.5f, 0.25f, 1.0f}));
    DrawItem textured = Cube({0, 0, -5}, {1.0f, 0.5f, 0.25f, 1.0f});
    textured.texture = tex;
    r.Draw(textured);
    r.Draw(Cube({2.4f, 0, -6}, {1.0f, 0.5f, 0.25f, 1.0f}));
  });
  for (const int x : {kW / 2 - 42, kW / 2, kW / 2 + 40}) {
    EXPECT_THAT(At(x, kH / 2), NearRgb(Rgb{204, 102, 51}, 3)) << x;
  }
  renderer_->Destroy(tex);
}

// Only the faces towards the camera blend, so alpha is the box's opacity.
TEST_F(RendererTest, TranslucentBoxBlendsOverWhatIsBehind) {
  Render([](Renderer& r) {
    r.Draw(Cube({0, 0, -3}, {1, 0, 0, 0.5f}));
    r.Draw(Cube({0, 0, -6}, {0, 0, 1, 1}, 3.0f));
  });
  const Rgb c = At(kW / 2, kH / 2);
  EXPECT_NEAR(c.r, 102, 6);
  EXPECT_NEAR(c.b, 102, 6);
}

TEST_F(RendererTest, TextureAndUvTransformApply) {
  const Image checker = texgen::Checker(2, 2, {1, 1, 1, 1}, {0, 0, 0, 1});
  const TextureHandle tex = renderer_->UploadTexture(checker, TextureOptions{.repeat = true, .smooth = false});
  ASSERT_TRUE(tex);
  const MeshHandle plane = renderer_->Upload(meshgen::Plane(1, 1, 1));
  auto draw = [&](glm::vec2 offset) {
    Render([&](Renderer& r) {
      // A plane turned to face the camera, filling the view.
      const glm::mat4 m = glm::rotate(glm::translate(glm::mat4(1.0f), {0, 0, -1}), glm::radians(90.0f), {1, 0, 0});
      r.Draw(DrawItem{.mesh = plane, .model = glm::scale(m, glm::vec3(4.0f)), .color = {1, 1, 1, 1},
                      .emissive = 1.0f, .texture = tex, .uvOffset = offset, .uvScale = {1, 1}});
    });
  };
  draw({0, 0});
  const Rgb a = At(kW / 2 - 20, kH / 2 - 20);
  draw({0.5f, 0});
  const Rgb b = At(kW / 2 - 20, kH / 2 - 20);
  EXPECT_NE(a.r > 128, b.r > 128) << "half a tile of offset swaps the checker cells";
  renderer_->Destroy(plane);
  renderer_->Destroy(tex);
}

TEST_F(RendererTest, ThousandCopiesOfAMeshAreOneInstancedCall) {
  Render([](Renderer& r) {
    for (int i = 0; i < 1000; ++i) {
      r.Draw(Cube({static_cast<float>(i % 40) * 0.3f - 6.0f, static_cast<float>(i / 40) * 0.3f - 3.5f, -10},
                  {1, 1, 0, 1}, 0.2f));
    }
  });
  EXPECT_EQ(renderer_->LastFrameStats().meshDrawCalls, 1);
  EXPECT_EQ(renderer_->LastFrameStats().meshInstances, 1000);
  int yellow = 0;
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) yellow += At(x, y).r > 100 && At(x, y).b < 60;
  }
  EXPECT_GT(yellow, kW * kH / 8);
}

// A left-handed world through a right-handed view: mirroring must give exactly the
// flipped picture, faces lit the same and none culled by the reversed winding.
TEST_F(RendererTest, MirroredProjectionFlipsKeepsFaces) {
  auto render = [&](bool mirror) {
    FrameParams p = Params();
    p.mirrorX = mirror;
    p.lightDirection = glm::normalize(glm::vec3(0.3f, -0.5f, -1.0f));
    renderer_->BeginFrame(kW, kH, p);
    const glm::mat4 m = glm::rotate(glm::translate(glm::mat4(1.0f), {1.2f, 0.2f, -5}), 0.6f, {0, 1, 0});
    renderer_->Draw(DrawItem{.mesh = cube_, .model = m, .color = {1.0f, 0.5f, 0.25f, 1.0f}});
    renderer_->EndFrame();
    std::vector<uint8_t> out;
    EXPECT_TRUE(renderer_->ReadPixels(out, width_, height_));
    return out;
  };
  const std::vector<uint8_t> plain = render(false);
  pixels_ = render(true);
  int differing = 0, covered = 0;
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      const std::size_t a = (static_cast<std::size_t>(y) * kW + static_cast<std::size_t>(x)) * 4;
      const std::size_t b = (static_cast<std::size_t>(y) * kW + static_cast<std::size_t>(kW - 1 - x)) * 4;
      covered += plain[a] > 120;
      differing += std::abs(plain[a] - pixels_[b]) > 8 || std::abs(plain[a + 1] - pixels_[b + 1]) > 8;
    }
  }
  EXPECT_GT(covered, 200) << "the box is in view";
  EXPECT_LT(differing, covered / 20) << "mirrored = flipped, edges aside";
  // The box sits at +X: the plain view shows it right of centre (x about 105), the
  // mirrored one left of it.
  EXPECT_GT(plain[(static_cast<std::size_t>(kH / 2) * kW + 105) * 4], 120);
  EXPECT_GT(At(kW - 1 - 105, kH / 2).r, 120);
  EXPECT_LT(At(105, kH / 2).r, 60);
}

TEST_F(RendererTest, RotatedImageTurnsClockwise) {
  // Left half white, right half clear: turned a quarter clockwise, the white half is on top.
  const uint8_t half[] = {255, 255, 255, 255, 0, 0, 0, 0};
  const TextureHandle tex = renderer_->UploadTexture(2, 1, half, TextureOptions{.repeat = false, .smooth = false});
  Render([&](Renderer& r) { r.DrawImageRotated({40, 20, 80, 80}, tex, {1, 1, 1, 1}, 1.5707963f); });
  EXPECT_THAT(At(80, 35), NearRgb(Rgb{255, 255, 255}, 2));
  EXPECT_THAT(At(80, 85), NearRgb(Rgb{51, 102, 153}, 2));
  renderer_->Destroy(tex);
}

TEST_F(RendererTest, BillboardsShowAsSoftPuffs) {
  Render([](Renderer& r) {
    const Billboard puff{{0, 0, -3}, 2.0f, {1, 1, 1, 1}};
    r.DrawBillboards(std::span<const Billboard>(&puff, 1));
  });
  EXPECT_THAT(At(kW / 2, kH / 2), NearRgb(Rgb{255, 255, 255}, 2));
  EXPECT_THAT(At(3, 3), NearRgb(Rgb{51, 102, 153}, 1));
}

TEST_F(RendererTest, TextMakesItsRegionNonUniform) {
  Render([](Renderer& r) { r.DrawText("Farm 123", {10, 40}, 24, {1, 1, 1, 1}, TextStyle{.bold = true}); });
  int light = 0, sky = 0;
  for (int y = 40; y < 68; ++y) {
    for (int x = 10; x < 110; ++x) {
      const Rgb c = At(x, y);
      if (c.r > 200 && c.g > 200) ++light;
      else if (std::abs(c.r - 51) < 3) ++sky;
    }
  }
  EXPECT_GT(light, 60);
  EXPECT_GT(sky, 600);
  // Nothing is drawn far from the text.
  EXPECT_THAT(At(5, 100), NearRgb(Rgb{51, 102, 153}, 1));
}

// An atlas's texture covers only what is baked and is replaced by a larger one when
// text bakes past it: text queued earlier in that frame (outlined, which reads its
// neighbours in the atlas) must still draw right.
TEST_F(RendererTest, TextStaysRightWhenItsAtlasTextureGrows) {
  std::string all;
  for (char c = 33; c < 127; ++c) all += c;
  for (int cp = 161; cp < 256; ++cp) {
    all += static_cast<char>(0xC0 | (cp >> 6));
    all += static_cast<char>(0x80 | (cp & 0x3F));
  }
  auto drawTitle = [](Renderer& r) {
    r.DrawText("Farm", {10, 40}, 37, {1, 1, 1, 1},
               TextStyle{.effect = TextEffect::Outline, .effectColor = {0, 0, 0, 1}, .effectSize = 2});
  };
  Render([&](Renderer& r) {
    drawTitle(r);
    r.DrawText(all, {0, 90}, 37, {1, 1, 0, 1});  // bakes the whole set, mostly off the frame
  });
  const std::vector<uint8_t> grown = pixels_;
  Render(drawTitle);  // from the full-size texture
  int ink = 0;
  for (int y = 30; y < 85; ++y) {
    for (int x = 0; x < kW; ++x) {
      const std::size_t i = (static_cast<std::size_t>(y) * kW + static_cast<std::size_t>(x)) * 4;
      ASSERT_EQ(grown[i], pixels_[i]) << x << "," << y;
      ASSERT_EQ(grown[i + 2], pixels_[i + 2]) << x << "," << y;
      ink += pixels_[i] > 200;
    }
  }
  EXPECT_GT(ink, 60);
}

// An outline is drawn as one quad a glyph that reads the eight offset copies from the
// atlas: the picture of eight copies drawn one over another under the letters, within
// the rounding of blending them one at a time, at sizes the atlas holds and sizes it
// scales, whole and fractional origins and outline widths.
TEST_F(RendererTest, OutlinedTextLooksLikeEightCopiesUnderIt) {
  struct Case {
    glm::vec2 pos;
    float size, outline;
    bool bold;
    glm::vec4 outlineColor;
  };
  const Case cases[] = {
      {{10, 40}, 24, 2, true, {0, 0, 0, 0.55f}},
      {{10.3f, 40.7f}, 19, 2, false, {0.1f, 0.2f, 0.05f, 1}},
      {{11.6f, 38.2f}, 30, 1.5f, true, {0, 0, 0, 0.8f}},
      {{9.5f, 41.5f}, 16, 3, false, {0.3f, 0, 0, 0.4f}},
  };
  for (const Case& c : cases) {
    const glm::vec4 white{1, 1, 1, 1};
    Render([&](Renderer& r) {
      r.DrawText("Hay 42", c.pos, c.size, white,
                 TextStyle{.bold = c.bold, .effect = TextEffect::Outline, .effectColor = c.outlineColor,
                           .effectSize = c.outline});
    });
    const FrameStats one = renderer_->LastFrameStats();
    const std::vector<uint8_t> outlined = pixels_;
    Render([&](Renderer& r) {
      const float e = c.outline, d = e * 0.7071f;
      for (const glm::vec2 o : {glm::vec2(-e, 0), {e, 0}, {0, -e}, {0, e}, {-d, -d}, {d, -d}, {-d, d}, {d, d}}) {
        r.DrawText("Hay 42", c.pos + o, c.size, c.outlineColor, TextStyle{.bold = c.bold});
      }
      r.DrawText("Hay 42", c.pos, c.size, white, TextStyle{.bold = c.bold});
    });
    const FrameStats nine = renderer_->LastFrameStats();
    EXPECT_EQ(one.uiQuads * 9, nine.uiQuads * 2) << "two quads a glyph, not nine";
    int worst = 0, inked = 0;
    for (std::size_t i = 0; i < pixels_.size(); ++i) {
      if (i % 4 == 3) continue;
      worst = std::max(worst, std::abs(int(outlined[i]) - int(pixels_[i])));
      if (i % 4 == 1 && std::abs(int(pixels_[i]) - 102) > 10) ++inked;  // not the sky's green
    }
    EXPECT_LE(worst, 3) << "size " << c.size << " at " << c.pos.x << "," << c.pos.y;
    EXPECT_GT(inked, 100) << "the text shows";
  }
}

TEST_F(RendererTest, AlignedTextStaysOnItsSideOfTheAnchor) {
  auto inkColumns = [&](TextAlign align) {
    Render([&](Renderer& r) { r.DrawText("HAY", {80, 40}, 24, {1, 1, 1, 1}, TextStyle{.align = align}); });
    int minX = kW, maxX = -1;
    for (int y = 40; y < 70; ++y) {
      for (int x = 0; x < kW; ++x) {
        if (At(x, y).r > 150) { minX = std::min(minX, x); maxX = std::max(maxX, x); }
      }
    }
    return std::pair{minX, maxX};
  };
  EXPECT_GE(inkColumns(TextAlign::Left).first, 80);
  EXPECT_LE(inkColumns(TextAlign::Right).second, 80);
  const auto [c0, c1] = inkColumns(TextAlign::Center);
  EXPECT_NEAR((c0 + c1) * 0.5, 80.0, 3.0);
}

TEST_F(RendererTest, UiIsDrawnOverTheWorldInCallOrder) {
  Render([](Renderer& r) {
    r.Draw(Cube({0, 0, -2}, {1, 0, 0, 1}, 2.0f));
    r.DrawText("Under", {40, 50}, 24, {0, 0, 0, 1});
    r.DrawRect({30, 30, 100, 60}, {0, 1, 0, 1}, 8);  // the panel, last
  });
  for (const auto& [x, y] : {std::pair{50, 60}, {80, 55}, {125, 85}}) {
    EXPECT_THAT(At(x, y), NearRgb(Rgb{0, 255, 0}, 1)) << x << "," << y;
  }
  // Rounded corner: the very corner pixel shows what is underneath.
  EXPECT_GT(At(30, 30).r, 100);
}

TEST_F(RendererTest, HalfFilledImageCoversTheLeftHalfOnly) {
  Render([](Renderer& r) { r.DrawImage({20, 40, 120, 40}, {}, {1, 1, 1, 1}, 0.5f, FillDirection::LeftToRight); });
  EXPECT_THAT(At(25, 60), NearRgb(Rgb{255, 255, 255}, 1));
  EXPECT_THAT(At(78, 60), NearRgb(Rgb{255, 255, 255}, 1));
  EXPECT_THAT(At(82, 60), NearRgb(Rgb{51, 102, 153}, 1));
  EXPECT_THAT(At(135, 60), NearRgb(Rgb{51, 102, 153}, 1));
}

TEST_F(RendererTest, ImagesAreTintedTextures) {
  const uint8_t pixels[] = {255, 128, 0, 255};
  const TextureHandle tex = renderer_->UploadTexture(1, 1, pixels, TextureOptions{.repeat = false});
  Render([&](Renderer& r) { r.DrawImage({10, 10, 40, 40}, tex, {1, 1, 0.5f, 1}); });
  EXPECT_THAT(At(30, 30), NearRgb(Rgb{255, 128, 0}, 2));
  renderer_->Destroy(tex);
}

TEST_F(RendererTest, ClipRectsLimitUiDrawing) {
  Render([](Renderer& r) {
    r.PushClipRect({0, 0, 80, kH});
    r.DrawRect({0, 0, kW, kH}, {1, 1, 1, 1});
    r.PopClipRect();
  });
  EXPECT_THAT(At(40, 60), NearRgb(Rgb{255, 255, 255}, 1));
  EXPECT_THAT(At(120, 60), NearRgb(Rgb{51, 102, 153}, 1));
}

TEST_F(RendererTest, ReadPixelsReturnsTheTopRowFirst) {
  Render([](Renderer& r) { r.DrawRect({0, 0, kW, 10}, {1, 0, 0, 1}); });
  EXPECT_THAT(At(50, 2), NearRgb(Rgb{255, 0, 0}, 1));
  EXPECT_THAT(At(50, kH - 3), NearRgb(Rgb{51, 102, 153}, 1));
}

TEST_F(RendererTest, ScreenshotRoundTrips) {
  Render([](Renderer& r) {
    r.Draw(Cube({0, 0, -4}, {1.0f, 0.5f, 0.25f, 1.0f}));
    r.DrawRect({0, 0, 40, 20}, {1, 0, 0, 1});
  });
  const std::string path = (std::filesystem::temp_directory_path() / "fh_gl_test_shot.png").string();
  ASSERT_TRUE(renderer_->SaveScreenshotPng(path));
  int w = 0, h = 0, channels = 0;
  unsigned char* loaded = stbi_load(path.c_str(), &w, &h, &channels, 4);
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(w, kW);
  EXPECT_EQ(h, kH);
  for (const auto& [x, y] : {std::pair{5, 5}, {kW / 2, kH / 2}, {kW - 5, kH - 5}}) {
    const std::size_t i = (static_cast<std::size_t>(y) * kW + static_cast<std::size_t>(x)) * 4;
    EXPECT_EQ(loaded[i], pixels_[i]) << x << "," << y;
    EXPECT_EQ(loaded[i + 1], pixels_[i + 1]);
    EXPECT_EQ(loaded[i + 2], pixels_[i + 2]);
  }
  stbi_image_free(loaded);
  std::remove(path.c_str());
}

TEST_F(RendererTest, FrameSizeCanChangeBetweenFrames) {
  Render([](Renderer& r) { r.DrawRect({0, 0, 10, 10}, {1, 1, 1, 1}); }, 64, 48);
  EXPECT_EQ(width_, 64);
  EXPECT_EQ(height_, 48);
  Render([](Renderer&) {});
  EXPECT_EQ(width_, kW);
}

TEST_F(RendererTest, BadInputIsLoggedAndSkipped) {
  const LogLevel saved = log::StderrLevel();
  log::SetStderrLevel(LogLevel::Off);
  log::Clear();
  const uint8_t few[4] = {};
  EXPECT_FALSE(renderer_->UploadTexture(8, 8, few));
  EXPECT_FALSE(renderer_->UploadTexture(0, 8, few));
  EXPECT_FALSE(renderer_->Upload(MeshData{}));
  MeshData broken = meshgen::Box();
  broken.indices.push_back(9999);
  EXPECT_FALSE(renderer_->Upload(broken));
  renderer_->Draw(Cube({0, 0, -4}, {1, 1, 1, 1}));  // outside a frame
  Render([](Renderer& r) {
    r.Draw(DrawItem{.mesh = MeshHandle{424242}});
    r.Draw(DrawItem{.mesh = cube_, .model = glm::translate(glm::mat4(1.0f), {0, 0, -4}), .texture = TextureHandle{777}});
  });
  log::SetStderrLevel(saved);
  EXPECT_TRUE(log::Contains("needs 256 bytes"));
  EXPECT_TRUE(log::Contains("out of range"));
  EXPECT_TRUE(log::Contains("outside BeginFrame/EndFrame"));
  EXPECT_TRUE(log::Contains("mesh 424242 does not exist"));
  EXPECT_TRUE(log::Contains("texture 777 does not exist"));
  EXPECT_EQ(renderer_->LastFrameStats().meshInstances, 1);  // the untextured fallback still draws
}

TEST_F(RendererTest, DestroyedMeshTestsAsAbsent) {
  const MeshHandle temp = renderer_->Upload(meshgen::Box());
  renderer_->Destroy(temp);
  const LogLevel saved = log::StderrLevel();
  log::SetStderrLevel(LogLevel::Off);
  Render([&](Renderer& r) { r.Draw(DrawItem{.mesh = temp}); });
  log::SetStderrLevel(saved);
  EXPECT_EQ(renderer_->LastFrameStats().meshInstances, 0);
  const MeshHandle next = renderer_->Upload(meshgen::Box());
  EXPECT_NE(next, temp) << "handles are never reused";
  // Destroyed after it was queued in the same frame: dropped, not a crash.
  Render([&](Renderer& r) {
    r.Draw(DrawItem{.mesh = next, .model = glm::translate(glm::mat4(1.0f), {0, 0, -4})});
    r.Destroy(next);
  });
  EXPECT_EQ(renderer_->LastFrameStats().meshInstances, 0);
}

TEST_F(RendererTest, MultisamplingCanBeSwitchedBetweenFrames) {
  auto box = [](Renderer& r) { r.Draw(Cube({0, 0, -4}, {1.0f, 0.5f, 0.25f, 1.0f})); };
  const int initial = renderer_->MsaaSamples();
  renderer_->SetMsaaSamples(0);
  EXPECT_EQ(renderer_->MsaaSamples(), 0);
  Render(box);
  EXPECT_THAT(At(kW / 2, kH / 2), NearRgb(Rgb{204, 102, 51}, 3));
  renderer_->SetMsaaSamples(4);
  EXPECT_EQ(renderer_->MsaaSamples(), initial) << "capped by the driver as at Init";
  Render(box);
  EXPECT_THAT(At(kW / 2, kH / 2), NearRgb(Rgb{204, 102, 51}, 3));
  EXPECT_THAT(At(3, 3), NearRgb(Rgb{51, 102, 153}, 1));
}

// FXAA smooths the 3D view when there is no multisampling, at full size and at a
// scaled size (where it runs before the stretch); multisampling replaces it.
TEST_F(RendererTest, FxaaWithoutMsaaAtAnyScale) {
  auto box = [](Renderer& r) { r.Draw(Cube({0, 0, -4}, {1.0f, 0.5f, 0.25f, 1.0f})); };
  const int initial = renderer_->MsaaSamples();
  struct Case {
    float scale;
    int samples;
  };
  for (const Case c : {Case{1.0f, 0}, Case{0.5f, 0}, Case{1.0f, 4}, Case{0.5f, 4}}) {
    SCOPED_TRACE(testing::Message() << "scale " << c.scale << ", " << c.samples << " samples");
    renderer_->SetResolutionScale(c.scale);
    renderer_->SetMsaaSamples(c.samples);
    renderer_->SetFxaa(true);
    Render(box);
    EXPECT_EQ(renderer_->Fxaa(), renderer_->MsaaSamples() == 0);
    EXPECT_THAT(At(kW / 2, kH / 2), NearRgb(Rgb{204, 102, 51}, 3));
    EXPECT_THAT(At(3, 3), NearRgb(Rgb{51, 102, 153}, 2));
    Render([&](Renderer& r) {
      box(r);
      r.DrawRect({0, 0, 8, 8}, {1.0f, 1.0f, 1.0f, 1.0f});
    });
    EXPECT_THAT(At(4, 4), NearRgb(Rgb{255, 255, 255}, 1)) << "the UI is drawn after the anti-aliasing";
  }
  renderer_->SetFxaa(false);
  renderer_->SetResolutionScale(1.0f);
  renderer_->SetMsaaSamples(initial);
}

TEST_F(RendererTest, FramesCanStayOffTheWindow) {
  Renderer hidden;
  ASSERT_TRUE(hidden.Init(RendererOptions{.msaaSamples = 0, .presentToWindow = false}));
  hidden.BeginFrame(kW, kH, Params());
  hidden.DrawRect({0, 0, 20, 20}, {1, 0, 0, 1});
  hidden.EndFrame();
  ASSERT_TRUE(hidden.ReadPixels(pixels_, width_, height_));
  EXPECT_THAT(At(5, 5), NearRgb(Rgb{255, 0, 0}, 1));
  EXPECT_THAT(At(kW / 2, kH / 2), NearRgb(Rgb{51, 102, 153}, 1));
}

// The car paint: the material's coat under the paint by the paint's alpha, a decal
// centred on the face. The light shines straight at the camera, so a face towards it
// gets ambient + light; a matte finish adds only a faint highlight.
TEST_F(RendererTest, PaintCoversCoatDecalsOnFaceCentre) {
  const uint8_t white[16 * 4] = {255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255,
                                 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255,
                                 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255,
                                 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255};
  const TextureHandle decal = renderer_->UploadTexture(4, 4, white, TextureOptions{.repeat = false, .smooth = false});
  ASSERT_TRUE(decal);
  auto painted = [&](PaintParams paint) {
    Render([&](Renderer& r) {
      DrawItem item = Cube({0, 0, -2}, {1.0f, 0.5f, 0.25f, 1.0f});
      paint.enabled = true;
      paint.gloss = 0.0f;
      item.paint = paint;
      r.Draw(item);
    });
  };
  // 0.6 + 0.2 of the colour, and a 0.05 x 0.6 matte highlight: 8 levels.
  painted(PaintParams{});
  EXPECT_THAT(At(kW / 2, kH / 2), NearRgb(Rgb{212, 110, 59}, 4));
  EXPECT_EQ(renderer_->LastFrameStats().meshDrawCalls, 1);
  painted(PaintParams{.paint = {0, 0, 1, 1}, .pearl = {0, 0, 1, 1}});
  EXPECT_THAT(At(kW / 2, kH / 2), NearRgb(Rgb{8, 8, 212}, 4));
  painted(PaintParams{.paint = {0, 0, 1, 0.5f}, .pearl = {0, 0, 1, 0.5f}});
  EXPECT_THAT(At(kW / 2, kH / 2), NearRgb(Rgb{110, 59, 133}, 5));
  // A red decal 0.7 m across on the 1 m face (1.5 m away): red in the middle, paint
  // near the edge.
  const PaintParams withDecal{.paint = {0, 0, 1, 1}, .pearl = {0, 0, 1, 1}, .decalColor = {1, 0, 0, 1}, .decal = decal};
  painted(withDecal);
  EXPECT_THAT(At(kW / 2, kH / 2), NearRgb(Rgb{212, 8, 8}, 4));
  const int edge = kW / 2 + static_cast<int>(0.46f * kH / (2.0f * 1.5f * std::tan(glm::radians(30.0f))));
  EXPECT_THAT(At(edge, kH / 2), NearRgb(Rgb{8, 8, 212}, 4));
  PaintParams faint = withDecal;
  faint.decalOpacity = 0.0f;
  painted(faint);
  EXPECT_THAT(At(kW / 2, kH / 2), NearRgb(Rgb{8, 8, 212}, 4));
  PaintParams big = withDecal;
  big.decalSize = 2.0f;
  painted(big);
  EXPECT_THAT(At(edge, kH / 2), NearRgb(Rgb{212, 8, 8}, 4));
  renderer_->Destroy(decal);
}

// Painted bodies go in among the opaque batches, nearest first: the programs take
// turns, each keeps its frame uniforms, and the depth test still decides what shows.
TEST_F(RendererTest, PaintedBodiesAmongBatchesNearestFirst) {
  const Image white = texgen::Checker(4, 4, {1, 1, 1, 1}, {1, 1, 1, 1});
  const TextureHandle tex = renderer_->UploadTexture(white, TextureOptions{.repeat = true, .smooth = false});
  auto paintedCube = [](const glm::vec3& at, const glm::vec4& paint) {
    DrawItem item = Cube(at, {1.0f, 0.5f, 0.25f, 1.0f});
    item.paint = PaintParams{.enabled = true, .paint = paint, .pearl = paint, .gloss = 0.0f};
    return item;
  };
  Render([&](Renderer& r) {
    r.Draw(paintedCube({5.0f, 0, -9}, {1, 0, 0, 1}));     // after every batch, seen
    r.Draw(paintedCube({2.4f, 0, -9}, {1, 0, 0, 1}));     // behind the plain box
    r.Draw(Cube({2.4f, 0, -6}, {1.0f, 0.5f, 0.25f, 1.0f}));
    r.Draw(paintedCube({0, 0, -5}, {0, 0, 1, 1}));        // between the two batches
    for (const glm::vec3 at : {glm::vec3(-1.6f, 0, -4), glm::vec3(0, 0, -9)}) {
      DrawItem textured = Cube(at, {1.0f, 0.5f, 0.25f, 1.0f});
      textured.texture = tex;
      r.Draw(textured);  // one batch, its nearest copy first of all; the far one hidden
    }
  });
  EXPECT_THAT(At(kW / 2 - 42, kH / 2), NearRgb(Rgb{204, 102, 51}, 3));
  EXPECT_THAT(At(kW / 2, kH / 2), NearRgb(Rgb{8, 8, 212}, 6));
  EXPECT_THAT(At(kW / 2 + 40, kH / 2), NearRgb(Rgb{204, 102, 51}, 3));
  EXPECT_THAT(At(kW / 2 + 58, kH / 2), NearRgb(Rgb{212, 8, 8}, 6));
  EXPECT_EQ(renderer_->LastFrameStats().meshDrawCalls, 5);
  renderer_->Destroy(tex);
}

// Painted bodies are opaque: a see-through box in front still blends over them.
TEST_F(RendererTest, TranslucentBoxBlendsOverAPaintedOne) {
  Render([](Renderer& r) {
    DrawItem body = Cube({0, 0, -6}, {0, 0, 1, 1}, 3.0f);
    body.paint = PaintParams{.enabled = true, .gloss = 0.0f};
    r.Draw(Cube({0, 0, -3}, {1, 0, 0, 0.5f}));
    r.Draw(body);
  });
  const Rgb c = At(kW / 2, kH / 2);
  EXPECT_NEAR(c.r, 102, 8);
  EXPECT_NEAR(c.b, 106, 8);
  EXPECT_EQ(renderer_->LastFrameStats().meshDrawCalls, 2);
}

// The minifying filter each texture option asks for (the upload leaves its texture bound).
TEST_F(RendererTest, TextureOptionsChooseTheMinFilter) {
  const Image image = texgen::Checker(8, 8, {1, 1, 1, 1}, {0, 0, 0, 1});
  const struct {
    TextureOptions options;
    GLint filter;
  } cases[] = {
      {TextureOptions{}, GL_LINEAR_MIPMAP_LINEAR},
      {TextureOptions{.blendLevels = false}, GL_LINEAR_MIPMAP_NEAREST},
      {TextureOptions{.smooth = false}, GL_NEAREST},
      {TextureOptions{.smooth = false, .blendLevels = false}, GL_NEAREST},
  };
  for (const auto& c : cases) {
    const TextureHandle tex = renderer_->UploadTexture(image, c.options);
    ASSERT_TRUE(tex);
    GLint filter = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &filter);
    EXPECT_EQ(filter, c.filter) << c.options.smooth << c.options.blendLevels;
    renderer_->Destroy(tex);
  }
}

TEST_F(RendererTest, WorksWithoutMultisampling) {
  Renderer plain;
  ASSERT_TRUE(plain.Init(RendererOptions{.msaaSamples = 0}));
  const MeshHandle cube = plain.Upload(meshgen::Box());
  plain.BeginFrame(kW, kH, Params());
  plain.Draw(DrawItem{.mesh = cube, .model = glm::translate(glm::mat4(1.0f), {0, 0, -4}), .color = {1.0f, 0.5f, 0.25f, 1.0f}});
  plain.EndFrame();
  ASSERT_TRUE(plain.ReadPixels(pixels_, width_, height_));
  EXPECT_THAT(At(kW / 2, kH / 2), NearRgb(Rgb{204, 102, 51}, 3));
}

// Mipmap levels are made on the CPU (a software GL would draw them, compiling shaders
// on the first frame): each the box average of the level above.
TEST(MipLevels, HalveAveragesEachTwoByTwoBlock) {
  struct Case {
    const char* name;
    int w, h;
    std::vector<uint8_t> in;
    glm::ivec2 size;
    std::vector<uint8_t> out;
  };
  const std::vector<Case> cases = {
      {"2x2 to 1x1, rounded", 2, 2, {0, 0, 0, 255, 255, 0, 0, 255, 0, 255, 0, 255, 1, 0, 2, 255}, {1, 1}, {64, 64, 1, 255}},
      {"4x1 pairs along the row", 4, 1, {0, 0, 0, 0, 100, 100, 100, 100, 10, 20, 30, 40, 30, 40, 50, 60}, {2, 1},
       {50, 50, 50, 50, 20, 30, 40, 50}},
      {"1x3: the one column pairs with itself, the odd row drops", 1, 3, {0, 0, 0, 0, 200, 200, 200, 200, 9, 9, 9, 9}, {1, 1},
       {100, 100, 100, 100}},
      {"too few bytes: a blank level", 2, 2, {1, 2, 3}, {1, 1}, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> out;
    EXPECT_EQ(HalveRgba(c.w, c.h, c.in, out), c.size) << c.name;
    EXPECT_EQ(out, c.out) << c.name;
  }
}

}  // namespace
}  // namespace eng::gl
