// The desktop parts of a real session, offscreen: controller events pushed into
// SDL's queue (for a pad SDL knows, its virtual game controller) reach the car as
// analogue values, the dead zone holds, the D-pad moves the focus and A presses;
// the pedals hide while the pad drives; the window's placement and the graphics
// choice survive a second start, an untouched first run writes no settings on its
// way out, and a damaged settings file does not stop one.
#include <SDL2/SDL.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "app/frontend/desktop_settings.h"
#include "app/frontend/gamepad.h"
#include "app/frontend/session.h"
#include "app/frontend/window_input.h"
#include "app/frontend/window_state.h"
#include "app/gl/gl_context.h"
#include "app/gl/renderer.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/prefs/pref_store.h"
#include "engine/ui/widgets.h"
#include "services/vehicle/car_controller.h"
#include "services/vehicle/driving_input.h"

namespace app::frontend {
namespace {

// The process id in the name keeps two runs at the same time apart, and clearing the directory
// first drops whatever an earlier process with the same id left behind. The caller gets an
// existing, empty directory and removes it when done.
std::filesystem::path FreshDir(const std::string& name) {
  const auto dir = std::filesystem::temp_directory_path() / (name + "_" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

// Null when no session can be made, which the callers turn into a skip. All state goes under dir,
// so opening the same dir twice in a row acts out a second start of the game.
std::unique_ptr<Session> Open(const std::filesystem::path& dir) {
  Options opt;
  opt.offscreen = true;
  opt.quiet = true;
  opt.seed = 1;
  opt.dataDir = dir;
  return Session::Create(opt, SessionConfig{.offscreen = true, .vsync = false, .sound = false});
}

// One session and one virtual pad serve the whole suite, so axis values and the driving device
// carry over from test to test. SetUp resets the scene and the device; a test that moves an axis
// puts it back to 0 before it ends.
class PadSession : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = FreshDir("fh_pad_test");
    session_ = Open(dir_);
    if (!session_) return;
    EXPECT_EQ(session_->gamepads(), nullptr) << "pads start after the first frame, not during start-up";
    // This frame has to run before the pad is attached, as gamepads() is null until then. If it
    // stays null, pad_ keeps its -1 and every test skips.
    session_->Frame(1.0 / 60.0);
    if (!session_->gamepads()) return;
    // A pad SDL knows: its virtual game controller, announced through the queue.
    const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                                SDL_CONTROLLER_BUTTON_MAX, 0);
    if (index >= 0) {
      // Attaching gives a device index, but controller events name their pad by instance id, which
      // can be read only from an opened joystick.
      joystick_ = SDL_JoystickOpen(index);
      pad_ = SDL_JoystickInstanceID(joystick_);
    }
    // Takes the pad's arrival out of the queue, so that SetUp finds a count of 1.
    session_->HandleEvents();
  }
  static void TearDownTestSuite() {
    if (joystick_) SDL_JoystickClose(joystick_);
    joystick_ = nullptr;
    session_.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  void SetUp() override {
    // Checked first, because everything below goes through the session.
    if (!session_) GTEST_SKIP() << "no GL context can be created here";
    if (pad_ < 0) GTEST_SKIP() << "SDL has no game-controller support here";
    ASSERT_EQ(session_->gamepads()->count(), 1);
    svc::DrivingInput::Clear();
    // Both prefs are set before the load, so the scene starts with them in place.
    engine().prefs().SetInt("SceneValue", 0);
    engine().prefs().SetInt("Mode3UnlockLevels", 1);
    ASSERT_TRUE(engine().scenes().Load("FarmingForest"));
    // Each test starts with the keyboard driving.
    for (Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
      // Press and release are both queued before the next frame: the keyboard becomes the last
      // device used, yet no key stays held. Without this, a pad used by the previous test would
      // still be driving and the on-screen controls would start hidden.
      SDL_Event key{};
      key.type = type;
      key.key.keysym.scancode = SDL_SCANCODE_W;
      SDL_PushEvent(&key);
    }
    // 45 frames of 1/60 s make 0.75 s of game time, enough for the level to come in.
    Frames(45);
  }

  static eng::Engine& engine() { return session_->engine(); }
  static void Frames(int n) {
    for (int i = 0; i < n; ++i) session_->Frame(1.0 / 60.0);
  }
  // Scales -1..1 to SDL's signed 16-bit range, so value must stay within it; triggers use only
  // 0..1. The cast truncates: 0.5 becomes 16383, which reads back as about 0.49998, hence the
  // tolerances in the tests. The event is only queued and takes effect in a later frame.
  static void Axis(SDL_GameControllerAxis axis, float value) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.which = pad_;
    e.caxis.axis = static_cast<Uint8>(axis);
    e.caxis.value = static_cast<Sint16>(value * 32767.f);
    SDL_PushEvent(&e);
  }
  static void Button(SDL_GameControllerButton button, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
    e.cbutton.which = pad_;
    e.cbutton.button = static_cast<Uint8>(button);
    e.cbutton.state = down ? SDL_PRESSED : SDL_RELEASED;
    SDL_PushEvent(&e);
  }
  // Both halves of the tap are waiting when the single frame runs, so the result can be checked as
  // soon as this returns.
  static void Tap(SDL_GameControllerButton button) {
    Button(button, true);
    Button(button, false);
    Frames(1);
  }
  static svc::CarController& car() {
    auto* c = engine().FindObjectOfType<svc::CarController>();
    EXPECT_NE(c, nullptr);
    return *c;
  }
  // Gives "none" both when nothing has the focus and when something has it but the ring is not
  // shown.
  static std::string Focused() {
    const auto* f = session_->input().focus().focused();
    return f && session_->input().FocusRing() ? f->gameObject()->name() : "none";
  }
  // Looks at the Canvas component's own switch, not at whether the object is active. A missing
  // object also gives false, so a test expecting false should first have seen true.
  static bool ControlsCanvasOn() {
    eng::GameObject* go = engine().FindByPath("RCCCanvas");
    return go && go->GetComponent<eng::ui::Canvas>()->enabled();
  }

