// The real game drawn offscreen: the forest level's HUD, sky, ground and panels, the
// left-handed world's handedness, the target arrow, keyboard and window events
// through SDL's queue, and the screenshot command. One session for the suite: a GL
// context and the game's set-up are the expensive part.
#include <SDL2/SDL.h>
#include <stb_image.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/frontend/frontend_commands.h"
#include "app/frontend/scene_drawer.h"
#include "app/frontend/session.h"
#include "app/frontend/ui_drawer.h"
#include "app/gl/renderer.h"
#include "app/runner/script_runner.h"
#include "engine/core/engine.h"
#include "engine/core/scene_event.h"
#include "engine/render/meshgen.h"
#include "engine/render/model/render_model.h"
#include "engine/ui/ui_system.h"
#include "services/ads/ad_overlay.h"
#include "services/arrows/target_arrows.h"
#include "services/vehicle/driving_input.h"

namespace app::frontend {
namespace {

struct Rgb {
  int r = 0, g = 0, b = 0;
};

bool Near(const Rgb& c, int r, int g, int b, int tolerance) {
  return std::abs(c.r - r) <= tolerance && std::abs(c.g - g) <= tolerance && std::abs(c.b - b) <= tolerance;
}

class ForestFrontEnd : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dataDir_ = std::filesystem::temp_directory_path() / ("fh_frontend_test_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dataDir_);
    std::filesystem::create_directories(dataDir_);
    Options opt;
    opt.offscreen = true;
    opt.quiet = true;
    opt.seed = 1;
    opt.dataDir = dataDir_;
    session_ = Session::Create(opt, SessionConfig{.offscreen = true, .sound = false});
  }
  static void TearDownTestSuite() {
    session_.reset();
    std::error_code ec;
    std::filesystem::remove_all(dataDir_, ec);
  }
  void SetUp() override {
    if (!session_) GTEST_SKIP() << "no GL context can be created here";
  }

  static eng::Engine& engine() { return session_->engine(); }

  // A fresh second level of the forest mode, shown (the first opens with its
  // fly-over, seen from another camera).
  static void LoadForest() {
    svc::DrivingInput::Clear();
    engine().prefs().SetInt("SceneValue", 0);
    engine().prefs().SetInt("Mode3UnlockLevels", 1);
    ASSERT_TRUE(engine().scenes().Load("FarmingForest"));
    Frames(45);  // the level comes in after half a second
    ASSERT_EQ(engine().scenes().active().name, "FarmingForest");
  }
  static void Frames(int n) {
    for (int i = 0; i < n; ++i) session_->Frame(1.0 / 60.0);
  }
  void Grab() {
    session_->Redraw();
    ASSERT_TRUE(session_->ReadPixels(px_, w_, h_));
    ASSERT_EQ(w_, 1280);
    ASSERT_EQ(h_, 720);
  }
  Rgb At(int x, int y) const {
    const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(w_) + static_cast<std::size_t>(x)) * 4;
    return {px_[i], px_[i + 1], px_[i + 2]};
  }
  // Between the sky's horizon and overhead colours, channel by channel.
  static bool InSky(const Rgb& c) {
    const eng::MaterialPtr sky = eng::RenderSettings::skybox();
    if (!sky) return false;
    const eng::Color a = sky->color, b = eng::RenderSettings::horizonColor();
    auto within = [](int v, float p, float q) {
      return v >= std::lround(std::min(p, q) * 255.f) - 2 && v <= std::lround(std::max(p, q) * 255.f) + 2;
    };
    return within(c.r, a.r, b.r) && within(c.g, a.g, b.g) && within(c.b, a.b, b.b);
  }
  static eng::ui::Rect RectOf(const char* path) {
    eng::GameObject* go = engine().FindByPath(path);
    EXPECT_NE(go, nullptr) << path;
    const auto r = eng::ui::UiSystem::Of(engine()).ComputeLayout().RectOf(go);
    EXPECT_TRUE(r.has_value()) << path << " is not laid out";
    return r.value_or(eng::ui::Rect{});
  }
  static void CallGame(const char* op) {
    auto found = engine().FindComponentsByTypeName("GameManager", false);
    ASSERT_FALSE(found.empty());
    std::string error;
    ASSERT_TRUE(eng::CallOperation(found.front(), op, eng::Value(), &error)) << error;
  }
  static bool ActiveInScene(const char* path) {
    eng::GameObject* go = engine().FindByPath(path);
    return go && go->activeInHierarchy();
  }
  static void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
  static SDL_Event Key(Uint32 type, SDL_Scancode code) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.scancode = code;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    return e;
  }
  static SDL_Event Window(Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    return e;
  }
  static eng::Transform& Camera() { return eng::Camera::Main(engine())->transform(); }
  static void Click(float x, float y) {
    for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
      SDL_Event e{};
      e.type = type;
      e.button.button = SDL_BUTTON_LEFT;
      e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
      e.button.x = static_cast<Sint32>(x);
      e.button.y = static_cast<Sint32>(y);
      Push(e);
    }
  }

  static std::unique_ptr<Session> session_;
  static std::filesystem::path dataDir_;
  std::vector<uint8_t> px_;
  int w_ = 0, h_ = 0;
};

