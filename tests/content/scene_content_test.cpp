// What the gameplay scene builders put together: the HUD's first values, the
// vehicles' records.
#include <gmock/gmock.h>

#include "engine/ui/ui_builder.h"
#include "game/level/game_manager.h"
#include "game/level/level_manager.h"
#include "game/open_world/trackter_data.h"
#include "tests/content/content_test_support.h"

namespace content::testing {
namespace {

using SceneContentTest = ContentTest;

eng::ui::Text* TextAt(eng::Engine& engine, const char* path) {
  eng::GameObject* go = engine.FindByPath(path);
  return go ? go->GetComponent<eng::ui::Text>() : nullptr;
}

// The sequencer starts its level half a second in; the HUD shows that level's
// number and full time from the first drawn frame, and keeps them when it starts.
TEST_F(SceneContentTest, HudShowsTheLevelFromFirstFrame) {
  const struct {
    const char* scene;
    int sceneValue;
    const char* key;
    int stored;
    const char* number;
  } cases[] = {
      {kFarmingForest, 0, "Mode3UnlockLevels", 0, "1"},
      {kFarmingForest, 0, "Mode3UnlockLevels", 2, "3"},
      {kFarmingForest, 0, "Mode3UnlockLevels", 99, "6"},  // past the end: the last level again
      {kFarmingForest, 0, "Mode3UnlockLevels", -3, "1"},  // a damaged key: the first level
      {kDesert, 2, "Mode2UnlockLevels", 4, "5"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.scene << " key " << c.stored);
    engine.prefs().SetInt(c.key, c.stored);
    Load(c.scene, c.sceneValue);
    eng::ui::Text* number = TextAt(engine, "GameplayCanvas/LevelBanner/LevelNumber");
    eng::ui::Text* timer = TextAt(engine, "GameplayCanvas/Timer/Text");
    ASSERT_TRUE(number && timer);
    game::LevelManager* lm = game::LevelManager::Instance.get();
    ASSERT_TRUE(lm);
    const int n = std::stoi(c.number);
    const float limit = static_cast<std::size_t>(n) < lm->levelTimeLimits.size() ? lm->levelTimeLimits[n] : 60.f;
    EXPECT_EQ(number->text, c.number);
    EXPECT_EQ(timer->text, game::LevelManager::FormatTime(limit));
    EXPECT_FALSE(lm->isTimerRunning) << "only the display; the level starts later";
    Frames(31);
    ASSERT_TRUE(lm->isTimerRunning);
    EXPECT_EQ(number->text, c.number) << "the sequencer showed another number";
    EXPECT_EQ(lm->CurrentLevel, n);
  }
}

TEST_F(SceneContentTest, OpenWorldNoCountdownBeforeMission) {
  Load(kOpenWorld, 1);
  Frames(40);
  EXPECT_FALSE(engine.FindByPath("GameplayCanvas/Timer")->activeSelf());
  EXPECT_FALSE(engine.FindByPath("GameplayCanvas/LevelBanner")->activeSelf());
  game::LevelManager::Instance->PlayLevel_OpenWorld(0);
  EXPECT_TRUE(engine.FindByPath("GameplayCanvas/Timer")->activeSelf());
}

// A new player can read what the reverse pedal does, and the controls card says it.
TEST_F(SceneContentTest, ReverseNamedOnButtonAndControlsCard) {
  Load(kFarmingForest, 0);
  eng::GameObject* reverse = engine.FindByPath("RCCCanvas/Controls/Reverse");
  ASSERT_TRUE(reverse);
  const eng::ui::Text* label = eng::ui::LabelOf(reverse->GetComponent<eng::ui::Button>());
  ASSERT_TRUE(label);
  EXPECT_EQ(label->text, "Reverse");
  EXPECT_GE(label->fontSize, 24.f);
  const eng::ui::Text* card = TextAt(engine, "GameplayCanvas/ControlsBG/Body");
  ASSERT_TRUE(card);
  EXPECT_THAT(card->text, ::testing::HasSubstr("Reverse to back up"));
}

// Every vehicle's record list holds its body first and its rims second; the
// pickup truck's too (the rims screen paints entry 1).
TEST_F(SceneContentTest, EveryPickPointOffersBodyAndRims) {
  Load(kOpenWorld, 1);
  const auto points = engine.FindObjectsOfType<game::TrackterData>(true);
  ASSERT_EQ(points.size(), 4u);
  int trucks = 0;
  for (const game::TrackterData* p : points) {
    SCOPED_TRACE(p->gameObject()->name());
    trucks += !p->isTractor;
    ASSERT_EQ(p->openWorldTrackterData.size(), 2u);
    const auto& body = p->openWorldTrackterData[0];
    const auto& rims = p->openWorldTrackterData[1];
    EXPECT_EQ(body.Car.get(), p->Trackter.get());
    EXPECT_EQ(rims.Car.get(), p->Trackter.get());
    EXPECT_FALSE(body.MeshRenderCarbody.empty());
    ASSERT_EQ(rims.MeshRenderCarbody.size(), 4u);
    for (const auto& rim : rims.MeshRenderCarbody) {
      ASSERT_TRUE(rim);
      EXPECT_EQ(rim->gameObject()->parent(), p->Trackter.get());
      EXPECT_THAT(rim->gameObject()->name(), ::testing::StartsWith("Wheel"));
    }
    for (const auto& mesh : body.MeshRenderCarbody) {
      for (const auto& rim : rims.MeshRenderCarbody) EXPECT_NE(mesh.get(), rim.get());
    }
  }
  EXPECT_EQ(trucks, 1);
  ASSERT_TRUE(game::GameManager::Instance);
  EXPECT_GE(game::GameManager::Instance->currentTriggerTrackterData.size(), 2u) << "the offer has room for both";
}

}  // namespace
}  // namespace content::testing
