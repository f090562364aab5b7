// The analytics start-up's settings file and its place in the splash: the
// key and the code reach the component, a bad file never shows a value, and
// the remote configuration's server file is the data folder's when it has one.
#include <filesystem>
#include <fstream>

#include "content/services/analytics_startup.h"
#include "game/ads/firebase_manager.h"
#include "game/ads/solar_engine_intergration.h"
#include "services/analytics/remote_config.h"
#include "tests/content/content_test_support.h"

namespace content::testing {
namespace {

TEST(AnalyticsSettings, ReadsKeyCodeAndDebug) {
  std::vector<std::string> problems;
  const AnalyticsSdkSettings s =
      ParseAnalyticsSdkSettings(R"({"AppKey":"k-123","UserCode":"00ff00ff00ff00ff","isDebug":true})", &problems);
  EXPECT_TRUE(problems.empty());
  EXPECT_EQ(s.appKey, "k-123");
  EXPECT_EQ(s.userCode, "00ff00ff00ff00ff");
  EXPECT_TRUE(s.isDebug);
}

// Each of the three settings is wrong in its own way: a number for the key, 300 characters for the
// code, a string for the flag. Each costs one problem and leaves its field empty or false.
TEST(AnalyticsSettings, BadValuesAreNamedNeverShown) {
  std::vector<std::string> problems;
  const AnalyticsSdkSettings s =
      ParseAnalyticsSdkSettings(R"({"AppKey":12345678,"UserCode":")" + std::string(300, 'c') + R"(","isDebug":"yes"})", &problems);
  EXPECT_TRUE(s.appKey.empty());
  EXPECT_TRUE(s.userCode.empty());
  EXPECT_FALSE(s.isDebug);
  ASSERT_EQ(problems.size(), 3u);
  for (const std::string& p : problems) {
    EXPECT_EQ(p.find("12345678"), std::string::npos) << p;
    // Three characters of the long code are enough to fail, so a message quoting a shortened value
    // is caught too.
    EXPECT_EQ(p.find("ccc"), std::string::npos) << p;
  }
  // Emptied so that the count below belongs to the second parse alone.
  problems.clear();
  ParseAnalyticsSdkSettings("not json", &problems);
  EXPECT_EQ(problems.size(), 1u);
}

TEST(AnalyticsSettings, ShippedFilesAreReadable) {
  std::vector<std::string> problems;
  std::ifstream in(AnalyticsSdkSettingsFile());
  // A file that fails to open gives empty text here, with no error raised.
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const AnalyticsSdkSettings s = ParseAnalyticsSdkSettings(text, &problems);
  EXPECT_TRUE(problems.empty());
  EXPECT_FALSE(s.appKey.empty());
  EXPECT_EQ(s.userCode.size(), 16u);
  // An empty string would pass this search as well; the length check above rules that out.
  EXPECT_EQ(s.userCode.find_first_not_of("0123456789abcdef"), std::string::npos);
  const std::optional<svc::RemoteServer> server = svc::RemoteConfig::LoadServer(RemoteServerFile({}));
  // Stops the test before the loop dereferences an empty optional.
  ASSERT_TRUE(server);
  for (const char* key : {"Min_Ads_Interval", "Forced_Ads_Interval", "Hide_Ads", "Hide_Menu_Ads"}) {
    EXPECT_EQ(server->values.count(key), 1u) << key;
  }
}

TEST(AnalyticsSettings, DataFolderServerFileWins) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "fh_remote_server_choice";
  // A folder left by an interrupted run could still hold the file and spoil the fallback checks
  // below.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  EXPECT_EQ(RemoteServerFile(dir).filename(), "remote_config.json");
  EXPECT_NE(RemoteServerFile(dir).parent_path(), dir);
  // The temporary stream closes at the end of this statement, so the file is on disk before the
  // next lookup. Only the chosen path is compared, so an empty object will do.
  std::ofstream(dir / "remote_config.json") << "{}";
  EXPECT_EQ(RemoteServerFile(dir), dir / "remote_config.json");
  std::filesystem::remove_all(dir);
}

// Adds nothing to the fixture but a suite name of its own.
class SplashAnalytics : public ContentTest {};

TEST_F(SplashAnalytics, TheSplashCarriesBothStarts) {
  Load(kSplash, 0);
  auto* solar = engine.FindObjectOfType<game::SolarEngineIntergration>();
  ASSERT_TRUE(solar);
  EXPECT_FALSE(solar->AppKey.empty());
  EXPECT_EQ(solar->UserCode.size(), 16u);
  EXPECT_TRUE(engine.FindObjectOfType<game::FirebaseManager>());
}

}  // namespace
}  // namespace content::testing