std::unique_ptr<Session> ForestFrontEnd::session_;
std::filesystem::path ForestFrontEnd::dataDir_;

// A session of its own: the start-up, as the game binary runs it.
TEST(FrontEndStartUp, FirstFrameDrawnIsTheSplash) {
  const std::filesystem::path data =
      std::filesystem::temp_directory_path() / ("fh_frontend_startup_" + std::to_string(::getpid()));
  std::filesystem::remove_all(data);
  std::filesystem::create_directories(data);
  Options opt;
  opt.offscreen = true;
  opt.quiet = true;
  opt.dataDir = data;
  auto s = Session::Create(opt, SessionConfig{.offscreen = true, .sound = false});
  if (!s) GTEST_SKIP() << "no GL context can be created here";
  ASSERT_TRUE(s->engine().scenes().Load(0));
  for (int i = 0; i < 5 && s->framesRendered() == 0; ++i) s->Frame(1.0 / 60.0);
  EXPECT_EQ(s->engine().scenes().active().name, "Splash");
  // No bare sky first: the first frame drawn is the first with content, and the
  // start-up line names it.
  ASSERT_EQ(s->framesRendered(), 1);
  EXPECT_EQ(s->contentFramesRendered(), 1);
  EXPECT_EQ(s->startup().contentFrameNumber, s->engine().clock().frameCount);
  EXPECT_GE(s->startup().contentFrame, s->startup().game);
  std::vector<uint8_t> px;
  int w = 0, h = 0;
  ASSERT_TRUE(s->ReadPixels(px, w, h));
  ASSERT_EQ(px.size(), static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
  std::size_t differing = 0;
  for (std::size_t i = 0; i < px.size(); i += 4) {
    if (px[i] != px[0] || px[i + 1] != px[1] || px[i + 2] != px[2]) ++differing;
  }
  EXPECT_GT(differing, px.size() / 4 / 10) << "the splash's title, sun and field, not one colour";
  s.reset();
  std::error_code ec;
  std::filesystem::remove_all(data, ec);
}

TEST_F(ForestFrontEnd, LevelShowsHudSkyAndGround) {
  LoadForest();
  Grab();
  // The timer pill holds light digits on a dark translucent pill.
  const eng::ui::Rect timer = RectOf("GameplayCanvas/Timer");
  int light = 0, dark = 0;
  for (int y = static_cast<int>(timer.y) + 4; y < static_cast<int>(timer.y + timer.height) - 4; ++y) {
    for (int x = static_cast<int>(timer.x) + 4; x < static_cast<int>(timer.x + timer.width) - 4; ++x) {
      const Rgb c = At(x, y);
      if (c.r > 220 && c.g > 220 && c.b > 220) ++light;
      else if (c.r < 110 && c.g < 130) ++dark;
    }
  }
  EXPECT_GT(light, 300) << "digits";
  EXPECT_GT(dark, 3000) << "pill";

  // Above the HUD, right across: the weather's sky, between its horizon and its
  // overhead colour (the top of the view looks a little above the horizon).
  const eng::MaterialPtr sky = eng::RenderSettings::skybox();
  ASSERT_TRUE(sky);
  int skyPixels = 0, band = 0;
  for (int x = 0; x < 1280; x += 2, ++band) skyPixels += InSky(At(x, 5));
  EXPECT_EQ(skyPixels, band) << "sky along y 5";

  // The lower half is the farm: much of it grass, lit, textured and barely fogged.
  int grass = 0;
  for (int y = 400; y < 720; y += 4) {
    for (int x = 0; x < 1280; x += 4) grass += Near(At(x, y), 124, 179, 66, 34);
  }
  EXPECT_GT(grass, 80 * 320 / 10) << "grass-coloured pixels in the lower half";
}

// Each weather brings its sky: blue over the forest, a low grey one with snow
// falling through it, a sandy haze over the desert. The pixels above the HUD
// and the flakes in front of the tractor show it.
TEST_F(ForestFrontEnd, WeatherChangesSkyAndSnowFalls) {
  LoadForest();
  struct Case {
    const char* op;
    int r, g, b;  // the sky just above the HUD, roughly
  };
  const Case cases[] = {{"SnowWeather", 205, 215, 220}, {"DesertWeather", 245, 222, 180}, {"ForestWeather", 170, 220, 240}};
  int whites[3] = {0, 0, 0};
  // The world alone: the HUD's white text and cards stay out of the count.
  std::vector<eng::GameObject*> canvases;
  for (eng::ui::Canvas* canvas : engine().FindObjectsOfType<eng::ui::Canvas>()) {
    if (!canvas->gameObject()->parent()) canvases.push_back(canvas->gameObject());
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.op);
    CallGame(c.op);
    Frames(90);  // the flakes fill the air
    Grab();
    int sky = 0, close = 0, band = 0;
    for (int x = 0; x < 1280; x += 4, ++band) {
      // A flake may cross the top row in the snow: lighter than the grey sky, part white.
      const Rgb p = At(x, 5);
      sky += InSky(p) || (&c == cases && std::min({p.r, p.g, p.b}) >= 165);
      close += Near(At(x, 5), c.r, c.g, c.b, 30);
    }
    EXPECT_EQ(sky, band);
    EXPECT_GT(close, band * 9 / 10) << "sky at (640, 5) is " << At(640, 5).r << "," << At(640, 5).g << "," << At(640, 5).b;
    // Flakes: near-white specks in the world below the top rows.
    for (eng::GameObject* canvas : canvases) canvas->SetActive(false);
    Grab();
    for (eng::GameObject* canvas : canvases) canvas->SetActive(true);
    int& white = whites[&c - cases];
    for (int y = 90; y < 720; y += 2) {
      for (int x = 0; x < 1280; x += 2) white += Near(At(x, y), 250, 250, 250, 8);
    }
  }
  // The same few white things of the farm in every weather, and the flakes in the snow.
  EXPECT_GT(whites[0], whites[1] + 100) << "snowflakes: " << whites[0] << " white pixels, desert " << whites[1];
  EXPECT_NEAR(whites[1], whites[2], 20) << "no snow outside the snow weather";
}

