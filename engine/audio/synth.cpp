/*
 * Turns tone descriptions and short note texts into mono 16-bit clips. ParsePattern makes notes
 * from text, AddNotes makes a Tone from each note, and Mixdown::Add renders it through RenderTone,
 * keeps the samples for reuse and sums them into a float buffer. Echo and LowPass act on what the
 * buffer holds at that moment, so call them after the Adds they should affect. ToClip comes last,
 * scaling the sum to the wanted peak; until then the buffer may go beyond 1.
 */
#include "engine/audio/synth.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cctype>
#include <cmath>

#include "engine/core/log.h"

namespace eng::audio {
namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr int kSineTableSize = 4096;  // a power of two, for the wrap mask

// Oscillators read a table instead of calling sin(): it is the bulk of the
// start-up cost otherwise.
const std::array<float, kSineTableSize + 1>& SineTable() {
  // Built once, on first use. The extra last entry lets TableSin read table[i + 1] at the final
  // step without wrapping.
  static const auto table = [] {
    std::array<float, kSineTableSize + 1> t{};
    for (int i = 0; i <= kSineTableSize; ++i) {
      t[i] = static_cast<float>(std::sin(kTwoPi * i / kSineTableSize));
    }
    return t;
  }();
  return table;
}

// Sine of a phase given in turns, phase in [0, 1].
inline float TableSin(const std::array<float, kSineTableSize + 1>& table, double phase) {
  const double p = phase * kSineTableSize;
  const int whole = static_cast<int>(p);
  const float frac = static_cast<float>(p - whole);
  // A phase of exactly 1.0 gives index 4096, which the mask turns into 0.
  const int i = whole & (kSineTableSize - 1);
  return table[i] + (table[i + 1] - table[i]) * frac;
}

// Band-limited step correction for square and saw edges; keeps the bright
// waves from aliasing into a whine at a 22 kHz rate.
inline float PolyBlep(double t, double dt) {
  // t is the phase since the edge and dt the phase step per sample, at most 0.5 so that the two
  // zones do not overlap. The correction runs from -1 to 0 after the edge and from 0 to 1 before
  // it. A saw at phase 0 becomes -1 - (-1) = 0, the middle of its jump.
  if (t < dt) {
    const double x = t / dt;
    return static_cast<float>(x + x - x * x - 1.0);
  }
  if (t > 1.0 - dt) {
    const double x = (t - 1.0) / dt;
    return static_cast<float>(x * x + x + x + 1.0);
  }
  return 0.0f;
}

inline uint32_t XorShift(uint32_t& state) {
  state ^= state << 13;
  state ^= state >> 17;
  state ^= state << 5;
  return state;
}

inline float NoiseValue(uint32_t& state) {
  // Dropping 8 bits leaves 24, which a float holds exactly; the result lies in [-1, 1).
  return static_cast<float>(XorShift(state) >> 8) * (2.0f / 16777216.0f) - 1.0f;
}

// One-pole coefficient for a cutoff; w/(1+w) stays stable at any cutoff.
inline float PoleCoefficient(float hz, int sampleRate) {
  // The clamp keeps the cutoff below half the sample rate. For example, 450 Hz at 22050 gives w =
  // 0.128 and a coefficient of 0.114.
  const float limited = std::clamp(hz, 1.0f, 0.45f * sampleRate);
  const float w = static_cast<float>(kTwoPi) * limited / sampleRate;
  return w / (1.0f + w);
}

// An envelope with its divisions done once per tone rather than per sample.
struct EnvelopeShape {
  EnvelopeShape(const Envelope& e, float heldSeconds)
      : attack(std::max(0.0f, e.attack)),
        invAttack(attack > 0.0f ? 1.0f / attack : 0.0f),
        decayEnd(attack + std::max(0.0f, e.decay)),
        invDecay(e.decay > 0.0f ? 1.0f / e.decay : 0.0f),
        sustain(e.sustain),
        held(heldSeconds),
        hasRelease(e.release > 0.0f),
        invRelease(hasRelease ? 1.0f / e.release : 0.0f),
        releaseLevel(Held(heldSeconds)) {}

