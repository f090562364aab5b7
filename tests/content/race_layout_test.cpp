// The race fields of the level files: read whole, refused with a reason that
// names the field, and present in the files that ship.
#include <gtest/gtest.h>

#include <string>

#include "content/level_data.h"
#include "engine/core/log.h"

namespace content {
namespace {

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
  EXPECT_TRUE(race->opponents[0].drift);
  EXPECT_FLOAT_EQ(race->opponents[0].speedKmh, 24.f);
  EXPECT_EQ(race->opponents[0].path.size(), 2u);
  EXPECT_EQ(race->opponents[0].start.position, eng::Vec3(3.f, 1.f, 0.f));
  ASSERT_EQ(race->stopZones.size(), 1u);
  EXPECT_EQ(race->stopZones[0].size, eng::Vec3(3.f, 3.f, 4.f));
  EXPECT_EQ(race->finishLine.size.x, 12.f);
  // A level without the field is no race; defaults for what may be left out.
  const auto plain = ParseSceneLayout(R"({"levels": [{"tractor": {"pos": [0, 1, 0]}, "goal": {"pos": [0, 0, 5]}}]})", &error);
  ASSERT_TRUE(plain);
  EXPECT_FALSE(plain->levels[0].race);
  const auto defaults = ParseSceneLayout(
      Level(R"({"opponents": [{"start": {"pos": [0, 1, 0]}, "path": [[0, 0, 9]]}], "stopZones": [{"pos": [0, 0, 8]}],
                "finishLine": {"pos": [0, 0, 9]}})"),
      &error);
  ASSERT_TRUE(defaults) << error;
  EXPECT_FALSE(defaults->levels[0].race->opponents[0].drift);
  EXPECT_FLOAT_EQ(defaults->levels[0].race->opponents[0].speedKmh, 22.f);
  EXPECT_FLOAT_EQ(defaults->levels[0].race->finishLine.size.x, 10.f);
}

TEST(RaceLayout, BadRacesAreRefusedWithTheFieldNamed) {
  const struct {
    const char* race;
    const char* reason;
  } cases[] = {
      {R"("fast")", "\"race\" must be an object"},
      {R"({"opponents": []})", "\"opponents\" must be a list of 1 to 4"},
      {R"({"opponents": [{"path": [[0, 0, 1]]}]})", "needs \"start\""},
      {R"({"opponents": [{"start": {"pos": [0, 1, 0]}, "driver": "rally", "path": [[0, 0, 1]]}]})", "\"driver\" must be"},
      {R"({"opponents": [{"start": {"pos": [0, 1, 0]}, "speedKmh": 900, "path": [[0, 0, 1]]}]})", "\"speedKmh\" must be"},
      {R"({"opponents": [{"start": {"pos": [0, 1, 0]}, "speedKmh": "quick", "path": [[0, 0, 1]]}]})", "\"speedKmh\" must be"},
      {R"({"opponents": [{"start": {"pos": [0, 1, 0]}, "path": []}]})", "\"path\" must hold 1 to 64 points"},
      {R"({"opponents": [{"start": {"pos": [0, 1, 0]}, "path": [[0, 0]]}]})", "\"path\" has an entry that is not"},
      {R"({"opponents": [{"start": {"pos": [0, 1, 0]}, "path": [[0, 0, 1]]}]})", "\"stopZones\" must be a non-empty list"},
      {R"({"opponents": [{"start": {"pos": [0, 1, 0]}, "path": [[0, 0, 1]]}], "stopZones": [{"pos": [0, 0, 1], "size": [0, 1, 1]}]})",
       "\"size\" must be"},
      {R"({"opponents": [{"start": {"pos": [0, 1, 0]}, "path": [[0, 0, 1]]}], "stopZones": [{"pos": [0, 0, 1]}]})",
       "needs \"finishLine\""},
      {R"({"opponents": [{"start": {"pos": [0, 1, 0]}, "path": [[0, 0, 1]]}], "stopZones": [{"pos": [0, 0, 1]}],
           "finishLine": {"pos": [0, 0, 1], "width": "wide"}})",
       "\"width\" must be a number"},
      {R"({"opponents": [{"start": {"pos": [0, 1, 0]}, "path": [[0, 0, 1]]}], "stopZones": [{"pos": [0, 0, 1]}],
           "finishLine": {"pos": [0, 0, 1], "width": 90}})",
       "\"width\" must be between"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(ParseSceneLayout(Level(c.race), &error)) << c.race;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.race << " -> " << error;
    EXPECT_NE(error.find("levels[0]"), std::string::npos) << error;
  }
}

TEST(RaceLayout, EachShippedTimedModeHoldsTwoRacesAndEveryLevelItsTexts) {
  eng::log::SetStderrLevel(eng::LogLevel::Off);
  for (const char* file : {"farming_forest.json", "desert.json"}) {
    const SceneLayout fallback;
    const SceneLayout layout = LoadSceneLayout(file, fallback);
    ASSERT_EQ(layout.levels.size(), 6u) << file << " did not load";
    int races = 0;
    for (const LevelLayout& l : layout.levels) {
      EXPECT_FALSE(l.objective.empty()) << file << " " << l.name;
      EXPECT_FALSE(l.hint.empty()) << file << " " << l.name;
      races += l.race.has_value();
    }
    EXPECT_GE(races, 2) << file;
  }
  eng::log::SetStderrLevel(eng::LogLevel::Info);
}

}  // namespace
}  // namespace content
