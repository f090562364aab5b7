#include "app/sdl_audio/sdl_mixer_backend.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio/recording_backend.h"
#include "engine/core/log.h"

namespace eng::audio {
namespace {

ClipPtr ToneClip(std::string name, float seconds) {
  auto clip = std::make_shared<AudioClip>();
  clip->name = std::move(name);
  clip->sampleRate = 22050;
  clip->samples.resize(static_cast<std::size_t>(seconds * clip->sampleRate));
  for (std::size_t i = 0; i < clip->samples.size(); ++i) {
    clip->samples[i] = static_cast<int16_t>(8000 * std::sin(0.1 * static_cast<double>(i)));
  }
  return clip;
}

// The dummy driver plays in real time, so ends are waited for, with a cap.
template <class Done>
bool WaitFor(AudioBackend& backend, Done done, double seconds = 3.0) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < until) {
    backend.Update(0.01);
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return done();
}

class SdlMixerBackendTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    log::Clear();
    backend_ = SdlMixerBackend::Create();
    logLines_ = log::Lines().size();
    sdl_ = dynamic_cast<SdlMixerBackend*>(backend_.get());
    if (!sdl_) GTEST_SKIP() << "SDL audio cannot start here, not even the dummy driver";
  }

  std::unique_ptr<AudioBackend> backend_;
  SdlMixerBackend* sdl_ = nullptr;
  std::size_t logLines_ = 0;
  ClipPtr beep_ = ToneClip("beep", 0.08f);
  ClipPtr hum_ = ToneClip("hum", 0.05f);
};

TEST_F(SdlMixerBackendTest, OpensTheDummyDriverWithOneLogLine) {
  EXPECT_EQ(sdl_->driver(), "dummy");
  EXPECT_EQ(logLines_, 1u);
  EXPECT_EQ(sdl_->ChannelCount(), SdlMixerBackend::kInitialChannels);
}

TEST_F(SdlMixerBackendTest, PlayThenStop) {
  const VoiceId v = sdl_->Play(ToneClip("long", 2.0f), 1.0f, false);
  ASSERT_NE(v, 0u);
  EXPECT_TRUE(sdl_->IsPlaying(v));
  sdl_->Stop(v);
  EXPECT_FALSE(sdl_->IsPlaying(v));
  sdl_->Stop(v);  // twice is harmless
  sdl_->Stop(0);
}

TEST_F(SdlMixerBackendTest, OneShotEndsAndLoopDoesNot) {
  const VoiceId once = sdl_->Play(beep_, 1.0f, false);
  const VoiceId loop = sdl_->Play(hum_, 1.0f, true);
  ASSERT_NE(once, 0u);
  ASSERT_NE(loop, 0u);
  EXPECT_TRUE(WaitFor(*sdl_, [&] { return !sdl_->IsPlaying(once); }));
  WaitFor(*sdl_, [] { return false; }, 0.2);  // several lengths of the loop
  EXPECT_TRUE(sdl_->IsPlaying(loop));
}

TEST_F(SdlMixerBackendTest, ReusedChannelKeepsOldVoiceDead) {
  const VoiceId first = sdl_->Play(beep_, 1.0f, false);
  const int channel = sdl_->ChannelOf(first);
  ASSERT_GE(channel, 0);
  // Let it end by itself, with no Update to tidy the finished voice away.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  while (Mix_Playing(channel) && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_FALSE(Mix_Playing(channel));
  const VoiceId second = sdl_->Play(ToneClip("long", 2.0f), 1.0f, false);
  ASSERT_EQ(sdl_->ChannelOf(second), channel);  // the freed channel is taken again
  EXPECT_FALSE(sdl_->IsPlaying(first));
  EXPECT_TRUE(sdl_->IsPlaying(second));
  sdl_->SetVolume(first, 0.0f);  // must not touch the new voice
  EXPECT_EQ(Mix_Volume(channel, -1), MIX_MAX_VOLUME);
}

TEST_F(SdlMixerBackendTest, OverlappingPlaysGetOwnVoices) {
  const ClipPtr hum = ToneClip("hum", 1.0f);
  std::vector<VoiceId> voices;
  for (int i = 0; i < SdlMixerBackend::kInitialChannels + 8; ++i) {
    voices.push_back(sdl_->Play(hum, 0.1f, true));
  }
  for (VoiceId v : voices) EXPECT_TRUE(sdl_->IsPlaying(v)) << v;
  EXPECT_GE(sdl_->ChannelCount(), SdlMixerBackend::kInitialChannels + 8);
  EXPECT_EQ(sdl_->CachedChunkCount(), 1u);  // one clip, converted once
  sdl_->Stop(voices[3]);
  EXPECT_FALSE(sdl_->IsPlaying(voices[3]));
  EXPECT_TRUE(sdl_->IsPlaying(voices[4]));
}