  // Level while the note is held: a straight attack, then a cubic decay that drops fast and
  // flattens out. Halfway through a decay to sustain 0.2 the level is 0.2 + 0.8 * 0.125 = 0.3.
  float Held(float t) const {
    if (t < attack) return t * invAttack;
    if (t < decayEnd) {
      const float k = (decayEnd - t) * invDecay;
      return sustain + (1.0f - sustain) * k * k * k;
    }
    return sustain;
  }

  // The release starts from the level reached at the end of the hold, even in mid-attack or
  // mid-decay, so a short note does not jump. Its curve is a square: a quarter of that level is
  // left at half time.
  float At(float t) const {
    if (t < 0.0f) return 0.0f;
    if (t < held) return Held(t);
    if (!hasRelease) return 0.0f;
    const float k = 1.0f - (t - held) * invRelease;
    return k > 0.0f ? releaseLevel * k * k : 0.0f;
  }

  // Members are initialised in this order, whatever the constructor's list says. releaseLevel must
  // stay last, because it calls Held, which reads the attack, decay and sustain members.
  float attack, invAttack, decayEnd, invDecay, sustain, held;
  bool hasRelease;
  float invRelease, releaseLevel;
};

// Filter cutoffs that follow an envelope are updated this many samples apart.
constexpr std::size_t kControlBlock = 16;

}  // namespace

float Envelope::Level(float t, float held) const { return EnvelopeShape(*this, held).At(t); }

// Note 69 is 440 Hz and 12 steps double the pitch, so 81 gives 880 Hz.
float MidiHz(float midi) { return 440.0f * std::exp2((midi - 69.0f) / 12.0f); }

// Accepts a letter, an optional # or b, and one octave digit; anything else returns 0, which
// ParsePattern takes as an error. "c5" is 12 * 6 + 0 = 72, about 523 Hz.
float NoteHz(std::string_view name) {
  if (name.size() < 2) return 0.0f;
  static constexpr int kSemitone[] = {9, 11, 0, 2, 4, 5, 7};  // a b c d e f g
  const char letter = static_cast<char>(std::tolower(static_cast<unsigned char>(name[0])));
  if (letter < 'a' || letter > 'g') return 0.0f;
  int semitone = kSemitone[letter - 'a'];
  std::size_t pos = 1;
  if (name[pos] == '#') {
    ++semitone;
    ++pos;
  } else if (name[pos] == 'b' && pos + 1 < name.size()) {
    --semitone;
    ++pos;
  }
  // The length test comes first, so "c#" is rejected before name[pos] would read past its end.
  if (pos + 1 != name.size() || !std::isdigit(static_cast<unsigned char>(name[pos]))) return 0.0f;
  const int octave = name[pos] - '0';
  return MidiHz(static_cast<float>(12 * (octave + 1) + semitone));
}

