#pragma once
// The front end's mixer: AudioBackend over SDL2_mixer. One SDL_mixer channel
// per voice; clips are converted to the device format once and cached.
#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_backend.h"

struct Mix_Chunk;

namespace eng::audio {

class SdlMixerBackend : public AudioBackend {
 public:
  // Opens the sound device. Without one (or when SDL_AUDIODRIVER=dummy) it
  // plays silently in real time through SDL's dummy driver; when SDL audio
  // cannot start at all it returns a RecordingBackend. Logs exactly one line
  // saying which it chose. It starts SDL's audio subsystem itself, so leave
  // SDL_INIT_AUDIO out of SDL_Init (the driver is chosen here), and destroy
  // the backend before SDL_Quit.
  static std::unique_ptr<AudioBackend> Create();

  ~SdlMixerBackend() override;
  SdlMixerBackend(const SdlMixerBackend&) = delete;
  SdlMixerBackend& operator=(const SdlMixerBackend&) = delete;

  VoiceId Play(const ClipPtr& clip, float volume, bool loop) override;
  void Stop(VoiceId v) override;
  void SetVolume(VoiceId v, float volume) override;
  bool IsPlaying(VoiceId v) const override;
  void Update(double realDt) override;
  void SetMasterMute(bool muted) override;

  // For diagnostics and tests.
  const std::string& driver() const { return driver_; }
  int ChannelOf(VoiceId v) const;  // -1 unless the voice is playing
  int ChannelCount() const { return static_cast<int>(channelOwner_.size()); }
  std::size_t CachedChunkCount() const { return chunks_.size(); }

  static constexpr int kInitialChannels = 32;
  static constexpr int kMaxChannels = 256;

 private:
  explicit SdlMixerBackend(std::string driver);
  Mix_Chunk* ChunkFor(const ClipPtr& clip);
  int FreeChannel();

  struct CachedChunk {
    ClipPtr clip;  // held so the key's address cannot be reused by another clip
    Mix_Chunk* chunk = nullptr;  // null when conversion failed (warned once)
  };

  std::string driver_;
  std::map<const AudioClip*, CachedChunk> chunks_;
  struct Voice {
    int channel;  // the channel it was started on
    ClipPtr clip;
  };
  std::map<VoiceId, Voice> voices_;
  std::vector<VoiceId> channelOwner_;    // channel -> voice started on it last
  VoiceId nextId_ = 1;
};

}  // namespace eng::audio
