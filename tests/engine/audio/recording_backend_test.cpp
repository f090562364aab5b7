/*
 * Pins down the audio backend that plays nothing aloud but keeps voices, a clock and an event log,
 * which other audio tests rely on. Play hands out a voice id, Update moves the clock and ends
 * one-shots whose length has passed, and Stop and SetVolume act on a voice by its id. What
 * happened is read back from the log, and what is sounding now from the query calls. Time moves
 * just through Update, so each test sets its own pace and gives the same result on any machine.
 */
#include "engine/audio/recording_backend.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "engine/core/log.h"

namespace eng::audio {
namespace {

using Kind = RecordingBackend::Event::Kind;

// A clip of the given length filled with a constant. A length of 0 gives a clip with no samples,
// which the test for unplayable clips uses.
ClipPtr MakeClip(std::string name, float seconds, int rate = 1000) {
  auto clip = std::make_shared<AudioClip>();
  clip->name = std::move(name);
  clip->sampleRate = rate;
  clip->samples.assign(static_cast<std::size_t>(seconds * rate), 100);
  return clip;
}

class RecordingBackendTest : public ::testing::Test {
 protected:
  RecordingBackend backend;
  ClipPtr horn = MakeClip("horn", 0.6f);
  ClipPtr music = MakeClip("music_menu", 2.0f);
};

TEST_F(RecordingBackendTest, PlayStartsAVoiceAndLogsIt) {
  // Moves the clock off zero before playing, so the event's time of 1.5 shows that it was stamped
  // from the clock.
  backend.Update(1.5);
  const VoiceId v = backend.Play(horn, 0.8f, false);
  EXPECT_NE(v, 0u);
  EXPECT_TRUE(backend.IsPlaying(v));
  EXPECT_TRUE(backend.IsClipPlaying("horn"));
  EXPECT_FALSE(backend.IsClipPlaying("coin"));
  EXPECT_EQ(backend.PlayingCount(), 1);
  ASSERT_EQ(backend.events().size(), 1u);
  const auto& e = backend.events()[0];
  EXPECT_EQ(e.kind, Kind::Start);
  EXPECT_EQ(e.clip, "horn");
  EXPECT_FLOAT_EQ(e.volume, 0.8f);
  EXPECT_FALSE(e.loop);
  EXPECT_EQ(e.voice, v);
  EXPECT_DOUBLE_EQ(e.time, 1.5);
}

TEST_F(RecordingBackendTest, TwoPlaysOfOneClipAreTwoVoices) {
  const VoiceId a = backend.Play(horn, 1.0f, false);
  backend.Update(0.3);
  const VoiceId b = backend.Play(horn, 1.0f, false);
  EXPECT_NE(a, b);
  EXPECT_EQ(backend.PlayingCount(), 2);
  // Stops one voice by id while the other plays the same clip, so IsClipPlaying must stay true
  // until the last voice of that clip is gone.
  backend.Stop(a);
  EXPECT_FALSE(backend.IsPlaying(a));
  EXPECT_TRUE(backend.IsPlaying(b));
  EXPECT_TRUE(backend.IsClipPlaying("horn"));
  // Each ends on its own clock: b started 0.3 s later.
  backend.Update(0.5);  // 0.8 s: a would have ended by now, b not yet
  EXPECT_TRUE(backend.IsPlaying(b));
  // The clock reaches 0.95 s, past b's end at 0.3 + 0.6 = 0.9 s.
  backend.Update(0.15);
  EXPECT_FALSE(backend.IsPlaying(b));
  EXPECT_FALSE(backend.IsClipPlaying("horn"));
}

TEST_F(RecordingBackendTest, OneShotEndsAfterItsLength) {
  const VoiceId v = backend.Play(horn, 1.0f, false);
  for (int frame = 0; frame < 35; ++frame) backend.Update(1.0 / 60.0);  // 0.583 s
  EXPECT_TRUE(backend.IsPlaying(v));
  backend.Update(1.0 / 30.0);  // 0.617 s
  EXPECT_FALSE(backend.IsPlaying(v));
  EXPECT_EQ(backend.PlayingCount(), 0);
  ASSERT_EQ(backend.events().size(), 2u);
  EXPECT_EQ(backend.events()[1].kind, Kind::Ended);
  EXPECT_EQ(backend.events()[1].voice, v);
  // The end is stamped with the time of the update that noticed it, 35/60 + 2/60 = 37/60 s, not
  // with the exact 0.6 s at which the clip ran out.
  EXPECT_NEAR(backend.events()[1].time, 37.0 / 60.0, 1e-9);
}

TEST_F(RecordingBackendTest, LoopNeverEndsUntilStopped) {
  const VoiceId v = backend.Play(music, 0.5f, true);
  for (int i = 0; i < 100; ++i) backend.Update(1.0);
  EXPECT_TRUE(backend.IsPlaying(v));
  // The newest event is still the looped start: a hundred updates, fifty times the clip's length,
  // have logged nothing.
  EXPECT_TRUE(backend.events().back().loop);
  backend.Stop(v);
  EXPECT_FALSE(backend.IsPlaying(v));
  EXPECT_EQ(backend.events().back().kind, Kind::Stop);
  EXPECT_DOUBLE_EQ(backend.events().back().time, 100.0);
}

TEST_F(RecordingBackendTest, StopOfEndedOrUnknownVoiceIsNoOp) {
  const VoiceId v = backend.Play(horn, 1.0f, false);
  backend.Stop(v);
  // Taken after the first Stop, so the count already holds the one valid Stop event. The calls
  // that follow must add nothing, SetVolume on the stopped voice included.
  const std::size_t logged = backend.events().size();
  backend.Stop(v);
  backend.Stop(0);
  backend.Stop(12345);
  backend.SetVolume(v, 0.2f);
  EXPECT_EQ(backend.events().size(), logged);
  EXPECT_FALSE(backend.IsPlaying(0));
}

TEST_F(RecordingBackendTest, VolumeClampedOnlyChangesLogged) {
  const VoiceId v = backend.Play(music, 2.0f, true);
  // 2.0 is clamped to 1.0 on the way in.
  EXPECT_FLOAT_EQ(backend.VoiceVolume(v), 1.0f);
  backend.ClearEvents();
  backend.SetVolume(v, 0.25f);
  backend.SetVolume(v, 0.25f);  // a fade that holds still
  backend.SetVolume(v, -1.0f);
  // Three calls but two events: the repeated 0.25 is no change and is not logged, and -1.0 is
  // logged as the 0.0 it is clamped to.
  ASSERT_EQ(backend.events().size(), 2u);
  EXPECT_EQ(backend.events()[0].kind, Kind::Volume);
  EXPECT_FLOAT_EQ(backend.events()[0].volume, 0.25f);
  EXPECT_FLOAT_EQ(backend.events()[1].volume, 0.0f);
  EXPECT_FLOAT_EQ(backend.VoiceVolume(v), 0.0f);
  EXPECT_TRUE(backend.IsPlaying(v));  // silent is not stopped
  // An unknown voice reports -1, which cannot be mistaken for a real volume since those are
  // clamped to 0 to 1.
  EXPECT_FLOAT_EQ(backend.VoiceVolume(999), -1.0f);
}

TEST_F(RecordingBackendTest, NaNVolumeIsSilenceWithAWarning) {
  log::Clear();
  const VoiceId v = backend.Play(horn, std::nanf(""), false);
  // The voice still starts, so a bad volume costs the sound but not the bookkeeping of its caller.
  EXPECT_TRUE(backend.IsPlaying(v));
  EXPECT_FLOAT_EQ(backend.VoiceVolume(v), 0.0f);
  EXPECT_TRUE(log::Contains("volume of 'horn' is not a number"));
}

TEST_F(RecordingBackendTest, NothingToPlayGivesNoVoice) {
  log::Clear();
  EXPECT_EQ(backend.Play(nullptr, 1.0f, false), 0u);
  // Looping doesn't help a clip without samples: it gets id 0, the same "no voice" answer as a
  // null clip, and no event.
  EXPECT_EQ(backend.Play(MakeClip("empty", 0.0f), 1.0f, true), 0u);
  EXPECT_TRUE(backend.events().empty());
  EXPECT_EQ(backend.PlayingCount(), 0);
  EXPECT_TRUE(log::Contains("asked to play no clip"));
  EXPECT_TRUE(log::Contains("'empty' has no samples"));
}

TEST_F(RecordingBackendTest, BadTimeStepsAreIgnored) {
  const VoiceId v = backend.Play(horn, 1.0f, false);
  backend.Update(-5.0);
  backend.Update(std::nan(""));
  backend.Update(INFINITY);
  // A single NaN or infinity added to the clock would stay there for good and spoil each later end
  // time, so such steps must leave it at 0.
  EXPECT_DOUBLE_EQ(backend.Now(), 0.0);
  EXPECT_TRUE(backend.IsPlaying(v));
}

TEST_F(RecordingBackendTest, MasterMuteKeepsVoicesPlaying) {
  const VoiceId v = backend.Play(music, 1.0f, true);
  backend.SetMasterMute(true);
  EXPECT_TRUE(backend.MasterMuted());
  EXPECT_TRUE(backend.IsPlaying(v));
  backend.SetMasterMute(false);
  EXPECT_FALSE(backend.MasterMuted());
}

TEST_F(RecordingBackendTest, ClearEventsKeepsVoices) {
  const VoiceId v = backend.Play(music, 1.0f, true);
  backend.ClearEvents();
  EXPECT_TRUE(backend.events().empty());
  EXPECT_TRUE(backend.IsPlaying(v));
}

TEST_F(RecordingBackendTest, EventLogIsBounded) {
  const VoiceId v = backend.Play(music, 1.0f, true);
  // The start event plus kEventCapacity + 1 volume changes make two more than the log may hold.
  // Alternating 0.25 and 0.5 matters because a repeated volume is not logged.
  for (std::size_t i = 0; i <= RecordingBackend::kEventCapacity; ++i) {
    backend.SetVolume(v, (i % 2) ? 0.5f : 0.25f);
  }
  EXPECT_LE(backend.events().size(), RecordingBackend::kEventCapacity);
  EXPECT_EQ(backend.events().back().kind, Kind::Volume);  // the newest are kept
}

}  // namespace
}  // namespace eng::audio
