// Sound off (AudioSystem::SetEffectsMuted): every effect goes silent, also the
// voices already playing and one-shots at a point; music players play on.
#include <gtest/gtest.h>

#include <memory>

#include "engine/audio/components/audio_source.h"
#include "engine/audio/recording_backend.h"
#include "engine/core/engine.h"

namespace eng {
namespace {

// At 1000 samples per second a length in seconds maps straight to a sample count: 2.f gives 2000
// samples. They hold 100 rather than 0, so the clip itself is not silence.
audio::ClipPtr MakeClip(std::string name, float seconds) {
  auto clip = std::make_shared<audio::AudioClip>();
  clip->name = std::move(name);
  clip->sampleRate = 1000;
  clip->samples.assign(static_cast<std::size_t>(seconds * 1000), 100);
  return clip;
}

class EffectsMuteTest : public ::testing::Test {
 protected:
  EffectsMuteTest() {
    log::SetStderrLevel(LogLevel::Off);
    auto backend = std::make_unique<audio::RecordingBackend>();
    // The raw pointer has to be taken before the move in the next statement, which leaves backend
    // null. The audio system owns the object from then on, so rec is just for looking.
    rec = backend.get();
    sys = engine.AddModule(std::make_unique<AudioSystem>(std::move(backend)));
  }
  ~EffectsMuteTest() override { log::SetStderrLevel(LogLevel::Info); }

  AudioSource* Player(const char* name, bool music = false, bool loop = true) {
    AudioSource* src = engine.CreateObject(name)->AddComponent<AudioSource>();
    src->clip = MakeClip(name, 2.f);
    src->volume = 0.8f;
    src->music = music;
    src->loop = loop;
    return src;
  }

  // Scans the whole log without breaking, so the last event of that clip wins, whatever its kind.
  // A clip with no event gives -1, which no expected volume here equals.
  float LastVolume(std::string_view clip) const {
    float v = -1.f;
    for (const auto& e : rec->events()) {
      if (e.clip == clip) v = e.volume;
    }
    return v;
  }

  Engine engine;
  audio::RecordingBackend* rec = nullptr;
  AudioSystem* sys = nullptr;
};

TEST_F(EffectsMuteTest, AllButMusicGoesQuietAndComesBack) {
  AudioSource* horn = Player("horn");
  AudioSource* music = Player("music_forest", true);
  AudioSource* typing = Player("typing");
  horn->Play();
  music->Play();
  // The one-shot goes through the typing player while that player's own clip has not been started,
  // so "pop" is tested apart from "typing".
  typing->PlayOneShot(MakeClip("pop", 2.f), 0.5f);
  sys->PlayAtPoint(MakeClip("coin", 2.f), 1.f);

  sys->SetEffectsMuted(true);
  for (const char* clip : {"horn", "pop", "coin"}) EXPECT_EQ(rec->AudibleCount(clip), 0) << clip;
  EXPECT_EQ(rec->AudibleCount("music_forest"), 1);
  EXPECT_TRUE(horn->isPlaying()) << "muted, not stopped";

  // Started while muted: silent from the first sample.
  typing->Play();
  sys->PlayAtPoint(MakeClip("ring", 2.f), 1.f);
  AudioSource* ambient = Player("cow");
  ambient->Play();
  for (const char* clip : {"typing", "ring", "cow"}) EXPECT_EQ(rec->AudibleCount(clip), 0) << clip;

  sys->SetEffectsMuted(false);
  for (const char* clip : {"horn", "pop", "coin", "typing", "ring", "cow"}) {
    EXPECT_EQ(rec->AudibleCount(clip), 1) << clip;
  }
  // Each at its own volume again.
  EXPECT_FLOAT_EQ(LastVolume("horn"), 0.8f);
  // A one-shot's volume is multiplied by its player's: 0.5 * 0.8 = 0.4. The coin has no player, so
  // its 1.0 comes back unscaled.
  EXPECT_FLOAT_EQ(LastVolume("pop"), 0.4f);
  EXPECT_FLOAT_EQ(LastVolume("coin"), 1.f);
}

TEST_F(EffectsMuteTest, APlayersOwnMuteOutlastsSoundOn) {
  AudioSource* horn = Player("horn");
  // The player's own mute and the system-wide one are separate states. Switching the system's on
  // and off again must not clear the player's.
  horn->SetMute(true);
  horn->Play();
  sys->SetEffectsMuted(true);
  sys->SetEffectsMuted(false);
  EXPECT_EQ(rec->AudibleCount("horn"), 0);
}

TEST_F(EffectsMuteTest, DestroyedAndDisabledPlayersAreLetGo) {
  AudioSource* a = Player("horn");
  AudioSource* b = Player("typing");
  a->Play();
  b->Play();
  engine.Destroy(a->gameObject());
  b->SetEnabled(false);
  // One frame is far shorter than the 2 s looping clips, so the zero counts below cannot come from
  // a clip running out.
  engine.Frame(1.0 / 60.0);
  sys->SetEffectsMuted(true);  // must not touch the destroyed player
  sys->SetEffectsMuted(false);
  EXPECT_EQ(rec->AudibleCount("horn"), 0);
  EXPECT_EQ(rec->AudibleCount("typing"), 0);
}

}  // namespace
}  // namespace eng