  static std::filesystem::path dir_;
  static std::unique_ptr<Session> session_;
  static SDL_Joystick* joystick_;
  static SDL_JoystickID pad_;
};

std::filesystem::path PadSession::dir_;
std::unique_ptr<Session> PadSession::session_;
SDL_Joystick* PadSession::joystick_ = nullptr;
// SDL's instance ids start at 0, so -1 can stand for no pad.
SDL_JoystickID PadSession::pad_ = -1;

TEST_F(PadSession, HalfATriggerIsHalfThrottle) {
  Axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0.5f);
  Axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 0.25f);
  Frames(2);
  EXPECT_EQ(session_->input().drivingDevice(), DrivingDevice::Gamepad);
  // Checked at two stages: the pad's own axes first, then what the car receives from them.
  EXPECT_NEAR(svc::DrivingInput::Of(svc::InputSource::Gamepad).throttle, 0.5f, 1e-4f);
  EXPECT_NEAR(car().throttleInput, 0.5f, 1e-4f) << "the car controller gets the analogue value";
  EXPECT_NEAR(car().brakeInput, 0.25f, 1e-4f);
  Axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0.f);
  Axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 0.f);
  Frames(2);
  EXPECT_EQ(car().throttleInput, 0.f);
}

TEST_F(PadSession, TheStickSteersOnlyPastItsDeadZone) {
  struct Case {
    float stick, steer;
  };
  // The travel past the dead zone is stretched back to the full range, not just cut off: a linear
  // stretch with a zone of 0.12 gives (0.56 - 0.12) / 0.88 = 0.5. The edge itself still counts as
  // rest. The last case centres the stick for the next test.
  for (const Case c : {Case{0.08f, 0.f}, Case{-kStickDeadZone, 0.f}, Case{0.56f, 0.5f}, Case{-1.f, -1.f}, Case{0.f, 0.f}}) {
    Axis(SDL_CONTROLLER_AXIS_LEFTX, c.stick);
    Frames(2);
    EXPECT_NEAR(car().steerInput, c.steer, 1e-3f) << "stick at " << c.stick;
  }
}

