#pragma once
// A sound held in memory as 16-bit PCM. Clips are immutable once built and
// shared between every voice that plays them.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace eng::audio {

struct AudioClip {
  std::string name;
  int sampleRate = 44100;
  int channels = 1;
  std::vector<int16_t> samples;  // interleaved when channels > 1

  // Zero for an empty clip or one with a nonsensical rate or channel count.
  float lengthSeconds() const;
};

using ClipPtr = std::shared_ptr<const AudioClip>;

}  // namespace eng::audio