void RenderTone(const Tone& tone, int sampleRate, std::vector<float>& out) {
  out.clear();
  // The comparisons are negated so that NaN fails them too. out is already empty here, so a
  // rejected tone adds nothing to a mix.
  if (sampleRate <= 0 || !(tone.seconds >= 0.0f) || !(tone.env.release >= 0.0f) ||
      !(tone.hz >= 0.0f) || !std::isfinite(tone.TotalSeconds())) {
    LogWarning(Cat("synth: tone skipped, bad length, pitch or rate (", tone.seconds, " s, ",
                   tone.hz, " Hz, ", sampleRate, " Hz rate)"));
    return;
  }
  const auto total = static_cast<std::size_t>(std::lround(tone.TotalSeconds() * sampleRate));
  out.resize(total);

  const auto& table = SineTable();
  const double invRate = 1.0 / sampleRate;
  const float invRateF = static_cast<float>(invRate);
  const EnvelopeShape env(tone.env, tone.seconds);
  const EnvelopeShape filterEnv(tone.filterEnv, tone.seconds);

  double freq = tone.hz;
  double slideRatio = 1.0;
  std::size_t slideSamples = 0;
  if (tone.endHz > 0.0f && tone.hz > 0.0f && tone.endHz != tone.hz) {
    const double slideSeconds = tone.slideSeconds > 0.0f ? tone.slideSeconds : tone.seconds;
    slideSamples = static_cast<std::size_t>(std::max(1.0, slideSeconds * sampleRate));
    // A constant ratio per sample makes the slide even in musical intervals. From 340 to 330 Hz in
    // 0.05 s at 22050 Hz it is the 1102nd root of 330/340.
    slideRatio = std::pow(static_cast<double>(tone.endHz) / tone.hz, 1.0 / slideSamples);
  }
  // Depth as a fraction of the pitch: half a semitone gives about 0.029, so the pitch swings by
  // some 2.9 percent.
  const double vibratoAmount =
      tone.vibratoHz > 0.0f ? std::exp2(tone.vibratoSemitones / 12.0) - 1.0 : 0.0;
  // Keeping only the fraction of a turn holds the step below 1, so the single subtraction in the
  // loop is enough to wrap the phase.
  const double vibratoStep = std::fmod(tone.vibratoHz * invRate, 1.0);
  const double tremoloStep = std::fmod(tone.tremoloHz * invRate, 1.0);
  const float tremoloDepth = std::clamp(tone.tremoloDepth, 0.0f, 1.0f);

  const bool lowpass = tone.lowpassHz > 0.0f;
  const bool filterSweep = lowpass && tone.lowpassEnvHz != 0.0f;
  float lpCoef = lowpass ? PoleCoefficient(tone.lowpassHz, sampleRate) : 1.0f;
  const bool highpass = tone.highpassHz > 0.0f;
  const float hpCoef = highpass ? PoleCoefficient(tone.highpassHz, sampleRate) : 0.0f;
  float lp1 = 0.0f, lp2 = 0.0f, hpState = 0.0f;

  // XorShift can never leave state 0, so a seed of 0 is replaced.
  uint32_t noiseState = tone.seed != 0 ? tone.seed : 0x9E3779B9u;
  // Warm the generator up so that neighbouring seeds do not start alike.
  for (int i = 0; i < 4; ++i) XorShift(noiseState);
  float noisePrev = NoiseValue(noiseState);
  float noiseNext = NoiseValue(noiseState);
  // At or above the sample rate a new value is due for each sample, so the interpolation and the
  // phase are skipped.
  const bool whiteNoise = tone.wave == Wave::Noise && tone.hz >= sampleRate;

  double phase = 0.0, vibratoPhase = 0.0, tremoloPhase = 0.0;
  const double duty = std::clamp(tone.duty, 0.05f, 0.95f);

  for (std::size_t i = 0; i < total; ++i) {
    const float t = static_cast<float>(i) * invRateF;
    float level = env.At(t);

    double f = freq;
    if (vibratoAmount != 0.0) {
      f *= 1.0 + vibratoAmount * TableSin(table, vibratoPhase);
      vibratoPhase += vibratoStep;
      if (vibratoPhase >= 1.0) vibratoPhase -= 1.0;
    }
    const double step = f * invRate;
    const double dt = std::min(step, 0.5);

    float s = 0.0f;
    switch (tone.wave) {
      case Wave::Sine:
        s = TableSin(table, phase);
        break;
      case Wave::Square: {
        // Phase counted from the falling edge: with duty 0.4, phase 0.5 gives 0.1. That edge thus
        // gets the same correction as the rising one, with the sign reversed.
        double shifted = phase + 1.0 - duty;
        if (shifted >= 1.0) shifted -= 1.0;
        s = (phase < duty ? 1.0f : -1.0f) + PolyBlep(phase, dt) - PolyBlep(shifted, dt);
        break;
      }
      case Wave::Saw:
        s = static_cast<float>(2.0 * phase - 1.0) - PolyBlep(phase, dt);
        break;
      case Wave::Triangle:
        // Runs from 1 at phase 0 down to -1 at 0.5 and back. It has no jumps, so it goes without
        // PolyBlep.
        s = static_cast<float>(4.0 * std::abs(phase - 0.5) - 1.0);
        break;
      case Wave::Noise:
        s = whiteNoise ? NoiseValue(noiseState)
                       : noisePrev + (noiseNext - noisePrev) * static_cast<float>(phase);
        break;
    }

    if (!whiteNoise) {
      phase += step;
      if (phase >= 1.0) {
        phase -= 1.0;
        // A pitch above the sample rate can advance more than one turn per sample.
        if (phase >= 1.0) phase -= std::floor(phase);
        noisePrev = noiseNext;
        noiseNext = NoiseValue(noiseState);
      }
    }
    // Changed after use, so the first sample has the start pitch; once the slide is over the pitch
    // stays at endHz.
    if (i < slideSamples) freq *= slideRatio;

    if (lowpass) {
      if (filterSweep && i % kControlBlock == 0) {
        lpCoef = PoleCoefficient(tone.lowpassHz + tone.lowpassEnvHz * filterEnv.At(t), sampleRate);
      }
      // Two equal one-pole stages in series cut highs twice as steeply as one.
      lp1 += lpCoef * (s - lp1);
      lp2 += lpCoef * (lp1 - lp2);
      s = lp2;
    }
    if (highpass) {
      // hpState follows the low part of the signal; taking it away leaves the highs.
      hpState += hpCoef * (s - hpState);
      s -= hpState;
    }
    if (tremoloDepth > 0.0f) {
      // 0.5 - 0.5 cos: full level at the start of the note.
      double quarter = tremoloPhase + 0.25;
      if (quarter >= 1.0) quarter -= 1.0;
      level *= 1.0f - tremoloDepth * (0.5f - 0.5f * TableSin(table, quarter));
      tremoloPhase += tremoloStep;
      if (tremoloPhase >= 1.0) tremoloPhase -= 1.0;
    }
    out[i] = s * level * tone.gain;
  }
}