TEST_F(PadSession, LastUsedDrivesAndThePedalsHideForThePad) {
  ASSERT_TRUE(ControlsCanvasOn());
  Axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0.6f);
  Frames(2);
  EXPECT_FALSE(ControlsCanvasOn()) << "the on-screen pedals hide while the pad drives";
  EXPECT_TRUE(session_->input().onScreenControlsHidden());

  SDL_Event key{};
  key.type = SDL_KEYDOWN;
  key.key.keysym.scancode = SDL_SCANCODE_S;
  SDL_PushEvent(&key);
  Frames(2);
  EXPECT_EQ(session_->input().drivingDevice(), DrivingDevice::Keyboard);
  // The trigger is still at 0.6 here, so adding the two devices would give -0.4.
  EXPECT_EQ(car().throttleInput, -1.f) << "the keyboard drives; the pad's held trigger does not add to it";
  EXPECT_TRUE(ControlsCanvasOn());
  // The release is queued ahead of the trigger's motion, which leaves the pad as the last device
  // used.
  key.type = SDL_KEYUP;
  SDL_PushEvent(&key);

  Axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0.9f);
  Frames(2);
  EXPECT_NEAR(car().throttleInput, 0.9f, 1e-4f);
  EXPECT_FALSE(ControlsCanvasOn());
  // Showing the controls and choosing the driving device are separate matters: a click changes the
  // first and leaves the second alone.
  SDL_Event click{};
  click.type = SDL_MOUSEBUTTONDOWN;
  click.button.button = SDL_BUTTON_LEFT;
  click.button.x = 5;
  click.button.y = 700;
  SDL_PushEvent(&click);
  click.type = SDL_MOUSEBUTTONUP;
  SDL_PushEvent(&click);
  Frames(1);
  EXPECT_TRUE(ControlsCanvasOn()) << "a click brings them back";
  EXPECT_NEAR(car().throttleInput, 0.9f, 1e-4f) << "and the pad still drives";
  Axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0.f);
  Frames(1);
}

