/*
 * Checks that GL contexts open offscreen and on a window, that the shader sources build for both
 * desktop GL and GLES, and that failures come back as a null context or a zero program with a
 * message. Each context belongs to the test that creates it and goes when its pointer leaves
 * scope. Where an offscreen context cannot be created the tests skip instead of failing, so they
 * can run on machines without GL.
 */
#include "app/gl/gl_context.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include "app/gl/gl_program.h"
#include "app/gl/shader_sources.h"
#include "engine/core/log.h"

namespace eng::gl {
namespace {

// Keeps expected errors off the terminal while log::Contains can still find them. Clearing the log
// first means a match comes from the current test, and TearDown restores the level even after a
// failed assertion.
class QuietLog : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = log::StderrLevel();
    log::SetStderrLevel(LogLevel::Off);
    log::Clear();
  }
  void TearDown() override { log::SetStderrLevel(saved_); }
  LogLevel saved_ = LogLevel::Info;
};

using GlContextTest = QuietLog;

// Both dialects' sources must compile and link: the desktop build and the phone-class
// GLES build share one shader body.
TEST_F(GlContextTest, ShadersCompileInBothDialects) {
  int contexts = 0;
  for (const GlApi api : {GlApi::Core33, GlApi::Es30}) {
    auto context = GlContext::Create({.mode = ContextMode::Offscreen, .api = api, .width = 64, .height = 64});
    // A machine may offer only one of the two APIs; that one is still tested, and the test skips
    // only when neither opens.
    if (!context) continue;
    ++contexts;
    const ShaderDialect dialect = CurrentDialect();
    EXPECT_EQ(dialect, api == GlApi::Es30 ? ShaderDialect::Essl300 : ShaderDialect::Glsl330);
    EXPECT_EQ(context->IsEs(), api == GlApi::Es30);
    const std::string textured = shaders::kTexturedVariant;
    // A variant is text put in front of a shader's source. The UI image and text variants change
    // the fragment stage alone, while the outline variant goes before both stages.
    const std::pair<std::string, std::string> programs[] = {
        {shaders::kMeshVertex, shaders::kMeshFragment},
        {textured + shaders::kMeshVertex, textured + shaders::kMeshFragment},
        {shaders::kBillboardVertex, shaders::kBillboardFragment},
        {shaders::kUiVertex, shaders::kUiFragment},
        {shaders::kUiVertex, std::string(shaders::kUiImageVariant) + shaders::kUiFragment},
        {shaders::kUiVertex, std::string(shaders::kUiTextVariant) + shaders::kUiFragment},
        {std::string(shaders::kUiTextOutlineVariant) + shaders::kUiVertex,
         std::string(shaders::kUiTextOutlineVariant) + shaders::kUiFragment},
        {shaders::kPostVertex, shaders::kFxaaFragment}};
    for (const auto& [vs, fs] : programs) {
      std::string error;
      const GLuint program = CompileProgram(dialect, vs, fs, "test", &error);
      EXPECT_NE(program, 0u) << context->GlVersion() << ": " << error;
      // GL ignores program 0 here, so a failed build needs no branch of its own.
      glDeleteProgram(program);
    }
  }
  if (contexts == 0) GTEST_SKIP() << "no GL context can be created here";
}

TEST_F(GlContextTest, ReportsCompilerErrors) {
  auto context = GlContext::Create({.mode = ContextMode::Offscreen, .width = 64, .height = 64});
  if (!context) GTEST_SKIP() << "no GL context can be created here";
  std::string error;
  // Only the vertex source is broken; the fragment source is one the test above builds, so the
  // failure comes from the undefined call.
  EXPECT_EQ(CompileProgram(CurrentDialect(), "void main() { undefined_call(); }", shaders::kUiFragment, "broken",
                           &error),
            0u);
  EXPECT_FALSE(error.empty());
  EXPECT_TRUE(log::Contains("shader program 'broken' failed"));
}

TEST_F(GlContextTest, OffscreenContextHasTheRequestedSize) {
  auto context = GlContext::Create({.mode = ContextMode::Offscreen, .width = 320, .height = 200});
  if (!context) GTEST_SKIP() << "no GL context can be created here";
  EXPECT_TRUE(context->IsOffscreen());
  EXPECT_EQ(context->DrawableSize(), glm::ivec2(320, 200));
  EXPECT_FALSE(context->GlVersion().empty());
}

// Kept started only when the answer is yes; a window then opens on it.
TEST_F(GlContextTest, DisplayKeptStartedOnlyWhenThere) {
  // Noted before the query, which may start SDL video itself: it is the state to compare with when
  // there is no display, and it decides who shuts video down at the end.
  const bool was = SDL_WasInit(SDL_INIT_VIDEO) != 0;
  const bool there = DisplayAvailable(/*keepStarted=*/true);
  if (!there) {
    EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO) != 0, was) << "no display: SDL is left as it was";
    return;
  }
  EXPECT_NE(SDL_WasInit(SDL_INIT_VIDEO), 0u);
  {
    // The inner block destroys the window and its context before the video subsystem may be shut
    // down below.
    auto context = GlContext::Create({.mode = ContextMode::Window, .width = 320, .height = 200});
    ASSERT_NE(context, nullptr);
    EXPECT_FALSE(context->IsOffscreen());
  }
  // Stops video only if this test caused it to start; otherwise it belongs to whoever started it
  // earlier.
  if (!was) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

TEST_F(GlContextTest, WindowWithoutADisplayFailsWithTheHint) {
  if (DisplayAvailable()) GTEST_SKIP() << "a display is available here";
  // With no display a window must be refused with a null context, not quietly replaced by an
  // offscreen one.
  EXPECT_EQ(GlContext::Create({.mode = ContextMode::Window}), nullptr);
  EXPECT_TRUE(log::Contains(kNoDisplayMessage));
  EXPECT_FALSE(DisplayAvailable()) << "the failed attempt must not leave a virtual driver running";
}

}  // namespace
}  // namespace eng::gl
