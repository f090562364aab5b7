// Refusals of the script language: every bad line fails with its line number
// and the reason, and no refusal has run frames or changed the game.
#include <gmock/gmock.h>

#include <fstream>

#include "engine/core/log.h"
#include "tests/app/runner/runner_fixture.h"

namespace app::testing {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using namespace std::string_literals;

// One script line that must fail, with a fragment of the reason it must give.
struct Refusal {
  std::string line;
  const char* why;  // part of the failure report
};

class ScriptRefusals : public RunnerTest {};

TEST_F(ScriptRefusals, BadNumbersAndNamesRefusedWithAReason) {
  // Besides single bounds, the table covers limits on combined values: in "frames 100000 1" both
  // numbers are within their own ranges, but together they make 100000 s, more than the 3600 s
  // allowed. The frame limit of 216000 is the same hour at 60 frames a second.
  const Refusal cases[] = {
      // Scene numbers: range-checked, never wrapped into another scene.
      {"load 12345678901234567890", "build number '12345678901234567890' is out of range"},
      {"load 4294967298", "build number '4294967298' is out of range"},
      {"load -1", "out of range"},
      {"load 999", "no scene '999' in the build list"},
      // Time: bounded, so no line runs for ever or overflows into no frames at all.
      {"wait 1e30", "seconds: '1e30' is out of range (0 to 3600)"},
      {"wait -0.5", "out of range"},
      {"wait inf", "'inf' is not a number"},
      {"wait nan", "'nan' is not a number"},
      {"wait 0x10", "'0x10' is not a number"},
      {"drive 1 0 1e30", "seconds '1e30' is out of range"},
      {"drive 2 0 1", "throttle '2' is out of range (-1 to 1)"},
      {"drive 1 -1.5 1", "steer '-1.5' is out of range"},
      {"brake 1e9", "out of range"},
      {"wait until shown Tractor", "'shown' is neither active nor inactive"},
      {"wait until active Tractor 1e30", "seconds: '1e30' is out of range"},
      {"frames -1", "frame count '-1' is out of range"},
      {"frames 1e3", "frame count '1e3' is not a whole number"},
      {"frames 216001", "out of range (0 to 216000)"},
      {"frames 10 61", "frame length '61' is out of range (0 to 60)"},
      {"frames 100000 1", "100000 frames of 1 s are more than 3600 s"},
      {"set timescale -1", "time scale '-1' is out of range (0 to 100)"},
      {"set timescale nan", "not a number"},
      // Values: a float past the float range is refused, not stored as infinity.
      {"set pref float x 1e39", "'1e39' is out of range"},
      {"set pref int x 2147483648", "'2147483648' is out of range"},
      {"set @TestCounter.count 2147483648", "out of range"},
      {"set @TestCounter.speed 1e39", "out of range"},
      {"set @TestCounter.speed fast", "'fast' is not a number"},
      {"expect @TestCounter.limits[99999999999] 1", "bad index"},
      {"expect @TestCounter.limits[7] 1", "limits[7] is past the end of a list of 3"},
      {"set @TestCounter.Lamps.size 10001", "out of range (0 to 10000)"},
      {"set @TestCounter.Lamps 2", "name a list entry with [N], or its length with .size"},
      {"expect @TestCounter.count.size 1", ".size follows a list"},
      {"expect @TestCounter.Lamps[0].Car x", "holds no records"},
      {"expect logcount 99999999999 x", "count '99999999999' is out of range"},
      {"expect Root:TestCounter.count 0", "'Root' has no TestCounter"},
      {"expect Nowhere:TestCounter.count 0", "no scene root named 'Nowhere'"},
      {"expect Counter:NoSuchThing.count 0", "unknown component 'NoSuchThing'"},
      {"call TestCounter#5.Increment", "there are 1 active TestCounter components, no #5"},
      {"expect yaw Root 0 200", "tolerance '200' is out of range (0 to 180)"},
      // Files: only inside the data folder, with well-formed escapes.
      {"write ../outside.txt x", "not a file name inside the data folder"},
      {"write /etc/outside x", "not a file name inside the data folder"},
      {"write a//b x", "not a file name inside the data folder"},
      {"write a/./b x", "not a file name inside the data folder"},
      {"write f.txt bad \\q", "unknown escape '\\q'"},
      {"write hex f.bin 0g", "'g' is not a hexadecimal digit"},
      {"write hex f.bin 123", "pairs of digits"},
      {"expect soundstart Counter 0 loudness 3", "its players started 0 sounds, no start 0"},
      {"destroy Nowhere", "no scene root named 'Nowhere'"},
  };
  // The rows about TestCounter, Root and Counter need this scene loaded, or they would fail for
  // another reason than the one listed.
  ASSERT_TRUE(Run("load EngineTest\n"));
  for (const Refusal& c : cases) {
    // Taken anew for each row, so a line that ran frames before failing is caught under its own
    // name.
    const int64_t frames = runner().framesRun();
    const std::string script = "# a comment\n" + c.line + "\n";
    EXPECT_FALSE(Run(script)) << c.line;
    EXPECT_THAT(error(), HasSubstr("test.fhs:2: " + c.line)) << c.line;
    EXPECT_THAT(error(), HasSubstr(c.why)) << c.line;
    // Standard library exceptions from number parsing can carry the bare function name as their
    // text; a script writer must see a real reason instead.
    EXPECT_THAT(error(), Not(HasSubstr("stoll"))) << c.line;
    EXPECT_EQ(runner().framesRun(), frames) << c.line << ": a refused line ran frames";
  }
  // The refused load lines must not have switched the scene.
  EXPECT_EQ(engine().scenes().active().name, "EngineTest");
  // Both refused preference rows, the float and the int, used the key x.
  EXPECT_FALSE(engine().prefs().HasKey("x"));
  // This is where "../outside.txt" would have landed, one level above the data folder.
  EXPECT_FALSE(std::filesystem::exists(dataDir().parent_path() / "outside.txt"));
  // The bad escape must be found before the file is created, so not even an empty file may remain.
  EXPECT_FALSE(std::filesystem::exists(dataDir() / "f.txt"));
}

TEST_F(ScriptRefusals, ANulByteKeepsTheWholeReport) {
  // The s suffix carries the NUL into the script. "expect log ab" is 13 characters long, so the
  // NUL stands at column 14, counted from 1. The report must also show the "cd tail" after it, not
  // end at the NUL.
  EXPECT_FALSE(Run("load EngineTest\nexpect log ab\0cd tail\n"s));
  EXPECT_THAT(error(), HasSubstr("test.fhs:2: expect log ab\\x00cd tail"));
  EXPECT_THAT(error(), HasSubstr("the line holds a NUL byte at column 14"));
}

TEST_F(ScriptRefusals, ControlBytesInAFailurePrintedEscaped) {
  // ESC [2J clears a terminal, so printing the raw bytes could wipe the very report that quotes
  // them.
  EXPECT_FALSE(Run("frob\x1b[2J\n"));
  EXPECT_THAT(error(), HasSubstr("unknown command 'frob\\x1b[2J'"));
  EXPECT_THAT(error(), Not(HasSubstr("\x1b")));
}

TEST_F(ScriptRefusals, FrameBudgetStopsTheRunNotHangs) {
  // At 60 frames a second, 0.25 s takes 15 frames and fits. The 10 s drive would need 600 and must
  // be stopped, with the total over both runs still at most 30.
  runner().SetFrameBudget(30);
  EXPECT_TRUE(Run("wait 0.25\n"));
  EXPECT_FALSE(Run("drive 1 0 10\n"));
  EXPECT_THAT(error(), HasSubstr("this run may take 30 frames in all"));
  EXPECT_LE(runner().framesRun(), 30);
}

TEST_F(ScriptRefusals, BoundsThemselvesAreAccepted) {
  // Limits are inclusive: 3.4e38 is just below the largest float, and -2147483648 is the lowest
  // 32-bit int. Zero is valid too, both as a time or frame count that runs nothing and as the
  // length of the three frames.
  EXPECT_TRUE(Run("load EngineTest\n"
                  "set pref float big 3.4e38\n"
                  "expect pref big 3.4e38\n"
                  "set pref int low -2147483648\n"
                  "expect pref low -2147483648\n"
                  "wait 0\n"
                  "frames 0\n"
                  "frames 3 0\n"
                  "set timescale 100\n"
                  "set timescale 0\n"
                  "set @TestCounter.Lamps.size 0\n"
                  "expect @TestCounter.Lamps.size 0\n"))
      << error();
}

// Waiting on what the game shows by itself: the objective's OK comes up once the
// card has typed its text, and the wait ends on that frame, not a guessed later one.
TEST_F(ScriptRefusals, WaitUntilStopsOnItsFrameOrAtItsLimit) {
  // OkBtn must start out inactive, or the wait below would end at once and prove nothing.
  ASSERT_TRUE(Run("set pref int SceneValue 0\n"
                  "set pref int Tutorial 1\n"
                  "load FarmingForest\n"
                  "expect inactive @GameManager.OkBtn\n"))
      << error();
  const int64_t before = runner().framesRun();
  ASSERT_TRUE(Run("wait until active @GameManager.OkBtn 20\n")) << error();
  // Frames are compared as differences because the runner's counter keeps adding up over separate
  // Run calls.
  const int64_t waited = runner().framesRun() - before;
  EXPECT_GT(waited, 60) << "the card types for more than a second";
  // 20 s is 1200 frames, so staying below that shows the wait ended on the button and not at its
  // limit.
  EXPECT_LT(waited, 20 * 60);
  // "frames 0" runs nothing, so the button is checked in the state in which the wait left it.
  EXPECT_TRUE(Run("frames 0\nexpect active @GameManager.OkBtn\n")) << error();
  EXPECT_EQ(runner().framesRun() - before, waited) << "stopped on the frame it came up";
  // Already there: no frame runs. Never there: fails after its limit.
  EXPECT_TRUE(Run("wait until active @GameManager.OkBtn 1\n"));
  EXPECT_EQ(runner().framesRun() - before, waited);
  EXPECT_FALSE(Run("wait until inactive @GameManager.OkBtn 0.5\n"));
  EXPECT_THAT(error(), HasSubstr("is still active after 0.5 s"));
  // The failed wait used its whole limit, 0.5 s or 30 frames, and no more.
  EXPECT_EQ(runner().framesRun() - before, waited + 30);
  // A name that matches no object counts as inactive, so this wait runs out its time instead of
  // failing at once. A misspelt name in a script therefore shows up only as a timeout.
  EXPECT_FALSE(Run("wait until active NoSuchObject 0.1\n"));
  EXPECT_THAT(error(), HasSubstr("NoSuchObject is still inactive after 0.1 s"));
}

}  // namespace
}  // namespace app::testing
