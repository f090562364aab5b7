// Recipes of the four music loops. Each is eight bars of 4/4 in its own key,
// tempo and band, written as step patterns of eighth notes; notes that ring
// past the last bar wrap round to the first, so every loop is seamless.
#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/game_clips.h"
#include "engine/audio/synth.h"

namespace eng::audio {
namespace {

constexpr int kBars = 8;
// In beats, so eight of these steps fill a 4/4 bar and 64 fill a song.
constexpr double kEighth = 0.5;
// Music sits under the sound effects, and the four tracks at one loudness.
constexpr float kMusicPeak = 0.85f;
constexpr float kMusicRms = 0.09f;

// One track in the making: Part lays patterns into a loop of fixed length, and Finish turns the
// mix into a clip. The length follows from the tempo: 32 beats at 128 bpm are 32 * 60 / 128 = 15
// seconds.
class Song {
 public:
  Song(int rate, double bpm)
      : bpm_(bpm), beats_(kBars * 4.0), mix_(Mixdown::Loop(rate, beats_ * 60.0 / bpm)) {}

  Mixdown& mix() { return mix_; }
  double bpm() const { return bpm_; }

  // Plays `steps` on `instrument`, repeated to fill the song; `pitch`
  // multiplies every note (2 = an octave up, for overtone layers).
  void Part(std::string_view steps, double stepBeats, const Tone& instrument, float gate = 0.9f,
            float pitch = 1.0f) {
    Part(mix_, steps, stepBeats, instrument, gate, pitch);
  }
  // Writes to the given mix instead of the song's own, so a part can be treated separately before
  // it is added; the song supplies only tempo and length.
  void Part(Mixdown& into, std::string_view steps, double stepBeats, const Tone& instrument,
            float gate = 0.9f, float pitch = 1.0f) const {
    Pattern pattern = ParsePattern(steps, stepBeats);
    // An empty pattern has no length to divide by below.
    if (pattern.beats <= 0.0) return;
    for (Note& n : pattern.notes) n.hz *= pitch;
    // A one-bar pattern of 4 beats is repeated 8 times, a full 32-beat one once. Rounding means a
    // pattern that does not divide 32 evenly will not end with the loop, so keep lengths at whole
    // fractions of the song.
    const int times = std::max(1, static_cast<int>(std::lround(beats_ / pattern.beats)));
    into.AddNotes(Repeat(pattern, times), bpm_, instrument, gate);
  }

  ClipPtr Finish(std::string name) const { return mix_.ToClip(std::move(name), kMusicPeak, kMusicRms); }

