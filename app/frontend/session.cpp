#include "app/frontend/session.h"

#include <algorithm>

#include <SDL2/SDL.h>
#include <epoxy/gl.h>

#include "app/frontend/ad_drawer.h"
#include "app/frontend/desktop_settings.h"
#include "app/frontend/focus_ring.h"
#include "app/frontend/gamepad.h"
#include "app/frontend/graphics_settings.h"
#include "app/frontend/scene_drawer.h"
#include "app/frontend/ui_drawer.h"
#include "app/frontend/window_input.h"
#include "app/frontend/window_state.h"
#include "app/game_setup.h"
#include "app/gl/gl_context.h"
#include "app/gl/renderer.h"
#include "app/sdl_audio/sdl_mixer_backend.h"
#include "engine/audio/clip_cache.h"
#include "engine/core/engine.h"
#include "engine/prefs/pref_store.h"
#include "engine/ui/layout.h"
#include "engine/ui/ui_system.h"
#include "services/ads/mediation_sdk.h"

namespace app::frontend {
namespace {

double NowMs() {
  return static_cast<double>(SDL_GetPerformanceCounter()) * 1000.0 / static_cast<double>(SDL_GetPerformanceFrequency());
}

std::unique_ptr<eng::audio::AudioBackend> MakeMixer(const SessionConfig& config) {
  if (!config.sound) return nullptr;
  // Offscreen runs are for machines and screenshots: silent unless a driver was chosen.
  const char* chosen = SDL_getenv("SDL_AUDIODRIVER");
  if (config.offscreen && !(chosen && *chosen)) SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
  return eng::audio::SdlMixerBackend::Create();
}

}  // namespace

Session::SdlShutdown::~SdlShutdown() { SDL_Quit(); }

Session::Session() = default;

Session::~Session() {
  // Members go in reverse order: input, engine (and the mixer), drawers, renderer,
  // context, and SDL last of all. The desktop settings reach the file first.
  SaveDesktopSettings();
  input_.reset();
  engine_.reset();
  pads_.reset();
  window_.reset();
  ads_.reset();
  ui_.reset();
  scene_.reset();
  if (context_) context_->MakeCurrent();
  renderer_.reset();
  context_.reset();
}

std::unique_ptr<Session> Session::Create(const Options& options, const SessionConfig& config) {
  std::unique_ptr<Session> s(new Session());
  s->createStart_ = NowMs();
  // First, so the log file and the quiet level apply to everything that follows.
  eng::EngineConfig engineConfig = MakeEngineConfig(options);
  // The music tracks take tens of milliseconds each to synthesise: make them
  // on worker threads while the window and GL come up.
  if (config.sound) eng::audio::PrefetchClips({"music_menu", "music_forest", "music_openworld", "music_desert"});

  // The window where it was left, on a display that still exists.
  s->settings_ = OpenDesktopSettings(engineConfig.dataDir);
  std::string problems;
  WindowPlacement placement = LoadPlacement(*s->settings_, config.width, config.height, &problems);
  if (!problems.empty()) eng::LogWarning(eng::Cat("frontend: ", problems, " in ", kDesktopSettingsFile, "; not used"));
  const std::optional<eng::GraphicsQuality> stored = LoadGraphics(*s->settings_, &problems);
  if (!problems.empty()) eng::LogWarning(eng::Cat("frontend: ", problems, " in ", kDesktopSettingsFile));
  s->graphics_ = stored.value_or(eng::GraphicsQuality{config.msaaSamples, eng::kMaxResolutionScale, config.vsync});
  s->graphics_ = eng::Sanitised(s->graphics_);

  eng::gl::ContextOptions co;
  co.mode = config.offscreen ? eng::gl::ContextMode::Offscreen : eng::gl::ContextMode::Window;
  co.width = placement.width;
  co.height = placement.height;
  co.vsync = s->graphics_.vsync;
  co.place = [&placement, offscreen = config.offscreen](int& x, int& y, int& width, int& height) {
    // An offscreen buffer lies on no display (SDL's offscreen driver claims one of
    // 1024x768): it keeps the size asked for.
    std::string note;
    if (!offscreen) placement = FitToDisplays(placement, CurrentDisplays(), &note);
    if (!note.empty()) eng::LogInfo(eng::Cat("frontend: the window is kept on a display: ", note));
    width = placement.width;
    height = placement.height;
    if (placement.positioned) {
      x = placement.x;
      y = placement.y;
    } else {
      x = y = static_cast<int>(SDL_WINDOWPOS_CENTERED_DISPLAY(placement.display));
    }
  };
  s->context_ = eng::gl::GlContext::Create(co);
  if (!s->context_) return nullptr;
  s->window_ = std::make_unique<WindowState>(s->context_->Window(), *s->settings_, placement);
  s->startup_.context = NowMs() - s->createStart_;

  s->renderer_ = std::make_unique<eng::gl::Renderer>();
  // Flat menus need no multisampling (the UI is antialiased by its shapes); it comes
  // on with the first 3D view, which spares the splash its cost.
  s->msaaSamples_ = s->graphics_.antiAliasing;
  if (!s->renderer_->Init(eng::gl::RendererOptions{.msaaSamples = 0, .presentToWindow = !config.offscreen})) {
    eng::LogError("frontend: the renderer did not start");
    return nullptr;
  }
  s->scene_ = std::make_unique<SceneDrawer>(*s->renderer_);
  s->ui_ = std::make_unique<UiDrawer>(*s->renderer_);
  s->ads_ = std::make_unique<AdDrawer>(*s->renderer_);
  s->renderer_->SetResolutionScale(static_cast<float>(s->graphics_.resolutionScale) / 100.f);
  s->offeredAntiAliasing_ = {0, eng::kFxaa};
  for (int samples : s->renderer_->SupportedMsaaSamples()) {
    if (samples == 2 || samples == 4) s->offeredAntiAliasing_.push_back(samples);
  }
  if (!stored && config.tuneGraphics) {
    s->tuner_ = std::make_unique<GraphicsTuner>(s->graphics_.vsync, s->offeredAntiAliasing_);
  }
  s->startup_.renderer = NowMs() - s->createStart_;

  s->options_ = options;
  s->config_ = config;
  std::unique_ptr<eng::audio::AudioBackend> mixer = MakeMixer(config);
  s->startup_.sound = NowMs() - s->createStart_;

  s->engine_ = std::make_unique<eng::Engine>(engineConfig);
  SetUpGame(*s->engine_, options, std::move(mixer));
  s->InstallGraphicsOptions();
  s->input_ = std::make_unique<WindowInput>(*s->engine_, s->context_->Window(), s->pads_.get());
  s->size_ = s->context_->DrawableSize();
  eng::ui::UiSystem::Of(*s->engine_).SetScreenSize(static_cast<float>(s->size_.x), static_cast<float>(s->size_.y));
  s->startup_.game = NowMs() - s->createStart_;
  return s;
}

eng::Engine& Session::RelaunchGame() {
  input_.reset();
  engine_.reset();  // the old mixer closes before the new one opens
  app::RelaunchGame(engine_, options_, MakeMixer(config_));
  InstallGraphicsOptions();
  input_ = std::make_unique<WindowInput>(*engine_, context_->Window(), pads_.get());
  eng::ui::UiSystem::Of(*engine_).SetScreenSize(static_cast<float>(size_.x), static_cast<float>(size_.y));
  return *engine_;
}

void Session::SaveDesktopSettings() {
  if (window_) window_->RememberIfMoved();
  if (settings_) settings_->Save();
}

Gamepads* Session::gamepads() {
  // SDL's controller support takes milliseconds to start (it looks through the
  // input devices): after the first frame, so the start is not kept waiting. Pads
  // already plugged in are announced then.
  if (!padsStarted_ && config_.gamepads && framesRendered_ > 0) {
    padsStarted_ = true;
    pads_ = std::make_unique<Gamepads>(engine_->dataDir(), config_.offscreen);
    if (!pads_->available()) pads_.reset();
    input_->SetGamepads(pads_.get());
  }
  return pads_.get();
}

void Session::InstallGraphicsOptions() {
  auto* options = engine_->AddModule(std::make_unique<eng::GraphicsOptions>(graphics_));
  options->offeredAntiAliasing = offeredAntiAliasing_;
  options->onChange = [this](const eng::GraphicsQuality& q) { SetGraphics(q); };
}

bool Session::tuningGraphics() const { return tuner_ && !tuner_->done(); }

void Session::UseAntiAliasing(int level) {
  renderer_->SetMsaaSamples(level >= 2 ? level : 0);
  renderer_->SetFxaa(level == eng::kFxaa);
}

void Session::ApplyGraphics(const eng::GraphicsQuality& q) {
  if (sceneSeen_) UseAntiAliasing(q.antiAliasing);
  else msaaSamples_ = q.antiAliasing;
  renderer_->SetResolutionScale(static_cast<float>(q.resolutionScale) / 100.f);
  if (!context_->IsOffscreen() && q.vsync != graphics_.vsync && SDL_GL_SetSwapInterval(q.vsync ? 1 : 0) != 0) {
    eng::LogWarning(eng::Cat("frontend: this display cannot switch vsync ", q.vsync ? "on" : "off", ": ", SDL_GetError()));
  }
  graphics_ = q;
}

void Session::SetGraphics(const eng::GraphicsQuality& wanted) {
  const eng::GraphicsQuality q = eng::Sanitised(wanted);
  // A choice made while the first-start measurement runs ends it.
  tuner_.reset();
  if (std::find(offeredAntiAliasing_.begin(), offeredAntiAliasing_.end(), q.antiAliasing) == offeredAntiAliasing_.end()) {
    eng::LogWarning(eng::Cat("frontend: this renderer does not offer ", eng::AntiAliasingName(q.antiAliasing),
                             " anti-aliasing; it draws the next it has"));
  }
  ApplyGraphics(q);
  SaveGraphics(*settings_, q);
  if (auto* options = eng::GraphicsOptions::Find(*engine_)) options->Show(q);
  eng::LogInfo(eng::Cat("frontend: graphics ", Describe(q)));
}

void Session::HandleEvents() {
  gamepads();
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    window_->Handle(e);
    input_->Handle(e);
  }
  if (input_->TakeFullscreenRequest()) window_->ToggleFullscreen();
  if (input_->TakeReadoutRequest()) readout_.Toggle();
  input_->Apply();
}

