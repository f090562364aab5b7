// The desktop front end's pure parts: the pad's dead zones and what its controls
// ask of the car, the window placement kept on a display that exists and read
// back from a damaged file, the graphics choice and its first-start measurement,
// and the frame readout's numbers.
#include <SDL2/SDL.h>

#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/frontend/frame_readout.h"
#include "app/frontend/gamepad.h"
#include "app/frontend/graphics_settings.h"
#include "app/frontend/window_input.h"
#include "app/frontend/window_state.h"
#include "engine/core/log.h"
#include "engine/ui/layout.h"

namespace app::frontend {
namespace {

// --- Pad ----------------------------------------------------------------------------

struct DeadZoneCase {
  // One raw reading with the result expected from each of the two filters, since stick and trigger
  // treat the same value differently.
  float in, stick, trigger;
};

class DeadZone : public ::testing::TestWithParam<DeadZoneCase> {};

TEST_P(DeadZone, StickAndTrigger) {
  EXPECT_NEAR(StickWithDeadZone(GetParam().in), GetParam().stick, 1e-5f);
  EXPECT_NEAR(TriggerWithDeadZone(GetParam().in), GetParam().trigger, 1e-6f);
}

// The stick is rescaled past its dead zone of 0.12, so it starts from 0 without a jump: 0.56 gives
// (0.56 - 0.12) / 0.88 = 0.5. The trigger is passed on unscaled once it is past a smaller
// threshold, and a negative trigger reads 0. Readings beyond 1 are held at 1, and NaN counts as
// released.
INSTANTIATE_TEST_SUITE_P(Zones, DeadZone,
                         ::testing::Values(DeadZoneCase{0.f, 0.f, 0.f}, DeadZoneCase{0.02f, 0.f, 0.f},
                                           DeadZoneCase{0.1f, 0.f, 0.1f}, DeadZoneCase{0.12f, 0.f, 0.12f},
                                           DeadZoneCase{-0.12f, 0.f, 0.f}, DeadZoneCase{0.56f, 0.5f, 0.56f},
                                           DeadZoneCase{-0.56f, -0.5f, 0.f}, DeadZoneCase{0.5f, 0.431818f, 0.5f},
                                           DeadZoneCase{1.f, 1.f, 1.f}, DeadZoneCase{-1.f, -1.f, 0.f},
                                           DeadZoneCase{3.f, 1.f, 1.f},
                                           DeadZoneCase{std::numeric_limits<float>::quiet_NaN(), 0.f, 0.f}));

TEST(PadAxis, SdlReadingsNormalise) {
  EXPECT_FLOAT_EQ(NormalisedAxis(32767), 1.f);
  EXPECT_FLOAT_EQ(NormalisedAxis(-32768), -1.f) << "the one reading past -32767 is held at -1";
  EXPECT_FLOAT_EQ(NormalisedAxis(0), 0.f);
  // 16384 / 32767 is about 0.500015, so half travel is compared with a tolerance.
  EXPECT_NEAR(NormalisedAxis(16384), 0.5f, 1e-4f);
}

// A pad state and the drive axes it should ask for; fields a row leaves out of the state keep
// their defaults.
struct PadCase {
  const char* name;
  PadState state;
  float throttle, brake, steer;
  bool handbrake;
};

class PadAxes : public ::testing::TestWithParam<PadCase> {};

TEST_P(PadAxes, Analogue) {
  const svc::DriveAxes a = PadDriveAxes(GetParam().state);
  EXPECT_FLOAT_EQ(a.throttle, GetParam().throttle);
  EXPECT_FLOAT_EQ(a.brake, GetParam().brake);
  // Steering has gone through the dead zone's rescaling, so it gets a tolerance that the values
  // passed straight through do not need.
  EXPECT_NEAR(a.steer, GetParam().steer, 1e-5f);
  EXPECT_EQ(a.handbrake, GetParam().handbrake);
}

// Gas and brake are independent, so both can be down at once. Reverse replaces the gas with a full
// -1 even while the right trigger reads 0.7. The handbrake also sets the foot brake to 1 but
// leaves the throttle at 0.4.
INSTANTIATE_TEST_SUITE_P(
    Pad, PadAxes,
    ::testing::Values(PadCase{"AtRest", {}, 0.f, 0.f, 0.f, false},
                      PadCase{"HalfTrigger", {.rightTrigger = 0.5f}, 0.5f, 0.f, 0.f, false},
                      PadCase{"BrakeAndGas", {.leftTrigger = 0.3f, .rightTrigger = 1.f}, 1.f, 0.3f, 0.f, false},
                      PadCase{"RestingTrigger", {.leftTrigger = 0.02f, .rightTrigger = 0.01f}, 0.f, 0.f, 0.f, false},
                      PadCase{"StickInDeadZone", {.leftX = -0.1f}, 0.f, 0.f, 0.f, false},
                      PadCase{"StickPastIt", {.leftX = -0.56f}, 0.f, 0.f, -0.5f, false},
                      PadCase{"ReverseWinsOverGas", {.rightTrigger = 0.7f, .reverse = true}, -1.f, 0.f, 0.f, false},
                      PadCase{"Handbrake", {.rightTrigger = 0.4f, .handbrake = true}, 0.4f, 1.f, 0.f, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PadButtons, PressesAskForActions) {
  EXPECT_EQ(ActionOfButton(SDL_CONTROLLER_BUTTON_A), PadAction::Press);
  EXPECT_EQ(ActionOfButton(SDL_CONTROLLER_BUTTON_B), PadAction::Back);
  EXPECT_EQ(ActionOfButton(SDL_CONTROLLER_BUTTON_Y), PadAction::Horn);
  EXPECT_EQ(ActionOfButton(SDL_CONTROLLER_BUTTON_BACK), PadAction::Reset);
  EXPECT_EQ(ActionOfButton(SDL_CONTROLLER_BUTTON_START), PadAction::Pause);
  EXPECT_EQ(ActionOfButton(SDL_CONTROLLER_BUTTON_DPAD_LEFT), PadAction::Left);
  EXPECT_EQ(ActionOfButton(SDL_CONTROLLER_BUTTON_X), PadAction::None) << "reverse is held, not pressed";
  EXPECT_EQ(ActionOfButton(SDL_CONTROLLER_BUTTON_GUIDE), PadAction::None);
}

// --- Window placement -----------------------------------------------------------------

const std::vector<DisplayArea> kTwoDisplays = {{0, 0, 1920, 1040}, {1920, 0, 1280, 1024}};

// A saved placement, the displays present now, and the placement that should result; noted says
// whether the change is worth a message.
struct FitCase {
  const char* name;
  WindowPlacement in;
  std::vector<DisplayArea> displays;
  WindowPlacement out;
  bool noted;
};

class Fit : public ::testing::TestWithParam<FitCase> {};

TEST_P(Fit, Stays) {
  std::string note;
  const WindowPlacement got = FitToDisplays(GetParam().in, GetParam().displays, &note);
  EXPECT_EQ(got, GetParam().out) << got.x << "," << got.y << " " << got.width << "x" << got.height << " display "
                                 << got.display;
  // Only whether there is a note is compared; its text is printed when the check fails.
  EXPECT_EQ(!note.empty(), GetParam().noted) << note;
}

// A window that sticks out is pushed back, not shrunk: OffTheEdge ends at x = 1920 - 1280 = 640
// and y = 1040 - 720 = 320. One larger than its display is cut to that display's size, as in
// TooBig. Correcting just the display index of a window that fits, as in OnSecondDisplay, gives no
// note, but replacing an index that no longer exists does. With no displays known there is nothing
// to fit to, and the placement comes back unchanged.
INSTANTIATE_TEST_SUITE_P(
    Placements, Fit,
    ::testing::Values(
        FitCase{"FitsAsItIs", {true, 100, 80, 1280, 720, 0}, kTwoDisplays, {true, 100, 80, 1280, 720, 0}, false},
        FitCase{"OnSecondDisplay", {true, 2000, 100, 1000, 600, 0}, kTwoDisplays, {true, 2000, 100, 1000, 600, 1},
                false},
        FitCase{"OffTheEdge", {true, 1500, 900, 1280, 720, 0}, kTwoDisplays, {true, 640, 320, 1280, 720, 0}, true},
        FitCase{"DisplayUnplugged", {true, 3500, 200, 1000, 600, 1}, {{0, 0, 1920, 1040}}, {true, 920, 200, 1000, 600, 0},
                true},
        FitCase{"TooBig", {true, 1900, 0, 2560, 1440, 0}, kTwoDisplays, {true, 1920, 0, 1280, 1024, 1}, true},
        FitCase{"GoneDisplay", {false, 0, 0, 1280, 720, 4}, kTwoDisplays, {false, 0, 0, 1280, 720, 0},
                true},
        FitCase{"NoDisplays", {true, -9000, 5, 1280, 720, 2}, {}, {true, -9000, 5, 1280, 720, 2}, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WindowPlacementFile, RoundTripsAndRefusesDamage) {
  eng::PrefStore store;
  WindowPlacement first = LoadPlacement(store, 1280, 720);
  EXPECT_FALSE(first.positioned) << "a first start is centred";
  EXPECT_EQ(first.width, 1280);
  // A negative x is a valid position, as on a display left of the main one, and has to survive the
  // round trip.
  const WindowPlacement p{true, -200, 40, 1000, 600, 1, true, false};
  SavePlacement(store, p);
  EXPECT_EQ(LoadPlacement(store, 1280, 720), p);

  // These overwrite single keys of the placement just saved. The height of 600 stays good, which
  // is why the message below reads -5x600.
  store.SetInt("window.width", -5);
  store.SetString("window.x", "left");
  store.SetInt("window.fullscreen", 7);
  std::string problems;
  const WindowPlacement damaged = LoadPlacement(store, 1280, 720, &problems);
  EXPECT_EQ(damaged.width, 1280) << "a size that is not one is not used";
  EXPECT_FALSE(damaged.positioned);
  EXPECT_FALSE(damaged.fullscreen) << "only 1 means fullscreen";
  EXPECT_NE(problems.find("window size -5x600 is not a size"), std::string::npos) << problems;
  EXPECT_NE(problems.find("window.x is not a whole number"), std::string::npos) << problems;

  // A size that is positive but too small is raised to the minimum, unlike the negative one above,
  // which gives way to the default.
  store.SetInt("window.width", 100);
  store.SetInt("window.height", 50);
  const WindowPlacement tiny = LoadPlacement(store, 1280, 720);
  EXPECT_EQ(tiny.width, kMinWindowWidth);
  EXPECT_EQ(tiny.height, kMinWindowHeight);
}

// On a display scaled 2x the window is 1280x720 points and the drawable 2560x1440
// pixels: pointers land on the same widget, and the UI is laid out twice as large in
// pixels, the same size to the eye.
TEST(HighDpi, PointersAndLayoutFollowTheDrawable) {
  // Each axis is scaled by drawable over window size: 640 * 2560 / 1280 = 1280 and 360 * 1440 /
  // 720 = 720.
  EXPECT_EQ(WindowToDrawable({640.f, 360.f}, {1280, 720}, {2560, 1440}), glm::vec2(1280.f, 720.f));
  EXPECT_EQ(WindowToDrawable({10.f, 20.f}, {1280, 720}, {1280, 720}), glm::vec2(10.f, 20.f));
  // A window size of 0 would mean dividing by zero, so the point is passed through unscaled.
  EXPECT_EQ(WindowToDrawable({10.f, 20.f}, {0, 0}, {1280, 720}), glm::vec2(10.f, 20.f)) << "a minimised window";
  EXPECT_FLOAT_EQ(eng::ui::CanvasScale(2560.f, 1440.f), 2.f * eng::ui::CanvasScale(1280.f, 720.f));
}

// --- Graphics ---------------------------------------------------------------------------

TEST(GraphicsChoice, StoredAndSanitised) {
  // The level is set outside any object of this test, so the last line puts it back to Info for
  // the tests that follow.
  eng::log::SetStderrLevel(eng::LogLevel::Off);
  eng::PrefStore store;
  EXPECT_FALSE(LoadGraphics(store).has_value()) << "nothing chosen yet: a first start";
  // The three values are anti-aliasing level, resolution scale in percent, and vsync.
  SaveGraphics(store, {2, 75, false});
  EXPECT_EQ(LoadGraphics(store), (eng::GraphicsQuality{2, 75, false}));

  // Out-of-range values are moved to the nearest allowed ones, 8 to 4 and 20 to 50, while the
  // untouched vsync setting is kept.
  store.SetInt("graphics.antiAliasing", 8);
  store.SetInt("graphics.resolutionScale", 20);
  std::string problems;
  EXPECT_EQ(LoadGraphics(store, &problems), (eng::GraphicsQuality{4, 50, false}));
  EXPECT_NE(problems.find("anti-aliasing 8"), std::string::npos) << problems;
  EXPECT_NE(problems.find("resolution scale 20%"), std::string::npos) << problems;
  EXPECT_EQ(eng::Sanitised({3, 100, true}).antiAliasing, 2) << "down to the nearest offered";
  EXPECT_EQ(eng::Sanitised({-1, 140, true}), (eng::GraphicsQuality{0, 100, true}));
  SaveGraphics(store, {eng::kFxaa, 100, true});
  EXPECT_EQ(LoadGraphics(store, &problems), (eng::GraphicsQuality{eng::kFxaa, 100, true})) << "FXAA is a level of its own";
  // The string still held the two complaints from the earlier load, so finding it empty also shows
  // that a load clears what it is given.
  EXPECT_TRUE(problems.empty()) << problems;
  EXPECT_EQ(eng::AntiAliasingName(eng::kFxaa), "FXAA");
  EXPECT_EQ(Describe({eng::kFxaa, 80, false}), "FXAA anti-aliasing, 80% resolution, vsync off");
  eng::log::SetStderrLevel(eng::LogLevel::Info);
}

TEST(GraphicsChoice, OptionsModuleTellsItsListenerOfChanges) {
  eng::log::SetStderrLevel(eng::LogLevel::Off);
  eng::GraphicsOptions options({4, 100, true});
  std::vector<eng::GraphicsQuality> heard;
  options.onChange = [&](const eng::GraphicsQuality& q) { heard.push_back(q); };
  options.Set({4, 100, true});
  EXPECT_TRUE(heard.empty()) << "no change, no call";
  // The listener hears the cleaned value: 110% arrives as 100%.
  options.Set({2, 110, true});
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_EQ(heard[0], (eng::GraphicsQuality{2, 100, true}));
  // Show changes what the options display without calling the listener, so putting a setting on
  // screen is not taken for the player's choice.
  options.Show({0, 60, false});
  EXPECT_EQ(heard.size(), 1u) << "showing is no choice";
  EXPECT_EQ(options.quality(), (eng::GraphicsQuality{0, 60, false}));
  eng::log::SetStderrLevel(eng::LogLevel::Info);
}

// Feeds the tuner frames of `ms` until it moves on or decides; returns the frames used.
int FeedStep(GraphicsTuner& t, double ms) {
  const eng::GraphicsQuality before = t.trying();
  int n = 0;
  // Stops when the tuner decides or moves to another look. The cap of 1000 keeps a tuner that does
  // neither from hanging the test.
  while (!t.done() && t.trying() == before && n < 1000) {
    t.AddFrame(ms);
    ++n;
  }
  return n;
}

TEST(GraphicsTuner, KeepsTheBestLookThatFitsTheBudget) {
  // The flag is the vsync setting: the tuner carries it into the looks it tries and does not
  // change it.
  GraphicsTuner fast(true);
  EXPECT_EQ(fast.trying(), (eng::GraphicsQuality{4, 100, true}));
  // One step costs the settling frames plus the timed ones; at 8 ms the first and best look fits,
  // so no other is tried.
  EXPECT_EQ(FeedStep(fast, 8.0), GraphicsTuner::kSettleFrames + GraphicsTuner::kTimedFrames);
  EXPECT_TRUE(fast.done());
  EXPECT_EQ(fast.chosen(), (eng::GraphicsQuality{4, 100, true}));
  EXPECT_EQ(fast.report(), "4x at 100%: 8 ms");

  // 4x, 2x and FXAA too slow, no anti-aliasing fits.
  GraphicsTuner slow(false);
  // Looks are tried from best to plainest, and the first that fits ends the run. Here 13 ms is
  // refused and 9 ms accepted; the next case accepts 11 ms, so the budget lies between 11 and 13
  // ms.
  FeedStep(slow, 30.0);
  FeedStep(slow, 15.0);
  FeedStep(slow, 13.0);
  FeedStep(slow, 9.0);
  EXPECT_TRUE(slow.done());
  EXPECT_EQ(slow.chosen(), (eng::GraphicsQuality{0, 100, false}));
  EXPECT_EQ(slow.report(), "4x at 100%: 30 ms; 2x at 100%: 15 ms; FXAA at 100%: 13 ms; off at 100%: 9 ms");

  // The smoothing pass fits where multisampling does not.
  GraphicsTuner smooth(true);
  FeedStep(smooth, 30.0);
  FeedStep(smooth, 15.0);
  FeedStep(smooth, 11.0);
  EXPECT_TRUE(smooth.done());
  EXPECT_EQ(smooth.chosen(), (eng::GraphicsQuality{eng::kFxaa, 100, true}));
}

TEST(GraphicsTuner, TriesOnlyWhatTheRendererOffers) {
  // llvmpipe draws 4x alone: a 2x step would cost as much as 4x.
  GraphicsTuner t(true, {0, 4});
  FeedStep(t, 30.0);
  // Neither 2x nor FXAA is in the offered list, so the step after 4x goes straight to no
  // anti-aliasing.
  EXPECT_EQ(t.trying(), (eng::GraphicsQuality{0, 100, true}));
  FeedStep(t, 9.0);
  EXPECT_EQ(t.report(), "4x at 100%: 30 ms; off at 100%: 9 ms");
  GraphicsTuner none(true, {0});
  EXPECT_EQ(none.trying(), (eng::GraphicsQuality{0, 100, true})) << "no multisampling at all: start without";
}

TEST(GraphicsTuner, SettleFramesAndOutliersDoNotDecide) {
  GraphicsTuner t(true);
  // The first frames after a change (new buffers) are slow and are not counted.
  for (int i = 0; i < GraphicsTuner::kSettleFrames; ++i) t.AddFrame(500.0);
  // One hitch among the timed frames does not move the median.
  t.AddFrame(90.0);
  // Comparisons with NaN are false, which upsets the ordering a median relies on; such a frame
  // must not sway the choice.
  t.AddFrame(std::numeric_limits<double>::quiet_NaN());
  while (!t.done() && t.trying().antiAliasing == 4) t.AddFrame(10.0);
  // The loop above also ends if the tuner gives up on 4x, so this tells a decision from a step
  // down.
  EXPECT_TRUE(t.done());
  EXPECT_EQ(t.chosen().antiAliasing, 4);
}

// The medians here are 20 ms or more, above the budget, so the tuner has to go through its whole
// list and then compare what it measured.
TEST(GraphicsTuner, WithNothingInBudgetTheQuickestLookWins) {
  struct Case {
    const char* what;
    std::vector<double> medians;  // 4x, 2x, off at 100%, 85%, 70%, 50% (a renderer without FXAA)
    eng::GraphicsQuality chosen;
  };
  // The quickest look wins unless a better one is nearly as quick. In the first case 20 ms at 50%
  // clearly beats 28 ms at 70%. In the last, 21 ms at 50% is the lowest, but 22 ms at full
  // resolution is close enough to be preferred. When the times are equal the best look, 4x at
  // 100%, stays.
  const std::vector<Case> cases = {
      {"fewer pixels keep helping", {60, 50, 40, 34, 28, 20}, {0, 50, true}},
      // A software renderer whose cost is not in the pixels, on a busy machine.
      {"fewer pixels do not help", {48, 40, 31, 51, 41, 33}, {0, 100, true}},
      {"all the same", {100, 100, 100, 100, 100, 100}, {4, 100, true}},
      {"a better look about as quick", {60, 50, 22, 30, 24, 21}, {0, 100, true}},
  };
  for (const Case& c : cases) {
    GraphicsTuner t(true, {0, 2, 4});
    for (double ms : c.medians) {
      // Being done before the last median would mean a look was skipped, and the remaining times
      // would be fed to nothing.
      ASSERT_FALSE(t.done()) << c.what;
      FeedStep(t, ms);
    }
    EXPECT_TRUE(t.done()) << c.what;
    EXPECT_EQ(t.chosen(), c.chosen) << c.what << ": " << t.report();
  }
}

// --- Frame readout -----------------------------------------------------------------------

TEST(FrameReadoutNumbers, MediansOfTheLastSecond) {
  FrameReadout r;
  // With no frames recorded the median is 0, and the summary must show 0 fps instead of dividing
  // by it.
  EXPECT_EQ(r.MedianFrameMs(), 0.0);
  EXPECT_EQ(r.Summary(), "0.0 ms a frame (0 fps), 0 draw calls, physics 0.00 ms");
  for (int i = 0; i < 10; ++i) r.Record(16.0 + i * 0.1, 40, 0.25);
  r.Record(250.0, 42, 3.0);  // a hitch
  // Sorted, the eleven times are 16.0 to 16.9 and then 250, so the sixth, 16.5, is the median and
  // the hitch does not move it.
  EXPECT_NEAR(r.MedianFrameMs(), 16.5, 1e-9);
  EXPECT_EQ(r.lastDrawCalls(), 42);
  // 1000 / 16.5 is 60.6, shown as 61 fps. Draw calls are those of the last frame, while the
  // physics time is a median too, so the single 3 ms step does not show.
  EXPECT_EQ(r.Summary(), "16.5 ms a frame (61 fps), 42 draw calls, physics 0.25 ms");
  // Filling the whole window pushes out the eleven earlier frames, hitch included.
  for (int i = 0; i < FrameReadout::kFrames; ++i) r.Record(33.3, 10, 1.0);
  EXPECT_EQ(r.frames(), FrameReadout::kFrames) << "only the last second counts";
  EXPECT_NEAR(r.MedianFrameMs(), 33.3, 1e-9);
  // One zero among a full window of 33.3 ms frames leaves the median where it was.
  r.Record(-4.0, 1, std::numeric_limits<double>::infinity());
  EXPECT_NEAR(r.MedianFrameMs(), 33.3, 1e-9) << "nonsense times count as 0, not as the median";
  EXPECT_FALSE(r.visible());
  r.Toggle();
  EXPECT_TRUE(r.visible());
}

}  // namespace
}  // namespace app::frontend
