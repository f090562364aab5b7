#pragma once
// A silent mixer for headless runs and tests: it logs every request and keeps
// voices "playing" for as long as their clip would, by the real time passed
// to Update, so is-playing answers as a real mixer would.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/audio_backend.h"

namespace eng::audio {

class RecordingBackend : public AudioBackend {
 public:
  struct Event {
    // Ended: a non-looping voice ran out by itself (no caller asked).
    enum class Kind { Start, Stop, Volume, Ended };
    Kind kind = Kind::Start;
    std::string clip;
    float volume = 0.0f;
    bool loop = false;
    VoiceId voice = 0;
    double time = 0.0;  // real seconds of Update since the backend was made
  };

  VoiceId Play(const ClipPtr& clip, float volume, bool loop) override;
  void Stop(VoiceId v) override;
  void SetVolume(VoiceId v, float volume) override;
  bool IsPlaying(VoiceId v) const override;
  void Update(double realDt) override;
  void SetMasterMute(bool muted) override { muted_ = muted; }

  // The log keeps the latest kEventCapacity events. Volume events are only
  // logged when the volume actually changes.
  static constexpr std::size_t kEventCapacity = 100000;
  const std::vector<Event>& events() const { return events_; }
  void ClearEvents() { events_.clear(); }
  int PlayingCount() const { return static_cast<int>(voices_.size()); }
  bool IsClipPlaying(std::string_view name) const;
  // Voices of the clip that play now at a volume above 0 (none while master-muted).
  int AudibleCount(std::string_view name) const;
  bool MasterMuted() const { return muted_; }
  double Now() const { return now_; }
  // Volume of a playing voice, or -1 when it is not playing.
  float VoiceVolume(VoiceId v) const;

 private:
  struct Voice {
    VoiceId id;
    ClipPtr clip;
    float volume;
    bool loop;
    double endsAt;  // only meaningful when !loop
  };
  const Voice* Find(VoiceId v) const;
  void Record(Event::Kind kind, const Voice& voice);

  std::vector<Voice> voices_;  // playing voices, in start order
  std::vector<Event> events_;
  VoiceId nextId_ = 1;
  double now_ = 0.0;
  bool muted_ = false;
};

}  // namespace eng::audio