// Steering +1 turns towards world +X, so +X must be drawn on the right.
TEST_F(ForestFrontEnd, WorldPlusXOfTheCameraIsOnTheRight) {
  LoadForest();
  const eng::Transform& cam = Camera();
  eng::GameObject* marker = engine().CreateObject("HandednessMarker");
  marker->transform().SetPosition(cam.position() + cam.right() * 4.f + cam.forward() * 14.f);
  auto* r = marker->AddComponent<eng::MeshRenderer>();
  r->mesh = eng::MakeMesh("marker", eng::meshgen::Box(glm::vec3(1.5f)));
  r->sharedMaterial = eng::MakeMaterial("Marker", eng::Color(1.f, 0.f, 1.f, 1.f));
  r->sharedMaterial->emissive = 1.f;
  Grab();
  int left = 0, right = 0;
  for (int y = 0; y < h_; y += 2) {
    for (int x = 0; x < w_; x += 2) {
      if (Near(At(x, y), 255, 0, 255, 40)) (x < w_ / 2 ? left : right)++;
    }
  }
  engine().Destroy(marker);
  Frames(1);
  EXPECT_GT(right, 100);
  EXPECT_EQ(left, 0);
}

// What the fog hides wholly is not drawn; what glows shows through any fog and is.
// The fog is thickened to 65 m (2.6 fog lengths at 0.04 a metre) for the test.
TEST_F(ForestFrontEnd, WhatTheFogHidesIsLeftOut) {
  LoadForest();
  const eng::MaterialPtr sky = eng::RenderSettings::skybox();
  ASSERT_NE(sky, nullptr);
  const float density = sky->GetFloat(eng::kSkyFogDensity, eng::kDefaultFogDensity);
  sky->floats[eng::kSkyFogDensity] = 0.04f;
  eng::RenderSettings::UpdateEnvironment();
  const eng::Transform& cam = Camera();
  const eng::MeshPtr box = eng::MakeMesh("fog_marker", eng::meshgen::Box(glm::vec3(1.f)));
  // Level ahead at the camera's height (its view looks down a little).
  const eng::Vec3 ahead = glm::normalize(eng::Vec3(cam.forward().x, 0.f, cam.forward().z));
  const eng::Vec3 side = glm::normalize(eng::Vec3(cam.right().x, 0.f, cam.right().z));
  auto marker = [&](const char* name, float distance, float right, float emissive) {
    eng::GameObject* go = engine().CreateObject(name);
    go->transform().SetPosition(cam.position() + ahead * distance + side * right);
    auto* r = go->AddComponent<eng::MeshRenderer>();
    r->mesh = box;
    r->sharedMaterial = eng::MakeMaterial(name, eng::Color(1.f, 0.f, 1.f, 1.f));
    r->sharedMaterial->emissive = emissive;
    return go;
  };
  Grab();
  const int foggedBefore = session_->sceneDrawer().foggedLastFrame();
  const int drawnBefore = session_->sceneDrawer().drawnLastFrame();
  eng::GameObject* near = marker("NearMarker", 30.f, 0.f, 0.f);
  eng::GameObject* far = marker("FarMarker", 90.f, -8.f, 0.f);
  eng::GameObject* glowing = marker("GlowingMarker", 90.f, 8.f, 1.f);
  Grab();
  EXPECT_EQ(session_->sceneDrawer().foggedLastFrame(), foggedBefore + 1) << "the far plain box";
  EXPECT_EQ(session_->sceneDrawer().drawnLastFrame(), drawnBefore + 2) << "the near box and the glowing one";
  int pink = 0;
  for (int y = 0; y < h_; y += 2) {
    for (int x = 0; x < w_; x += 2) pink += Near(At(x, y), 230, 60, 230, 60);
  }
  EXPECT_GT(pink, 0) << "the glowing box shows through the fog";
  for (eng::GameObject* go : {near, far, glowing}) engine().Destroy(go);
  sky->floats[eng::kSkyFogDensity] = density;
  eng::RenderSettings::UpdateEnvironment();
  Frames(1);
}

