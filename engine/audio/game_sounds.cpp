// Recipes of the game's sound effects. Peaks are set per sound so that a UI
// tick sits under a coin, and a coin under the horn, at the same volume.
#include <string>

#include "engine/audio/game_clips.h"
#include "engine/audio/synth.h"

namespace eng::audio {
namespace {

// Bell-like partials (inharmonic, as a struck bar has) over one fundamental.
void AddBell(Mixdown& mix, double at, float hz, float ring, float gain) {
  // The decay spans the whole ring and the sustain is 0, so the strike falls along the decay curve
  // and is almost silent when the release starts. Without that, the bell would end in an audible
  // step.
  const Envelope strike{0.002f, ring, 0.0f, 0.1f};
  mix.Add(at, Tone{.wave = Wave::Sine, .hz = hz, .seconds = ring, .gain = gain, .env = strike});
  // Higher partials die sooner, as in a real bar: with a ring of 0.4 s the three are held for 0.4,
  // 0.2 and 0.1 s, so the bell starts bright and ends as a nearly pure fundamental.
  mix.Add(at, Tone{.wave = Wave::Sine, .hz = hz * 2.76f, .seconds = ring * 0.5f, .gain = gain * 0.3f,
                   .env = {0.002f, ring * 0.5f, 0.0f, 0.05f}});
  mix.Add(at, Tone{.wave = Wave::Sine, .hz = hz * 5.4f, .seconds = ring * 0.25f, .gain = gain * 0.12f,
                   .env = {0.001f, ring * 0.25f, 0.0f, 0.03f}});
}

// Both reeds sag by about 3 percent in the first 0.05 s, 340 to 330 Hz and 428 to 416 Hz, so their
// ratio stays near 1.26 and the third survives the slide.
ClipPtr Horn(int rate) {
  // Two detuned reeds a major third apart, as a cheap vehicle horn is.
  Mixdown mix(rate);
  const Envelope env{0.012f, 0.06f, 0.85f, 0.08f};
  mix.Add(0, Tone{.wave = Wave::Square, .hz = 340.0f, .endHz = 330.0f, .slideSeconds = 0.05f,
                  .seconds = 0.5f, .gain = 0.5f, .duty = 0.4f, .env = env, .lowpassHz = 1800.0f});
  mix.Add(0, Tone{.wave = Wave::Saw, .hz = 428.0f, .endHz = 416.0f, .slideSeconds = 0.05f,
                  .seconds = 0.5f, .gain = 0.45f, .env = env, .vibratoHz = 5.0f,
                  .vibratoSemitones = 0.05f, .lowpassHz = 2200.0f});
  // The tone gains above set only the balance between the reeds. ToClip rescales the sum, so
  // raising both gains together changes nothing in the clip.
  return mix.ToClip("horn", 0.85f);
}

// Two quick notes, the second a fourth higher. The first is held for 0.07 s with a 0.01 s release,
// so it fades out at 0.08 s, just after the second enters at 0.075 s and leaves no gap.
ClipPtr Coin(int rate) {
  Mixdown mix(rate);
  mix.Add(0.0, Tone{.wave = Wave::Square, .hz = 987.8f, .seconds = 0.07f, .gain = 0.5f,
                    .env = {0.002f, 0.02f, 0.7f, 0.01f}, .lowpassHz = 5000.0f});
  mix.Add(0.075, Tone{.wave = Wave::Square, .hz = 1318.5f, .seconds = 0.33f, .gain = 0.5f,
                      .env = {0.002f, 0.33f, 0.0f, 0.05f}, .lowpassHz = 5000.0f});
  // A sine exactly an octave above the second note (2 * 1318.5 = 2637 Hz) adds shimmer; its
  // shorter decay lets the square outlast it.
  mix.Add(0.075, Tone{.wave = Wave::Sine, .hz = 2637.0f, .seconds = 0.2f, .gain = 0.2f,
                      .env = {0.002f, 0.2f, 0.0f, 0.05f}});
  return mix.ToClip("coin", 0.7f);
}

ClipPtr Click(int rate) {
  Mixdown mix(rate);
  mix.Add(0, Tone{.wave = Wave::Sine, .hz = 1800.0f, .endHz = 1200.0f, .seconds = 0.015f,
                  .env = {0.0005f, 0.015f, 0.0f, 0.005f}});
  // The high-pass keeps the noise above the falling sine, so it adds a sharp edge and no body. The
  // fixed seed makes the burst identical in each build.
  mix.Add(0, Tone{.wave = Wave::Noise, .hz = kWhiteNoise, .seconds = 0.004f,
                  .gain = 0.6f, .env = {0.0003f, 0.004f, 0.0f, 0.002f}, .highpassHz = 3000.0f,
                  .seed = 11});
  return mix.ToClip("click", 0.5f);
}

ClipPtr Typing(int rate) {
  // A hard key tick over a hollow body knock.
  Mixdown mix(rate);
  // The two filters together leave a band of roughly 1500 to 5000 Hz, well clear of the knock
  // below, which starts at 240 Hz.
  mix.Add(0, Tone{.wave = Wave::Noise, .hz = kWhiteNoise, .seconds = 0.008f,
                  .env = {0.0002f, 0.008f, 0.0f, 0.01f}, .lowpassHz = 5000.0f,
                  .highpassHz = 1500.0f, .seed = 23});
  mix.Add(0, Tone{.wave = Wave::Sine, .hz = 240.0f, .endHz = 150.0f, .seconds = 0.02f, .gain = 0.4f,
                  .env = {0.0005f, 0.02f, 0.0f, 0.01f}});
  return mix.ToClip("typing", 0.45f);
}

// A six-note brass call leads to a held chord at 1.0 s; drum hits mark 0.0, 0.42 and 1.0 s and
// four small bells ring over the chord. All times are absolute, so moving the chord means moving
// the last drum hit and the bells too.
ClipPtr Win(int rate) {
  Mixdown mix(rate);
  // Template for the call and the chord, which replace its pitch and length. The filter envelope
  // adds to the cutoff: it opens from 900 to 3400 Hz in 0.03 s, then settles at 900 + 2500 * 0.4 =
  // 1900 Hz after 0.18 s. The 0.11 s notes are released before it settles and so stay brighter.
  const Tone brass{.wave = Wave::Saw, .hz = 440.0f, .seconds = 0.12f, .gain = 0.5f,
                   .env = {0.01f, 0.08f, 0.75f, 0.06f}, .lowpassHz = 900.0f,
                   .lowpassEnvHz = 2500.0f, .filterEnv = {0.03f, 0.15f, 0.4f, 0.1f}};
  // The opening notes start 0.14 s apart and are held for 0.11 s; the 0.06 s release of the
  // template bridges the 0.03 s between them, so they sound separate but not chopped.
  const struct {
    double at;
    const char* note;
    float seconds;
  } kCall[] = {{0.00, "g4", 0.11f}, {0.14, "c5", 0.11f}, {0.28, "e5", 0.11f},
               {0.42, "g5", 0.24f}, {0.72, "e5", 0.11f}, {0.86, "g5", 0.11f}};
  for (const auto& n : kCall) {
    Tone t = brass;
    t.hz = NoteHz(n.note);
    t.seconds = n.seconds;
    mix.Add(n.at, t);
  }
  // Final held chord with a little vibrato on the top voice.
  const struct {
    const char* note;
    float gain;
    float vibrato;
  } kChord[] = {{"c6", 0.5f, 0.15f}, {"g5", 0.28f, 0.0f}, {"e5", 0.28f, 0.0f}, {"c5", 0.28f, 0.0f}};
  for (const auto& voice : kChord) {
    Tone t = brass;
    t.hz = NoteHz(voice.note);
    t.seconds = 0.7f;
    // A longer release than in the call lets the chord fade out, ending at 1.0 + 0.7 + 0.28 = 1.98
    // s.
    t.env.release = 0.28f;
    t.gain = voice.gain;
    t.vibratoHz = 5.5f;
    // A depth of 0 turns the vibrato off in RenderTone, so the rate can be set for all voices
    // alike.
    t.vibratoSemitones = voice.vibrato;
    mix.Add(1.0, t);
  }
  const Tone timpani{.wave = Wave::Sine, .hz = 130.8f, .endHz = 120.0f, .seconds = 0.3f,
                     .gain = 0.6f, .env = {0.003f, 0.3f, 0.0f, 0.15f}};
  mix.Add(0.0, timpani);
  // The lower drum falls together with the long g5 of the call, at 0.42 s.
  Tone low = timpani;
  low.hz = 98.0f;
  low.endHz = 92.0f;
  mix.Add(0.42, low);
  mix.Add(1.0, timpani);
  // Even steps ring at twice c6 (2093 Hz) and odd ones at 1.5 times (about 1570 Hz), a fifth above
  // c6, so the bells alternate between two notes that fit the chord.
  for (int i = 0; i < 4; ++i) AddBell(mix, 1.05 + 0.08 * i, NoteHz("c6") * (i % 2 ? 1.5f : 2.0f), 0.35f, 0.12f);
  return mix.ToClip("win", 0.85f);
}

ClipPtr Fail(int rate) {
  // The sad trombone: three falling semitones and a long wobbling last note.
  Mixdown mix(rate);
  const Tone trombone{.wave = Wave::Saw, .hz = 392.0f, .seconds = 0.24f, .gain = 0.6f,
                      .env = {0.02f, 0.05f, 0.85f, 0.06f}, .lowpassHz = 500.0f,
                      .lowpassEnvHz = 1100.0f, .filterEnv = {0.08f, 0.12f, 0.3f, 0.06f}};
  const float notes[] = {392.0f, 370.0f, 349.2f};
  for (int i = 0; i < 3; ++i) {
    Tone t = trombone;
    t.hz = notes[i];
    // A 0.24 s hold and a 0.06 s release fill the 0.3 s step exactly, so a note has faded out when
    // the next one starts.
    mix.Add(0.3 * i, t);
  }
  // The last note sinks by one more semitone, 329.6 to 311.1 Hz, and at 6 Hz the vibrato swings
  // three times during the half-second hold.
  Tone last = trombone;
  last.hz = 329.6f;
  last.endHz = 311.1f;
  last.seconds = 0.5f;
  last.env.release = 0.1f;
  last.vibratoHz = 6.0f;
  last.vibratoSemitones = 0.35f;
  // Slower than the template's filter: the cutoff peaks at 1600 Hz after 0.1 s and closes to 500 +
  // 1100 * 0.5 = 1050 Hz by 0.4 s, which gives the note its drooping "wah".
  last.filterEnv = {0.1f, 0.3f, 0.5f, 0.1f};
  mix.Add(0.9, last);
  return mix.ToClip("fail", 0.65f);
}

ClipPtr Engine(int rate) {
  // Every oscillator runs a whole number of cycles in the one-second loop so
  // the loop is seamless; the noise rumble crossfades its tail into its head.
  const double loop = 1.0;
  // The loop buffer has a fixed length and wraps whatever runs past its end back to the start; the
  // noise layer below depends on that.
  Mixdown mix = Mixdown::Loop(rate, loop);
  // Constant level 1 for the held second and nothing after it. A fade here would be heard as a dip
  // at each turn of the loop.
  const Envelope flat{0.0f, 0.0f, 1.0f, 0.0f};
  // Tremolo rates must also give whole cycles per loop, here 10, and 5 for the sine below. A rate
  // of 10.5 Hz would jump in level at the seam.
  mix.Add(0, Tone{.wave = Wave::Saw, .hz = 40.0f, .seconds = 1.0f, .gain = 0.5f, .env = flat,
                  .tremoloHz = 10.0f, .tremoloDepth = 0.35f});
  mix.Add(0, Tone{.wave = Wave::Square, .hz = 20.0f, .seconds = 1.0f, .gain = 0.3f, .duty = 0.25f,
                  .env = flat});
  mix.Add(0, Tone{.wave = Wave::Sine, .hz = 80.0f, .seconds = 1.0f, .gain = 0.3f, .env = flat,
                  .tremoloHz = 5.0f, .tremoloDepth = 0.2f});
  // The tone lasts 1.3 s, so its release wraps onto the 0.3 s attack. At 0.15 s into the loop the
  // new head is at level 0.5 while the old tail, at 1.15 s, has dropped to 0.25.
  mix.Add(0, Tone{.wave = Wave::Noise, .hz = 700.0f, .seconds = 1.0f, .gain = 0.35f,
                  .env = {0.3f, 0.0f, 1.0f, 0.3f}, .seed = 41});
  // Filters what is in the buffer now, so it has to follow the last Add.
  mix.LowPass(450.0f);
  return mix.ToClip("engine", 0.6f);
}

ClipPtr Cow(int rate) {
  // A low saw with a filter that opens and closes: "m-ooo".
  Mixdown mix(rate);
  const Envelope env{0.15f, 0.2f, 0.8f, 0.3f};
  // The saw's cutoff climbs from 280 to 1180 Hz in 0.35 s, then closes to 280 + 900 * 0.3 = 550 Hz
  // by 0.85 s.
  const Envelope mouth{0.35f, 0.5f, 0.3f, 0.3f};
  mix.Add(0, Tone{.wave = Wave::Saw, .hz = 122.0f, .endHz = 98.0f, .seconds = 1.0f, .env = env,
                  .vibratoHz = 5.0f, .vibratoSemitones = 0.15f, .lowpassHz = 280.0f,
                  .lowpassEnvHz = 900.0f, .filterEnv = mouth});
  // Exactly an octave above the saw at both ends of the slide (244 to 196 against 122 to 98 Hz)
  // and on the same envelopes, so the two fuse into one voice. Change them together.
  mix.Add(0, Tone{.wave = Wave::Square, .hz = 244.0f, .endHz = 196.0f, .seconds = 1.0f, .gain = 0.2f,
                  .duty = 0.3f, .env = env, .lowpassHz = 400.0f, .lowpassEnvHz = 800.0f,
                  .filterEnv = mouth});
  return mix.ToClip("cow", 0.6f);
}

ClipPtr Sheep(int rate) {
  // "Baa": a nasal tone with the fast flutter of a bleat.
  Mixdown mix(rate);
  // The 24 Hz tremolo at depth 0.6 swings the level between 1 and 0.4, which makes the bleat; the
  // slower 7 Hz vibrato bends the pitch by half a semitone.
  mix.Add(0, Tone{.wave = Wave::Saw, .hz = 330.0f, .endHz = 300.0f, .seconds = 0.7f,
                  .env = {0.03f, 0.1f, 0.8f, 0.15f}, .vibratoHz = 7.0f,
                  .vibratoSemitones = 0.5f, .tremoloHz = 24.0f, .tremoloDepth = 0.6f,
                  .lowpassHz = 1000.0f, .lowpassEnvHz = 1600.0f,
                  .filterEnv = {0.05f, 0.3f, 0.5f, 0.15f}});
  return mix.ToClip("sheep", 0.75f);
}

ClipPtr Chicken(int rate) {
  // "Buk, buk, ba-GAWK".
  Mixdown mix(rate);
  // The slide takes 0.06 s but the hold only 0.05 s, so the pitch is still falling when the
  // release begins.
  const Tone cluck{.wave = Wave::Square, .hz = 900.0f, .endHz = 600.0f, .slideSeconds = 0.06f,
                   .seconds = 0.05f, .gain = 0.8f, .duty = 0.3f,
                   .env = {0.003f, 0.04f, 0.3f, 0.03f}, .lowpassHz = 3000.0f};
  mix.Add(0.0, cluck);
  mix.Add(0.16, cluck);
  // Same timbre as the clucks, but the pitch rises from 700 to 1000 Hz to lead into the cry at
  // 0.45 s.
  Tone ba = cluck;
  ba.hz = 700.0f;
  ba.endHz = 1000.0f;
  mix.Add(0.36, ba);
  mix.Add(0.45, Tone{.wave = Wave::Square, .hz = 1100.0f, .endHz = 1500.0f, .slideSeconds = 0.08f,
                     .seconds = 0.25f, .gain = 0.8f, .duty = 0.3f,
                     .env = {0.005f, 0.1f, 0.6f, 0.12f}, .vibratoHz = 12.0f,
                     .vibratoSemitones = 1.0f, .lowpassHz = 3200.0f});
  return mix.ToClip("chicken", 0.7f);
}

ClipPtr Dog(int rate) {
  // Two barks: a falling voiced tone with a rasp of noise.
  Mixdown mix(rate);
  const Envelope bark{0.004f, 0.06f, 0.5f, 0.06f};
  // Both barks use identical tones, noise seed included, so Add renders them for the first bark
  // and reuses the samples for the second.
  for (double at : {0.0, 0.3}) {
    mix.Add(at, Tone{.wave = Wave::Saw, .hz = 560.0f, .endHz = 260.0f, .slideSeconds = 0.12f,
                     .seconds = 0.1f, .env = bark, .lowpassHz = 1400.0f});
    // At sample rates above 4000 Hz this noise draws 4000 random values a second and joins them
    // with straight lines, which is duller than white noise.
    mix.Add(at, Tone{.wave = Wave::Noise, .hz = 4000.0f, .seconds = 0.1f, .gain = 0.4f, .env = bark,
                     .lowpassHz = 2000.0f, .seed = 53});
  }
  return mix.ToClip("dog", 0.8f);
}

ClipPtr Whoosh(int rate) {
  Mixdown mix(rate);
  // Loudness and cutoff swell almost together, over 0.15 and 0.18 s, the cutoff reaching 3400 Hz.
  // The hold ends at 0.25 s, before the filter decay is done, so the cutoff closes from about 1660
  // Hz.
  mix.Add(0, Tone{.wave = Wave::Noise, .hz = kWhiteNoise, .seconds = 0.25f,
                  .env = {0.15f, 0.05f, 0.8f, 0.15f}, .lowpassHz = 400.0f,
                  .lowpassEnvHz = 3000.0f, .filterEnv = {0.18f, 0.2f, 0.2f, 0.1f},
                  .highpassHz = 200.0f, .seed = 67});
  return mix.ToClip("whoosh", 0.5f);
}

ClipPtr Pop(int rate) {
  Mixdown mix(rate);
  // The quick upward slide makes the pop; it runs 0.01 s past the hold, into the release.
  mix.Add(0, Tone{.wave = Wave::Sine, .hz = 350.0f, .endHz = 1100.0f, .slideSeconds = 0.04f,
                  .seconds = 0.03f, .env = {0.001f, 0.03f, 0.3f, 0.06f}});
  mix.Add(0, Tone{.wave = Wave::Noise, .hz = kWhiteNoise, .seconds = 0.003f,
                  .gain = 0.3f, .env = {0.0003f, 0.003f, 0.0f, 0.002f}, .highpassHz = 2000.0f,
                  .seed = 71});
  return mix.ToClip("pop", 0.55f);
}

ClipPtr Attach(int rate) {
  // Hitch pin dropping home: a heavy thump, a metal clank and a smaller clack.
  Mixdown mix(rate);
  mix.Add(0, Tone{.wave = Wave::Sine, .hz = 140.0f, .endHz = 55.0f, .slideSeconds = 0.1f,
                  .seconds = 0.06f, .env = {0.001f, 0.08f, 0.2f, 0.12f}});
  // The three pitches are not multiples of one another, which makes the squares sound like metal
  // and not like a chord. The hold ends early in the decay, at about 0.67 of full level, so the
  // 0.12 s release forms most of the ring.
  for (float hz : {620.0f, 1130.0f, 1710.0f}) {
    mix.Add(0, Tone{.wave = Wave::Square, .hz = hz, .seconds = 0.02f, .gain = 0.18f,
                    .env = {0.001f, 0.15f, 0.0f, 0.12f}, .lowpassHz = 4000.0f,
                    .highpassHz = 400.0f});
  }
  mix.Add(0, Tone{.wave = Wave::Noise, .hz = kWhiteNoise, .seconds = 0.02f,
                  .gain = 0.5f, .env = {0.0005f, 0.03f, 0.0f, 0.02f}, .lowpassHz = 3000.0f,
                  .seed = 83});
  mix.Add(0.09, Tone{.wave = Wave::Square, .hz = 900.0f, .seconds = 0.01f, .gain = 0.2f,
                     .env = {0.001f, 0.05f, 0.0f, 0.05f}, .lowpassHz = 3000.0f});
  return mix.ToClip("attach", 0.8f);
}

// Three rising bells 0.14 s apart; they ring longer than that and so overlap into a chord, with
// the last one longest and loudest.
ClipPtr Parking(int rate) {
  Mixdown mix(rate);
  AddBell(mix, 0.00, NoteHz("e5"), 0.4f, 0.5f);
  AddBell(mix, 0.14, NoteHz("g5"), 0.4f, 0.5f);
  AddBell(mix, 0.28, NoteHz("c6"), 0.9f, 0.6f);
  return mix.ToClip("parking", 0.75f);
}

ClipPtr Ring(int rate) {
  Mixdown mix(rate);
  mix.Add(0, Tone{.wave = Wave::Sine, .hz = 700.0f, .endHz = 1750.0f, .slideSeconds = 0.25f,
                  .seconds = 0.3f, .env = {0.005f, 0.1f, 0.6f, 0.2f}, .tremoloHz = 30.0f,
                  .tremoloDepth = 0.4f});
  // Both layers slide by the same factor of 2.5 in the same time, so the triangle stays an octave
  // above the sine.
  mix.Add(0, Tone{.wave = Wave::Triangle, .hz = 1400.0f, .endHz = 3500.0f, .slideSeconds = 0.25f,
                  .seconds = 0.3f, .gain = 0.3f, .env = {0.005f, 0.1f, 0.5f, 0.2f}});
  // Adds copies at 0.07, 0.14 and 0.21 s with gains 0.4, 0.16 and 0.064. It repeats what is
  // already mixed, so it must come after both tones.
  mix.Echo(0.07, 0.4f, 3);
  return mix.ToClip("ring", 0.7f);
}

ClipPtr Claim(int rate) {
  Mixdown mix(rate);
  const char* notes[] = {"c6", "e6", "g6", "c7"};
  for (int i = 0; i < 4; ++i) {
    // Notes start 0.06 s apart with a 0.1 s release, so the run blurs into a chord; the bells
    // below enter at 0.24 s, the next step of the same rhythm.
    mix.Add(0.06 * i, Tone{.wave = Wave::Square, .hz = NoteHz(notes[i]), .seconds = 0.05f,
                           .gain = 0.4f, .duty = 0.25f, .env = {0.002f, 0.15f, 0.2f, 0.1f},
                           .lowpassHz = 7000.0f});
  }
  AddBell(mix, 0.24, NoteHz("c7"), 0.4f, 0.35f);
  AddBell(mix, 0.24, NoteHz("g6"), 0.4f, 0.25f);
  return mix.ToClip("claim", 0.7f);
}

ClipPtr ColorChange(int rate) {
  // A puff of spray paint and a rising blip.
  Mixdown mix(rate);
  mix.Add(0, Tone{.wave = Wave::Noise, .hz = kWhiteNoise, .seconds = 0.2f,
                  .gain = 0.5f, .env = {0.03f, 0.1f, 0.6f, 0.12f}, .lowpassHz = 9000.0f,
                  .highpassHz = 2500.0f, .seed = 97});
  mix.Add(0.02, Tone{.wave = Wave::Triangle, .hz = 660.0f, .seconds = 0.06f, .gain = 0.6f,
                     .env = {0.002f, 0.03f, 0.7f, 0.03f}});
  // A fifth above the first blip (660 * 1.5 = 990 Hz), entering while that one is still fading.
  mix.Add(0.1, Tone{.wave = Wave::Triangle, .hz = 990.0f, .seconds = 0.08f, .gain = 0.6f,
                    .env = {0.002f, 0.1f, 0.3f, 0.1f}});
  return mix.ToClip("color_change", 0.6f);
}

}  // namespace

namespace {
using Recipe = ClipPtr (*)(int);
// Both builders below read this table, so a recipe missing here cannot be reached. The keys repeat
// the names the recipes pass to ToClip; keep the two the same, and unique, since a lookup by name
// stops at the first match.
constexpr std::pair<std::string_view, Recipe> kEffects[] = {
    {"horn", Horn},     {"coin", Coin},         {"click", Click},       {"typing", Typing},   {"win", Win},
    {"fail", Fail},     {"engine", Engine},     {"cow", Cow},           {"sheep", Sheep},     {"chicken", Chicken},
    {"dog", Dog},       {"whoosh", Whoosh},     {"pop", Pop},           {"attach", Attach},   {"parking", Parking},
    {"ring", Ring},     {"claim", Claim},       {"color_change", ColorChange}};
}  // namespace

// Renders the whole table at once, with the cost of all recipes. A sample rate of 0 or less falls
// back to 22050 Hz inside Mixdown.
ClipMap BuildSoundEffects(int sampleRate) {
  ClipMap clips;
  for (const auto& [name, recipe] : kEffects) clips.emplace(std::string(name), recipe(sampleRate));
  return clips;
}

// Renders afresh on each call and keeps nothing, so callers should hold on to the clip. An unknown
// name gives null.
ClipPtr BuildSoundEffect(std::string_view name, int sampleRate) {
  for (const auto& [effect, recipe] : kEffects) {
    if (effect == name) return recipe(sampleRate);
  }
  return nullptr;
}

}  // namespace eng::audio
