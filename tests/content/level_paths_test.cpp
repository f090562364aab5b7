// Every timed level of every level file, won by the reference driver: the
// path follower at the wheel of the player's tractor, with the player's
// inputs, along the "path" the level file lays from the start spot to the
// goal. A level is only shippable if it is won within 75% of its time limit.
#include <gtest/gtest.h>

#include <ostream>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "content/level_data.h"
#include "game/foundation/pref_keys.h"
#include "game/level/game_manager.h"
#include "game/level/level_manager.h"
#include "services/vehicle/driving_input.h"
#include "services/vehicle/path_driver.h"
#include "tests/content/content_test_support.h"

namespace content {
namespace {

constexpr float kWinShare = 0.75f;  // of the time limit
constexpr float kCruiseKmh = 30.f;  // the reference driver's pace where its path says nothing

// The timed-level modes: scene name -> scene value.
const std::map<std::string, int>& TimedScenes() {
  static const std::map<std::string, int> scenes{{kFarmingForest, 0}, {kDesert, 2}};
  return scenes;
}

std::string ReadFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Why the reference driver cannot drive a level; empty when it can.
std::string PathProblem(const std::string& file, const LevelLayout& level) {
  if (level.path.size() >= 2) return {};
  return "levels/" + file + " " + level.name +
         ": no \"path\" for the reference driver; lay one from the start spot to the goal, e.g. "
         "\"path\": [[x, 0, z], ..., [goal x, 0, goal z]]";
}

struct LevelCase {
  std::string file;
  std::size_t index = 0;
  std::string name;
};
void PrintTo(const LevelCase& c, std::ostream* os) { *os << c.file << " " << c.name; }

// Every level of every level file, read when the tests are listed.
std::vector<LevelCase> AllLevels() {
  std::vector<LevelCase> out;
  std::vector<std::filesystem::path> files;
  for (const auto& e : std::filesystem::directory_iterator(AssetsDir() / "levels")) {
    if (e.path().extension() == ".json") files.push_back(e.path());
  }
  std::sort(files.begin(), files.end());
  for (const auto& f : files) {
    std::string error;
    const auto layout = ParseSceneLayout(ReadFile(f), &error, f.string());
    if (!layout) {
      out.push_back({f.filename().string(), 0, "unreadable"});
      continue;
    }
    if (!TimedScenes().count(layout->scene)) continue;  // the open world plays no timed levels
    for (std::size_t i = 0; i < layout->levels.size(); ++i) {
      out.push_back({f.filename().string(), i, layout->levels[i].name});
    }
  }
  return out;
}

class ReferenceDriver : public testing::ContentTest, public ::testing::WithParamInterface<LevelCase> {
 protected:
  ReferenceDriver() {
    svc::DrivingInput::Clear();
  }
};

TEST_P(ReferenceDriver, Wins) {
  const LevelCase& c = GetParam();
  std::string error;
  const auto layout = ParseSceneLayout(ReadFile(AssetsDir() / "levels" / c.file), &error);
  ASSERT_TRUE(layout) << "levels/" << c.file << ": " << error;
  const LevelLayout& level = layout->levels.at(c.index);
  const std::string problem = PathProblem(c.file, level);
  ASSERT_TRUE(problem.empty()) << problem;

  const int sceneValue = TimedScenes().at(layout->scene);
  eng::Prefs::SetInt(game::keys::kSceneValue, sceneValue);
  eng::Prefs::SetInt(game::LevelKeyFor(sceneValue), static_cast<int>(c.index));
  eng::Prefs::SetInt(game::keys::kTutorial, 1);  // played before: no first-play tutorial
  engine.scenes().Load(layout->scene);
  engine.Frame(1.0 / 60.0);
  auto* lm = game::LevelManager::Instance.get();
  auto* gm = game::GameManager::Instance.get();
  ASSERT_TRUE(lm && gm);
  for (int i = 0; i < 60 * 3 && !lm->isTimerRunning; ++i) engine.Frame(1.0 / 60.0);
  ASSERT_TRUE(lm->isTimerRunning) << "the level's timer never started";
  const float limit = lm->remainingTime;
  // As a player does: read the objective and press OK, which releases the
  // tractor (and, in a race, starts the opponents). The reading counts.
  for (int i = 0; i < 60 * 10 && !gm->OkBtn->activeSelf(); ++i) engine.Frame(1.0 / 60.0);
  ASSERT_TRUE(gm->OkBtn->activeSelf()) << "the objective's OK never came";
  gm->OkBtn->GetComponent<eng::ui::Button>()->Press();

  eng::GameObject* tractor = gm->Tracketer.get();
  auto* driver = tractor->AddComponent<svc::PathDriver>();
  driver->settings.cruiseKmh = kCruiseKmh;
  std::vector<svc::PathPoint> path;
  for (const WayPoint& w : level.path) path.push_back({w.position, w.speedKmh});
  driver->SetPath(path);

  const int frames = static_cast<int>(limit * 60.f) + 60;
  float took = -1.f;
  for (int i = 0; i < frames && took < 0.f; ++i) {
    engine.Frame(1.0 / 60.0);
    if (gm->Win) took = limit - lm->remainingTime;
  }
  EXPECT_FALSE(gm->Fail) << "levels/" << c.file << " " << level.name << ": an opponent got there first";
  const eng::Vec3 at = tractor->transform().position();
  ASSERT_GE(took, 0.f) << "levels/" << c.file << " " << level.name << ": not won in " << limit << " s; the driver stopped "
                       << driver->progress << " m along its path (of " << driver->follower().length() << " m) at (" << at.x
                       << ", " << at.z << ")";
  EXPECT_LE(took, kWinShare * limit) << "levels/" << c.file << " " << level.name << ": won after " << took << " s of "
                                     << limit << " s";
  std::printf("[ figures  ] %s %s: won after %.1f s of %.0f s (%.0f%%)\n", c.file.c_str(), level.name.c_str(), took, limit,
              100.f * took / limit);
}

INSTANTIATE_TEST_SUITE_P(Levels, ReferenceDriver, ::testing::ValuesIn(AllLevels()),
                         [](const ::testing::TestParamInfo<LevelCase>& info) {
                           std::string n = info.param.file.substr(0, info.param.file.find('.')) + "_" + info.param.name;
                           for (char& ch : n) {
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           }
                           return n;
                         });

// --- the "path" field ------------------------------------------------------------------

constexpr const char* kLevelWithout = R"({"scene": "FarmingForest", "levels": [
  {"name": "Level1", "tractor": {"pos": [0, 1, 0]}, "goal": {"pos": [0, 0, 50]}}]})";

