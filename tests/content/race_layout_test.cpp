// The race fields of the level files: read whole, refused with a reason that
// names the field, and present in the files that ship.
#include <gtest/gtest.h>

#include <string>

#include "content/level_data.h"
#include "engine/core/log.h"

namespace content {
namespace {

// `race` is pasted in as raw JSON, so it may be a value of any kind, such as the string "fast".
// The level has no name, and the tests look for levels[0] in the error.
std::string Level(const std::string& race) {
  return R"({"levels": [{"tractor": {"pos": [0, 1, 0]}, "goal": {"pos": [0, 0, 50]}, "race": )" + race + "}]}";
}

const char* kRace = R"({
  "opponents": [{"driver": "drift", "speedKmh": 24, "start": {"pos": [3, 1, 0], "yaw": 0},
                 "path": [[3, 0, 20], [3, 0, 60]]}],
  "stopZones": [{"pos": [3, 0, 48], "size": [3, 3, 4]}],
  "finishLine": {"pos": [0, 0, 50], "yaw": 0, "width": 12}
})";

TEST(RaceLayout, ReadsOpponentsZonesAndTheFinishLine) {
  std::string error;
  const auto layout = ParseSceneLayout(Level(kRace), &error);
  ASSERT_TRUE(layout) << error;
  const auto& race = layout->levels[0].race;
  ASSERT_TRUE(race);
  ASSERT_EQ(race->opponents.size(), 1u);
  // The "driver" word is read into a flag: "drift" sets it, and leaving the field out, as further
  // down, gives false.
  EXPECT_TRUE(race->opponents[0].drift);
  EXPECT_FLOAT_EQ(race->opponents[0].speedKmh, 24.f);
  EXPECT_EQ(race->opponents[0].path.size(), 2u);
  EXPECT_EQ(race->opponents[0].start.position, eng::Vec3(3.f, 1.f, 0.f));
  ASSERT_EQ(race->stopZones.size(), 1u);
  EXPECT_EQ(race->stopZones[0].size, eng::Vec3(3.f, 3.f, 4.f));
  // The file's "width" ends up as the x of the finish line's size.
  EXPECT_EQ(race->finishLine.size.x, 12.f);
  // A level without the field is no race; defaults for what may be left out.
  const auto plain = ParseSceneLayout(R"({"levels": [{"tractor": {"pos": [0, 1, 0]}, "goal": {"pos": [0, 0, 5]}}]})", &error);
  ASSERT_TRUE(plain);
  EXPECT_FALSE(plain->levels[0].race);
  const auto defaults = ParseSceneLayout(
      Level(R"({"opponents": [{"start": {"pos": [0, 1, 0]}, "path": [[0, 0, 9]]}], "stopZones": [{"pos": [0, 0, 8]}],
                "finishLine": {"pos": [0, 0, 9]}})"),
      &error);
  // What was left out is filled in: an opponent without a speed drives 22 km/h, and a finish line
  // without a width is 10 wide.
  ASSERT_TRUE(defaults) << error;
  EXPECT_FALSE(defaults->levels[0].race->opponents[0].drift);
  EXPECT_FLOAT_EQ(defaults->levels[0].race->opponents[0].speedKmh, 22.f);
  EXPECT_FLOAT_EQ(defaults->levels[0].race->finishLine.size.x, 10.f);
}

// The rest of a race, for the cases that break one part of it.
std::string Opponent(const std::string& extra) {
  // The object is still open where `extra` goes, so that has to start with a comma.
  return R"({"start": {"pos": [0, 1, 0]}, "path": [[0, 0, 9]])" + extra + "}";
}
// Holds two members without braces or a leading comma; the caller writes the comma. It is a
// std::string so that a raw literal can be joined to it with +.
const std::string kZones = R"("stopZones": [{"pos": [0, 0, 8]}], "finishLine": {"pos": [0, 0, 9]})";

