/*
 * Tests the synthesiser from the bottom up: note names to frequencies, text patterns to timed
 * notes, envelopes, single rendered tones, and the mix that becomes a 16-bit clip. RenderTone
 * turns a Tone into float samples; Mixdown places such tones on a timeline, either growing as
 * needed or wrapping in a loop of fixed length, and ToClip scales the result. The checks measure
 * the samples, by peak level and by counting zero crossings for pitch, rather than comparing with
 * stored audio, so they use tolerances. Sine supplies the plain tone that most tests then alter.
 */
#include "engine/audio/synth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/log.h"

namespace eng::audio {
namespace {

constexpr int kRate = 22050;

// Upward zero crossings per second: the pitch of a clean tone.
double CrossingsPerSecond(const std::vector<float>& s, std::size_t from, std::size_t to) {
  int crossings = 0;
  for (std::size_t i = from + 1; i < to; ++i) {
    // Counting just the upward crossings gives one per cycle. Taking zero as the upper side keeps
    // a sample of exactly 0 from being missed or counted twice.
    if (s[i - 1] < 0.0f && s[i] >= 0.0f) ++crossings;
  }
  // Scales the count to a full second: 320 crossings in 8820 samples, which is 0.4 s, give 800.
  return crossings * static_cast<double>(kRate) / static_cast<double>(to - from);
}

float PeakOf(const std::vector<float>& s) {
  float peak = 0.0f;
  for (float v : s) peak = std::max(peak, std::abs(v));
  return peak;
}

Tone Sine(float hz, float seconds) {
  Tone t;
  t.wave = Wave::Sine;
  t.hz = hz;
  t.seconds = seconds;
  // No attack, decay or release and a sustain of 1, so the tone is at full level throughout and
  // lasts exactly its held time.
  t.env = {0.0f, 0.0f, 1.0f, 0.0f};
  return t;
}

TEST(NoteHz, NamesToFrequencies) {
  struct Case {
    const char* name;
    float hz;
  } cases[] = {{"a4", 440.0f},   {"A4", 440.0f},    {"c4", 261.63f}, {"c#4", 277.18f},
               {"bb3", 233.08f}, {"b3", 246.94f},   {"f#5", 739.99f}, {"c0", 16.35f},
               {"", 0.0f},       {"c", 0.0f},       {"h4", 0.0f},    {"c#", 0.0f},
               {"c10", 0.0f},    {"x", 0.0f},       {"a4b", 0.0f}};
  // Sharps, flats and upper case are accepted. Text that isn't a complete note in a valid octave
  // gives 0 instead of a near match, as with "c10" or the trailing letter in "a4b".
  for (const Case& c : cases) {
    EXPECT_NEAR(NoteHz(c.name), c.hz, 0.01f) << c.name;
  }
  // Note 81 is twelve semitones above 69, the 440 Hz A, so its frequency doubles.
  EXPECT_NEAR(MidiHz(81.0f), 880.0f, 0.01f);
}

TEST(ParsePattern, StepsHoldsRestsChordsAndHits) {
  const Pattern p = ParsePattern("c4 - . e4+g4|x o", 0.5);
  ASSERT_EQ(p.notes.size(), 5u);
  EXPECT_DOUBLE_EQ(p.beats, 3.0);  // six steps; the bar line takes none
  EXPECT_NEAR(p.notes[0].hz, 261.63f, 0.01f);
  EXPECT_DOUBLE_EQ(p.notes[0].beat, 0.0);
  EXPECT_DOUBLE_EQ(p.notes[0].beats, 1.0);  // held one extra step
  EXPECT_DOUBLE_EQ(p.notes[1].beat, 1.5);   // after the rest
  EXPECT_DOUBLE_EQ(p.notes[2].beat, 1.5);   // same chord
  EXPECT_EQ(p.notes[3].hz, 0.0f);           // a hit plays the instrument's pitch
  EXPECT_EQ(p.notes[3].gain, 1.0f);
  EXPECT_EQ(p.notes[4].gain, 0.5f);
  // The sixth step starts at 5 * 0.5 = 2.5 beats. An "x" hit has full gain and an "o" hit half.
  EXPECT_DOUBLE_EQ(p.notes[4].beat, 2.5);
}

TEST(ParsePattern, HoldExtendsChordNotesNotAfterARest) {
  const Pattern p = ParsePattern("c4+e4 - . -", 1.0);
  ASSERT_EQ(p.notes.size(), 2u);
  // The first hold lengthens both notes of the chord. The last one follows a rest, so it lengthens
  // nothing but still takes its step, which is why the pattern is 4 beats long.
  EXPECT_DOUBLE_EQ(p.notes[0].beats, 2.0);
  EXPECT_DOUBLE_EQ(p.notes[1].beats, 2.0);
  EXPECT_DOUBLE_EQ(p.beats, 4.0);
}

TEST(ParsePattern, BadTokenIsLoggedAndKeepsItsStep) {
  log::Clear();
  const Pattern p = ParsePattern("c4 zz e4+q9 d4", 1.0);
  // One bad name drops its whole chord, so the valid e4 in "e4+q9" is lost too and just c4 and d4
  // remain.
  ASSERT_EQ(p.notes.size(), 2u);
  EXPECT_DOUBLE_EQ(p.notes[1].beat, 3.0);  // timing after the bad steps is kept
  EXPECT_TRUE(log::Contains("'zz' is not a note"));
  EXPECT_TRUE(log::Contains("'e4+q9' is not a note"));
}

TEST(ParsePattern, RepeatAndConcatShiftLaterCopies) {
  const Pattern one = ParsePattern("c4 d4", 1.0);
  const Pattern twice = Repeat(one, 2);
  ASSERT_EQ(twice.notes.size(), 4u);
  EXPECT_DOUBLE_EQ(twice.beats, 4.0);
  // The second copy is shifted by the pattern's length of 2 beats, so its c4 lands on beat 2.
  EXPECT_DOUBLE_EQ(twice.notes[2].beat, 2.0);
  const Pattern joined = Concat({one, ParsePattern("e4", 2.0)});
  ASSERT_EQ(joined.notes.size(), 3u);
  EXPECT_DOUBLE_EQ(joined.notes[2].beat, 2.0);
  // Beats add up across different step sizes: two steps of 1 and one step of 2 make 4.
  EXPECT_DOUBLE_EQ(joined.beats, 4.0);
  EXPECT_TRUE(Repeat(one, 0).notes.empty());
}

TEST(Envelope, RisesDecaysHoldsAndReleasesContinuously) {
  // Attack 0.1 s, decay 0.2 s, sustain level 0.5, release 0.4 s. With the note held for 1 s, the
  // level peaks at 0.1 s, settles at 0.3 s and reaches zero at 1.4 s.
  const Envelope e{0.1f, 0.2f, 0.5f, 0.4f};
  const float held = 1.0f;
  EXPECT_FLOAT_EQ(e.Level(0.0f, held), 0.0f);
  EXPECT_NEAR(e.Level(0.05f, held), 0.5f, 1e-5f);
  EXPECT_NEAR(e.Level(0.1f, held), 1.0f, 1e-5f);
  EXPECT_NEAR(e.Level(0.3f, held), 0.5f, 1e-5f);
  EXPECT_NEAR(e.Level(0.9f, held), 0.5f, 1e-5f);
  EXPECT_NEAR(e.Level(held + 1e-4f, held), 0.5f, 1e-3f);  // no step at release
  EXPECT_NEAR(e.Level(held + 0.4f, held), 0.0f, 1e-6f);
  EXPECT_FLOAT_EQ(e.Level(-1.0f, held), 0.0f);
  // Released during the attack: fades from where it got to, not from full.
  EXPECT_NEAR(e.Level(0.05f + 1e-4f, 0.05f), 0.5f, 1e-3f);
}

TEST(RenderTone, LengthIsHeldTimePlusRelease) {
  Tone t = Sine(440.0f, 0.5f);
  t.env.release = 0.25f;
  std::vector<float> out;
  RenderTone(t, kRate, out);
  // 0.5 s held plus 0.25 s of release is 16537.5 samples, which rounds to 16538.
  EXPECT_EQ(out.size(), static_cast<std::size_t>(std::lround(0.75 * kRate)));
  EXPECT_NEAR(out.back(), 0.0f, 1e-3f);
}

TEST(RenderTone, OscillatorsPlayTheirPitch) {
  for (Wave wave : {Wave::Sine, Wave::Square, Wave::Saw, Wave::Triangle}) {
    Tone t = Sine(440.0f, 1.0f);
    t.wave = wave;
    std::vector<float> out;
    RenderTone(t, kRate, out);
    EXPECT_NEAR(CrossingsPerSecond(out, 0, out.size()), 440.0, 3.0) << static_cast<int>(wave);
    EXPECT_LE(PeakOf(out), 1.2f);  // band-limited edges overshoot only a little
    EXPECT_GE(PeakOf(out), 0.9f);
  }
}

TEST(RenderTone, PitchSlideReachesItsTargetAndStays) {
  Tone t = Sine(200.0f, 1.0f);
  t.endHz = 800.0f;
  t.slideSeconds = 0.5f;
  std::vector<float> out;
  RenderTone(t, kRate, out);
  // Covers the first 0.05 s, where one crossing is worth about 20 Hz and the slide has already
  // begun, hence the wide tolerance.
  EXPECT_NEAR(CrossingsPerSecond(out, 0, kRate / 20), 200.0, 40.0);
  // Starts at 0.6 s, after the 0.5 s slide is over. One crossing is worth 2.5 Hz here.
  EXPECT_NEAR(CrossingsPerSecond(out, kRate * 3 / 5, kRate), 800.0, 10.0);
}

TEST(RenderTone, LowPassTakesTheTopOff) {
  Tone bright = Sine(4000.0f, 0.5f);
  bright.wave = Wave::Square;
  Tone dull = bright;
  // The square's lowest partial, 4000 Hz, is already ten times the cutoff, so the filter must
  // weaken the whole tone and not just its edges.
  dull.lowpassHz = 400.0f;
  std::vector<float> a, b;
  RenderTone(bright, kRate, a);
  RenderTone(dull, kRate, b);
  EXPECT_LT(PeakOf(b), 0.1f * PeakOf(a));
}

TEST(RenderTone, NoiseFollowsItsSeedOnly) {
  Tone t = Sine(static_cast<float>(kRate), 0.1f);
  t.wave = Wave::Noise;
  t.seed = 7;
  std::vector<float> a, b, c;
  RenderTone(t, kRate, a);
  RenderTone(t, kRate, b);
  t.seed = 8;
  RenderTone(t, kRate, c);
  EXPECT_EQ(a, b);
  EXPECT_NE(a, c);
  EXPECT_GT(PeakOf(a), 0.5f);
}

TEST(RenderTone, BadToneIsSkippedWithAWarning) {
  log::Clear();
  Tone t = Sine(440.0f, -1.0f);
  // Starts with old samples in it, so an empty result proves that a skipped tone also clears the
  // output.
  std::vector<float> out(10, 1.0f);
  RenderTone(t, kRate, out);
  EXPECT_TRUE(out.empty());
  t = Sine(440.0f, std::nanf(""));
  RenderTone(t, kRate, out);
  EXPECT_TRUE(out.empty());
  RenderTone(Sine(440.0f, 0.1f), 0, out);
  EXPECT_TRUE(out.empty());
  EXPECT_TRUE(log::Contains("synth: tone skipped"));
}

TEST(Mixdown, OneShotGrowsToFitItsLastTone) {
  Mixdown mix(kRate);
  mix.Add(0.5, Sine(440.0f, 0.25f));
  EXPECT_NEAR(mix.seconds(), 0.75, 1e-3);
  // Sample 100 lies well before the tone's start at sample 11025, so the gap must be filled with
  // silence.
  EXPECT_FLOAT_EQ(mix.samples()[100], 0.0f);
}

TEST(Mixdown, LoopWrapsWhatRunsPastItsEnd) {
  Mixdown mix = Mixdown::Loop(kRate, 1.0);
  mix.Add(0.9, Sine(440.0f, 0.2f));
  EXPECT_EQ(mix.samples().size(), static_cast<std::size_t>(kRate));
  // The tail lands at the start of the loop...
  const std::vector<float> head(mix.samples().begin(), mix.samples().begin() + kRate / 10);
  // The tone runs from 0.9 to 1.1 s, so its last 0.1 s belongs in the first 2205 samples.
  EXPECT_GT(PeakOf(head), 0.9f);
  // ...and a negative time counts back from the end.
  Mixdown back = Mixdown::Loop(kRate, 1.0);
  back.Add(-0.1, Sine(440.0f, 0.05f));
  const std::vector<float> tail(back.samples().end() - kRate / 10, back.samples().end());
  // -0.1 in a 1 s loop means 0.9 s, and the tone ends at 0.95 s, inside the last tenth.
  EXPECT_GT(PeakOf(tail), 0.9f);
}

TEST(Mixdown, RepeatedToneIsTheSameAtAnyGain) {
  // Tones are rendered once per recipe and mixed in at their gain.
  Mixdown mix(kRate);
  Tone t = Sine(300.0f, 0.1f);
  t.gain = 1.0f;
  mix.Add(0.0, t);
  t.gain = 0.25f;
  mix.Add(1.0, t);
  const auto& s = mix.samples();
  for (std::size_t i = 0; i < static_cast<std::size_t>(0.1 * kRate); ++i) {
    // The second tone starts at 1.0 s, which is sample kRate, so equal offsets compare the same
    // point of both copies. A rendering kept with its first gain baked in would fail here.
    ASSERT_FLOAT_EQ(s[kRate + i], 0.25f * s[i]) << i;
  }
}

TEST(Mixdown, EchoAddsFadingCopies) {
  Mixdown mix(kRate);
  mix.Add(0.0, Sine(440.0f, 0.05f));
  mix.Echo(0.2, 0.5f, 2);
  // Two echoes 0.2 s apart stretch the 0.05 s mix to 0.45 s. Each is half as loud as the one
  // before: 0.5 at 0.2 s, 0.25 at 0.4 s.
  EXPECT_NEAR(mix.seconds(), 0.45, 1e-3);
  const auto& s = mix.samples();
  const auto peakIn = [&s](double from, double to) {
    return PeakOf(std::vector<float>(s.begin() + static_cast<long>(from * kRate),
                                     s.begin() + static_cast<long>(to * kRate)));
  };
  EXPECT_NEAR(peakIn(0.2, 0.25), 0.5f, 0.01f);
  EXPECT_NEAR(peakIn(0.4, 0.45), 0.25f, 0.01f);
}

TEST(Mixdown, ToClipNormalisesAndNeverPassesNinetyPercent) {
  Mixdown mix(kRate);
  Tone t = Sine(440.0f, 0.2f);
  t.gain = 3.0f;
  mix.Add(0.0, t);
  const auto peakOf = [](const ClipPtr& clip) {
    int peak = 0;
    for (int16_t s : clip->samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
    return peak / 32767.0f;
  };
  EXPECT_NEAR(peakOf(mix.ToClip("a", 0.5f)), 0.5f, 1e-3f);
  EXPECT_NEAR(peakOf(mix.ToClip("b", 2.0f)), 0.9f, 1e-3f);
  // Aiming at a loudness: a sine's RMS is its peak / sqrt(2).
  EXPECT_NEAR(peakOf(mix.ToClip("c", 0.9f, 0.2f)), 0.2f * std::sqrt(2.0f), 0.01f);
  // An RMS of 0.6 would need a peak of about 0.85, above the 0.5 allowed, so the quieter result is
  // used.
  EXPECT_NEAR(peakOf(mix.ToClip("d", 0.5f, 0.6f)), 0.5f, 1e-3f);  // the peak still wins
  const ClipPtr clip = mix.ToClip("e", 0.5f);
  EXPECT_EQ(clip->name, "e");
  EXPECT_EQ(clip->sampleRate, kRate);
  EXPECT_EQ(clip->channels, 1);
  EXPECT_NEAR(clip->lengthSeconds(), 0.2f, 1e-3f);
}

TEST(Mixdown, SilentMixBecomesASilentClipWithAWarning) {
  log::Clear();
  Mixdown mix = Mixdown::Loop(kRate, 0.5);
  const ClipPtr clip = mix.ToClip("quiet", 0.5f);
  // Silence has no peak to scale by, yet the clip must keep its full length of 11025 samples.
  EXPECT_EQ(clip->samples.size(), static_cast<std::size_t>(kRate / 2));
  EXPECT_TRUE(std::all_of(clip->samples.begin(), clip->samples.end(), [](int16_t s) { return s == 0; }));
  EXPECT_TRUE(log::Contains("'quiet' came out silent"));
}

TEST(Mixdown, LoopLowPassHasNoSeam) {
  // A loud square is cut into a quiet state by the filter; a filter started
  // cold at the loop start would leave a jump where the loop joins.
  Mixdown mix = Mixdown::Loop(kRate, 0.5);
  Tone t = Sine(100.0f, 0.5f);
  t.wave = Wave::Square;
  mix.Add(0.0, t);
  mix.LowPass(200.0f);
  const auto& s = mix.samples();
  float largest = 0.0f;
  for (std::size_t i = 1; i < s.size(); ++i) largest = std::max(largest, std::abs(s[i] - s[i - 1]));
  // The 0.5 s loop holds exactly 50 cycles of 100 Hz, so the input itself joins up. The step
  // across the seam may then be no larger than the largest step inside the loop.
  EXPECT_LE(std::abs(s.front() - s.back()), largest);
}

TEST(AudioClip, LengthFromSamplesRateAndChannels) {
  AudioClip clip;
  clip.sampleRate = 1000;
  clip.samples.resize(500);
  EXPECT_FLOAT_EQ(clip.lengthSeconds(), 0.5f);
  clip.channels = 2;
  // With two channels the 500 samples are 250 frames, so the clip lasts half as long.
  EXPECT_FLOAT_EQ(clip.lengthSeconds(), 0.25f);
  clip.sampleRate = 0;
  // A rate of 0 gives length 0 rather than a division by zero.
  EXPECT_FLOAT_EQ(clip.lengthSeconds(), 0.0f);
}

}  // namespace
}  // namespace eng::audio
