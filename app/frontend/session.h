#pragma once
// One run of the game with a window (or an offscreen one): the SDL window and GL
// context, the renderer, the mixer and the engine with the whole game on it. Each
// Frame() handles the window's events, runs one engine frame and renders it at the
// engine's render point.
//
//   auto s = Session::Create(options, {.offscreen = true});
//   s->engine().scenes().Load("FarmingForest");
//   for (int i = 0; i < 60; ++i) s->Frame(1.0 / 60.0);
//   s->SaveScreenshot("forest.png");
//
// Tear-down order matters: the engine (and with it the mixer) goes first, then the
// renderer, then the context, and SDL is shut down last.
//
// The desktop parts live here too, across `app restart`: the window's placement and
// fullscreen (window_state.h) and the graphics quality (graphics_settings.h) in the
// front end's settings file, the gamepads, the focus ring and the F3 frame readout.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include <glm/vec2.hpp>

#include "app/frontend/frame_readout.h"
#include "app/options.h"
#include "engine/render/model/graphics_options.h"

namespace eng {
class Engine;
class PrefStore;
namespace gl {
class GlContext;
class Renderer;
}  // namespace gl
}  // namespace eng

namespace app::frontend {

class AdDrawer;
class Gamepads;
class GraphicsTuner;
class SceneDrawer;
class WindowState;
class UiDrawer;
class WindowInput;

struct SessionConfig {
  bool offscreen = false;
  int width = 1280;
  int height = 720;
  // The graphics quality when the player has chosen none (a stored choice wins).
  // 0, eng::kFxaa, 2 or 4, from the first frame with a camera; menus go without.
  int msaaSamples = 4;
  bool vsync = true;
  // The SDL mixer plays the game's sounds; false keeps the silent recording mixer.
  bool sound = true;
  // The window's events reach the game (false: a replay brings its own input).
  bool playerInput = true;
  // With no stored choice, time the first frames of 3D and store the quality that
  // keeps them within budget (the window played by a person; scripted and
  // offscreen runs keep the fixed defaults, so they repeat).
  bool tuneGraphics = false;
  // Gamepads through SDL's game-controller support.
  bool gamepads = true;
};

// Milliseconds from the start of Create to each step done. The first content frame
// is the first one that drew anything (the splash, or the scene asked for), counted
// once it is finished: shown in a window, complete offscreen.
struct StartupTimes {
  double context = 0, renderer = 0, sound = 0, game = 0, firstFrame = 0, contentFrame = 0;
  int64_t contentFrameNumber = 0;  // engine frame, counting from 1
};

class Session {
 public:
  // Null, with the reason logged, when no window, context or renderer can be made.
  static std::unique_ptr<Session> Create(const Options& options, const SessionConfig& config = {});
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  eng::Engine& engine() { return *engine_; }
  eng::gl::Renderer& renderer() { return *renderer_; }
  eng::gl::GlContext& context() { return *context_; }
  UiDrawer& uiDrawer() { return *ui_; }
  SceneDrawer& sceneDrawer() { return *scene_; }
  WindowInput& input() { return *input_; }
  WindowState& windowState() { return *window_; }
  // Null when SDL's game-controller support did not start, was not asked for, or
  // is still to start (after the first frame).
  Gamepads* gamepads();
  FrameReadout& readout() { return readout_; }
  eng::PrefStore& desktopSettings() { return *settings_; }
  // The window's placement and the graphics choice to desktop_settings.json now
  // (also done when the session ends). A window still where this start put it is
  // not recorded: the next start puts it there again.
  void SaveDesktopSettings();

  // The player's graphics quality: applied from the next frame and stored.
  void SetGraphics(const eng::GraphicsQuality& q);
  const eng::GraphicsQuality& graphics() const { return graphics_; }
  // The first-start measurement is still running.
  bool tuningGraphics() const;

  // `app restart`: the game dropped and started again from the data folder, with a
  // new mixer, in the same window (see app::RelaunchGame).
  eng::Engine& RelaunchGame();

  // Window events, then one engine frame of `dt` seconds, rendered and shown.
  void Frame(double dt);
  // The window's and the pads' events now, as a frame begins (scripts' key and pad
  // commands take effect at once).
  void HandleEvents();
  // Renders what the game holds now without advancing it (a screenshot taken right
  // after a command shows its effect).
  void Redraw();
  // PNG of the last rendered frame; the parent folder is made when missing.
  bool SaveScreenshot(const std::filesystem::path& file);
  bool ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height);

  bool closeRequested() const;
  // The F12 key asked for a screenshot since the last call.
  bool TakeScreenshotRequest();
  int64_t framesRendered() const { return framesRendered_; }
  // Frames rendered that drew something; 0 while only the sky colour has shown.
  int64_t contentFramesRendered() const { return contentFrames_; }
  glm::ivec2 frameSize() const { return size_; }
  const StartupTimes& startup() const { return startup_; }

 private:
  Session();
  void Render();
  void FinishFirstContentFrame();
  void ApplyGraphics(const eng::GraphicsQuality& q);
  // Multisampling or the FXAA pass for an anti-aliasing level.
  void UseAntiAliasing(int level);
  void InstallGraphicsOptions();

  struct SdlShutdown {
    ~SdlShutdown();
  };
  SdlShutdown sdl_;  // first member: destroyed last
  std::unique_ptr<eng::gl::GlContext> context_;
  std::unique_ptr<eng::gl::Renderer> renderer_;
  std::unique_ptr<SceneDrawer> scene_;
  std::unique_ptr<UiDrawer> ui_;
  std::unique_ptr<AdDrawer> ads_;
  std::unique_ptr<eng::PrefStore> settings_;
  std::unique_ptr<WindowState> window_;
  std::unique_ptr<Gamepads> pads_;
  bool padsStarted_ = false;
  std::unique_ptr<eng::Engine> engine_;
  std::unique_ptr<WindowInput> input_;
  FrameReadout readout_;
  std::unique_ptr<GraphicsTuner> tuner_;
  eng::GraphicsQuality graphics_;
  std::vector<int> offeredAntiAliasing_{0, eng::kFxaa, 2, 4};
  bool sceneSeen_ = false;  // a frame with a camera has been drawn
  double lastFrameMs_ = -1;
  Options options_;
  SessionConfig config_;
  glm::ivec2 size_{0};
  int64_t framesRendered_ = 0;
  int64_t contentFrames_ = 0;
  bool contentJustRendered_ = false;  // the first content frame, still to be finished and logged
  int msaaSamples_ = 0;  // the anti-aliasing still to turn on at the first 3D frame
  double createStart_ = 0;
  StartupTimes startup_;
};

}  // namespace app::frontend
