/*
 * Checks the finished set of game sounds: that the expected names exist, and that loudness,
 * length, loop joins and repeatability stay within limits. The fixture builds the clips once for
 * its suite and counts the warnings logged during that build; its tests then read the shared map
 * without changing it. SeamOf and Seamless work as a pair, the first measuring the step across a
 * loop point and the second judging it against the clip's usual steps. The plain tests at the end
 * need no fixture, as they build their own clips at two other rates or just look names up.
 */
#include "engine/audio/game_clips.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/audio/synth.h"
#include "engine/core/log.h"

namespace eng::audio {
namespace {

// Building takes tens of milliseconds, so the suite builds once.
class GameClips : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The log is emptied first and counted straight after the build, so lines from elsewhere don't
    // end up in warnings_. Anything that isn't Info counts, errors included.
    log::Clear();
    clips_ = new ClipMap(BuildGameClips());
    warnings_ = static_cast<int>(std::count_if(log::Lines().begin(), log::Lines().end(), [](const LogLine& l) {
      return l.level != LogLevel::Info;
    }));
  }
  static void TearDownTestSuite() {
    delete clips_;
    clips_ = nullptr;
  }
  static const ClipMap& clips() { return *clips_; }

  static ClipMap* clips_;
  static int warnings_;
};
ClipMap* GameClips::clips_ = nullptr;
int GameClips::warnings_ = 0;

