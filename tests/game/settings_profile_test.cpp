// The settings panel and the profile panel on the real menu scene.
#include <filesystem>

#include "content/prefabs/sound.h"
#include "game/foundation/pref_keys.h"
#include "game/menus/profile_manager.h"
#include "game/menus/setting_panel_script.h"
#include "game/sound/sound_manager.h"
#include "tests/game/menu_test_support.h"

namespace game::testing {
namespace {

class SettingsTest : public MenuTest {
 protected:
  Setting_PanelScript& Settings() {
    auto* s = engine.FindObjectOfType<Setting_PanelScript>(true);
    EXPECT_NE(s, nullptr);
    return *s;
  }
  ProfileManager& Profile() {
    auto* p = engine.FindObjectOfType<ProfileManager>(true);
    EXPECT_NE(p, nullptr);
    return *p;
  }
  // True if even one of the sound manager's tracks is playing, so a false result means all music
  // is silent.
  bool MusicPlaying() const {
    for (const auto& t : SoundManager::Instance->MainSounds) {
      if (t->isPlaying()) return true;
    }
    return false;
  }
};

TEST_F(SettingsTest, StoredControlsAppliedAtMenuStart) {
  const struct {
    int stored;
    int mode;
    const char* log;
  } cases[] = {{0, svc::ControlSettings::kSteeringWheel, "sterrinh"},
               {1, svc::ControlSettings::kTouchButtons, "Touch"},
               {5, svc::ControlSettings::kTouchButtons, nullptr}};
  // The setting is static and outlives a menu load. Starting from touch buttons forces the first
  // case to make a real change; the last case, an unknown 5, then has to leave the touch buttons
  // set by the case before it.
  svc::ControlSettings::mobileController = svc::ControlSettings::kTouchButtons;
  for (const auto& c : cases) {
    eng::Prefs::SetInt("Rcc_Controls", c.stored);
    // Each load is judged by its own log lines, so those from the previous case are removed.
    eng::log::Clear();
    LoadMenu();
    EXPECT_EQ(svc::ControlSettings::mobileController, c.mode) << c.stored;
    if (c.log) {
      EXPECT_EQ(LogLines(c.log), 1) << c.stored;
    } else {
      EXPECT_EQ(LogLines("sterrinh") + LogLines("Touch"), 0) << "any other value changes nothing";
    }
  }
}

TEST_F(SettingsTest, ControlChoiceIsStoredAndApplied) {
  LoadMenu();
  // Goes through the real buttons, which also checks that the scene connects them to the panel.
  Press("MenuCanvas/MainScreen/SettingsButton");
  Press("MenuCanvas/Settings/SettingScreen/Card/Body/Controls/Buttons");
  EXPECT_EQ(Pref("Rcc_Controls"), 1);
  EXPECT_EQ(svc::ControlSettings::mobileController, svc::ControlSettings::kTouchButtons);
  Frames(1);
  EXPECT_TRUE(At("MenuCanvas/Settings/SettingScreen/Card/Body/Controls/Buttons/Tick")->activeInHierarchy());
  EXPECT_FALSE(At("MenuCanvas/Settings/SettingScreen/Card/Body/Controls/Wheel/Tick")->activeSelf());
  // Called directly to show that the choice can be reversed within the same visit.
  Settings().ContorlsBtn_click(0);
  EXPECT_EQ(svc::ControlSettings::mobileController, svc::ControlSettings::kSteeringWheel);
}

TEST_F(SettingsTest, ControlChoiceClosesGameplayPanel) {
  // The same panel also serves gameplay, where choosing a control has to close the controls panel
  // by clearing this flag as well as store the choice.
  MakeController()->Controls_On = true;
  Setting_PanelScript* s = nullptr;
  {
    auto scope = engine.Build();
    s = engine.CreateObject("Settings")->AddComponent<Setting_PanelScript>();
    // There is no menu scene here to supply the four tick marks the panel switches, so plain
    // objects take their place.
    for (eng::Ref<eng::GameObject>* tick : {&s->MusicOn_Tick, &s->MusicOff_Tick, &s->SoundOn_Tick, &s->SoundOff_Tick}) {
      *tick = engine.CreateObject("Tick");
    }
  }
  s->ContorlsBtn_click(1);
  EXPECT_FALSE(GameManager::Instance->Controls_On);
  EXPECT_EQ(Pref("Rcc_Controls"), 1);
}

TEST_F(SettingsTest, MusicOffStopsOnStartsSceneTrack) {
  // Scene value 10 stands for the menu and selects track 0, the track that must come back when
  // music is turned on again.
  eng::Prefs::SetInt("SceneValue", 10);
  {
    auto scope = engine.Build();
    content::BuildSoundManager(engine);
  }
  Frames(1);
  LoadMenu();
  Setting_PanelScript& s = Settings();
  ASSERT_TRUE(MusicPlaying());
  s.MusicBtn_Click(false);
  // The stored flag is inverted with respect to the button: passing false for "music on" saves 1
  // for muted.
  EXPECT_EQ(Pref("Is_Music_Mute"), 1);
  EXPECT_FALSE(MusicPlaying());
  EXPECT_FALSE(s.MusicOn_Tick->activeSelf());
  EXPECT_TRUE(s.MusicOff_Tick->activeSelf());
  s.MusicBtn_Click(true);
  EXPECT_EQ(Pref("Is_Music_Mute"), 0);
  EXPECT_TRUE(SoundManager::Instance->MainSounds[0]->isPlaying()) << "the menu's track (scene value 10)";
  EXPECT_TRUE(s.MusicOn_Tick->activeSelf());

  s.SoundBtn_Click(false);
  EXPECT_EQ(Pref("Is_Sound_Mute"), 1);
  EXPECT_TRUE(s.SoundOff_Tick->activeSelf());
  EXPECT_FALSE(s.SoundOn_Tick->activeSelf());
}

TEST_F(SettingsTest, TicksShowStoredChoices) {
  // Only 1 means muted, so a stray 3 must show as on.
  for (int muted : {0, 1, 3}) {
    eng::Prefs::SetInt("Is_Music_Mute", muted);
    // Sound is given the opposite state for 0 and 1, so a panel that mixed up the two keys would
    // show the wrong ticks.
    eng::Prefs::SetInt("Is_Sound_Mute", muted == 1 ? 0 : 1);
    LoadMenu();
    Setting_PanelScript& s = Settings();
    EXPECT_EQ(s.MusicOff_Tick->activeSelf(), muted == 1) << muted;
    EXPECT_EQ(s.MusicOn_Tick->activeSelf(), muted != 1) << muted;
    EXPECT_EQ(s.SoundOff_Tick->activeSelf(), muted != 1) << muted;
  }
}

TEST_F(SettingsTest, AvatarOnBothPicturesBadIndexIgnored) {
  LoadMenu();
  ProfileManager& p = Profile();
  ASSERT_EQ(p.buttons.size(), 5u);
  EXPECT_TRUE(p.buttons[0]->gameObject()->GetChild(0)->activeSelf()) << "avatar 0 is marked at start";
  p.HighlightButton(3);
  for (std::size_t i = 0; i < 5; ++i) {
    // Children 0 and 1 of each button are its selection marks; exactly one button may show them,
    // so the old choice has to be cleared.
    EXPECT_EQ(p.buttons[i]->gameObject()->GetChild(0)->activeSelf(), i == 3) << i;
    EXPECT_EQ(p.buttons[i]->gameObject()->GetChild(1)->activeSelf(), i == 3) << i;
  }
  EXPECT_EQ(p.ProfilePic->sprite, "avatar_3");
  EXPECT_EQ(p.ProfilePic_MainMenu->sprite, "avatar_3");
  // With five avatars, 5 is the first index past the end and -1 lies below the start. Each is
  // logged and leaves both the picture and the mark on avatar 3.
  for (int bad : {5, -1}) {
    p.HighlightButton(bad);
    EXPECT_EQ(p.ProfilePic->sprite, "avatar_3") << bad;
    EXPECT_TRUE(p.buttons[3]->gameObject()->GetChild(0)->activeSelf()) << bad;
  }
  EXPECT_EQ(LogLines("Invalid button index"), 2);
}

TEST_F(SettingsTest, NameShowsOnBothTextsEvenWhenEmpty) {
  LoadMenu();
  ProfileManager& p = Profile();
  p.usernameInputField->SetText("Maya");
  p.OnSubmitUsername();
  EXPECT_EQ(p.displayUsernameText->text, "Maya");
  EXPECT_EQ(p.displayUsernameText_1->text, "Maya");
  p.ClearUsernameInput();
  EXPECT_EQ(p.usernameInputField->text, "");
  EXPECT_EQ(p.displayUsernameText->text, "Maya") << "clearing the field is not a submit";
  // Submitting an empty field is accepted and blanks both texts; it is not treated as "keep the
  // old name".
  p.OnSubmitUsername();
  EXPECT_EQ(p.displayUsernameText->text, "");
  EXPECT_EQ(p.displayUsernameText_1->text, "");
}

TEST_F(SettingsTest, TheProfileIsRememberedOnTheNextVisit) {
  LoadMenu().ShowProfileScreen(true);
  Profile().HighlightButton(2);
  Profile().usernameInputField->SetText("Old MacDonald");
  // Submits through the field itself, so the name is saved only if the scene has connected the
  // field to the profile panel.
  Profile().usernameInputField->Submit();
  LoadMenu();
  // Looked up again because the second load builds a new menu; a panel found before it must not be
  // used.
  ProfileManager& p = Profile();
  EXPECT_EQ(p.displayUsernameText_1->text, "Old MacDonald");
  EXPECT_EQ(p.ProfilePic_MainMenu->sprite, "avatar_2");
  EXPECT_TRUE(p.buttons[2]->gameObject()->GetChild(0)->activeSelf());
  EXPECT_FALSE(p.buttons[0]->gameObject()->GetChild(0)->activeSelf());
}

TEST_F(SettingsTest, BadStoredProfileCutOrIgnored) {
  // Avatar 40 is out of range, so the first picture is shown and the bad value is logged. The
  // 300-character name is cut to its first 16 characters instead of being dropped.
  eng::Prefs::SetInt(ProfileManager::kAvatarKey, 40);
  eng::Prefs::SetString(ProfileManager::kNameKey, std::string(300, 'x'));
  LoadMenu();
  ProfileManager& p = Profile();
  EXPECT_EQ(p.ProfilePic_MainMenu->sprite, "avatar_0");
  EXPECT_EQ(LogLines("stored avatar 40"), 1);
  EXPECT_EQ(p.displayUsernameText_1->text, std::string(16, 'x'));
}

}  // namespace
}  // namespace game::testing

