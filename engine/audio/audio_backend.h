#pragma once
// The mixer the engine's audio players talk to. The front end plays through
// SDL_mixer; headless runs and tests use RecordingBackend.
#include <cstdint>
#include <string_view>

#include "engine/audio/audio_clip.h"

namespace eng::audio {

using VoiceId = uint32_t;  // 0 = none

class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  // Starts a new voice; two plays of one clip are two voices. Returns 0 when
  // nothing could be played (no clip, an empty clip, no free channel).
  virtual VoiceId Play(const ClipPtr& clip, float volume, bool loop) = 0;
  virtual void Stop(VoiceId v) = 0;
  virtual void SetVolume(VoiceId v, float volume) = 0;
  // False once a non-looping clip has ended, or the voice was stopped.
  virtual bool IsPlaying(VoiceId v) const = 0;
  // Called once per frame with real (unscaled) time.
  virtual void Update(double realDt) { (void)realDt; }
  virtual void SetMasterMute(bool muted) { (void)muted; }
};

// Shared by the back ends so they treat bad requests alike.
// A volume clamped to 0..1; NaN becomes 0 with a warning naming `clipName`.
float SanitizeVolume(float volume, std::string_view clipName);
// False, with a warning, for a null clip or one with no samples.
bool IsPlayable(const ClipPtr& clip);

}  // namespace eng::audio
