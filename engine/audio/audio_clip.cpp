/*
 * Computes clip length from interleaved samples: 88200 samples in stereo at 44100 Hz last one
 * second.
 */
#include "engine/audio/audio_clip.h"

namespace eng::audio {

float AudioClip::lengthSeconds() const {
  if (sampleRate <= 0 || channels <= 0) return 0.0f;
  const double frames = static_cast<double>(samples.size()) / channels;
  return static_cast<float>(frames / sampleRate);
}

}  // namespace eng::audio