TEST_F(PadSession, TheDPadMovesTheFocusAndAPresses) {
  Tap(SDL_CONTROLLER_BUTTON_START);
  ASSERT_EQ(engine().clock().timeScale, 0.f) << "Start pauses";
  EXPECT_EQ(Focused(), "none") << "no ring until the D-pad is used";
  // The first press only brings up the ring on Resume; moving starts with the second. All of this
  // runs at time scale 0, so the menu must answer while the game stands still.
  Tap(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
  EXPECT_EQ(Focused(), "Resume");
  Tap(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
  EXPECT_EQ(Focused(), "Restart");
  Tap(SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
  EXPECT_EQ(Focused(), "Home");
  Tap(SDL_CONTROLLER_BUTTON_DPAD_UP);
  EXPECT_EQ(Focused(), "Resume");
  Tap(SDL_CONTROLLER_BUTTON_A);
  EXPECT_EQ(engine().clock().timeScale, 1.f) << "A pressed Resume";
  EXPECT_FALSE(engine().FindByPath("PanelsCanvas/PausePanel")->activeInHierarchy());
}

TEST(DesktopSession, WindowAndGraphicsComeBack) {
  const auto dir = FreshDir("fh_window_test");
  {
    auto s = Open(dir);
    if (!s) GTEST_SKIP() << "no GL context can be created here";
    SDL_SetWindowSize(s->context().Window(), 900, 500);
    // The new size is taken in before going fullscreen, so that 900x500 is what the window returns
    // to later.
    s->HandleEvents();
    s->windowState().SetFullscreen(true);
    s->SetGraphics({2, 60, false});
    s->Frame(1.0 / 60.0);
    // The 60 in the graphics choice is a percentage, seen by the renderer as 0.6.
    EXPECT_EQ(s->renderer().ResolutionScale(), 0.6f);
  }
  {
    auto s = Open(dir);
    ASSERT_TRUE(s);
    EXPECT_TRUE(s->windowState().fullscreen());
    EXPECT_EQ(s->graphics(), (eng::GraphicsQuality{2, 60, false}));
    EXPECT_EQ(s->renderer().ResolutionScale(), 0.6f);
    // Leaving fullscreen in the second session shows that the windowed size was stored alongside
    // the fullscreen flag.
    s->windowState().SetFullscreen(false);
    s->HandleEvents();
    EXPECT_EQ(s->context().WindowSize(), glm::ivec2(900, 500));
  }
  std::filesystem::remove_all(dir);
}

// The way out of an untouched first run writes nothing (no fsync to wait for): the
// next start places the window the same way. A window moved or resized since, even
// by a driver that reports no move, is recorded.
TEST(DesktopSession, UntouchedWindowWritesNothingOnExit) {
  const auto dir = FreshDir("fh_window_untouched");
  {
    auto s = Open(dir);
    if (!s) GTEST_SKIP() << "no GL context can be created here";
    s->Frame(1.0 / 60.0);
    s->SaveDesktopSettings();
    EXPECT_FALSE(std::filesystem::exists(dir / kDesktopSettingsFile));
    // With the resize event still unhandled, saving has to notice the change from the window
    // itself.
    SDL_SetWindowSize(s->context().Window(), 900, 500);  // no event handled
    s->SaveDesktopSettings();
    EXPECT_TRUE(std::filesystem::exists(dir / kDesktopSettingsFile));
  }
  {
    auto s = Open(dir);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->context().WindowSize(), glm::ivec2(900, 500));
  }
  std::filesystem::remove_all(dir);
}

TEST(DesktopSession, CloseRequestPlaysNoFurtherFrame) {
  const auto dir = FreshDir("fh_window_close");
  {
    auto s = Open(dir);
    if (!s) GTEST_SKIP() << "no GL context can be created here";
    s->Frame(1.0 / 60.0);
    const auto frames = s->engine().clock().frameCount;
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    // The quit event is found before the clock advances, so the frame count stays where it was.
    s->Frame(1.0 / 60.0);
    EXPECT_TRUE(s->closeRequested());
    EXPECT_EQ(s->engine().clock().frameCount, frames);
  }
  std::filesystem::remove_all(dir);
}

TEST(DesktopSession, DamagedFileKeptAside) {
  const auto dir = FreshDir("fh_window_damaged");
  {
    // JSON cut off in the middle of an object. The temporary stream closes at the end of the
    // statement, so the text is on disk before the session opens.
    std::ofstream(dir / kDesktopSettingsFile) << "{\"format\": \"farmhaul-prefs\", \"version\": 1, \"prefs\": {";
  }
  eng::log::Clear();
  {
    auto s = Open(dir);
    if (!s) GTEST_SKIP() << "no GL context can be created here";
    // With nothing readable, the session falls back to its defaults: 1280x720, windowed, and the
    // default graphics.
    EXPECT_EQ(s->context().WindowSize(), glm::ivec2(1280, 720));
    EXPECT_FALSE(s->windowState().fullscreen());
    EXPECT_EQ(s->graphics(), (eng::GraphicsQuality{4, 100, false}));
  }
  bool keptAside = false;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    // Any name containing .corrupt counts, so the test does not depend on the rest of the name.
    keptAside = keptAside || entry.path().filename().string().find(".corrupt") != std::string::npos;
  }
  EXPECT_TRUE(keptAside) << "the damaged file is kept for a look, not overwritten";
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace app::frontend