// Works in int because the magnitude of -32768 does not fit in an int16_t.
int PeakOf(const AudioClip& clip) {
  int peak = 0;
  for (int16_t s : clip.samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
  return peak;
}

// How far the loop point jumps compared with a typical (median) step between
// neighbouring samples of the same clip.
struct Seam {
  int jump;
  int typical;
};
// Needs at least two samples, or there is no step to pick. nth_element puts just the middle step
// in its sorted place, which is enough for a median. For samples 0, 4, 8, 2 the steps are 4, 4, 6,
// so typical is 4 and jump is |0 - 2| = 2.
Seam SeamOf(const std::vector<int16_t>& s) {
  std::vector<int> steps;
  for (std::size_t i = 1; i < s.size(); ++i) steps.push_back(std::abs(s[i] - s[i - 1]));
  std::nth_element(steps.begin(), steps.begin() + static_cast<long>(steps.size() / 2), steps.end());
  return Seam{std::abs(s.front() - s.back()), steps[steps.size() / 2]};
}
// Allows one and a half typical steps in whole numbers: a typical step of 5 allows a jump of 15 /
// 2 = 7. The floor of 2 keeps very smooth clips, whose typical step is 0 or 1, from failing on
// rounding.
bool Seamless(const Seam& seam) { return seam.jump <= std::max(2, seam.typical * 3 / 2); }

TEST_F(GameClips, BuildsEveryClipWithoutAWarning) {
  const char* names[] = {"horn",  "coin",   "click",   "typing", "win",    "fail",   "engine",
                         "cow",   "sheep",  "chicken", "dog",    "whoosh", "pop",    "attach",
                         "parking", "ring", "claim",   "color_change", "music_menu",
                         "music_forest", "music_openworld", "music_desert"};
  for (const char* name : names) EXPECT_TRUE(clips().count(name)) << name;
  // Together with the name checks above, equal sizes prove there are no extra clips. A new clip
  // therefore has to be added to the list as well.
  EXPECT_EQ(clips().size(), std::size(names));
  EXPECT_EQ(warnings_, 0);
  for (const auto& [name, clip] : clips()) EXPECT_EQ(clip->name, name);
}

TEST_F(GameClips, EveryClipIsAudibleMonoAndNeverClips) {
  for (const auto& [name, clip] : clips()) {
    SCOPED_TRACE(name);
    EXPECT_EQ(clip->sampleRate, kGameClipRate);
    EXPECT_EQ(clip->channels, 1);
    // Must be an ASSERT: the mean below divides by the sample count.
    ASSERT_FALSE(clip->samples.empty());
    // The ceiling is 29490 of 32767, which leaves headroom when several sounds are mixed.
    EXPECT_LE(PeakOf(*clip), static_cast<int>(0.9 * 32767));
    double energy = 0.0;
    for (int16_t s : clip->samples) energy += static_cast<double>(s) * s;
    // Dividing by 32767 puts the RMS on a 0 to 1 scale, so the floor of 0.03 is 3 percent of full
    // scale. A clip with one loud spike and little else would pass a peak check but not this one.
    const double rms = std::sqrt(energy / static_cast<double>(clip->samples.size())) / 32767.0;
    EXPECT_GE(rms, 0.03);
  }
}

TEST_F(GameClips, LengthsSuitTheirUse) {
  struct Range {
    const char* name;
    float min, max;
  } ranges[] = {{"horn", 0.5f, 0.7f},        {"coin", 0.2f, 0.6f},      {"click", 0.01f, 0.08f},
                {"typing", 0.01f, 0.08f},    {"win", 1.7f, 2.3f},       {"fail", 1.3f, 1.7f},
                {"engine", 0.5f, 3.0f},      {"cow", 0.8f, 2.0f},       {"sheep", 0.5f, 1.5f},
                {"chicken", 0.4f, 1.5f},     {"dog", 0.3f, 1.2f},       {"whoosh", 0.2f, 0.6f},
                {"pop", 0.05f, 0.3f},        {"attach", 0.1f, 0.6f},    {"parking", 0.5f, 1.8f},
                {"ring", 0.3f, 1.0f},        {"claim", 0.3f, 1.2f},     {"color_change", 0.2f, 0.8f},
                {"music_menu", 8.0f, 20.0f}, {"music_forest", 8.0f, 20.0f},
                {"music_openworld", 8.0f, 20.0f}, {"music_desert", 8.0f, 20.0f}};
  for (const Range& r : ranges) {
    const ClipPtr clip = FindClip(clips(), r.name);
    ASSERT_TRUE(clip) << r.name;
    EXPECT_GE(clip->lengthSeconds(), r.min) << r.name;
    EXPECT_LE(clip->lengthSeconds(), r.max) << r.name;
  }
}

TEST_F(GameClips, OneShotsStartAndEndQuietly) {
  // A sound that starts or stops away from zero clicks as it does.
  for (const auto& [name, clip] : clips()) {
    if (IsLoopingClip(name)) continue;
    SCOPED_TRACE(name);
    // 600 is just under 2 percent of full scale. Looping clips are skipped above because their
    // ends are judged against each other, not against zero.
    EXPECT_LE(std::abs(clip->samples.front()), 600);
    EXPECT_LE(std::abs(clip->samples.back()), 600);
  }
}

TEST_F(GameClips, LoopsJoinWithoutAClick) {
  int loops = 0;
  for (const auto& [name, clip] : clips()) {
    if (!IsLoopingClip(name)) continue;
    ++loops;
    const Seam seam = SeamOf(clip->samples);
    EXPECT_TRUE(Seamless(seam)) << name << ": jump " << seam.jump << " at the seam, typical step "
                                << seam.typical;
  }
  // The engine and four music tracks. Without this count the test would pass with nothing checked
  // if IsLoopingClip stopped matching.
  EXPECT_EQ(loops, 5);
}

TEST_F(GameClips, SeamCheckCatchesALoopOfTheWrongLength) {
  // The same engine loop cut short by a few milliseconds must fail the check.
  std::vector<int16_t> cut = FindClip(clips(), "engine")->samples;
  // Shortens a copy, so the clip shared by the suite stays whole. The ends no longer meet at the
  // same point of the wave, which proves that Seamless can fail.
  cut.resize(cut.size() - 100);
  EXPECT_FALSE(Seamless(SeamOf(cut)));
}

TEST_F(GameClips, MusicTracksAreDistinct) {
  const char* music[] = {"music_menu", "music_forest", "music_openworld", "music_desert"};
  for (std::size_t a = 0; a < 4; ++a) {
    for (std::size_t b = a + 1; b < 4; ++b) {
      // The fixture's clips share one sample rate, so different sample counts mean different
      // lengths. Starting b at a + 1 compares each of the six pairs once.
      EXPECT_NE(FindClip(clips(), music[a])->samples.size(), FindClip(clips(), music[b])->samples.size())
          << music[a] << " and " << music[b] << " share a tempo";
    }
  }
}

TEST_F(GameClips, SameRecipesGiveTheSameSamples) {
  const ClipMap again = BuildGameClips();
  ASSERT_EQ(again.size(), clips().size());
  for (const auto& [name, clip] : clips()) {
    const ClipPtr other = FindClip(again, name);
    ASSERT_TRUE(other) << name;
    // Comparing inside EXPECT_TRUE makes a failure name the clip instead of printing sample
    // values.
    EXPECT_TRUE(other->samples == clip->samples) << name << " differs between two builds";
  }
}

TEST(GameClipsRate, OtherRatesGiveTheSameLengths) {
  const ClipMap fast = BuildSoundEffects(44100);
  const ClipMap slow = BuildSoundEffects(22050);
  for (const auto& [name, clip] : fast) {
    SCOPED_TRACE(name);
    EXPECT_EQ(clip->sampleRate, 44100);
    // Lengths are rounded to whole samples, and one sample at 22050 Hz is about 0.05 ms, so 1 ms
    // leaves ample room for rounding.
    EXPECT_NEAR(clip->lengthSeconds(), FindClip(slow, name)->lengthSeconds(), 1e-3f);
    EXPECT_LE(PeakOf(*clip), static_cast<int>(0.9 * 32767));
  }
  // The engine stays a whole number of its own cycles, so it still loops.
  EXPECT_TRUE(Seamless(SeamOf(FindClip(fast, "engine")->samples)));
}

TEST(GameClipsLookup, MissingClipIsNullWithAWarning) {
  log::Clear();
  const ClipMap none;
  EXPECT_EQ(FindClip(none, "moo"), nullptr);
  EXPECT_TRUE(log::Contains("no clip called 'moo'"));
}

TEST(GameClipsLookup, LoopingClipsAreTheEngineAndMusic) {
  EXPECT_TRUE(IsLoopingClip("engine"));
  EXPECT_TRUE(IsLoopingClip("music_desert"));
  EXPECT_FALSE(IsLoopingClip("horn"));
  // The bare word is not a track name, so a match on "music" alone would be too loose.
  EXPECT_FALSE(IsLoopingClip("music"));
}

}  // namespace
}  // namespace eng::audio