// Each token takes one step: "." rests, "-" prolongs, x and o are hits, and the rest are notes,
// joined by + into chords. With half-beat steps "c4 - . e4+g4" gives c4 at beat 0 for 1 beat, a
// chord at 1.5, and a length of 2 beats.
Pattern ParsePattern(std::string_view steps, double stepBeats) {
  Pattern pattern;
  std::vector<std::size_t> sounding;  // notes started by the last note step
  std::size_t pos = 0;
  // Bar lines separate tokens as spaces do, and take no step.
  const auto separator = [](char c) {
    return c == '|' || std::isspace(static_cast<unsigned char>(c));
  };
  while (pos < steps.size()) {
    while (pos < steps.size() && separator(steps[pos])) ++pos;
    if (pos >= steps.size()) break;
    std::size_t end = pos;
    while (end < steps.size() && !separator(steps[end])) ++end;
    const std::string_view token = steps.substr(pos, end - pos);
    pos = end;

    const double beat = pattern.beats;
    pattern.beats += stepBeats;
    if (token == "-") {
      // Indexes and not pointers, as the vector moves when it grows. After a rest the list is
      // empty, so "-" then prolongs nothing.
      for (std::size_t i : sounding) pattern.notes[i].beats += stepBeats;
      continue;
    }
    sounding.clear();
    if (token == ".") continue;
    if (token == "x" || token == "o") {
      sounding.push_back(pattern.notes.size());
      // Pitch 0 tells AddNotes to keep the instrument's own pitch; "o" is a hit at half gain.
      pattern.notes.push_back(Note{beat, stepBeats, 0.0f, token == "x" ? 1.0f : 0.5f});
      continue;
    }
    std::vector<float> chord;
    std::size_t start = 0;
    bool ok = true;
    // The <= lets a trailing + yield an empty piece, which NoteHz turns into 0, so "c4+" is
    // rejected.
    while (start <= token.size()) {
      std::size_t plus = token.find('+', start);
      if (plus == std::string_view::npos) plus = token.size();
      const float hz = NoteHz(token.substr(start, plus - start));
      if (hz <= 0.0f) ok = false;
      chord.push_back(hz);
      start = plus + 1;
    }
    // One bad name drops the whole chord. The step was counted above, so later notes keep their
    // time.
    if (!ok) {
      LogWarning(Cat("synth: '", token, "' is not a note; played as a rest"));
      continue;
    }
    for (float hz : chord) {
      sounding.push_back(pattern.notes.size());
      pattern.notes.push_back(Note{beat, stepBeats, hz, 1.0f});
    }
  }
  return pattern;
}

Pattern Repeat(const Pattern& pattern, int times) {
  Pattern out;
  for (int i = 0; i < times; ++i) {
    for (Note n : pattern.notes) {
      // Offsets use the pattern's full length, so rests at its end are kept between repeats. A
      // count of 0 or less gives an empty pattern.
      n.beat += out.beats;
      out.notes.push_back(n);
    }
    out.beats += pattern.beats;
  }
  return out;
}

Pattern Concat(const std::vector<Pattern>& parts) {
  Pattern out;
  for (const Pattern& part : parts) {
    for (Note n : part.notes) {
      n.beat += out.beats;
      out.notes.push_back(n);
    }
    out.beats += part.beats;
  }
  return out;
}

