#pragma once
// A small recipe synthesiser: every sound and music track of the game is
// built from these pieces at start-up, so no audio files ship with it.
//
// Everything is deterministic: noise comes from a per-tone seed, never from a
// global generator, so the same recipe gives the same samples bit for bit.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/audio_clip.h"

namespace eng::audio {

enum class Wave { Sine, Square, Saw, Triangle, Noise };

// Attack, decay and release in seconds, sustain as a level 0..1.
struct Envelope {
  float attack = 0.005f;
  float decay = 0.05f;
  float sustain = 0.8f;
  float release = 0.05f;

  // Level at time t of a note held for `held` seconds (release follows it).
  float Level(float t, float held) const;
};

// A noise pitch at or above any sample rate: a fresh value every sample.
inline constexpr float kWhiteNoise = 1.0e9f;

// One synthesised voice: an oscillator shaped by an envelope and filters.
struct Tone {
  Wave wave = Wave::Sine;
  // Noise draws a new random value hz times a second (interpolated between
  // draws), so a low hz gives a rumble and kWhiteNoise a hiss.
  float hz = 440.0f;
  float endHz = 0.0f;         // pitch slide target, 0 = no slide
  float slideSeconds = 0.0f;  // length of the slide, 0 = the whole held time
  float seconds = 0.2f;       // held time; the envelope's release comes after
  float gain = 1.0f;
  float duty = 0.5f;          // square waves only
  Envelope env;
  float vibratoHz = 0.0f;
  float vibratoSemitones = 0.0f;
  float tremoloHz = 0.0f;
  float tremoloDepth = 0.0f;  // 0..1, fraction of the level taken away
  float lowpassHz = 0.0f;     // two-pole low-pass, 0 = off
  float lowpassEnvHz = 0.0f;  // added to the cutoff, following filterEnv
  Envelope filterEnv;
  float highpassHz = 0.0f;    // one-pole high-pass, 0 = off
  uint32_t seed = 1;

  float TotalSeconds() const { return seconds + env.release; }
};

// Frequency of a MIDI note number (69 = A4 = 440 Hz).
float MidiHz(float midi);
// Frequency of a note name such as "a4", "C#5" or "bb3"; 0 when it is not one.
float NoteHz(std::string_view name);

// Renders `tone` from its start into `out` (resized to its total length).
void RenderTone(const Tone& tone, int sampleRate, std::vector<float>& out);

// A note of a sequence, timed in beats.
struct Note {
  double beat = 0.0;
  double beats = 1.0;
  float hz = 0.0f;  // 0 = the instrument's own pitch (drums)
  float gain = 1.0f;
};

struct Pattern {
  std::vector<Note> notes;
  double beats = 0.0;  // length, so patterns can be chained and repeated
};

// A step sequence, one token per step of `stepBeats`, tokens apart by spaces:
//   c4  f#5  bb3   a note            c4+e4+g4   a chord
//   -              hold the previous note or chord one more step
//   .              rest              x / o      a hit at full / half gain
//   |              bar line: separates like a space, takes no step
// A token that is none of these is logged and played as a rest.
Pattern ParsePattern(std::string_view steps, double stepBeats);
Pattern Repeat(const Pattern& pattern, int times);
Pattern Concat(const std::vector<Pattern>& parts);

// A float buffer that tones are mixed into. A one-shot mix grows as tones are
// added; a loop mix has a fixed length and wraps whatever runs past its end
// round to the start, so the loop joins without a click.
class Mixdown {
 public:
  explicit Mixdown(int sampleRate);
  static Mixdown Loop(int sampleRate, double seconds);

  int sampleRate() const { return sampleRate_; }
  bool looping() const { return loop_; }
  double seconds() const;
  const std::vector<float>& samples() const { return samples_; }

  void Add(double atSeconds, const Tone& tone);
  // Mixes another buffer in, e.g. one part that gets an echo of its own.
  void AddMix(double atSeconds, const Mixdown& other, float gain = 1.0f);
  // Plays `notes` on `instrument`: each note takes the instrument's recipe
  // with its pitch (slides keep their ratio), its length times `gate` as the
  // held time, and its gain. `startBeat` offsets the whole pattern.
  void AddNotes(const Pattern& notes, double bpm, const Tone& instrument, float gate = 0.9f,
                double startBeat = 0.0);
  // Adds `repeats` copies delayed by multiples of `delaySeconds`, each
  // `level` times the previous one.
  void Echo(double delaySeconds, float level, int repeats);
  // Two-pole low-pass over the whole buffer; a loop is filtered as if it had
  // been playing already, so its seam stays smooth.
  void LowPass(float hz);
  float Peak() const;
  float Rms() const;

  // Normalises to `peak` (capped at 0.9 of full scale) and converts to PCM.
  // With `rms` > 0 it aims at that loudness instead, so that busy and sparse
  // music sit at one level, unless that would put the peak above `peak`.
  ClipPtr ToClip(std::string name, float peak, float rms = 0.0f) const;

 private:
  Mixdown(int sampleRate, bool loop, std::size_t length);
  std::size_t StartIndex(double atSeconds) const;
  void MixIn(std::size_t start, const std::vector<float>& src, float gain);

  int sampleRate_;
  bool loop_;
  std::vector<float> samples_;
  // Rendered tones by recipe (gain aside): a song plays the same drum hit
  // and the same bass note many times and each is rendered once.
  std::map<std::vector<uint32_t>, std::vector<float>> rendered_;
};

}  // namespace eng::audio
