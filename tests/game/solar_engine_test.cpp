// SolarEngineIntergration: the second SDK's start with the scene's app key,
// user code and debug switch; the distinct-id line only in debug mode; the
// key and the code never in the log.
#include "game/ads/solar_engine_intergration.h"
#include "services/solar/solar_sdk.h"
#include "tests/game/game_test_support.h"

namespace game::testing {
namespace {

// The SDK object is one instance shared by the whole process, so it is reset both before and after
// each test; state left by one start would otherwise satisfy the checks of the next.
class SolarStart : public GameTest {
 protected:
  SolarStart() { svc::solar::SolarSdk::Instance().Reset(); }
  ~SolarStart() override { svc::solar::SolarSdk::Instance().Reset(); }
  // The inner block closes the build scope before the frame runs, so the component has its key,
  // code and switch by the time that frame starts it.
  void StartWith(bool debug) {
    {
      auto scope = engine.Build();
      auto* s = engine.CreateObject("SolarEngineIntergration")->AddComponent<SolarEngineIntergration>();
      s->AppKey = "app-key-from-settings";
      s->UserCode = "a1b2c3d4e5f60718";
      s->isDebug = debug;
    }
    Frames(1);
  }
};

TEST_F(SolarStart, InitialisesWithKeyCodeAndOptions) {
  for (bool debug : {false, true}) {
    SCOPED_TRACE(debug);
    // Both passes share one SDK and one log. Without these two resets the second pass could
    // succeed on what the first had set up, and its line count would include older lines.
    svc::solar::SolarSdk::Instance().Reset();
    eng::log::Clear();
    StartWith(debug);
    const svc::solar::SolarSdk& sdk = svc::solar::SolarSdk::Instance();
    EXPECT_TRUE(sdk.preInitialised());
    EXPECT_TRUE(sdk.initialised());
    EXPECT_TRUE(sdk.keyMatchesPreInit());
    EXPECT_TRUE(sdk.hasUserId());
    const svc::solar::SolarConfig c = sdk.config();
    EXPECT_EQ(c.isDebugModel, debug);
    EXPECT_TRUE(c.logEnabled);
    // Everything else at its zero value.
    EXPECT_FALSE(c.isGDPRArea || c.isCoppaEnabled || c.isKidsAppEnabled || c.disableRecordLog ||
                 c.adPersonalizationEnabled || c.adUserDataEnabled || c.hasAttributionCallback || c.hasDeeplinkCallback);
    EXPECT_EQ(c.attAuthorizationWaitingInterval, 0);
    EXPECT_TRUE(c.fbAppID.empty());
    int idLines = 0;
    for (const eng::LogLine& l : eng::log::Lines()) {
      // rfind with position 0 can match only at the start of the line, so this is a prefix test.
      if (l.text.rfind("Distinct Id", 0) == 0) {
        ++idLines;
        EXPECT_EQ(l.level, eng::LogLevel::Error);
        // The label is 11 characters, so the whole line must be 43 long: the 32-character id
        // follows directly.
        EXPECT_EQ(l.text.size(), std::string("Distinct Id").size() + 32) << l.text;  // no separator
      }
      EXPECT_EQ(l.text.find("app-key-from-settings"), std::string::npos) << l.text;
      EXPECT_EQ(l.text.find("a1b2c3d4e5f60718"), std::string::npos) << l.text;
    }
    EXPECT_EQ(idLines, debug ? 1 : 0);
  }
}

TEST_F(SolarStart, KeyAndCodeAreNotBoundByName) {
  const eng::TypeInfo& t = SolarEngineIntergration::StaticType();
  EXPECT_NE(t.FindField("isDebug"), nullptr);
  EXPECT_EQ(t.FindField("AppKey"), nullptr);
  EXPECT_EQ(t.FindField("UserCode"), nullptr);
}

}  // namespace
}  // namespace game::testing