Mixdown::Mixdown(int sampleRate) : Mixdown(sampleRate, false, 0) {}

Mixdown::Mixdown(int sampleRate, bool loop, std::size_t length)
    : sampleRate_(sampleRate > 0 ? sampleRate : 22050), loop_(loop), samples_(length, 0.0f) {
  if (sampleRate <= 0) LogWarning(Cat("synth: bad sample rate ", sampleRate, "; using 22050"));
}

Mixdown Mixdown::Loop(int sampleRate, double seconds) {
  const int rate = sampleRate > 0 ? sampleRate : 22050;
  const double length = seconds > 0.0 ? seconds * rate : 0.0;
  // At least one sample, since StartIndex and MixIn divide by the loop's length.
  return Mixdown(sampleRate, true, static_cast<std::size_t>(std::max(1.0, std::round(length))));
}

double Mixdown::seconds() const { return static_cast<double>(samples_.size()) / sampleRate_; }

std::size_t Mixdown::StartIndex(double atSeconds) const {
  long start = std::lround(atSeconds * sampleRate_);
  if (loop_) {
    // A loop wraps times before its start too, so a pickup note can be
    // placed at a negative time.
    const long n = static_cast<long>(samples_.size());
    // In a one-second loop at 22050 Hz, -0.25 s becomes sample -5513 and wraps to 16537. Without a
    // loop, negative times are moved to 0.
    start %= n;
    if (start < 0) start += n;
  } else {
    start = std::max(0L, start);
  }
  return static_cast<std::size_t>(start);
}

void Mixdown::Add(double atSeconds, const Tone& tone) {
  // The key holds the bits of the tone's fields except gain. A new Tone field that affects the
  // sound must be added here, or tones that differ only in it would share samples.
  std::vector<uint32_t> key;
  key.reserve(24);
  const auto put = [&key](float v) { key.push_back(std::bit_cast<uint32_t>(v)); };
  const auto putEnv = [&put](const Envelope& e) {
    put(e.attack);
    put(e.decay);
    put(e.sustain);
    put(e.release);
  };
  key.push_back(static_cast<uint32_t>(tone.wave));
  put(tone.hz);
  put(tone.endHz);
  put(tone.slideSeconds);
  put(tone.seconds);
  put(tone.duty);
  putEnv(tone.env);
  put(tone.vibratoHz);
  put(tone.vibratoSemitones);
  put(tone.tremoloHz);
  put(tone.tremoloDepth);
  put(tone.lowpassHz);
  put(tone.lowpassEnvHz);
  putEnv(tone.filterEnv);
  put(tone.highpassHz);
  key.push_back(tone.seed);

  auto it = rendered_.find(key);
  if (it == rendered_.end()) {
    Tone unit = tone;
    // Rendered at gain 1 and scaled while mixing, so one note at several volumes is rendered once.
    unit.gain = 1.0f;
    it = rendered_.emplace(std::move(key), std::vector<float>()).first;
    RenderTone(unit, sampleRate_, it->second);
  }
  MixIn(StartIndex(atSeconds), it->second, tone.gain);
}

void Mixdown::AddMix(double atSeconds, const Mixdown& other, float gain) {
  if (other.sampleRate_ != sampleRate_) {
    LogWarning(Cat("synth: cannot mix a ", other.sampleRate_, " Hz buffer into a ", sampleRate_,
                   " Hz one"));
    return;
  }
  MixIn(StartIndex(atSeconds), other.samples_, gain);
}

void Mixdown::MixIn(std::size_t start, const std::vector<float>& src, float gain) {
  if (loop_) {
    // Copies in runs up to the end of the loop, then goes on from its start, as often as needed:
    // 1.3 s in a one-second loop is one full run plus 0.3 s laid over the head.
    const std::size_t n = samples_.size();
    std::size_t at = start % n;
    std::size_t done = 0;
    while (done < src.size()) {
      const std::size_t run = std::min(src.size() - done, n - at);
      for (std::size_t i = 0; i < run; ++i) samples_[at + i] += src[done + i] * gain;
      done += run;
      at = 0;
    }
    return;
  }
  // Without a loop the buffer grows to fit, so the last sound decides the clip's length.
  if (samples_.size() < start + src.size()) samples_.resize(start + src.size(), 0.0f);
  for (std::size_t i = 0; i < src.size(); ++i) samples_[start + i] += src[i] * gain;
}

