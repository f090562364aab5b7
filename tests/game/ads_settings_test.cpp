// The advertising settings file (unit identifiers, the SDK key, anchors and
// intervals) and what the splash and the gameplay scenes build from it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>

#include "content/ads/ads_content.h"
#include "content/register.h"
#include "game/ads/main_thread_queue.h"
#include "game/ads/max_ads_manager.h"
#include "game/ads/timer_ad_forced_ad.h"
#include "tests/game/game_test_support.h"

namespace content {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// Parses the shipped file from disk, so an edit that breaks one of its values fails here.
// problems.front() is evaluated only when the check fails, and the list then has an entry, so an
// empty list is not read.
TEST(AdSettingsFile, TheShippedFileReadsWithoutAProblem) {
  std::vector<std::string> problems;
  std::ifstream in(AdSettingsFile());
  ASSERT_TRUE(in) << AdSettingsFile();
  std::stringstream text;
  text << in.rdbuf();
  const AdSettings s = ParseAdSettings(text.str(), &problems);
  EXPECT_TRUE(problems.empty()) << problems.front();
  EXPECT_EQ(s.RewardedVideo_id, "test-rewarded");
  EXPECT_EQ(s.First_BannerPos, 7);
  EXPECT_FLOAT_EQ(s.AdsTimer, 30.f);
  EXPECT_FLOAT_EQ(s.GamePlayAdInterval, 45.f);
  // The key is compared with the built-in default instead of a literal: the file has to supply its
  // own, and a parser that fell back to the default would fail.
  EXPECT_NE(s.sdkKey, AdSettings{}.sdkKey);
}

// Every row must yield exactly one problem, and its kept function then checks what survived. In
// the First_BannerPos row, 9 lies outside 0 to 8, so the position returns to 7 while the valid
// Sec_BannerPos of 2 is still taken.
TEST(AdSettingsFile, EachBadValueFallsBackAlone) {
  // The yardstick for fallbacks. Some row functions capture it by reference, so it must be
  // declared before the table and outlive the loop.
  const AdSettings d;
  const struct {
    const char* text;
    const char* problem;
    std::function<bool(const AdSettings&)> kept;
  } rows[] = {
      {R"({"SdkKey": 42, "isAllAdsOFF": true})", "SdkKey should be a text",
       [&](const AdSettings& s) { return s.sdkKey == d.sdkKey && s.isAllAdsOFF; }},
      {R"({"SdkKey": "", "units": {"mrecAdUnitId": "m"}})", "SdkKey should be a text",
       [](const AdSettings& s) { return s.mrecAdUnitId == "m"; }},
      {"{\"units\": {\"Interstitial_id\": \"line\\nbreak\"}}", "Interstitial_id should be a text of 1 to 256 characters without control",
       [&](const AdSettings& s) { return s.Interstitial_id == d.Interstitial_id; }},
      {R"({"units": ["a"]})", "units should be an object", [](const AdSettings&) { return true; }},
      {R"({"First_BannerPos": 9, "Sec_BannerPos": 2})", "First_BannerPos should be an anchor from 0 to 8",
       [](const AdSettings& s) { return s.First_BannerPos == 7 && s.Sec_BannerPos == 2; }},
      {R"({"Sec_BannerPos": 1.5})", "Sec_BannerPos should be an anchor", [](const AdSettings&) { return true; }},
      {R"({"intervals": {"AdsTimer": -1, "GamePlayAdInterval": 12}})", "AdsTimer should be seconds",
       [](const AdSettings& s) { return s.AdsTimer == 30.f && s.GamePlayAdInterval == 12.f; }},
      {R"({"intervals": {"CanHideAllAds": "yes"}})", "CanHideAllAds should be true or false", [](const AdSettings&) { return true; }},
      {R"({"isAllAdsOFF": 0})", "isAllAdsOFF should be true or false", [](const AdSettings& s) { return !s.isAllAdsOFF; }},
      {"[\"not\", \"an object\"]", "it holds a list of 2, not an object", [](const AdSettings&) { return true; }},
      {"{\"SdkKey\": \"secret-value\"", "not valid JSON", [&](const AdSettings& s) { return s.sdkKey == d.sdkKey; }},
  };
  for (const auto& r : rows) {
    std::vector<std::string> problems;
    const AdSettings s = ParseAdSettings(r.text, &problems);
    // Stops the test before problems[0] is read from an empty list. A second entry would mean that
    // one bad value also got a neighbour reported.
    ASSERT_EQ(problems.size(), 1u) << r.text;
    EXPECT_THAT(problems[0], HasSubstr(r.problem)) << r.text;
    // The row with the unclosed object carries the text secret-value, so a message that quoted its
    // input would be caught here.
    EXPECT_THAT(problems[0], Not(HasSubstr("secret"))) << r.text;
    EXPECT_TRUE(r.kept(s)) << r.text;
  }
}

class AdScenes : public game::testing::GameTest {
 protected:
  AdScenes() { RegisterScenes(engine); }
};

TEST_F(AdScenes, SplashServiceAndGameplayForcedTimer) {
  engine.app().SetInternetReachable(false);  // no start-up in this test
  engine.scenes().Load("Splash");
  Frames(2);
  ASSERT_TRUE(game::MaxAdsManager::instance);
  // Kept across the scene loads below. Comparing its address with instance proves it is the same
  // object, while equal field values could also come from a new one.
  game::MaxAdsManager& ads = *game::MaxAdsManager::instance;
  EXPECT_EQ(ads.RewardedVideo_id, "test-rewarded");
  EXPECT_FALSE(ads.adloadingImage->activeSelf());
  EXPECT_FALSE(ads.noAd->activeSelf());
  ASSERT_TRUE(game::TimerChecker::Instance);
  // The same 45 is expected again as the forced timer's AdAfterTime once the gameplay scene is
  // loaded.
  EXPECT_FLOAT_EQ(game::TimerChecker::Instance->GamePlayAdInterval, 45.f);
  EXPECT_EQ(game::MainThreadQueue::wkr->gameObject(), ads.gameObject());

  engine.scenes().Load("FarmingForest");
  Frames(2);
  EXPECT_EQ(game::MaxAdsManager::instance.get(), &ads) << "the service outlives the splash";
  EXPECT_TRUE(ads.adloadingImage) << "and so do its panels";
  ASSERT_TRUE(game::TimerAd_ForcedAd::instance);
  game::TimerAd_ForcedAd& forced = *game::TimerAd_ForcedAd::instance;
  EXPECT_FLOAT_EQ(forced.AdAfterTime, 45.f);
  EXPECT_FALSE(forced.adBreak->activeSelf());
  ASSERT_EQ(forced.Dont_Affect_Panels.size(), 4u);
  EXPECT_EQ(forced.Dont_Affect_Panels[0].get(), game::GameManager::Instance->PausePanel.get());
  // One queue sits on the surviving service object and the other came with the gameplay scene,
  // which makes two.
  EXPECT_EQ(engine.FindObjectsOfType<game::MainThreadQueue>().size(), 2u) << "the scene's queue stays unregistered";

  engine.scenes().Load("Splash");
  Frames(2);
  EXPECT_EQ(game::MaxAdsManager::instance.get(), &ads) << "a second splash keeps the first service";
  EXPECT_EQ(engine.FindObjectsOfType<game::MaxAdsManager>().size(), 1u);
  // The forced timer goes away with the gameplay scene, so its handle must read as empty, unlike
  // that of the service.
  EXPECT_FALSE(game::TimerAd_ForcedAd::instance);
}

}  // namespace
}  // namespace content