// A detailed mesh far off is drawn with a coarser copy (its snapping grid within a
// pixel there); the same mesh near by, and a simple one far off, in full.
TEST_F(ForestFrontEnd, FarDetailedMeshesDrawCoarser) {
  LoadForest();
  const eng::Transform& cam = Camera();
  const eng::Vec3 ahead = glm::normalize(eng::Vec3(cam.forward().x, 0.f, cam.forward().z));
  const eng::MeshPtr ball = eng::MakeMesh("lod_ball", eng::meshgen::Sphere(2.f, 16, 32));
  const eng::MeshPtr box = eng::MakeMesh("lod_box", eng::meshgen::Box(glm::vec3(4.f)));
  auto place = [&](const char* name, const eng::MeshPtr& mesh, float distance) {
    eng::GameObject* go = engine().CreateObject(name);
    go->transform().SetPosition(cam.position() + ahead * distance);
    auto* r = go->AddComponent<eng::MeshRenderer>();
    r->mesh = mesh;
    r->sharedMaterial = eng::MakeMaterial(name, eng::Color(0.9f, 0.2f, 0.2f, 1.f));
    return go;
  };
  Grab();
  const int before = session_->sceneDrawer().lodDrawnLastFrame();
  std::vector<eng::GameObject*> made{place("FarBall", ball, 400.f), place("FarBox", box, 400.f)};
  Grab();
  EXPECT_EQ(session_->sceneDrawer().lodDrawnLastFrame(), before + 1) << "the far ball";
  made.push_back(place("NearBall", ball, 12.f));
  Grab();
  EXPECT_EQ(session_->sceneDrawer().lodDrawnLastFrame(), before + 1) << "not the near one";
  for (eng::GameObject* go : made) engine().Destroy(go);
  Frames(1);
}

