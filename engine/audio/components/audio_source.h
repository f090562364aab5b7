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
  // A music player: the sound-off switch (AudioSystem::SetEffectsMuted) leaves it
  // alone; every other player is an effect.
  bool music = false;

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
  friend class AudioSystem;
  struct OneShot {
    audio::VoiceId voice;
    float scale;
  };
  float EffectiveVolume(float scale = 1.f) const;
  // Sets every voice of this player to the volume it should have now.
  void RefreshVoices();
  audio::VoiceId voice_ = 0;
  std::vector<OneShot> oneShots_;
};

// One start of a sound by an audio player: the clip, and the player's volume
// (times a one-shot's scale) and whether it was muted at that moment (its own
// mute flag, or sound off for an effect player). Scenario checks read them
// (`expect soundstart`).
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

  // Sound off: every effect is silent, whether it starts now or already plays
  // (players, their one-shots, one-shots at a point); music players keep playing
  // by their own flag. Effects started while muted play on silently and are heard
  // again when the sound comes back.
  void SetEffectsMuted(bool muted);
  bool effectsMuted() const { return effectsMuted_; }

  // A one-shot at a point, at `volume` (silent while effects are muted).
  audio::VoiceId PlayAtPoint(const audio::ClipPtr& clip, float volume);

 private:
  friend class AudioSource;
  void Forget(const AudioSource* src);
  std::unique_ptr<audio::AudioBackend> backend_;
  bool effectsMuted_ = false;
  std::vector<Ref<AudioSource>> sources_;  // enabled players
  struct PointVoice {
    audio::VoiceId voice;
    float volume;
  };
  std::vector<PointVoice> pointVoices_;
  std::vector<PlayerStart> starts_;
};

}  // namespace eng