 private:
  double bpm_;
  // Must stay declared before mix_, whose initialiser reads it; members are initialised in
  // declaration order.
  double beats_;
  Mixdown mix_;
};

// Off-beat chord stabs, one chord per bar: ". C . C . C . C".
std::string Stabs(const std::vector<std::string>& chords) {
  std::string out;
  for (const std::string& chord : chords) {
    // Four pairs of rest and chord make eight steps, one bar at kEighth, so a song needs eight
    // chords.
    for (int i = 0; i < 4; ++i) out += ". " + chord + " ";
    out += "| ";
  }
  return out;
}

const Tone kKick{.wave = Wave::Sine, .hz = 150.0f, .endHz = 50.0f, .slideSeconds = 0.08f,
                 .seconds = 0.05f, .gain = 0.9f, .env = {0.001f, 0.12f, 0.0f, 0.08f}};
const Tone kShaker{.wave = Wave::Noise, .hz = kWhiteNoise, .seconds = 0.02f, .gain = 0.22f,
                   .env = {0.002f, 0.04f, 0.0f, 0.03f}, .highpassHz = 6000.0f, .seed = 5};

// The melody is written out for all eight bars, while the drums are one bar repeated. Bass and pad
// use longer steps, so their strings hold fewer symbols for the same 32 beats.
ClipPtr MenuTheme(int rate) {
  // C major, a bright marimba over a soft pad.
  Song song(rate, 112.0);
  const Tone marimba{.wave = Wave::Sine, .hz = 440.0f, .seconds = 0.2f, .gain = 0.5f,
                     .env = {0.002f, 0.35f, 0.0f, 0.12f}};
  // Copied from the marimba, then made quieter and shorter, so it colours the start of each note.
  Tone overtone = marimba;
  overtone.gain = 0.1f;
  overtone.env = {0.001f, 0.08f, 0.0f, 0.04f};
  const char* lead =
      "e5 g5 c6 g5 e5 - g5 - | a5 - g5 e5 c5 - e5 - | f5 a5 c6 a5 f5 - a5 g5 | g5 - b5 - d6 - b5 - |"
      "e5 g5 c6 g5 e5 - c6 d6 | e6 - c6 a5 e5 - a5 - | f5 a5 c6 a5 b5 g5 d5 f5 | e5 - d5 - c5 - . .";
  song.Part(lead, kEighth, marimba);
  // The same melody at four times the frequency, two octaves up: a5 at 880 Hz gets a layer at 3520
  // Hz.
  song.Part(lead, kEighth, overtone, 0.9f, 4.0f);

  const Tone bass{.wave = Wave::Triangle, .hz = 110.0f, .seconds = 0.3f, .gain = 0.7f,
                  .env = {0.005f, 0.2f, 0.5f, 0.08f}};
  song.Part("c3 g3 c3 g3 | a2 e3 a2 e3 | f2 c3 f2 c3 | g2 d3 g2 b2 |"
            "c3 g3 c3 g3 | a2 e3 a2 e3 | f2 c3 g2 d3 | c3 g2 c3 -",
            1.0, bass, 0.8f);

  const Tone pad{.wave = Wave::Saw, .hz = 220.0f, .seconds = 1.0f, .gain = 0.11f,
                 .env = {0.3f, 0.3f, 0.7f, 0.4f}, .lowpassHz = 1100.0f};
  // Sixteen steps of two beats. Most chords are held for a second step to fill a bar; the seventh
  // bar changes from F to G halfway, in step with the bass.
  song.Part("c4+e4+g4 - a3+c4+e4 - f3+a3+c4 - g3+b3+d4 - c4+e4+g4 - a3+c4+e4 - "
            "f3+a3+c4 g3+b3+d4 c4+e4+g4 -",
            2.0, pad, 0.85f);

  song.Part("x . . . x . . .", kEighth, kKick);
  song.Part(". o . x . o . x", kEighth, kShaker);
  return song.Finish("music_menu");
}

ClipPtr ForestTheme(int rate) {
  // G major, a breathy flute with its own echo over plucked strings.
  Song song(rate, 104.0);
  // Given the song's own length, so the flute's loop lines up with the main mix from start to end
  // when it is added at 0.
  Mixdown flutePart = Mixdown::Loop(rate, song.mix().seconds());
  const Tone flute{.wave = Wave::Triangle, .hz = 440.0f, .seconds = 0.3f, .gain = 0.45f,
                   .env = {0.06f, 0.1f, 0.8f, 0.12f}, .vibratoHz = 5.0f,
                   .vibratoSemitones = 0.12f, .lowpassHz = 2500.0f};
  song.Part(flutePart,
            "b4 - d5 - g5 - - f#5 | e5 - - - b4 - - - | c5 - e5 - g5 - e5 - | f#5 - - - a5 - - - |"
            "b5 - a5 - g5 - d5 - | e5 - g5 - b5 - - - | c6 - b5 a5 a5 - f#5 - | g5 - - - - - . .",
            kEighth, flute, 0.92f);
  // Three quarters of a beat, about 0.43 s at 104 bpm. The echo goes on before the flute joins the
  // main mix, so the other instruments stay dry.
  flutePart.Echo(60.0 / song.bpm() * 0.75, 0.3f, 2);
  song.mix().AddMix(0.0, flutePart);

  const Tone pizz{.wave = Wave::Triangle, .hz = 220.0f, .seconds = 0.1f, .gain = 0.3f,
                  .env = {0.002f, 0.15f, 0.0f, 0.05f}, .lowpassHz = 1800.0f};
  // Broken chords, one per bar except the seventh, which splits into C and D; the bass below moves
  // from c2 to d2 in the same bar.
  song.Part("g3 b3 d4 b3 g3 b3 d4 b3 | e3 g3 b3 g3 e3 g3 b3 g3 | c3 e3 g3 e3 c3 e3 g3 e3 |"
            "d3 f#3 a3 f#3 d3 f#3 a3 f#3 | g3 b3 d4 b3 g3 b3 d4 b3 | e3 g3 b3 g3 e3 g3 b3 g3 |"
            "c3 e3 g3 e3 d3 f#3 a3 f#3 | g3 b3 d4 b3 g3 d4 g4 .",
            kEighth, pizz);

  const Tone bass{.wave = Wave::Sine, .hz = 100.0f, .seconds = 1.0f, .gain = 0.7f,
                  .env = {0.01f, 0.3f, 0.6f, 0.1f}};
  song.Part("g2 d2 | e2 b1 | c2 g2 | d2 a1 | g2 d2 | e2 b1 | c2 d2 | g2 g1", 2.0, bass, 0.85f);

  const Tone woodblock{.wave = Wave::Sine, .hz = 900.0f, .endHz = 800.0f, .seconds = 0.01f,
                       .gain = 0.3f, .env = {0.001f, 0.04f, 0.0f, 0.02f}};
  song.Part("x . . o x . o .", kEighth, woodblock);
  song.Part(". . o . . . o .", kEighth, kShaker);
  return song.Finish("music_forest");
}

// Lead, bass and stabs are separate strings that share one chord plan, so a changed chord has to
// be changed in each of them.
ClipPtr OpenWorldTheme(int rate) {
  // F major, a fast chiptune band: pulse lead, bouncing bass, stabs and drums.
  Song song(rate, 128.0);
  const Tone lead{.wave = Wave::Square, .hz = 440.0f, .seconds = 0.2f, .gain = 0.3f, .duty = 0.25f,
                  .env = {0.005f, 0.1f, 0.6f, 0.05f}, .vibratoHz = 6.0f,
                  .vibratoSemitones = 0.1f, .lowpassHz = 4000.0f};
  song.Part("f5 . a5 c6 . a5 c6 - | d6 . c6 bb5 . a5 g5 - | e5 . g5 c6 . bb5 a5 g5 | a5 - - . f5 - . . |"
            "d5 . f5 a5 . f5 a5 - | bb5 . a5 g5 . f5 d5 - | c5 . e5 g5 . c6 e6 - | g5 - e5 - c5 - . .",
            kEighth, lead, 0.85f);

  const Tone bass{.wave = Wave::Saw, .hz = 110.0f, .seconds = 0.15f, .gain = 0.5f,
                  .env = {0.003f, 0.15f, 0.5f, 0.05f}, .lowpassHz = 500.0f, .lowpassEnvHz = 900.0f,
                  .filterEnv = {0.002f, 0.1f, 0.0f, 0.05f}};
  // Mostly root notes jumping an octave. The last two steps of bar 4 lead down to the D of bar 5,
  // and bar 8 climbs through E and G before the loop returns to F.
  song.Part("f2 f3 f2 f3 f2 f3 f2 f3 | bb1 bb2 bb1 bb2 bb1 bb2 bb1 bb2 | c2 c3 c2 c3 c2 c3 c2 c3 |"
            "f2 f3 f2 f3 f2 f3 e2 e3 | d2 d3 d2 d3 d2 d3 d2 d3 | bb1 bb2 bb1 bb2 bb1 bb2 bb1 bb2 |"
            "c2 c3 c2 c3 c2 c3 c2 c3 | c2 c3 c2 c3 e2 e3 g2 e3",
            kEighth, bass, 0.7f);

  const Tone stab{.wave = Wave::Square, .hz = 440.0f, .seconds = 0.08f, .gain = 0.08f,
                  .env = {0.003f, 0.08f, 0.3f, 0.04f}, .lowpassHz = 2500.0f};
  // One chord per bar over the bass's roots: F, Bb, C, F, D, Bb, C, C.
  song.Part(Stabs({"f4+a4+c5", "f4+bb4+d5", "e4+g4+c5", "f4+a4+c5", "d4+f4+a4", "d4+f4+bb4",
                   "e4+g4+c5", "e4+g4+bb4"}),
            kEighth, stab, 0.6f);

  const Tone snare{.wave = Wave::Noise, .hz = kWhiteNoise, .seconds = 0.04f, .gain = 0.4f,
                   .env = {0.001f, 0.1f, 0.0f, 0.06f}, .lowpassHz = 6000.0f, .highpassHz = 800.0f,
                   .seed = 9};
  // Second layer of the snare: a short falling tone under the noise. Both play the same pattern,
  // on beats 2 and 4, and need to stay in step to sound as one drum.
  const Tone snareBody{.wave = Wave::Sine, .hz = 220.0f, .endHz = 160.0f, .seconds = 0.03f,
                       .gain = 0.3f, .env = {0.001f, 0.06f, 0.0f, 0.04f}};
  song.Part("x . . . x . . .", kEighth, kKick);
  song.Part(". . x . . . x .", kEighth, snare);
  song.Part(". . x . . . x .", kEighth, snareBody);
  song.Part("x o x o x o x o", kEighth, kShaker, 0.5f);
  return song.Finish("music_openworld");
}

ClipPtr DesertTheme(int rate) {
  // D Phrygian dominant, a plucked oud over a drone and a maqsum drum beat.
  Song song(rate, 108.0);
  const Tone oud{.wave = Wave::Saw, .hz = 440.0f, .seconds = 0.2f, .gain = 0.4f,
                 .env = {0.002f, 0.5f, 0.0f, 0.1f}, .lowpassHz = 600.0f, .lowpassEnvHz = 2500.0f,
                 .filterEnv = {0.001f, 0.12f, 0.0f, 0.05f}};
  // Uses only D, Eb, F#, G, A, Bb and C; a note outside these would leave the mode.
  song.Part("d5 eb5 f#5 g5 a5 - g5 f#5 | g5 f#5 eb5 - d5 - . . | a5 bb5 a5 g5 f#5 g5 a5 - |"
            "c6 bb5 a5 g5 a5 - . . | d6 - c6 bb5 a5 - g5 f#5 | g5 a5 bb5 a5 g5 f#5 eb5 - |"
            "f#5 g5 a5 g5 f#5 eb5 f#5 - | d5 - - - a4 - d5 .",
            kEighth, oud);

  // The oud's waveform and envelope again, but quieter and with a lower filter, for the
  // accompaniment two octaves or so below.
  Tone lute = oud;
  lute.gain = 0.35f;
  lute.lowpassHz = 400.0f;
  lute.lowpassEnvHz = 1200.0f;
  song.Part("d3 a2 d3 a2 | g2 d3 g2 d3 | d3 a2 d3 a2 | c3 g2 c3 g2 |"
            "d3 a2 d3 a2 | g2 d3 g2 d3 | eb3 bb2 d3 a2 | d3 a2 d3 -",
            1.0, lute);

  const Tone drone{.wave = Wave::Saw, .hz = 73.4f, .seconds = 2.0f, .gain = 0.09f,
                   .env = {0.4f, 0.2f, 0.8f, 0.5f}, .lowpassHz = 450.0f};
  // One step of a whole bar, repeated eight times by Part. The gate of 1 holds it for the full
  // bar, where the default 0.9 would let go early.
  song.Part("d2+a2", 4.0, drone, 1.0f);

  const Tone doum{.wave = Wave::Sine, .hz = 110.0f, .endHz = 70.0f, .slideSeconds = 0.1f,
                  .seconds = 0.08f, .gain = 0.8f, .env = {0.001f, 0.2f, 0.0f, 0.1f}};
  const Tone tek{.wave = Wave::Noise, .hz = kWhiteNoise, .seconds = 0.015f, .gain = 0.35f,
                 .env = {0.001f, 0.03f, 0.0f, 0.03f}, .highpassHz = 2500.0f, .seed = 13};
  // The low drum falls on steps 1 and 5, the high one below on 2, 4 and 7, so the two strokes do
  // not coincide.
  song.Part("x . . . x . . .", kEighth, doum);
  song.Part(". x . x . . x .", kEighth, tek);
  // Starts from the shared shaker and changes only the filter and tremolo, so edits to kShaker are
  // heard here too.
  Tone tambourine = kShaker;
  tambourine.highpassHz = 7000.0f;
  tambourine.tremoloHz = 60.0f;
  tambourine.tremoloDepth = 0.5f;
  song.Part("o o x o o o x o", kEighth, tambourine, 0.6f);
  return song.Finish("music_desert");
}

}  // namespace

namespace {
using Recipe = ClipPtr (*)(int);
// The name here is what lookups and the map use; the one each recipe passes to Finish goes into
// the clip itself. Keep the two equal when adding a track.
constexpr std::pair<std::string_view, Recipe> kTracks[] = {
    {"music_menu", MenuTheme}, {"music_forest", ForestTheme}, {"music_openworld", OpenWorldTheme},
    {"music_desert", DesertTheme}};
}  // namespace

ClipMap BuildMusicTracks(int sampleRate) {
  ClipMap clips;
  // Runs the recipes one after another on the calling thread.
  for (const auto& [name, recipe] : kTracks) clips.emplace(std::string(name), recipe(sampleRate));
  return clips;
}

// Builds just the track asked for, anew on each call; an unknown name gives null without a
// warning, leaving the report to the caller.
ClipPtr BuildMusicTrack(std::string_view name, int sampleRate) {
  for (const auto& [track, recipe] : kTracks) {
    if (track == name) return recipe(sampleRate);
  }
  return nullptr;
}

}  // namespace eng::audio