TEST_F(ForestFrontEnd, PausePanelIsDrawnOverTheWorld) {
  LoadForest();
  Grab();
  const Rgb before = At(330, 690);
  CallGame("Pause");
  Frames(1);
  ASSERT_TRUE(ActiveInScene("PanelsCanvas/PausePanel"));
  Grab();
  const eng::ui::Rect card = RectOf("PanelsCanvas/PausePanel/Card");
  // Card background where no button or slider sits: its lower left corner and the
  // strip under the slider.
  EXPECT_TRUE(Near(At(static_cast<int>(card.x + 12), static_cast<int>(card.y + card.height - 40)), 255, 248, 225, 4));
  EXPECT_TRUE(Near(At(static_cast<int>(card.x + card.width * 0.5f), static_cast<int>(card.y + card.height - 12)), 255, 248,
                   225, 4));
  // The title bar, and the world dimmed around the card.
  EXPECT_TRUE(Near(At(static_cast<int>(card.x + 40), static_cast<int>(card.y + 20)), 0x2E, 0x7D, 0x32, 4));
  const Rgb after = At(330, 690);
  EXPECT_LT(after.r + after.g + after.b, (before.r + before.g + before.b) * 7 / 10);
  CallGame("Resume");
  Frames(1);
}

TEST_F(ForestFrontEnd, EdgeArrowOffScreenMarkerInView) {
  LoadForest();
  svc::TargetArrowRegistry* reg = svc::TargetArrowRegistry::Instance.get();
  ASSERT_NE(reg, nullptr);
  eng::GameObject* tractor = engine().FindByPath("Tractor");
  ASSERT_NE(tractor, nullptr);
  reg->ClearAll();
  eng::GameObject* target = engine().CreateObject("ArrowTarget");
  const eng::Transform& cam = Camera();
  eng::Vec3 right = cam.right();
  right.y = 0.f;
  target->transform().SetPosition(tractor->transform().position() + glm::normalize(right) * 40.f);
  reg->SetPlayerReference(tractor);
  reg->CreateIndicator(target, svc::IndicatorKind::Arrow);
  auto gold = [&](int x0, int x1, int y0, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y) {
      for (int x = x0; x < x1; ++x) n += Near(At(x, y), 255, 213, 79, 40);
    }
    return n;
  };
  Grab();
  // Far to the right and out of view: an arrow at the right edge, none on the left.
  const int rightEdge = gold(1000, 1140, 100, 720), leftEdge = gold(0, 280, 100, 720);
  // Ahead on the road and in view: a pin over it.
  eng::Vec3 ahead = cam.forward();
  ahead.y = 0.f;
  target->transform().SetPosition(tractor->transform().position() + glm::normalize(ahead) * 25.f);
  reg->ClearAll();
  reg->CreateIndicator(target, svc::IndicatorKind::Waypoint);
  Grab();
  const int centre = gold(540, 740, 100, 500), edges = gold(1000, 1140, 100, 720) + gold(140, 280, 100, 720);
  reg->ClearAll();
  engine().Destroy(target);
  Frames(1);
  EXPECT_GT(rightEdge, 300);
  EXPECT_EQ(leftEdge, 0);
  EXPECT_GT(centre, 300);
  EXPECT_EQ(edges, 0);
}

