#pragma once
// The front end's mixer: AudioBackend over SDL2_mixer. One SDL_mixer channel
// per voice; clips are converted to the device format once and cached.
#include <cstddef>
#include <future>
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
  int ChannelOf(VoiceId v) const;  // -1 unless the voice is playing on a channel
  int ChannelCount() const { return static_cast<int>(channelOwner_.size()); }
  std::size_t CachedChunkCount() const { return chunks_.size(); }

  static constexpr int kInitialChannels = 32;
  static constexpr int kMaxChannels = 256;
  // Clips at least this long (the music) are converted on a worker thread:
  // resampling a track takes tens of milliseconds, which the frame that starts
  // it should not wait for. Their voice counts as playing from the request and
  // reaches a channel at the first Update after the conversion.
  static constexpr float kBackgroundConversionSeconds = 4.0f;

 private:
  explicit SdlMixerBackend(std::string driver);
  struct Converted {
    Mix_Chunk* chunk = nullptr;
    std::string error;  // why chunk is null
  };
  struct CachedChunk {
    ClipPtr clip;  // held so the key's address cannot be reused by another clip
    Mix_Chunk* chunk = nullptr;  // null when conversion failed (warned once)
    std::future<Converted> converting;  // valid while a worker converts the clip
  };
  struct Voice {
    int channel;  // the channel it was started on; -1 while its clip converts
    ClipPtr clip;
    float volume = 1.0f;  // kept for the start of a voice still waiting
    bool loop = false;
  };

  static Converted Convert(const ClipPtr& clip);
  CachedChunk& EntryFor(const ClipPtr& clip);
  // True once the entry's conversion is over (its chunk may still be null).
  bool Ready(CachedChunk& entry);
  // Puts the voice on a free channel; false (warned) when there is none or
  // SDL_mixer refuses.
  bool Start(VoiceId id, Voice& voice, Mix_Chunk* chunk);
  int FreeChannel();

  std::string driver_;
  std::map<const AudioClip*, CachedChunk> chunks_;
  std::map<VoiceId, Voice> voices_;  // playing, or waiting for their clip
  std::vector<VoiceId> channelOwner_;    // channel -> voice started on it last
  VoiceId nextId_ = 1;
};

}  // namespace eng::audio