TEST_F(SdlMixerBackendTest, VolumeGoesToTheVoicesChannel) {
  const VoiceId quiet = sdl_->Play(ToneClip("long", 2.0f), 0.25f, true);
  const VoiceId loud = sdl_->Play(ToneClip("long2", 2.0f), 1.0f, true);
  EXPECT_EQ(Mix_Volume(sdl_->ChannelOf(quiet), -1), 32);
  EXPECT_EQ(Mix_Volume(sdl_->ChannelOf(loud), -1), MIX_MAX_VOLUME);
  sdl_->SetVolume(quiet, 0.5f);
  sdl_->SetVolume(loud, 7.0f);  // clamped
  EXPECT_EQ(Mix_Volume(sdl_->ChannelOf(quiet), -1), 64);
  EXPECT_EQ(Mix_Volume(sdl_->ChannelOf(loud), -1), MIX_MAX_VOLUME);
}

TEST_F(SdlMixerBackendTest, MasterMuteSilencesWithoutStopping) {
  const VoiceId v = sdl_->Play(hum_, 1.0f, true);
  sdl_->SetMasterMute(true);
  EXPECT_EQ(Mix_MasterVolume(-1), 0);
  EXPECT_TRUE(sdl_->IsPlaying(v));
  sdl_->SetMasterMute(false);
  EXPECT_EQ(Mix_MasterVolume(-1), MIX_MAX_VOLUME);
}

TEST_F(SdlMixerBackendTest, NothingToPlayGivesNoVoice) {
  EXPECT_EQ(sdl_->Play(nullptr, 1.0f, false), 0u);
  EXPECT_EQ(sdl_->Play(std::make_shared<AudioClip>(), 1.0f, false), 0u);
  auto odd = std::make_shared<AudioClip>(*ToneClip("six", 0.1f));
  odd->channels = 6;
  EXPECT_EQ(sdl_->Play(odd, 1.0f, false), 0u);
  EXPECT_TRUE(log::Contains("'six' has 6 channels"));
}

TEST_F(SdlMixerBackendTest, StereoAndOtherRatesConvertAndPlay) {
  // Stereo and another rate go through the same in-memory WAV conversion.
  auto stereo = std::make_shared<AudioClip>();
  stereo->name = "stereo";
  stereo->sampleRate = 48000;
  stereo->channels = 2;
  stereo->samples.assign(48000, 1000);
  const VoiceId v = sdl_->Play(stereo, 1.0f, false);
  EXPECT_NE(v, 0u);
  EXPECT_TRUE(sdl_->IsPlaying(v));
}

// A track as long as the music converts on a worker: the voice plays from the
// request and reaches its channel, with the volume and stops asked meanwhile.
TEST_F(SdlMixerBackendTest, LongClipConvertsInTheBackground) {
  const float seconds = SdlMixerBackend::kBackgroundConversionSeconds + 1.0f;
  const ClipPtr track = ToneClip("track", seconds);
  const VoiceId v = sdl_->Play(track, 0.25f, true);
  ASSERT_NE(v, 0u);
  EXPECT_TRUE(sdl_->IsPlaying(v));
  sdl_->SetVolume(v, 0.5f);
  const VoiceId stopped = sdl_->Play(track, 1.0f, true);
  ASSERT_NE(stopped, 0u);
  EXPECT_NE(stopped, v);
  sdl_->Stop(stopped);
  EXPECT_FALSE(sdl_->IsPlaying(stopped));
  ASSERT_TRUE(WaitFor(*sdl_, [&] { return sdl_->ChannelOf(v) >= 0; }));
  EXPECT_TRUE(sdl_->IsPlaying(v));
  EXPECT_EQ(Mix_Volume(sdl_->ChannelOf(v), -1), 64);
  EXPECT_FALSE(sdl_->IsPlaying(stopped));  // stopped before its start: never starts
  int busy = 0;
  for (int ch = 0; ch < sdl_->ChannelCount(); ++ch) busy += Mix_Playing(ch) ? 1 : 0;
  EXPECT_EQ(busy, 1);
  EXPECT_EQ(sdl_->CachedChunkCount(), 1u);
  // Played again once converted, it starts on a channel at once.
  const VoiceId again = sdl_->Play(track, 1.0f, false);
  EXPECT_GE(sdl_->ChannelOf(again), 0);
}

TEST_F(SdlMixerBackendTest, ClosingWhileAClipConvertsIsSafe) {
  const VoiceId v = sdl_->Play(ToneClip("track", SdlMixerBackend::kBackgroundConversionSeconds + 4.0f), 1.0f, true);
  EXPECT_NE(v, 0u);
  backend_.reset();  // waits for the worker and frees its chunk
  sdl_ = nullptr;
}

// Without a chosen driver on a machine with no sound device, Create must not
// let ALSA print anything and still says in one line what it did.
TEST(SdlMixerBackendCreate, NoDriverChosenStaysQuiet) {
  const char* before = std::getenv("SDL_AUDIODRIVER");
  const std::string saved = before ? before : "";
  unsetenv("SDL_AUDIODRIVER");
  log::Clear();
  const LogLevel level = log::StderrLevel();
  log::SetStderrLevel(LogLevel::Off);
  ::testing::internal::CaptureStderr();
  std::unique_ptr<AudioBackend> backend = SdlMixerBackend::Create();
  backend.reset();
  const std::string err = ::testing::internal::GetCapturedStderr();
  log::SetStderrLevel(level);
  if (before) setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
  EXPECT_EQ(err.find("ALSA"), std::string::npos) << err;
  EXPECT_EQ(log::Lines().size(), 1u);
}

}  // namespace
}  // namespace eng::audio