TEST_F(ForestFrontEnd, KeyboardAndWindowEventsReachTheGame) {
  LoadForest();
  const svc::DriveAxes& keys = svc::DrivingInput::Of(svc::InputSource::Keyboard);
  Push(Key(SDL_KEYDOWN, SDL_SCANCODE_W));
  Push(Key(SDL_KEYDOWN, SDL_SCANCODE_RIGHT));
  Frames(1);
  EXPECT_EQ(keys.throttle, 1.f);
  EXPECT_EQ(keys.steer, 1.f);
  Push(Key(SDL_KEYUP, SDL_SCANCODE_RIGHT));
  Frames(1);
  EXPECT_EQ(keys.steer, 0.f);

  // Losing focus lets go of the keys and tells the game; getting it back tells it too.
  Push(Window(SDL_WINDOWEVENT_FOCUS_LOST));
  Frames(1);
  EXPECT_FALSE(engine().app().focused());
  EXPECT_EQ(keys.throttle, 0.f);
  Push(Window(SDL_WINDOWEVENT_FOCUS_GAINED));
  Frames(1);
  EXPECT_TRUE(engine().app().focused());

  // Esc taps the pause button, and then the pause panel's resume button.
  Push(Key(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE));
  Frames(1);
  EXPECT_TRUE(ActiveInScene("PanelsCanvas/PausePanel"));
  EXPECT_EQ(engine().clock().timeScale, 0.f);
  Push(Key(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE));
  Frames(1);
  EXPECT_FALSE(ActiveInScene("PanelsCanvas/PausePanel"));
  EXPECT_EQ(engine().clock().timeScale, 1.f);
}

TEST_F(ForestFrontEnd, EscDoesNothingWithNoPauseButton) {
  LoadForest();
  CallGame("LevelWin");
  Frames(2);
  ASSERT_TRUE(ActiveInScene("PanelsCanvas/LevelComplete"));
  Push(Key(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE));
  Frames(1);
  EXPECT_FALSE(ActiveInScene("PanelsCanvas/PausePanel")) << "the result panel covers the pause button";
}

TEST_F(ForestFrontEnd, ScreenshotCommandSavesThePicture) {
  LoadForest();
  ScriptRunner runner(engine(), [](double dt) { session_->Frame(dt); });
  AddFrontEndCommands(runner, *session_);
  const std::filesystem::path shot = dataDir_ / "shots" / "forest.png";
  ASSERT_TRUE(runner.RunText("screenshot " + shot.string() + "\n", "shot.fhs")) << runner.lastError();
  int w = 0, h = 0, n = 0;
  unsigned char* img = stbi_load(shot.string().c_str(), &w, &h, &n, 4);
  ASSERT_NE(img, nullptr);
  EXPECT_EQ(w, 1280);
  EXPECT_EQ(h, 720);
  stbi_image_free(img);

  struct Bad {
    const char* line;
    const char* error;
  };
  for (const Bad& bad : {Bad{"screenshot", "usage: screenshot FILE.png"}, Bad{"screenshot notes.txt", "does not end in .png"},
                         Bad{"screenshot .png", "does not end in .png"}}) {
    EXPECT_FALSE(runner.RunText(std::string(bad.line) + "\n", "bad.fhs")) << bad.line;
    EXPECT_NE(runner.lastError().find(bad.error), std::string::npos) << runner.lastError();
  }
}

TEST_F(ForestFrontEnd, MeshesAreUploadedOncePerMesh) {
  LoadForest();
  session_->Redraw();
  const std::size_t cached = session_->sceneDrawer().cachedMeshCount();
  EXPECT_GT(cached, 10u);
  Frames(3);
  session_->Redraw();
  EXPECT_EQ(session_->sceneDrawer().cachedMeshCount(), cached);
  EXPECT_GT(session_->sceneDrawer().drawnLastFrame(), 50);
  EXPECT_GT(session_->sceneDrawer().culledLastFrame(), 0) << "what is behind the camera is left out";
}

