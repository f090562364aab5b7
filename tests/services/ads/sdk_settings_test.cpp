/*
 * Checks how JSON text turns into ad settings at three degrees of damage: a full document, a text
 * refused whole, and single values refused one by one. ParseSdkSettings answers with a readable
 * flag, a list of problems and a settings object that can be used even after a refusal, and the
 * tests read all three together. The last test goes through LoadSdkSettings and real files, where
 * problems show only in the engine log. That log is shared state, so the test empties it first and
 * puts the stderr level back at the end.
 */
#include "services/ads/sdk_settings.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "engine/core/log.h"

namespace svc::ads {
namespace {

using ::testing::HasSubstr;

TEST(SdkSettings, AFullFileIsReadWhole) {
  const SettingsParse p = ParseSdkSettings(R"({
    "mode": "simulated", "seed": 42, "initDelay": 2.5, "displayDelay": 0.2, "rewardedSeconds": 20,
    "bannerRefreshSeconds": 45, "bannerRetrySeconds": 5, "fullscreenTakesFocus": false,
    "networks": ["One", "Two"],
    "formats": {"interstitial": {"fillRate": 0.7, "latency": [1, 3], "ecpm": 9.5, "displayFailRate": 0.1,
                                 "closeButtonAfter": 4, "headlessCloseAfter": 7},
                "app_open": {"latency": 2}}
  })");
  EXPECT_TRUE(p.readable);
  // The streamed message is evaluated only when the expectation fails, so front() is not called on
  // an empty list.
  EXPECT_TRUE(p.problems.empty()) << p.problems.front();
  const SdkSettings& s = p.settings;
  EXPECT_EQ(s.mode, SdkMode::Simulated);
  EXPECT_EQ(s.seed, 42u);
  EXPECT_DOUBLE_EQ(s.initDelay, 2.5);
  EXPECT_DOUBLE_EQ(s.rewardedSeconds, 20);
  EXPECT_FALSE(s.fullscreenTakesFocus);
  EXPECT_EQ(s.networks, (std::vector<std::string>{"One", "Two"}));
  const FormatSettings& i = s.of(AdFormat::Interstitial);
  EXPECT_DOUBLE_EQ(i.fillRate, 0.7);
  EXPECT_DOUBLE_EQ(i.latencyMin, 1);
  EXPECT_DOUBLE_EQ(i.latencyMax, 3);
  EXPECT_DOUBLE_EQ(i.ecpm, 9.5);
  EXPECT_DOUBLE_EQ(i.headlessCloseAfter, 7);
  // A single number sets both ends of the range: latency 2 gives min 2 and max 2, where the pair
  // [1, 3] above gave 1 and 3.
  EXPECT_DOUBLE_EQ(s.of(AdFormat::AppOpen).latencyMin, 2);
  EXPECT_DOUBLE_EQ(s.of(AdFormat::AppOpen).latencyMax, 2);
  // Formats the file leaves out keep the simulated defaults.
  EXPECT_DOUBLE_EQ(s.of(AdFormat::Rewarded).fillRate, SdkSettings::SimulatedDefaults().of(AdFormat::Rewarded).fillRate);
}

TEST(SdkSettings, UnreadableTextFallsBackWhole) {
  // An array rather than a pointer, so that sizeof sees the bytes behind the embedded NUL. It is
  // 30 here: 21 for the JSON, the NUL, 7 for the tail and the terminator, which the row below
  // takes off again.
  static const char kNulThenGarbage[] = "{\"mode\": \"simulated\"}\0garbage";
  const struct {
    const char* what;
    // Owns its bytes and length, because one row holds a NUL and two are built by repeating a
    // character; a plain C string would cut the NUL row down to a valid document.
    std::string text;
    const char* problem;
  } rows[] = {
      {"empty", "", "not valid JSON"},
      {"not JSON", "mode = simulated", "not valid JSON"},
      {"trailing garbage", "{\"mode\": \"simulated\"} x", "not valid JSON"},
      {"a list", "[1, 2]", "a list, not an object"},
      {"a number", "7", "a number, not an object"},
      {"deep nesting", std::string(20000, '[') + std::string(20000, ']'), "nested deeper than 4 levels"},
      {"too large", "{\"networks\": [\"" + std::string(70000, 'x') + "\"]}", "longer than 65536 bytes"},
      {"a NUL and garbage after the document", std::string(kNulThenGarbage, sizeof kNulThenGarbage - 1), "a NUL byte"},
  };
  for (const auto& r : rows) {
    const SettingsParse p = ParseSdkSettings(r.text);
    EXPECT_FALSE(p.readable) << r.what;
    // Asserted, not expected, because the next line indexes the list. Exactly one problem also
    // means that a refused text is not reported a second time for its contents.
    ASSERT_EQ(p.problems.size(), 1u) << r.what;
    EXPECT_THAT(p.problems[0], HasSubstr(r.problem)) << r.what;
    // Two of the rows begin with a complete document asking for simulated mode. Scripted here
    // shows that nothing read ahead of the fault is kept.
    EXPECT_EQ(p.settings.mode, SdkMode::Scripted) << r.what;
  }
}

TEST(SdkSettings, EachBadValueFallsBackAlone) {
  const struct {
    const char* text;
    const char* problem;
  } rows[] = {
      {R"({"mode": "live"})", "mode should be \"scripted\" or \"simulated\""},
      {R"({"seed": -4})", "seed should be a whole number"},
      {R"({"seed": 1.5})", "seed should be a whole number"},
      {R"({"initDelay": "soon"})", "initDelay should be a number, not a text"},
      {R"({"initDelay": -1})", "initDelay should be from 0 to 3600"},
      {R"({"initDelay": 1e300})", "initDelay should be from 0 to 3600"},
      {R"({"bannerRefreshSeconds": 0})", "bannerRefreshSeconds should be from 1"},
      {R"({"fullscreenTakesFocus": 1})", "fullscreenTakesFocus should be true or false"},
      {R"({"networks": []})", "networks should be a list of 1 to 16 names"},
      {R"({"networks": ["a", 2]})", "networks should be a list"},
      {R"({"formats": 3})", "formats should be an object"},
      {R"({"formats": {"video": {}}})", "formats.video is not an advert format"},
      {R"({"formats": {"rewarded": {"fillRate": 1.5}}})", "formats.rewarded.fillRate should be from 0 to 1"},
      {R"({"formats": {"rewarded": {"latency": [3, 1]}}})", "formats.rewarded.latency should be [min, max]"},
      {R"({"formats": {"rewarded": {"latency": [1]}}})", "formats.rewarded.latency should be a number or [min, max]"},
      {R"({"formats": {"banner": {"fill": 1}}})", "formats.banner.fill is not a setting of the format"},
      {R"({"sdkKey": "SECRET-VALUE"})", "sdkKey is not a setting"},
      {"{\"bad\\nkey\": 1}", "bad?key is not a setting"},
  };
  for (const auto& r : rows) {
    const SettingsParse p = ParseSdkSettings(r.text);
    // Unlike the texts refused whole above, a document with one wrong entry still counts as
    // readable.
    EXPECT_TRUE(p.readable) << r.text;
    ASSERT_EQ(p.problems.size(), 1u) << r.text;
    EXPECT_THAT(p.problems[0], HasSubstr(r.problem)) << r.text;
    // A problem may name an unknown key but must not quote its value, since that value could be a
    // credential; the sdkKey row exercises this.
    EXPECT_THAT(p.problems[0], ::testing::Not(HasSubstr("SECRET"))) << r.text;
    // Keys come from the file, so a line break inside one is shown as a question mark and each
    // problem stays on one line.
    EXPECT_THAT(p.problems[0], ::testing::Not(HasSubstr("\n"))) << r.text;
  }
  // The good values beside a bad one are kept.
  const SettingsParse p = ParseSdkSettings(R"({"mode": "simulated", "initDelay": "x", "rewardedSeconds": 9})");
  EXPECT_EQ(p.settings.mode, SdkMode::Simulated);
  // The default comes from the simulated set because the same document chose that mode; the
  // refused text "x" does not pull the mode back to scripted.
  EXPECT_DOUBLE_EQ(p.settings.initDelay, SdkSettings::SimulatedDefaults().initDelay);
  EXPECT_DOUBLE_EQ(p.settings.rewardedSeconds, 9);
}

TEST(SdkSettings, FileIsOptionalAndABadOneIsLogged) {
  eng::log::SetStderrLevel(eng::LogLevel::Off);
  eng::log::Clear();
  // The process id keeps test processes that run side by side out of each other's directory.
  const auto dir = std::filesystem::temp_directory_path() / ("fh_sdk_settings_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  EXPECT_EQ(LoadSdkSettings(dir / kSettingsFileName).mode, SdkMode::Scripted);
  EXPECT_TRUE(eng::log::Lines().empty()) << "no file is no problem";

  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before the load below opens it.
  std::ofstream(dir / kSettingsFileName) << "{\"mode\": \"simulated\", \"seed\": 3}";
  const SdkSettings s = LoadSdkSettings(dir / kSettingsFileName);
  EXPECT_EQ(s.mode, SdkMode::Simulated);
  EXPECT_EQ(s.seed, 3u);
  EXPECT_TRUE(eng::log::Contains("simulated behaviour"));

  std::ofstream(dir / kSettingsFileName, std::ios::trunc) << "{oops";
  // The previous load gave Simulated, so Scripted here also shows that a refused file does not
  // leave the earlier settings in force.
  EXPECT_EQ(LoadSdkSettings(dir / kSettingsFileName).mode, SdkMode::Scripted);
  EXPECT_TRUE(eng::log::Contains("ads_sdk.json: the file is refused (not valid JSON"));
  std::filesystem::remove_all(dir);
  eng::log::SetStderrLevel(eng::LogLevel::Info);
}

}  // namespace
}  // namespace svc::ads
