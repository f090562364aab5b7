/*
 * Request checks shared by the mixer back ends, for volumes and for clips.
 */
#include "engine/audio/audio_backend.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"

namespace eng::audio {

float SanitizeVolume(float volume, std::string_view clipName) {
  // NaN is caught first because its comparisons are all false, so clamp would hand it back
  // unchanged.
  if (std::isnan(volume)) {
    LogWarning(Cat("audio: volume of '", clipName, "' is not a number; using 0"));
    return 0.0f;
  }
  return std::clamp(volume, 0.0f, 1.0f);
}

bool IsPlayable(const ClipPtr& clip) {
  if (!clip) {
    LogWarning("audio: asked to play no clip");
    return false;
  }
  // The length test also refuses clips whose rate or channel count is not positive.
  if (clip->samples.empty() || clip->lengthSeconds() <= 0.0f) {
    LogWarning(Cat("audio: clip '", clip->name, "' has no samples; not played"));
    return false;
  }
  return true;
}

}  // namespace eng::audio
