/*
 * Checks how level files are read, first as text through ParseSceneLayout and then as files on
 * disk through LoadSceneLayout. Small JSON builders make a valid file, and each case changes one
 * part of it, so an error or a warning can be traced to that part. A wrong kind of value must
 * refuse the whole file, while a value out of range is cut and the rest is kept. The log is shared
 * by the whole process and is itself under test, so it is cleared before the lines of a case are
 * counted. The file tests also redirect the assets folder through an environment variable and end
 * with a scene loaded in an engine.
 */
#include "content/level_data.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "content/gameplay/gameplay_scene.h"
#include "content/register.h"
#include "engine/audio/components/audio_source.h"
#include "engine/audio/recording_backend.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/physics/components/physics_system.h"
#include "engine/ui/ui_system.h"
#include "game/level/level_manager.h"
#include "tests/engine/prefs/temp_dir.h"

namespace content {
namespace {

namespace lim = level_limits;
using eng::Cat;

// A one-level file; `extra` is added to the level object, `scene` to the file.
std::string Level(std::string_view extra = "", std::string_view tractor = "{\"pos\": [0, 1, 0]}",
                  std::string_view goal = "{\"pos\": [0, 0, 50]}") {
  // `extra` lands right after the goal, so it has to start with its own comma. It may repeat a
  // key: the "name a number" case adds a second "name" after "L1" and expects the parser to
  // complain about that one.
  return Cat("{\"name\": \"L1\", \"tractor\": ", tractor, ", \"goal\": ", goal, extra, "}");
}
std::string File(std::string_view level, std::string_view scene = "") {
  // The text before the levels has a fixed length on which one case depends: in {"scene": "T" the
  // quoted name fills offsets 10 to 12, and replace(10, 3, "5") turns it into a number. `scene`
  // needs a leading comma too, as it follows the closing bracket of the list.
  return Cat("{\"scene\": \"T\", \"levels\": [", level, "]", scene, "}");
}
std::string Repeat(std::string_view item, std::size_t n) {
  std::string out;
  // The separator goes before each item but the first, since JSON takes no trailing comma.
  for (std::size_t i = 0; i < n; ++i) out += Cat(i ? ", " : "", item);
  return out;
}

std::string Euros(std::size_t n) {
  std::string out;
  // 200 of these make 600 bytes. The hint test expects 498 bytes back, which is 166 whole
  // characters, so a cut inside a character would show up as a mismatch.
  for (std::size_t i = 0; i < n; ++i) out += "\xE2\x82\xAC";  // three bytes each
  return out;
}

// Counts warnings holding `needle`; called without one it gives the total. Lines of other levels
// are left out, so an error has to be looked for in the log directly.
int Warnings(std::string_view needle = "") {
  int n = 0;
  for (const eng::LogLine& l : eng::log::Lines()) {
    // The whole condition is a bool and adds 0 or 1.
    n += l.level == eng::LogLevel::Warning && l.text.find(needle) != std::string::npos;
  }
  return n;
}

// Keeps expected warnings off stderr while the log still records them for the tests to read. The
// level is process-wide, so the destructor puts it back for whatever test runs next.
class LevelDataTest : public ::testing::Test {
 protected:
  LevelDataTest() {
    eng::log::SetStderrLevel(eng::LogLevel::Off);
    eng::log::Clear();
  }
  ~LevelDataTest() override { eng::log::SetStderrLevel(eng::LogLevel::Info); }
};

// A field of the wrong kind, a missing required field or input the parser must
// not take: the file is bad, and the reason names the level and the field.
TEST_F(LevelDataTest, BadFilesAreRefusedNamingLevelAndField) {
  // Deep enough that a parser recursing without a bound could run out of stack. The cases using it
  // expect a refusal that names the limit of 8 levels.
  const std::string deep = std::string(30000, '[') + std::string(30000, ']');
  const struct {
    const char* name;
    std::string text;
    // Looked for as a part of the message, so a case may give just the piece it is about. The
    // level is named by its "name" where that could be read, by a default such as "Level1" where
    // the file gives none, and by its index alone where the name itself is bad.
    const char* reason;
  } cases[] = {
      {"hint a number", File(Level(", \"hint\": 5")),
       "levels[0] \"L1\", field \"hint\": expected a string, found the number 5"},
      {"yaw a string", File(Level("", "{\"pos\": [0, 1, 0], \"yaw\": \"90\"}")),
       "levels[0] \"L1\", field \"tractor.yaw\": expected a number, found a string"},
      {"radius null", File(Level("", "{\"pos\": [0, 1, 0]}", "{\"pos\": [0, 0, 50], \"radius\": null}")),
       "levels[0] \"L1\", field \"goal.radius\": expected a number, found null"},
      {"time limit a string", File(Level(", \"timeLimit\": \"60\"")), "field \"timeLimit\": expected a number"},
      {"name a number", File(Level(", \"name\": 7")), "levels[0], field \"name\": expected a string"},
      {"objective a list", File(Level(", \"objective\": [\"a\"]")), "field \"objective\": expected a string, found a list of 1"},
      {"coins an object", File(Level(", \"coins\": {}")), "field \"coins\": expected a list, found an object of 0 members"},
      {"coin of two numbers", File(Level(", \"coins\": [[1, 2, 3], [1, 2]]")),
       "field \"coins[1]\": expected [x, y, z], found a list of 2"},
      {"coin with a string", File(Level(", \"rings\": [[1, \"2\", 3]]")), "field \"rings[0][1]\": expected a number"},
      {"attach a list", File(Level(", \"attach\": [0, 0, 0]")), "field \"attach\": expected an object"},
      {"no tractor", File("{\"goal\": {\"pos\": [0, 0, 5]}}"), "levels[0] \"Level1\", field \"tractor\": missing"},
      {"tractor without pos", File(Level("", "{\"yaw\": 5}")), "field \"tractor.pos\": missing"},
      {"goal without pos", File(Level("", "{\"pos\": [0, 1, 0]}", "{\"radius\": 4}")), "field \"goal.pos\": missing"},
      {"level not an object", File("5"), "levels[0]: expected an object, found the number 5"},
      {"second level bad", File(Level() + ", " + Level(", \"hint\": true")), "levels[1] \"L1\", field \"hint\""},
      {"no levels", "{\"scene\": \"T\", \"levels\": []}", "scene, field \"levels\": needs at least one level"},
      {"levels an object", "{\"levels\": {}}", "scene, field \"levels\": expected a list"},
      {"scene a number", File(Level(), "").replace(10, 3, "5"), "scene, field \"scene\": expected a string"},
      {"mission limit null", File(Level(), ", \"missionTimeLimit\": null"), "field \"missionTimeLimit\""},
      {"trolley spot a number", File(Level(), ", \"trolleySpots\": [5]"),
       "scene, field \"trolleySpots[0]\": expected {\"pos\": [x, y, z]}"},
      {"pick point yaw a list", File(Level(), ", \"tractorPickPoints\": [{\"pos\": [0, 0, 0], \"yaw\": []}]"),
       "field \"tractorPickPoints[0].yaw\": expected a number"},
      {"open world coins a string", File(Level(), ", \"openWorldCoins\": \"x\""), "field \"openWorldCoins\""},
      {"not an object", "[1, 2]", "scene: expected an object, found a list of 2"},
      {"deep under the tractor", File(Level("", "{\"pos\": " + deep + "}")), "nested deeper than 8 levels"},
      {"deep under the goal", File(Level("", "{\"pos\": [0, 1, 0]}", "{\"pos\": [0, 0, 0], \"x\": " + deep + "}")),
       "nested deeper than 8 levels"},
      {"NUL and garbage after the file", File(Level()) + std::string("\0{}garbage", 10), "a NUL byte at offset"},
      {"garbage after the file", File(Level()) + " x", "not valid JSON"},
      {"too long", std::string(lim::kMaxFileBytes + 1, ' '), "longer than 1048576 bytes"},
      {"empty", "", "not valid JSON"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    EXPECT_FALSE(ParseSceneLayout(c.text, &error));
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    // The message has to stay short even for a file of a megabyte or 60000 brackets, so it must
    // not quote the input at length.
    EXPECT_LT(error.size(), 300u) << error;
  }
}

// Values out of their bounds are cut to them, each with a warning naming the
// file, the level and the field; the rest of the file is used.
TEST_F(LevelDataTest, ValuesOutOfBoundsAreCutWithAWarning) {
  // Sizes matter in this table, because the limit of 1048576 bytes for a file is checked too. The
  // 100000 coins are written "[0,1,2]" without spaces: 700000 bytes plus 199998 for separators,
  // which fits. With spaces inside the brackets they would take 1099998 bytes, and the file would
  // be refused instead of cut.
  const struct {
    const char* name;
    std::string text;
    // A plain function pointer is enough, as the lambdas capture nothing and get the parsed layout
    // as their argument.
    void (*check)(const SceneLayout&);
    const char* warning;  // empty: none expected
  } cases[] = {
      {"huge time limit", File(Level(", \"timeLimit\": 1e30")),
       [](const SceneLayout& s) { EXPECT_EQ(s.levels[0].timeLimit, lim::kMaxTimeLimit); },
       "Level file t.json, levels[0] \"L1\", field \"timeLimit\": 1e+30 is above 3600; using 3600"},
      {"zero time limit", File(Level(", \"timeLimit\": 0")),
       [](const SceneLayout& s) { EXPECT_EQ(s.levels[0].timeLimit, lim::kMinTimeLimit); }, "is below 1; using 1"},
      {"negative mission limit", File(Level(), ", \"missionTimeLimit\": -5"),
       [](const SceneLayout& s) { EXPECT_EQ(s.missionTimeLimit, lim::kMinTimeLimit); },
       "scene, field \"missionTimeLimit\": -5 is below 1"},
      {"small radius", File(Level("", "{\"pos\": [0, 1, 0]}", "{\"pos\": [0, 0, 5], \"radius\": 0.1}")),
       [](const SceneLayout& s) { EXPECT_EQ(s.levels[0].goalRadius, lim::kMinGoalRadius); },
       "field \"goal.radius\": 0.1 is below 0.5"},
      {"large radius", File(Level("", "{\"pos\": [0, 1, 0]}", "{\"pos\": [0, 0, 5], \"radius\": 80}")),
       [](const SceneLayout& s) { EXPECT_EQ(s.levels[0].goalRadius, lim::kMaxGoalRadius); }, "80 is above 50"},
      {"far coordinate", File(Level("", "{\"pos\": [1e7, -1e300, 3]}")),
       [](const SceneLayout& s) {
         // 1e7 becomes 10000, -1e300 becomes -10000 and 3 stays. The second is far beyond the
         // range of a float, yet must come out as the finite bound.
         EXPECT_EQ(s.levels[0].tractor.position, eng::Vec3(lim::kMaxCoordinate, -lim::kMaxCoordinate, 3.f));
         // The level gives no "attach", so it takes the tractor's position, and takes it after the
         // cut.
         EXPECT_EQ(s.levels[0].attach.position, s.levels[0].tractor.position);
       },
       "field \"tractor.pos[1]\": -1e+300 is below -10000"},
      {"coins past the bound", File(Level(", \"coins\": [" + Repeat("[0,1,2]", 100000) + "]")),
       [](const SceneLayout& s) { EXPECT_EQ(s.levels[0].coins.size(), lim::kMaxCoinsPerLevel); },
       "field \"coins\": 100000 entries; only the first 100 kept"},
      {"rings past the bound", File(Level(", \"rings\": [" + Repeat("[0, 1, 2]", 25) + "]")),
       [](const SceneLayout& s) { EXPECT_EQ(s.levels[0].rings.size(), lim::kMaxRingsPerLevel); },
       "25 entries; only the first 20 kept"},
      {"levels past the bound", File(Repeat(Level(), 60)),
       [](const SceneLayout& s) { EXPECT_EQ(s.levels.size(), lim::kMaxLevels); },
       "scene, field \"levels\": 60 entries; only the first 50 kept"},
      {"pick points past the bound", File(Level(), ", \"tractorPickPoints\": [" + Repeat("{\"pos\": [0, 0, 0]}", 30) + "]"),
       [](const SceneLayout& s) { EXPECT_EQ(s.tractorPickPoints.size(), lim::kMaxSpots); }, "only the first 20 kept"},
      {"open-world coins past the bound", File(Level(), ", \"openWorldCoins\": [" + Repeat("[1, 1, 1]", 301) + "]"),
       [](const SceneLayout& s) { EXPECT_EQ(s.openWorldCoins.size(), lim::kMaxOpenWorldCoins); },
       "301 entries; only the first 300 kept"},
      {"long hint cut at a character", File(Level(", \"hint\": \"" + Euros(200) + "\"")),
       [](const SceneLayout& s) { EXPECT_EQ(s.levels[0].hint, Euros(166)); }, "field \"hint\": 600 bytes long; cut to 498"},
      {"long name", File(Cat("{\"name\": \"", std::string(100, 'n'), "\", \"tractor\": {\"pos\": [0, 1, 0]}, \"goal\": {\"pos\": [0, 0, 5]}}")),
       [](const SceneLayout& s) { EXPECT_EQ(s.levels[0].name, std::string(64, 'n')); }, "100 bytes long; cut to 64"},
      {"unknown field", File(Level(", \"timelimit\": 30")),
       [](const SceneLayout& s) { EXPECT_FALSE(s.levels[0].timeLimit); },
       "Level file t.json, levels[0] \"L1\": unknown field \"timelimit\" ignored"},
      {"unknown field in a spot", File(Level("", "{\"pos\": [0, 1, 0], \"speed\": 5}")),
       [](const SceneLayout&) {}, "in \"tractor\": unknown field \"speed\" ignored"},
      {"yaw turned round, nothing cut", File(Level("", "{\"pos\": [0, 1, 0], \"yaw\": -90}", "{\"pos\": [0, 0, 5], \"yaw\": 1e30}") ),
       [](const SceneLayout& s) {
         // An angle is wrapped, not cut: -90 + 360 = 270.
         EXPECT_FLOAT_EQ(s.levels[0].tractor.yaw, 270.f);
         // At 1e30 the exact remainder says little, so just the range from 0 up to but not
         // including 360 is checked.
         EXPECT_GE(s.levels[0].goal.yaw, 0.f);
         EXPECT_LT(s.levels[0].goal.yaw, 360.f);
       },
       ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this, warnings of earlier cases would be counted again, and the exact counts below
    // would fail.
    eng::log::Clear();
    std::string error;
    const std::optional<SceneLayout> layout = ParseSceneLayout(c.text, &error, "t.json");
    ASSERT_TRUE(layout) << error;
    c.check(*layout);
    if (*c.warning) {
      // Exactly one line may match. The far coordinate is cut on two axes and logs both, which is
      // why its needle names pos[1].
      EXPECT_EQ(Warnings(c.warning), 1);
    } else {
      EXPECT_EQ(Warnings(), 0);
    }
  }
}

// 100 coins with three coordinates each give 300 cuts. 20 are logged one by one and the other 280
// are summed up in one last line, 21 warnings in all. 100 coins is also the most a level keeps, so
// no warning about the list's length joins the count.
TEST_F(LevelDataTest, ManyCutsLogAFewLinesAndACount) {
  const std::string text = File(Level(", \"coins\": [" + Repeat("[1e9, 1e9, 1e9]", 100) + "]"));
  std::string error;
  ASSERT_TRUE(ParseSceneLayout(text, &error, "t.json"));
  EXPECT_EQ(Warnings(), lim::kMaxWarnings + 1);
  EXPECT_EQ(Warnings("Level file t.json: 280 more values cut"), 1);
}

TEST_F(LevelDataTest, ShippedFilesReadWithoutAWarning) {
  for (const char* file : {"farming_forest.json", "desert.json", "open_world.json"}) {
    SCOPED_TRACE(file);
    eng::log::Clear();
    // A file that cannot be opened leaves the text empty, which the parser refuses as invalid
    // JSON, so a missing file fails the test as well.
    std::ifstream in(AssetsDir() / "levels" / file);
    std::stringstream ss;
    ss << in.rdbuf();
    std::string error;
    const std::optional<SceneLayout> layout = ParseSceneLayout(ss.str(), &error, file);
    ASSERT_TRUE(layout) << error;
    EXPECT_FALSE(layout->levels.empty());
    // No line of any level is allowed here, not just no warning. The message reads Lines()[0] only
    // when the check has failed, and then there is at least one line.
    EXPECT_TRUE(eng::log::Lines().empty()) << eng::log::Lines()[0].text;
  }
}

// Points the assets folder at a temporary one, so that a test can put its own level files where
// the loader looks for them.
class LevelFileTest : public LevelDataTest {
 protected:
  LevelFileTest() {
    std::filesystem::create_directories(dir / "levels");
    const char* old = std::getenv("FARMHAUL_ASSETS");
    // Copied into a string at once, because the setenv that follows may invalidate the pointer
    // getenv returned.
    if (old) oldAssets = old;
    ::setenv("FARMHAUL_ASSETS", dir.path().c_str(), 1);
  }
  // Tests that read the shipped files may run later in the same process and need the old folder
  // back. An empty oldAssets means there was nothing to restore, so the variable is removed. This
  // body runs before `dir` is destroyed.
  ~LevelFileTest() override {
    if (oldAssets.empty()) ::unsetenv("FARMHAUL_ASSETS");
    else ::setenv("FARMHAUL_ASSETS", oldAssets.c_str(), 1);
  }
  SceneLayout Fallback() const {
    SceneLayout s;
    // The files written by File() name their scene "T", so the scene name alone tells which layout
    // came back.
    s.scene = "built-in";
    s.levels.resize(2);
    return s;
  }
  eng::test::TempDir dir;
  std::string oldAssets;
};

TEST_F(LevelFileTest, AnyProblemGivesBuiltInLayoutOneError) {
  const std::string path = (dir / "levels" / "x.json").string();
  const struct {
    const char* name;
    std::optional<std::string> bytes;  // nullopt: no file
    bool directory;
    std::string error;
  } cases[] = {
      {"missing", std::nullopt, false, Cat("Level file ", path, " cannot be read; using the built-in layout")},
      {"a folder", std::nullopt, true, Cat("Level file ", path, " cannot be read; using the built-in layout")},
      {"wrong type", File(Level(", \"hint\": 5")), false,
       Cat("Level file ", path,
           " is bad (levels[0] \"L1\", field \"hint\": expected a string, found the number 5); using the built-in "
           "layout")},
      {"too long", std::string(lim::kMaxFileBytes + 1, ' '), false,
       Cat("Level file ", path, " is bad (longer than 1048576 bytes); using the built-in layout")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears what the case before left, be it a file or a folder; a path that does not exist is no
    // error.
    std::filesystem::remove_all(path);
    if (c.bytes) eng::test::WriteBytes(path, *c.bytes);
    if (c.directory) std::filesystem::create_directory(path);
    eng::log::Clear();
    const SceneLayout layout = LoadSceneLayout("x.json", Fallback());
    EXPECT_EQ(layout.scene, "built-in");
    // One problem gives one line: a second message from the parser, or a stray warning, fails
    // here. The text is then compared whole, path included.
    ASSERT_EQ(eng::log::Lines().size(), 1u);
    EXPECT_EQ(eng::log::Lines()[0].level, eng::LogLevel::Error);
    EXPECT_EQ(eng::log::Lines()[0].text, c.error);
  }
  // An out-of-range value is no reason to fall back: the file's own scene "T" is kept, and the
  // warning carries the full path. The last case left a plain file, so no folder is in the way of
  // this write.
  eng::test::WriteBytes(path, File(Level(", \"timeLimit\": 1e9")));
  eng::log::Clear();
  const SceneLayout layout = LoadSceneLayout("x.json", Fallback());
  EXPECT_EQ(layout.scene, "T");
  EXPECT_EQ(Warnings(Cat("Level file ", path, ", levels[0] \"L1\", field \"timeLimit\"")), 1);
}

// The whole way: a level file with a wrong-typed field still gives a scene with
// its level sequencer, playing the built-in levels.
TEST_F(LevelFileTest, SceneWithABadFilePlaysTheBuiltInLevels) {
  // Has to be in place before the scene is loaded, under the name that the farming scene reads.
  eng::test::WriteBytes(dir / "levels" / "farming_forest.json",
                        File(Level("", "{\"pos\": [0, 1, 0], \"yaw\": \"90\"}")));
  eng::Engine engine;
  eng::PhysicsSystem::Of(engine);
  engine.AddModule(std::make_unique<eng::AudioSystem>(std::make_unique<eng::audio::RecordingBackend>()));
  eng::ui::UiSystem::Of(engine);
  RegisterScenes(engine);
  eng::Prefs::SetInt("SceneValue", 0);
  engine.scenes().Load(kFarmingForest);
  // 40 frames are two thirds of a second of game time, in which the scene is loaded and the
  // level's timer gets going.
  for (int i = 0; i < 40; ++i) engine.Frame(1.0 / 60.0);
  EXPECT_TRUE(eng::log::Contains("field \"tractor.yaw\": expected a number, found a string); using the built-in layout"));
  ASSERT_TRUE(game::LevelManager::Instance);
  // Compared with the built-in layout itself, so the test holds when its number of levels changes.
  EXPECT_EQ(game::LevelManager::Instance->Levels.size(), DefaultTimedLayout(kFarmingForest).levels.size());
  EXPECT_TRUE(game::LevelManager::Instance->Levels[0]->activeSelf());
  EXPECT_TRUE(game::LevelManager::Instance->isTimerRunning);
}

}  // namespace
}  // namespace content
