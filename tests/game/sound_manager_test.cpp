/*
 * Drives the sound service and the ambient scheduler through simulated frames, and judges them by
 * the recorded start events, the live state of the audio sources and the stored preferences. A
 * test stores its preferences first, builds the prefab, then runs a frame so that the service
 * starts and reads them. The static Instance and the preferences outlive a single manager, so a
 * test that builds several in turn has to clear both between them.
 */
#include <cmath>

#include "content/prefabs/sound.h"
#include "game/sound/sound_manager.h"
#include "game/sound/surround_audio_manager.h"
#include "tests/game/game_test_support.h"

namespace game::testing {
namespace {

using Kind = eng::audio::RecordingBackend::Event::Kind;

class SoundManagerTest : public GameTest {
 protected:
  // Counts start events over the whole recording, not clips sounding now, so a clip that started
  // and was cut off still counts. Each comparison adds 0 or 1.
  int Starts(std::string_view clip) const {
    int n = 0;
    for (const auto& e : recorder->events()) n += e.kind == Kind::Start && e.clip == clip;
    return n;
  }
  SoundManager* Build() {
    auto scope = engine.Build();
    return content::BuildSoundManager(engine)->GetComponent<SoundManager>();
  }
};

TEST_F(SoundManagerTest, SecondCopyGoesFirstPlaysOnWithoutGap) {
  eng::Prefs::SetInt("SceneValue", 10);
  SoundManager* first = Build();
  Frames(1);
  EXPECT_EQ(Starts("music_menu"), 1);
  SoundManager* second = Build();
  // The reference turns false once the object is destroyed, which the raw pointer cannot show;
  // after the frames below, the raw pointer must not be used.
  eng::Ref<SoundManager> secondRef(second);
  Frames(2);
  EXPECT_FALSE(secondRef);
  EXPECT_EQ(SoundManager::Instance.get(), first);
  EXPECT_EQ(Starts("music_menu"), 1) << "the copy never started its music";
  EXPECT_TRUE(first->MainSounds[0]->isPlaying());
}

TEST_F(SoundManagerTest, TrackByTheSceneValueAtStart) {
  const struct {
    int value;
    const char* track;
  } cases[] = {{0, "music_forest"}, {1, "music_openworld"}, {2, "music_desert"}, {3, "music_desert"},
               {10, "music_menu"},   {-5, "music_menu"}};
  SoundManager* sm = Build();
  Frames(1);
  // One manager goes through all the values, so each call must also stop the track of the row
  // before; the count of exactly one playing source checks that. Values 2 and 3 share a track, and
  // both 10 and -5 give the menu music.
  for (const auto& c : cases) {
    eng::Prefs::SetInt("SceneValue", c.value);
    sm->BGSoundController();
    int playing = 0;
    for (const auto& t : sm->MainSounds) playing += t->isPlaying();
    EXPECT_EQ(playing, 1) << c.value;
    EXPECT_TRUE(recorder->IsClipPlaying(c.track)) << c.value;
  }
}

TEST_F(SoundManagerTest, CoinSoundAtMostOncePerHalfSecond) {
  SoundManager* sm = Build();
  Frames(1);
  sm->CoinPickSounds();
  Seconds(0.2);
  sm->CoinPickSounds();
  EXPECT_EQ(Starts("coin"), 1);
  // This call comes 0.6 s after the first sound but only 0.4 s after the refused one. It must
  // play, so a refused call does not restart the half second.
  Seconds(0.4);
  sm->CoinPickSounds();
  EXPECT_EQ(Starts("coin"), 2);
}

TEST_F(SoundManagerTest, SliderSetsOnlyMusicLetGoWithService) {
  SoundManager* sm = Build();
  eng::ui::Slider* slider = nullptr;
  {
    auto scope = engine.Build();
    slider = engine.CreateObject("Slider")->AddComponent<eng::ui::Slider>();
  }
  slider->SetValue(0.8f);
  Frames(1);
  sm->volumeSlider = slider;
  // Binding copies the slider's 0.8 to the tracks at once. The later change to 0.3 has to arrive
  // through the slider's own event, as nothing is called on the manager again.
  sm->UpdateSliderSettings();
  for (const auto& t : sm->MainSounds) EXPECT_FLOAT_EQ(t->volume, 0.8f);
  slider->SetValue(0.3f);
  for (const auto& t : sm->MainSounds) EXPECT_FLOAT_EQ(t->volume, 0.3f);
  EXPECT_FLOAT_EQ(sm->HornSound->volume, 1.f);
  EXPECT_FLOAT_EQ(sm->ButtonSClickClip->volume, 1.f);
  engine.Destroy(sm->gameObject());
  Frames(1);
  // The slider outlives the manager here, so a listener left behind would call into a destroyed
  // object at the next change.
  EXPECT_EQ(slider->onValueChanged.listenerCount(), 0u);
}

TEST_F(SoundManagerTest, StoredFlagsMuteMusicAndEffectsApart) {
  eng::Prefs::SetInt("Is_Music_Mute", 1);
  eng::Prefs::SetInt("Is_Sound_Mute", 1);
  SoundManager* sm = Build();
  Frames(1);
  // Muted music is not playing at all, while muted effects keep their sources and only have the
  // mute flag set. Hence the last check: a silent track still has its own flag off.
  for (const auto& t : sm->MainSounds) EXPECT_FALSE(t->isPlaying());
  EXPECT_TRUE(sm->HornSound->mute);
  EXPECT_FALSE(sm->MainSounds[0]->mute);
}

// "MusicVolume" (this game's own key) keeps the volume the player last set.
TEST_F(SoundManagerTest, MusicVolumeRememberedBadIgnored) {
  // A value that cannot be used gives the same volumes as no value: 0.6 at the start, then the
  // slider's own 1 once bound. Only a stored 0.4 moves the slider itself.
  const struct {
    const char* name;
    void (*store)();
    float music;   // at the service's start
    float slider;  // once the slider (at 1) is bound
  } cases[] = {
      {"none stored", [] {}, 0.6f, 1.f},
      {"stored", [] { eng::Prefs::SetFloat("MusicVolume", 0.4f); }, 0.4f, 0.4f},
      {"out of range", [] { eng::Prefs::SetFloat("MusicVolume", 2.5f); }, 0.6f, 1.f},
      {"not a number", [] { eng::Prefs::SetFloat("MusicVolume", std::nanf("")); }, 0.6f, 1.f},
      {"wrong type", [] { eng::Prefs::SetString("MusicVolume", "loud"); }, 0.6f, 1.f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The row before ended by storing 0.7 through its slider, which would spoil the row with
    // nothing stored.
    eng::Prefs::DeleteKey("MusicVolume");
    // The fresh manager has to start as the first one, not as a second copy that removes itself.
    SoundManager::Instance.reset();
    c.store();
    SoundManager* sm = Build();
    eng::ui::Slider* slider = nullptr;
    {
      auto scope = engine.Build();
      slider = engine.CreateObject("Slider")->AddComponent<eng::ui::Slider>();
    }
    slider->SetValue(1.f);
    Frames(1);
    for (const auto& t : sm->MainSounds) EXPECT_FLOAT_EQ(t->volume, c.music);
    sm->volumeSlider = slider;
    sm->UpdateSliderSettings();
    EXPECT_FLOAT_EQ(slider->value(), c.slider);
    for (const auto& t : sm->MainSounds) EXPECT_FLOAT_EQ(t->volume, c.slider);
    // From here the slider is bound, so a change is written to the preferences as well as to the
    // tracks.
    slider->SetValue(0.7f);
    EXPECT_FLOAT_EQ(eng::Prefs::GetFloat("MusicVolume"), 0.7f);
    engine.Destroy(sm->gameObject());
    engine.Destroy(slider->gameObject());
    Frames(1);
  }
  // Three of the five rows hold a bad value and each is read twice, which gives 6; a missing key
  // is not reported.
  EXPECT_EQ(LogLines("MusicVolume is not a volume"), 6) << "each bad value, at start and at binding";
}

TEST_F(SoundManagerTest, AmbientAt5sFor3sThenEvery15s) {
  eng::GameObject* ambient = nullptr;
  {
    auto scope = engine.Build();
    ambient = content::BuildAmbientSounds(engine, nullptr);
  }
  auto activeChildren = [&] {
    int n = 0;
    for (const auto& c : ambient->children()) n += c->activeSelf();
    return n;
  };
  // The checks fall at 4.9, 5.1, 8.1, 20.1 and 23.1 s, each just beside a switch: on at 5, off at
  // 8, on again at 20.
  Seconds(4.9);
  EXPECT_EQ(activeChildren(), 0);
  Seconds(0.2);
  EXPECT_EQ(activeChildren(), 1);
  Seconds(3.0);
  EXPECT_EQ(activeChildren(), 0);
  Seconds(12.0);
  EXPECT_EQ(activeChildren(), 1);
  Seconds(3.0);
  EXPECT_EQ(activeChildren(), 0);
  // Disabled: the schedule stops.
  ambient->GetComponent<Surrond_Audio_Manager>()->SetEnabled(false);
  // Counted from 23.1 s, these 40 s pass the turns due at 35 and 50 s, so a schedule still running
  // would have gone on past the disabling.
  Seconds(40);
  EXPECT_EQ(activeChildren(), 0);
}

}  // namespace
}  // namespace game::testing