void Mixdown::AddNotes(const Pattern& notes, double bpm, const Tone& instrument, float gate,
                       double startBeat) {
  if (!(bpm > 0.0)) {
    LogWarning(Cat("synth: bad tempo ", bpm, " bpm; notes skipped"));
    return;
  }
  const double secondsPerBeat = 60.0 / bpm;
  for (const Note& note : notes.notes) {
    Tone tone = instrument;
    if (note.hz > 0.0f) {
      // Scales the slide's target with the note: an instrument sliding from 200 to 100 Hz, played
      // at 440, slides to 220.
      if (instrument.hz > 0.0f && instrument.endHz > 0.0f) tone.endHz *= note.hz / instrument.hz;
      tone.hz = note.hz;
    }
    // The gate shortens the hold but not the spacing: at 120 bpm a one-beat note with gate 0.8 is
    // held for 0.4 s of its 0.5 s.
    tone.seconds = std::max(0.001f, static_cast<float>(note.beats * secondsPerBeat) * gate);
    tone.gain *= note.gain;
    Add((startBeat + note.beat) * secondsPerBeat, tone);
  }
}

void Mixdown::Echo(double delaySeconds, float level, int repeats) {
  const auto delay = static_cast<std::size_t>(std::lround(delaySeconds * sampleRate_));
  if (delay == 0 || repeats <= 0) return;
  // Repeats are taken from a copy, since MixIn changes and may resize samples_. Mixing from the
  // live buffer would echo the echoes as well.
  const std::vector<float> dry = samples_;
  float gain = 1.0f;
  for (int k = 1; k <= repeats; ++k) {
    gain *= level;
    MixIn(delay * k, dry, gain);
  }
}

void Mixdown::LowPass(float hz) {
  if (samples_.empty() || !(hz > 0.0f)) return;
  const float c = PoleCoefficient(hz, sampleRate_);
  float a = 0.0f, b = 0.0f;
  // One pass settles the filter on the loop's own end, the second is kept.
  if (loop_) {
    // This pass only moves the filter's state. Starting the kept pass from 0 would leave a step
    // where the loop's end meets its start.
    for (float v : samples_) {
      a += c * (v - a);
      b += c * (a - b);
    }
  }
  for (float& v : samples_) {
    a += c * (v - a);
    b += c * (a - b);
    v = b;
  }
}

float Mixdown::Peak() const {
  float peak = 0.0f;
  for (float v : samples_) peak = std::max(peak, std::abs(v));
  return peak;
}

float Mixdown::Rms() const {
  if (samples_.empty()) return 0.0f;
  double energy = 0.0;
  for (float v : samples_) energy += static_cast<double>(v) * v;
  return static_cast<float>(std::sqrt(energy / static_cast<double>(samples_.size())));
}

ClipPtr Mixdown::ToClip(std::string name, float peak, float rms) const {
  auto clip = std::make_shared<AudioClip>();
  clip->sampleRate = sampleRate_;
  clip->channels = 1;
  clip->samples.resize(samples_.size());
  const float have = Peak();
  // A silent mix still returns a clip of full length, filled with zeros.
  if (!(have > 0.0f) || !std::isfinite(have)) {
    LogWarning(Cat("synth: clip '", name, "' came out silent"));
  } else {
    const float target = std::clamp(peak, 0.0f, 0.9f);
    float gain = target / have;
    const float loudness = Rms();
    // The loudness limit can only lower the gain. With a peak of 2.0 and 0.8 wanted the gain is
    // 0.4; if the RMS is 0.5 and the limit 0.1, it drops to 0.2.
    if (rms > 0.0f && loudness > 0.0f) gain = std::min(gain, rms / loudness);
    const float scale = gain * 32767.0f;
    for (std::size_t i = 0; i < samples_.size(); ++i) {
      const float v = samples_[i] * scale;
      // The cast cuts toward zero, so adding half away from zero rounds to nearest. The 0.9
      // ceiling keeps values within about 29490, inside the 16-bit range.
      clip->samples[i] = static_cast<int16_t>(v >= 0.0f ? v + 0.5f : v - 0.5f);
    }
  }
  clip->name = std::move(name);
  return clip;
}

}  // namespace eng::audio
