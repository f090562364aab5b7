// `app restart`: the game starts again from the data folder as a relaunch would,
// with every process-wide static back at its start value.
#include <gmock/gmock.h>

#include <fstream>

#include "content/engine_test_scene.h"
#include "engine/core/log.h"
#include "game/ads/max_ads_manager.h"
#include "game/foundation/game_constants.h"
#include "game/level/game_manager.h"
#include "game/level/level_manager.h"
#include "game/sound/sound_manager.h"
#include "game/vehicle/vehicle_manager.h"
#include "services/analytics/analytics.h"
#include "services/vehicle/control_settings.h"
#include "services/vehicle/driving_input.h"
#include "tests/app/runner/runner_fixture.h"

namespace app::testing {
namespace {

using ::testing::Contains;
using ::testing::HasSubstr;

// Adds nothing to the fixture; it only gives these tests a suite name of their own.
class Relaunch : public RunnerTest {};

TEST_F(Relaunch, EveryProcessFlagAndSingletonStartsAgain) {
  ASSERT_TRUE(Run("set pref int SceneValue 0\nload FarmingForest\nwait 0.6\n")) << error();
  // The singletons must be alive before the restart, or finding them null afterwards would prove
  // nothing.
  ASSERT_TRUE(game::GameManager::Instance);
  ASSERT_TRUE(game::SoundManager::Instance);
  ASSERT_TRUE(game::LevelManager::Instance);
  // From here on each value is moved away from the one expected after the restart, so a static
  // that is not reset shows up.
  game::GameConstants::isMainMenu_Customization = true;
  game::GameManager::CustomizationDone = true;
  game::GameManager::isMessageRunning = true;
  game::MaxAdsManager::isMainmenu = true;
  svc::ControlSettings::mobileController = svc::ControlSettings::kTouchButtons;
  svc::DrivingInput::Of(svc::InputSource::Keyboard).throttle = 1.f;
  svc::Analytics::LogEvent("before_restart");

  // Goes through the callback the fixture gave to SetRelaunch. Calls to engine() after this line
  // read the fixture's pointer anew; a reference taken before it should not be relied on.
  ASSERT_TRUE(Run("app restart\n")) << error();

  EXPECT_FALSE(game::GameConstants::isMainMenu_Customization);
  EXPECT_FALSE(game::GameManager::CustomizationDone);
  EXPECT_FALSE(game::GameManager::isMessageRunning);
  EXPECT_FALSE(game::MaxAdsManager::isMainmenu);
  EXPECT_EQ(svc::ControlSettings::mobileController, svc::ControlSettings::kSteeringWheel);
  EXPECT_EQ(svc::DrivingInput::Of(svc::InputSource::Keyboard).throttle, 0.f);
  EXPECT_FALSE(svc::Analytics::Logged("before_restart"));
  EXPECT_FALSE(game::GameManager::Instance);
  EXPECT_FALSE(game::SoundManager::Instance);
  EXPECT_FALSE(game::LevelManager::Instance);
  EXPECT_FALSE(game::VehicleManager::Instance);
  EXPECT_FALSE(content::TestCounter::Instance);
  // The load at the top of this test logged this line, so finding it now would mean the old log
  // had survived.
  EXPECT_FALSE(eng::log::Contains("Loading scene 'FarmingForest'")) << "the log starts again";
  EXPECT_EQ(engine().roots().size(), 0u);
  // And the new process plays as the first did.
  EXPECT_TRUE(Run("load FarmingForest\nwait 0.6\nexpect active @LevelManager.Levels[0]\n")) << error();
}

// Guards the list of reset hooks by name. Code that keeps process-wide state needs a hook, or its
// values leak into the next start.
TEST_F(Relaunch, EveryOwnerOfProcessStateHasAHook) {
  const auto names = eng::ResetHookNames();
  for (const char* owner : {"log_lines", "GameConstants", "GameManager", "LevelManager", "SoundManager",
                            "VehicleManager", "MaxAdsManager", "TimerChecker", "TimerAd_ForcedAd", "MainThreadQueue", "ControlSettings", "DrivingInput", "Analytics",
                            "TargetArrowRegistry", "FollowCamera", "DrivingSceneManager", "RenderSettings",
                            "OpenedUrls", "SharedAssets", "TestCounter", "MainMenuManager", "ModesButtons",
                            "wheelTriggerHandler", "WeatherChange", "WeatherLooks", "RemoteConfig", "CrashReporting",
                            "SolarSdk"}) {
    // Extra hooks are fine; only a missing name fails.
    EXPECT_THAT(names, Contains(std::string(owner)));
  }
}

TEST_F(Relaunch, OnlyWhatWasSavedSurvives) {
  // One script runs across both restarts, so the runner has to carry on with its next line after
  // each. The key kept is set before the pause and survives; lost is set after it, and nothing
  // flushes it before the first restart.
  ASSERT_TRUE(Run("set pref int kept 1\n"
                  "app pause\n"           // a pause flushes the store
                  "set pref int lost 2\n"
                  "app restart\n"
                  "expect pref kept 1\n"
                  "expect pref lost absent\n"
                  "expect log Relaunched; the preference changes that were never saved are lost\n"
                  "set pref int onquit 3\n"
                  "app quit\n"            // a quit flushes it too
                  "app restart\n"
                  "expect pref onquit 3\n"
                  "expect log Relaunched from the saved state\n"))
      << error();
}

TEST_F(Relaunch, ADamagedSaveIsKeptAsideAtTheNextStart) {
  // The quit comes before the write, so its flush cannot replace the damaged text. The write
  // command turns \x00 into a real NUL byte, and the next start finds JSON that breaks off inside
  // an object.
  ASSERT_TRUE(Run("set pref int coin 700\n"
                  "app quit\n"
                  "write prefs.json {\"format\": \"farmhaul-prefs\", \"prefs\": {\\x00garbage\n"
                  "app restart\n"
                  "expect log error is corrupt\n"
                  "expect pref coin absent\n"))
      << error();
  std::ifstream aside(dataDir() / "prefs.json.corrupt", std::ios::binary);
  ASSERT_TRUE(aside);
  const std::string bytes((std::istreambuf_iterator<char>(aside)), std::istreambuf_iterator<char>());
  // The length is given because the text holds a NUL: 39 bytes up to the inner brace, the NUL, and
  // 7 for garbage make 47. The copy set aside must match byte for byte.
  EXPECT_EQ(bytes, std::string("{\"format\": \"farmhaul-prefs\", \"prefs\": {\0garbage", 47));
}

TEST_F(Relaunch, WithoutAHostThereIsNoRestart) {
  // Built on the same engine but without SetRelaunch, so this runner has nothing to restart with.
  ScriptRunner bare(engine(), [this](double dt) { engine().Frame(dt); });
  EXPECT_FALSE(bare.RunText("app restart\n", "bare.fhs"));
  EXPECT_THAT(bare.lastError(), HasSubstr("'app restart' is not available in this host"));
}

}  // namespace
}  // namespace app::testing