TEST_F(ForestFrontEnd, LongTextsWrapAtSpacesToTheirWidth) {
  UiDrawer& ui = session_->uiDrawer();
  eng::gl::Renderer& r = session_->renderer();
  const std::string text = "Hold the pedals to drive and brake, steer with the wheel or the arrows.";
  const std::string wrapped = ui.Wrap(text, 24.f, false, 200.f);
  std::istringstream lines(wrapped);
  std::string line, joined;
  int count = 0;
  while (std::getline(lines, line)) {
    EXPECT_LE(r.MeasureText(line, 24.f).x, 200.f) << line;
    joined += (joined.empty() ? "" : " ") + line;
    ++count;
  }
  EXPECT_GT(count, 2);
  EXPECT_EQ(joined, text);
  EXPECT_EQ(ui.Wrap("Short", 24.f, false, 200.f), "Short");
  EXPECT_EQ(ui.Wrap("Two\nlines", 24.f, false, 200.f), "Two\nlines");
  // A word wider than the box keeps its own line rather than being cut.
  EXPECT_EQ(ui.Wrap("a Supercalifragilistic b", 24.f, true, 60.f), "a\nSupercalifragilistic\nb");
}

}  // namespace
}  // namespace app::frontend

namespace app::frontend {
namespace {

TEST_F(ForestFrontEnd, InterstitialCoversAndClosesByButton) {
  LoadForest();
  svc::ads::MediationSdk& sdk = svc::ads::MediationSdk::Of(engine());
  sdk.LoadInterstitial("frontend-test");
  sdk.CreateBanner("frontend-banner", svc::ads::Anchor::BottomCenter);
  Frames(40);
  sdk.ShowBanner("frontend-banner");
  Frames(2);
  Grab();
  // The banner's "Advert (test)" badge, bottom centre.
  const svc::ads::OverlayRect banner = svc::ads::ViewRect(svc::ads::AdFormat::Banner, svc::ads::Anchor::BottomCenter, 1280, 720);
  EXPECT_TRUE(Near(At(static_cast<int>(banner.x + banner.h + 30), static_cast<int>(banner.y + 10)), 0xFF, 0xD5, 0x4F, 12));
  sdk.HideBanner("frontend-banner");

  sdk.ShowInterstitial("frontend-test");
  Frames(12);
  Grab();
  // The card's badge top left; nothing of the sky along the top.
  ASSERT_TRUE(eng::RenderSettings::skybox());
  EXPECT_TRUE(Near(At(40, 30), 0xFF, 0xD5, 0x4F, 12));
  for (int x = 300; x < 1100; x += 100) EXPECT_FALSE(InSky(At(x, 5))) << x;

  // A tap on the pause button does not reach the game under the advert.
  const eng::ui::Rect pause = RectOf("GameplayCanvas/PauseButton");
  Click(pause.x + pause.width * 0.5f, pause.y + pause.height * 0.5f);
  Frames(2);
  EXPECT_FALSE(ActiveInScene("PanelsCanvas/PausePanel"));
  const svc::ads::OverlayLayout l = svc::ads::LayOutAdverts(sdk, 1280, 720);
  ASSERT_TRUE(l.fullscreen);
  const float cx = l.fullscreen->close.x + l.fullscreen->close.w * 0.5f, cy = l.fullscreen->close.y + l.fullscreen->close.h * 0.5f;
  Click(cx, cy);
  Frames(2);
  EXPECT_NE(sdk.fullscreen(), nullptr) << "the close button comes after 5 s";
  Frames(300);
  Click(cx, cy);
  Frames(2);
  EXPECT_EQ(sdk.fullscreen(), nullptr);
  Grab();
  EXPECT_TRUE(InSky(At(300, 5))) << "the sky is back";
}

}  // namespace
}  // namespace app::frontend