TEST(LevelPath, ALevelWithoutAPathIsNamedWithWhatToAdd) {
  std::string error;
  const auto layout = ParseSceneLayout(kLevelWithout, &error);
  ASSERT_TRUE(layout) << error;
  const std::string problem = PathProblem("new_mode.json", layout->levels[0]);
  EXPECT_NE(problem.find("levels/new_mode.json Level1"), std::string::npos) << problem;
  EXPECT_NE(problem.find("no \"path\""), std::string::npos) << problem;
}

// A field of the wrong kind makes the file bad, like every other field.
struct PathCase {
  const char* name;
  const char* json;
  bool good;
  std::size_t points;
  float lastSpeed;
};
void PrintTo(const PathCase& c, std::ostream* os) { *os << c.name; }

class LevelPathField : public ::testing::TestWithParam<PathCase> {};

TEST_P(LevelPathField, IsRead) {
  const std::string text = std::string(R"({"scene": "FarmingForest", "levels": [{"name": "L", "tractor": {"pos": [0, 1, 0]},
    "goal": {"pos": [0, 0, 50]}, "path": )") + GetParam().json + "}]}";
  std::string error;
  const auto layout = ParseSceneLayout(text, &error);
  ASSERT_EQ(layout.has_value(), GetParam().good) << error;
  if (!layout) {
    EXPECT_NE(error.find("\"path"), std::string::npos) << "the reason names the field: " << error;
    return;
  }
  const LevelLayout& l = layout->levels[0];
  EXPECT_EQ(l.path.size(), GetParam().points);
  EXPECT_FLOAT_EQ(l.path.back().speedKmh, GetParam().lastSpeed);
}

INSTANTIATE_TEST_SUITE_P(
    Forms, LevelPathField,
    ::testing::Values(PathCase{"Points", "[[0, 0, 0], [0, 0, 50]]", true, 2, 0.f},
                      PathCase{"WithSpeed", "[[0, 0, 0], [5, 0, 20], [0, 0, 50, 12]]", true, 3, 12.f},
                      PathCase{"SpeedCutHigh", "[[0, 0, 0], [0, 0, 50, 900]]", true, 2, 200.f},
                      PathCase{"SpeedCutLow", "[[0, 0, 0], [0, 0, 50, -3]]", true, 2, 0.f},
                      PathCase{"OnePoint", "[[0, 0, 0]]", false, 0, 0.f},
                      PathCase{"ShortPoint", "[[0, 0, 0], [0, 0]]", false, 0, 0.f},
                      PathCase{"WordSpeed", "[[0, 0, 0], [0, 0, 5, \"fast\"]]", false, 0, 0.f},
                      PathCase{"NotAList", "\"north\"", false, 0, 0.f}),
    [](const ::testing::TestParamInfo<PathCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace content