void Session::Frame(double dt) {
  if (config_.playerInput) HandleEvents();  // a replay brings its own input
  // Closing ends the run now: the frame the request arrived in is not played and
  // drawn first (at the splash that was 10-30 ms of the way out).
  if (closeRequested()) return;
  bool rendered = false;
  engine_->Frame(dt, [this, &rendered] {
    // Until the first scene is built there is nothing but the sky colour to show:
    // no blank frame is drawn, so the first one shown is the splash.
    if (engine_->scenes().loadCount() == 0 && engine_->scenes().loadPending()) return;
    Render();
    rendered = true;
  });
  if (rendered && !context_->IsOffscreen()) context_->Swap();
  if (contentJustRendered_) FinishFirstContentFrame();
  const double now = NowMs();
  if (lastFrameMs_ >= 0) {
    const eng::gl::FrameStats& st = renderer_->LastFrameStats();
    readout_.Record(now - lastFrameMs_, st.meshDrawCalls + st.uiDrawCalls, engine_->clock().physicsMilliseconds);
  }
  lastFrameMs_ = now;
  settings_->Update(now / 1000.0);
}

void Session::FinishFirstContentFrame() {
  contentJustRendered_ = false;
  // Offscreen nothing shows it: it counts once it is complete.
  if (context_->IsOffscreen()) glFinish();
  startup_.contentFrame = NowMs() - createStart_;
  startup_.contentFrameNumber = engine_->clock().frameCount;
  const StartupTimes& t = startup_;
  eng::LogInfo(eng::Cat("frontend: first content frame (frame ", t.contentFrameNumber, ") ",
                        static_cast<int>(t.contentFrame), " ms into start-up (window and GL ", static_cast<int>(t.context),
                        ", renderer ", static_cast<int>(t.renderer - t.context), ", sound ",
                        static_cast<int>(t.sound - t.renderer), ", game set-up ", static_cast<int>(t.game - t.sound),
                        ", frames to it ", static_cast<int>(t.contentFrame - t.game), ")"));
}