namespace game::testing {
namespace {

// Two runs of the game on one data folder, one after the other, the way a
// player quits and starts again.
class RestartTest : public ::testing::Test {
 protected:
  RestartTest() {
    eng::log::SetStderrLevel(eng::LogLevel::Off);
    dir_ = std::filesystem::temp_directory_path() /
           ("farmhaul_restart_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears whatever an interrupted run with the same seed and test name may have left, so the
    // first start finds no saves.
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  ~RestartTest() override {
    std::filesystem::remove_all(dir_);
    // This setting is static and would otherwise carry over into tests that run later in the same
    // process.
    svc::ControlSettings::mobileController = svc::ControlSettings::kSteeringWheel;
    eng::log::SetStderrLevel(eng::LogLevel::Info);
  }
  // Starts a complete engine on the shared folder, lets `play` act on the menu, then quits. The
  // engine is destroyed on return, so nothing found inside `play` may be kept for the next run;
  // only the folder carries over.
  template <class F>
  void Run(F&& play) {
    eng::EngineConfig config;
    config.dataDir = dir_;
    eng::Engine engine(config);
    eng::PhysicsSystem::Of(engine);
    engine.AddModule(std::make_unique<eng::AudioSystem>(std::make_unique<eng::audio::RecordingBackend>()));
    eng::ui::UiSystem::Of(engine);
    content::RegisterScenes(engine);
    engine.scenes().Load(0);
    // 260 frames are about 4.3 s of game time, and the splash has to be over by then.
    for (int i = 0; i < 260; ++i) engine.Frame(1.0 / 60.0);  // the splash, then the menu
    // A failure here returns from Run() only, skipping `play`; the calling test carries on with
    // its next statement.
    ASSERT_EQ(engine.scenes().active().name, "MainMenu");
    play(engine);
    // Signals the quit while the engine still exists, as a real exit would, before the next run
    // reads the folder.
    engine.app().NotifyQuit();
  }
  // The one thing both runs share on disk, and so the path by which saved choices reach the second
  // run.
  std::filesystem::path dir_;
};

TEST_F(RestartTest, SettingsAndProfileSurviveARestart) {
  Run([](eng::Engine& engine) {
    auto* s = engine.FindObjectOfType<Setting_PanelScript>(true);
    s->MusicBtn_Click(false);
    s->SoundBtn_Click(false);
    s->ContorlsBtn_click(1);
    auto* p = engine.FindObjectOfType<ProfileManager>(true);
    p->HighlightButton(4);
    p->usernameInputField->SetText("Ada");
    p->OnSubmitUsername();
  });
  // The first run left touch buttons in this static. Setting it back to the wheel means the second
  // run can pass only by reading the stored choice.
  svc::ControlSettings::mobileController = svc::ControlSettings::kSteeringWheel;
  Run([](eng::Engine& engine) {
    EXPECT_EQ(svc::ControlSettings::mobileController, svc::ControlSettings::kTouchButtons);
    // Checks the effect as well as the ticks: a muted start must leave every track silent.
    for (const auto& track : SoundManager::Instance->MainSounds) EXPECT_FALSE(track->isPlaying());
    auto* s = engine.FindObjectOfType<Setting_PanelScript>(true);
    EXPECT_TRUE(s->MusicOff_Tick->activeSelf());
    EXPECT_TRUE(s->SoundOff_Tick->activeSelf());
    EXPECT_FALSE(s->SoundOn_Tick->activeSelf());
    auto* p = engine.FindObjectOfType<ProfileManager>(true);
    EXPECT_EQ(p->displayUsernameText_1->text, "Ada");
    EXPECT_EQ(p->ProfilePic_MainMenu->sprite, "avatar_4");
  });
}

}  // namespace
}  // namespace game::testing