// Each case breaks one part, and the parts named before it are good. The order of the checks shows
// too: an empty list of opponents is reported although zones and finish line are also absent, and
// missing zones are reported before a missing finish line.
TEST(RaceLayout, WrongKindOrMissingPartIsBad) {
  const struct {
    std::string race;
    const char* reason;
  } cases[] = {
      {R"("fast")", "field \"race\": expected an object, found a string"},
      {R"({"opponents": []})", "field \"race.opponents\": needs at least one opponent"},
      {R"({"opponents": [5], )" + kZones + "}", "field \"race.opponents[0]\": expected an object"},
      {R"({"opponents": [{"path": [[0, 0, 1]]}], )" + kZones + "}", "field \"race.opponents[0].start\": missing"},
      {R"({"opponents": [)" + Opponent(R"(, "speedKmh": "quick")") + "], " + kZones + "}",
       "field \"race.opponents[0].speedKmh\": expected a number"},
      {R"({"opponents": [)" + Opponent(R"(, "driver": 2)") + "], " + kZones + "}",
       "field \"race.opponents[0].driver\": expected a string"},
      {R"({"opponents": [{"start": {"pos": [0, 1, 0]}, "path": []}], )" + kZones + "}",
       "field \"race.opponents[0].path\": needs at least one point"},
      {R"({"opponents": [{"start": {"pos": [0, 1, 0]}, "path": [[0, 0]]}], )" + kZones + "}",
       "field \"race.opponents[0].path[0]\": expected [x, y, z]"},
      {R"({"opponents": [)" + Opponent("") + "]}", "field \"race.stopZones\": needs at least one stop zone"},
      {R"({"opponents": [)" + Opponent("") + R"(], "stopZones": [{"pos": [0, 0, 1], "size": "big"}], "finishLine": {"pos": [0, 0, 1]}})",
       "field \"race.stopZones[0].size\": expected a list"},
      {R"({"opponents": [)" + Opponent("") + R"(], "stopZones": [{"pos": [0, 0, 1]}]})", "field \"race.finishLine\": missing"},
      {R"({"opponents": [)" + Opponent("") + R"(], "stopZones": [{"pos": [0, 0, 1]}], "finishLine": {"pos": [0, 0, 1], "width": "wide"}})",
       "field \"race.finishLine.width\": expected a number"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(ParseSceneLayout(Level(c.race), &error)) << c.race;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.race << " -> " << error;
    // The field's path starts at "race", so the level has to be named separately for the place to
    // be found in a file of several levels.
    EXPECT_NE(error.find("levels[0]"), std::string::npos) << error;
  }
}

TEST(RaceLayout, ValuesOutOfBoundsAreCutWithAWarning) {
  eng::log::SetStderrLevel(eng::LogLevel::Off);
  eng::log::Clear();
  std::string race = R"({"opponents": [)";
  // Six opponents where four are kept. Just the first has the bad speed and driver, so its
  // warnings concern an entry that survives the cut.
  for (int i = 0; i < 6; ++i) {
    race += (i ? ", " : "") + Opponent(i == 0 ? R"(, "speedKmh": 900, "driver": "rally")" : "");
  }
  // "laps" is a field the parser does not know; it must be warned about and otherwise ignored.
  race += R"(], "stopZones": [{"pos": [0, 0, 1], "size": [0, 100, 4]}], "finishLine": {"pos": [0, 0, 1], "width": 90}, "laps": 3})";
  std::string error;
  const auto layout = ParseSceneLayout(Level(race), &error, "race.json");
  ASSERT_TRUE(layout) << error;
  const RaceLayout& r = *layout->levels[0].race;
  EXPECT_EQ(r.opponents.size(), 4u);
  EXPECT_FLOAT_EQ(r.opponents[0].speedKmh, 60.f);
  // An unknown driver word costs a warning, not the file, and the opponent drives as one without
  // the field.
  EXPECT_FALSE(r.opponents[0].drift);
  // Each axis is cut by itself: 0 is raised to 0.5, 100 is lowered to 30, and 4 is within bounds.
  EXPECT_EQ(r.stopZones[0].size, eng::Vec3(0.5f, 30.f, 4.f));
  EXPECT_FLOAT_EQ(r.finishLine.size.x, 40.f);
  for (const char* warning : {"field \"race.opponents\": 6 entries; only the first 4 kept",
                              "field \"race.opponents[0].speedKmh\": 900 is above 60",
                              "field \"race.opponents[0].driver\": \"rally\" is not",
                              "field \"race.stopZones[0].size\"", "field \"race.finishLine.width\": 90 is above 40",
                              "unknown field \"laps\" ignored"}) {
    EXPECT_TRUE(eng::log::Contains(warning)) << warning;
  }
  eng::log::SetStderrLevel(eng::LogLevel::Info);
}

TEST(RaceLayout, ShippedFilesHoldTheirRaces) {
  eng::log::SetStderrLevel(eng::LogLevel::Off);
  for (const char* file : {"farming_forest.json", "desert.json"}) {
    // LoadSceneLayout hands this back when the file is missing or bad, so the check for six levels
    // also catches a failed load, which would otherwise be visible only in the log.
    const SceneLayout fallback;
    const SceneLayout layout = LoadSceneLayout(file, fallback);
    ASSERT_EQ(layout.levels.size(), 6u) << file << " did not load";
    int races = 0;
    for (const LevelLayout& l : layout.levels) {
      EXPECT_FALSE(l.objective.empty()) << file << " " << l.name;
      EXPECT_FALSE(l.hint.empty()) << file << " " << l.name;
      // has_value() adds 1 for a level with a race and 0 for one without.
      races += l.race.has_value();
    }
    // A lower bound, so that more races can be added to a file without touching the test.
    EXPECT_GE(races, 2) << file;
  }
  eng::log::SetStderrLevel(eng::LogLevel::Info);
}

}  // namespace
}  // namespace content
