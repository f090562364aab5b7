#pragma once
// Audio players as components, over the mixer back end of the audio system
// (SDL2_mixer in the window build, a silent recording back end headless).
#include <memory>
#include <vector>

#include "engine/audio/audio_backend.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/game_clips.h"
#include "engine/core/engine.h"

namespace eng {

class AudioSystem;

class AudioSource : public Component {
  FH_COMPONENT(AudioSource, Component)
 public:
  audio::ClipPtr clip;
  // Instead of `clip`: one of the game's clips by name, synthesised the first
  // time this player plays, so start-up makes only what it sounds.
  std::string clipName;
  float volume = 1.f;
  bool loop = false;
  bool playOnAwake = false;  // plays whenever it becomes enabled and active
  bool mute = false;

  // Plays the clip from the start, restarting it if it is playing.
  void Play();
  void Stop();
  bool isPlaying() const;
  // Another voice of `clip` that overlaps whatever plays; Stop ends it too.
  void PlayOneShot(const audio::ClipPtr& oneShot, float volumeScale = 1.f);
  void SetVolume(float v);  // also changes the voices that play
  void SetMute(bool m);

  // A clip played once at a world position at the given volume.
  static void PlayClipAtPoint(const audio::ClipPtr& clip, Vec3 position, float volume = 1.f);

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  static void Bind(TypeBuilder<AudioSource>& t);

 private:
  float EffectiveVolume(float scale = 1.f) const;
  audio::VoiceId voice_ = 0;
  std::vector<audio::VoiceId> oneShots_;
};

// One start of a sound by an audio player: the clip, and the player's volume
// (times a one-shot's scale) and mute flag in force at that moment. Scenario
// checks read them (`expect soundstart`).
struct PlayerStart {
  ObjectId object;  // the player's scene object
  audio::ClipPtr clip;
  float volume = 0.f;
  bool muted = false;
  bool oneShot = false;
  double time = 0.0;  // unscaled seconds
};

// The engine module that owns the mixer back end and the game's clips.
class AudioSystem : public EngineModule {
 public:
  explicit AudioSystem(std::unique_ptr<audio::AudioBackend> backend);
  static AudioSystem* Of(Engine& engine);  // null when the engine has none

  audio::AudioBackend& backend() { return *backend_; }
  // The latest starts of every player, oldest first (at most kStartsKept).
  static constexpr std::size_t kStartsKept = 4096;
  const std::vector<PlayerStart>& starts() const { return starts_; }
  void NoteStart(const AudioSource& player, const audio::ClipPtr& clip, float volume, bool oneShot);
  // One of the game's synthesised clips, made when first asked for (or
  // waited for when a prefetch is making it).
  audio::ClipPtr Clip(std::string_view name);
  void FrameUpdate(double realDt) override;

 private:
  std::unique_ptr<audio::AudioBackend> backend_;
  std::vector<PlayerStart> starts_;
};

}  // namespace eng
