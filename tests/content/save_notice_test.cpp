// The player is told once, on screen, when progress can't be saved.
#include <gmock/gmock.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>

#include "content/foundation/save_notice.h"
#include "engine/ui/widgets.h"
#include "tests/content/content_test_support.h"

namespace content::testing {
namespace {

TEST(SaveProblemText, SaysWhyInPlainWords) {
  const struct {
    int error;
    const char* text;
  } cases[] = {
      {EROFS, "Progress can't be saved: /data/farmhaul is read-only"},
      {EACCES, "Progress can't be saved: /data/farmhaul is read-only"},
      {EPERM, "Progress can't be saved: /data/farmhaul is read-only"},
      {ENOSPC, "Progress can't be saved: /data/farmhaul is full"},
      {EDQUOT, "Progress can't be saved: /data/farmhaul is full"},
      {EIO, "Progress can't be saved: /data/farmhaul can't be written"},
      {0, "Progress can't be saved: /data/farmhaul can't be written"},
  };
  for (const auto& c : cases) {
    // Only the folder part of the path reaches the player: "/data/farmhaul/prefs.json" is reported
    // as "/data/farmhaul". The error number picks the ending, and the "why" detail must not show
    // up in the text.
    EXPECT_EQ(SaveProblemText(eng::PrefWriteProblem{"/data/farmhaul/prefs.json", c.error, "why"}), c.text) << c.error;
  }
}

class SaveNoticeTest : public ContentTest {
 protected:
  SaveNoticeTest() {
    // The engine takes ownership of the module; this pointer only observes it.
    notice = engine.AddModule(std::make_unique<SaveProblemNotice>(engine));
    // The process id keeps test runs going on side by side out of each other's folders. Ids get
    // reused, so leftovers are deleted before the folder is made.
    dir = std::filesystem::temp_directory_path() / eng::Cat("fh_save_notice_", ::getpid());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    // A plain file where the data folder should be: every write fails.
    std::ofstream(dir / "blocker") << "x";
    engine.prefs().SetFile(dir / "blocker" / "prefs.json");
    engine.prefs().EnableWriteBehind();
  }
  ~SaveNoticeTest() override { std::filesystem::remove_all(dir); }

  // Null until a failed write has built the card, so tests also use it to ask whether the notice
  // ever appeared.
  eng::GameObject* Card() { return engine.FindByPath("SaveNotice/Card"); }

  SaveProblemNotice* notice = nullptr;
  std::filesystem::path dir;
};

TEST_F(SaveNoticeTest, ShownOnceOverEveryScene) {
  Load(kFarmingForest, 0);
  EXPECT_FALSE(Card());
  Frames(40);  // the first write-behind fails
  ASSERT_TRUE(Card());
  EXPECT_TRUE(Card()->activeInHierarchy());
  const auto* message = engine.FindByPath("SaveNotice/Card/Message")->GetComponent<eng::ui::Text>();
  // The folder named is the blocker itself, being the parent of prefs.json.
  EXPECT_EQ(message->text, "Progress can't be saved: " + (dir / "blocker").string() + " can't be written");
  // Later failures (and a scene load) tell nothing new; the game goes on.
  engine.prefs().SetInt("coin", 5);
  Load(kFarmingForest, 0);
  Frames(60 * 7);
  EXPECT_EQ(engine.FindComponentsByTypeName("SaveNoticeCard", true).size(), 1u);
  // The value is still readable in memory although it never reached the disk.
  EXPECT_EQ(engine.prefs().GetInt("coin"), 5);
  EXPECT_TRUE(engine.FindByPath("GameplayCanvas"));
}

TEST_F(SaveNoticeTest, GoesOnOkOrAfterTwelveRealSeconds) {
  Load(kFarmingForest, 0);
  Frames(40);
  ASSERT_TRUE(Card());
  engine.FindByPath("SaveNotice/Card/Ok")->GetComponent<eng::ui::Button>()->Press();
  // Ok deactivates the notice but keeps the object, which is why it can still be found by path and
  // switched on again.
  EXPECT_FALSE(engine.FindByPath("SaveNotice")->activeSelf());

  // Shown again (as at the first failure), it hides by itself, also while paused.
  engine.FindByPath("SaveNotice")->SetActive(true);
  engine.SetTimeScale(0.f);
  Frames(60 * 11);
  EXPECT_TRUE(engine.FindByPath("SaveNotice")->activeSelf());
  // 660 frames have passed at 60 a second; these 65 make 725, just beyond the 720 that twelve
  // seconds take.
  Frames(60 * 1 + 5);
  EXPECT_FALSE(engine.FindByPath("SaveNotice")->activeSelf());
  engine.SetTimeScale(1.f);
}

TEST_F(SaveNoticeTest, NothingShownWhileSavingWorks) {
  // Replaces the fixture's blocked path before any frame has run, so no write has failed yet.
  engine.prefs().SetFile(dir / "prefs.json");
  Load(kFarmingForest, 0);
  Frames(60 * 2);
  EXPECT_FALSE(Card());
  EXPECT_FALSE(notice->shown());
}

}  // namespace
}  // namespace content::testing