void Session::Redraw() {
  Render();
  if (contentJustRendered_) FinishFirstContentFrame();
}

void Session::Render() {
  const glm::ivec2 size = context_->DrawableSize();
  if (size.x <= 0 || size.y <= 0) return;  // minimised
  if (size != size_) {
    size_ = size;
    eng::ui::UiSystem::Of(*engine_).SetScreenSize(static_cast<float>(size.x), static_cast<float>(size.y));
  }
  const double renderStart = NowMs();
  CameraView camera;
  const eng::gl::FrameParams params = scene_->Prepare(*engine_, size.x, size.y, camera);
  const bool tuning = camera.present && tuningGraphics();
  if (tuning) ApplyGraphics(tuner_->trying());
  if (camera.present && !sceneSeen_) {
    sceneSeen_ = true;
    // Left alone at 0: a bench may have set the renderer itself.
    if (msaaSamples_ != 0) UseAntiAliasing(msaaSamples_);
    msaaSamples_ = 0;
  }
  renderer_->BeginFrame(size.x, size.y, params);
  const float w = static_cast<float>(size.x), h = static_cast<float>(size.y);
  // The SDK's adverts lie over everything the game draws; an interstitial or a
  // rewarded video covers the whole window, so the game is not drawn under it.
  const auto* sdk = engine_->GetModule<svc::ads::MediationSdk>();
  const auto* advert = sdk ? sdk->fullscreen() : nullptr;
  if (!advert || advert->format == svc::ads::AdFormat::AppOpen) {
    if (camera.present) scene_->Draw(*engine_, camera);
    ui_->DrawTargetIndicators(camera, w, h);
    ui_->Draw(*engine_, w, h, engine_->clock().unscaledTime);
  }
  if (const std::optional<eng::ui::Rect> ring = input_->FocusRing()) {
    DrawFocusRing(*renderer_, *ring, eng::ui::CanvasScale(w, h), engine_->clock().unscaledTime);
  }
  if (sdk) ads_->Draw(*sdk, w, h);
  readout_.Draw(*renderer_, w, h);
  renderer_->EndFrame();
  if (tuning) {
    glFinish();  // the software renderer's work counts, not only its queueing
    if (tuner_->AddFrame(NowMs() - renderStart)) {
      eng::LogInfo(eng::Cat("frontend: first start, frames measured (", tuner_->report(), "): chose ",
                            Describe(tuner_->chosen())));
      SetGraphics(tuner_->chosen());
    }
  }
  // The start-up line is logged once the first frame with content is finished
  // (FinishFirstContentFrame): frames before it, if any, drew nothing.
  if (framesRendered_++ == 0) startup_.firstFrame = NowMs() - createStart_;
  const eng::gl::FrameStats& st = renderer_->LastFrameStats();
  if (st.meshDrawCalls + st.uiQuads + st.billboards > 0 && contentFrames_++ == 0) contentJustRendered_ = true;
}

bool Session::SaveScreenshot(const std::filesystem::path& file) {
  std::error_code ec;
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
  if (ec) {
    eng::LogError(eng::Cat("frontend: cannot make the folder for ", file.string(), ": ", ec.message()));
    return false;
  }
  return renderer_->SaveScreenshotPng(file.string());
}

bool Session::ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height) {
  return renderer_->ReadPixels(rgba, width, height);
}

bool Session::closeRequested() const { return input_->closeRequested(); }

bool Session::TakeScreenshotRequest() { return input_->TakeScreenshotRequest(); }

}  // namespace app::frontend
