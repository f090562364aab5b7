/*
 * Covers what the application object passes on to the game: focus, pause and quit notifications,
 * saving of preferences, and opening web addresses. Notifications go to components on active
 * objects, which write to a journal that the tests compare line by line, while Application keeps
 * its own focused, paused and quit state. Losing focus, pausing and quitting also flush
 * preferences to disk; without them, running frames writes changes out after a delay. Two tables
 * drive the parameterised tests, so a new notification or address is added as a row. Tests of
 * stored files use a second Engine on a temporary directory beside the fixture's own.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "engine/prefs/open_url.h"
#include "tests/engine/core/test_support.h"

namespace eng::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

struct NotifyCase {
  const char* name;
  // GoogleTest finds this by argument lookup and prints the case's name; without it a failure
  // would show the struct's raw bytes.
  friend void PrintTo(const NotifyCase& c, std::ostream* os) { *os << c.name; }
  void (*notify)(Application&);
  const char* callback;  // the journal suffix it produces
  bool flushesPrefs;
};

void FocusLost(Application& a) { a.NotifyFocus(false); }
void FocusGained(Application& a) { a.NotifyFocus(true); }
void Paused(Application& a) { a.NotifyPause(true); }
void Resumed(Application& a) { a.NotifyPause(false); }
void Quitting(Application& a) { a.NotifyQuit(); }

const NotifyCase kNotifyCases[] = {
    {"FocusLost", FocusLost, "Focus(false)", true},
    {"FocusGained", FocusGained, "Focus(true)", false},
    {"Paused", Paused, "Pause(true)", true},
    {"Resumed", Resumed, "Pause(false)", false},
    {"Quit", Quitting, "Quit", true},
};

class PauseThrower : public Component {
  FH_COMPONENT(PauseThrower, Component)
 public:
  // Throws on both pausing and resuming, as the argument is ignored.
  void OnApplicationPause(bool) override { throw NullReference("NullReferenceException: no pause menu"); }
};

class ApplicationTest : public EngineTest {};

class NotificationTest : public EngineTest, public ::testing::WithParamInterface<NotifyCase> {};

TEST_P(NotificationTest, ReachesActive) {
  MakeRecorder("on");
  {
    auto scope = engine.Build();
    MakeRecorder("disabled")->SetEnabled(false);
  }
  // The recorder itself stays enabled here and its object is switched off. Below, "underOff" is
  // active in itself but has an inactive parent. Neither may hear the notification.
  MakeRecorder("hidden")->gameObject()->SetActive(false);
  GameObject* off = engine.CreateObject("offParent");
  off->SetActive(false);
  MakeRecorder("underOff", off);
  MakeRecorder("also");
  Frames(1);
  // Drops what the recorders wrote while starting up and during the frame, so the journal holds
  // just the notification's lines.
  journal.Clear();
  GetParam().notify(engine.app());
  const std::string cb = GetParam().callback;
  // Order matters to ElementsAre: the recorders must be called in the order they were created.
  EXPECT_THAT(journal.lines, ElementsAre("on." + cb, "also." + cb));
}

TEST_P(NotificationTest, Flushes) {
  TempDir dir;
  const auto file = dir.path() / "prefs.json";
  {
    Engine game(EngineConfig{.dataDir = dir.path()});
    Prefs::SetInt("coins", 120);
    Prefs::SetString("name", "Asha");
    GetParam().notify(game.app());
    // Checked while game is still alive, so a write made during its destruction cannot stand in
    // for the flush.
    EXPECT_EQ(std::filesystem::exists(file), GetParam().flushesPrefs);
  }
  if (!GetParam().flushesPrefs) return;
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_THAT(text.str(), HasSubstr("\"coins\""));
  EXPECT_THAT(text.str(), HasSubstr("120"));
  // What a relaunch reads back.
  Engine relaunched(EngineConfig{.dataDir = dir.path()});
  // A fresh engine on the same directory must load the values from the file, which shows that the
  // written form can be read back.
  EXPECT_EQ(relaunched.prefs().GetInt("coins"), 120);
  EXPECT_EQ(relaunched.prefs().GetString("name"), "Asha");
}

// A change reaches the disk about half a second later without any flush, so a
// game killed in the middle of a level keeps it.
TEST_F(ApplicationTest, FramesWriteAChangeBehindWithoutAFlush) {
  TempDir dir;
  const auto file = dir.path() / "prefs.json";
  Engine game(EngineConfig{.dataDir = dir.path()});
  ASSERT_TRUE(game.prefs().writeBehind());
  Prefs::SetInt("coin", 1100);
  // 28 frames are about 0.47 s, just short of the half second; the 4 further frames below bring it
  // to about 0.53 s.
  for (int i = 0; i < 28; ++i) game.Frame(1.0 / 60.0);
  // Lets a write already under way finish first. Otherwise a missing file could just mean that the
  // write was still going on.
  game.prefs().WaitForWrites();
  EXPECT_FALSE(std::filesystem::exists(file)) << "written before the changes were half a second old";
  for (int i = 0; i < 4; ++i) game.Frame(1.0 / 60.0);
  game.prefs().WaitForWrites();
  // A separate store that reads the file itself, so the value cannot come from game's memory.
  PrefStore disk(file);
  ASSERT_TRUE(disk.Load());
  EXPECT_EQ(disk.GetInt("coin"), 1100);
}

// The generator turns each row's name into the test's suffix, so names must be unique and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Kinds, NotificationTest, ::testing::ValuesIn(kNotifyCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ApplicationTest, StateFollowsTheNotifications) {
  Application& app = engine.app();
  EXPECT_TRUE(app.focused());
  EXPECT_FALSE(app.paused());
  app.NotifyFocus(false);
  app.NotifyPause(true);
  EXPECT_FALSE(app.focused());
  EXPECT_TRUE(app.paused());
  app.NotifyPause(false);
  app.NotifyFocus(true);
  EXPECT_TRUE(app.focused());
  EXPECT_FALSE(app.paused());
}

TEST_F(ApplicationTest, QuitIsDeliveredOnce) {
  MakeRecorder("r");
  journal.Clear();
  engine.app().NotifyQuit();
  engine.app().Quit();
  engine.app().NotifyQuit();
  EXPECT_TRUE(engine.app().quitRequested());
  // Three quit calls by two routes give one callback, so a component's quit handler doesn't need
  // to guard against running twice.
  EXPECT_THAT(journal.lines, ElementsAre("r.Quit"));
}

TEST_F(ApplicationTest, ThrowingHandlerLoggedOthersHearIt) {
  MakeRecorder("a");
  engine.CreateObject("t")->AddComponent<PauseThrower>();
  MakeRecorder("c");
  journal.Clear();
  engine.app().NotifyPause(true);
  // The thrower was created between the two recorders, so "c" shows that delivery went on after
  // the exception.
  EXPECT_THAT(journal.lines, ElementsAre("a.Pause(true)", "c.Pause(true)"));
  // The log line must carry the message, the component type, the object's name and the callback,
  // which is what is needed to find the handler.
  EXPECT_EQ(LogCount(LogLevel::Error, "no pause menu (PauseThrower on 't', OnApplicationPause)"), 1);
}

struct UrlCase {
  const char* name;
  friend void PrintTo(const UrlCase& c, std::ostream* os) { *os << c.name; }
  const char* url;
  bool opened;
};

class OpenUrlTest : public EngineTest, public ::testing::WithParamInterface<UrlCase> {
 protected:
  OpenUrlTest() {
    engine.app().SetUrlLauncher("");  // record only: never start a browser from a test
    // The list of opened addresses can outlast a single test, so each case starts by emptying it.
    ClearOpenedUrls();
  }
};

TEST_P(OpenUrlTest, OnlyWeb) {
  const UrlCase& c = GetParam();
  EXPECT_EQ(engine.app().OpenURL(c.url), c.opened);
  if (c.opened) {
    // The address must be recorded exactly as given, with the upper-case one not rewritten.
    EXPECT_THAT(OpenedUrls(), ElementsAre(c.url));
  } else {
    EXPECT_TRUE(OpenedUrls().empty());
    // A refusal is logged once and records nothing, so it is visible to both the caller and the
    // log.
    EXPECT_EQ(LogCount(LogLevel::Warning, "OpenUrl refused"), 1);
  }
}

// The scheme is matched without regard to case, and one that isn't http or https is refused. So is
// a web scheme with no host, and an otherwise valid address with a space, quote or line break in
// it.
INSTANTIATE_TEST_SUITE_P(Urls, OpenUrlTest,
                         ::testing::Values(UrlCase{"Https", "https://example.com/privacy", true},
                                           UrlCase{"Http", "http://farmhaul.example/rate?from=menu", true},
                                           UrlCase{"UpperCaseScheme", "HTTPS://EXAMPLE.COM", true},
                                           UrlCase{"File", "file:///etc/passwd", false},
                                           UrlCase{"Script", "javascript:alert(1)", false},
                                           UrlCase{"Ftp", "ftp://example.com/", false},
                                           UrlCase{"StoreScheme", "market://details?id=farm", false},
                                           UrlCase{"Empty", "", false}, UrlCase{"NoHost", "https://", false},
                                           UrlCase{"Space", "https://example.com/ ; rm -rf ~", false},
                                           UrlCase{"Quote", "https://example.com/\"x", false},
                                           UrlCase{"Newline", "https://example.com/\n[error] forged", false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace eng::testing
