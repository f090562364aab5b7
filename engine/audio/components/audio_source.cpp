/*
 * Plays clips for scene objects through the engine's mixer back end. A player asks the AudioSystem
 * module for the back end, keeps the voice ids it gets, and works out its volume from its own
 * settings and the global effects switch. Enabled players register with the system, which lets the
 * switch reach sounds that already play. Disabling or destroying a player stops its voices and
 * removes it from that list.
 */
#include "engine/audio/components/audio_source.h"

#include <algorithm>

#include "engine/audio/clip_cache.h"

namespace eng {

// --- AudioSystem ------------------------------------------------------------------

AudioSystem::AudioSystem(std::unique_ptr<audio::AudioBackend> backend) : backend_(std::move(backend)) {}

AudioSystem* AudioSystem::Of(Engine& engine) { return engine.GetModule<AudioSystem>(); }

audio::ClipPtr AudioSystem::Clip(std::string_view name) {
  audio::ClipPtr clip = audio::SharedClip(name);
  if (!clip) LogWarning(Cat("audio: no clip called '", name, "'"));
  return clip;
}

void AudioSystem::FrameUpdate(double realDt) { backend_->Update(realDt); }

void AudioSystem::SetEffectsMuted(bool muted) {
  if (muted == effectsMuted_) return;
  effectsMuted_ = muted;
  // Players work out their own volumes, since each may have its own mute flag or be music; entries
  // whose player is gone are skipped.
  for (const Ref<AudioSource>& src : sources_) {
    if (src) src->RefreshVoices();
  }
  for (const PointVoice& p : pointVoices_) {
    if (backend_->IsPlaying(p.voice)) backend_->SetVolume(p.voice, muted ? 0.f : p.volume);
  }
}

audio::VoiceId AudioSystem::PlayAtPoint(const audio::ClipPtr& clip, float volume) {
  if (!clip) return 0;
  // Forget the ones that have ended so the list stays short.
  std::erase_if(pointVoices_, [&](const PointVoice& p) { return !backend_->IsPlaying(p.voice); });
  const float v = std::clamp(volume, 0.f, 1.f);
  // While muted the voice still starts, at volume 0, and the wanted volume is stored beside it. A
  // sound started at 0.6 is thus set back to 0.6 if the mute ends while it plays.
  const audio::VoiceId id = backend_->Play(clip, effectsMuted_ ? 0.f : v, false);
  if (id) pointVoices_.push_back(PointVoice{id, v});
  return id;
}

void AudioSystem::NoteStart(const AudioSource& player, const audio::ClipPtr& clip, float volume, bool oneShot) {
  // At 4096 entries the older 2048 go at once, so the vector is not shifted on every later start
  // and the newest history remains.
  if (starts_.size() >= kStartsKept) {
    starts_.erase(starts_.begin(), starts_.begin() + static_cast<std::ptrdiff_t>(starts_.size() / 2));
  }
  // Muted in force: the player's own flag, or sound off for an effect.
  const bool muted = player.mute || (!player.music && effectsMuted_);
  starts_.push_back(
      PlayerStart{player.gameObject()->id(), clip, volume, muted, oneShot, player.engine().clock().unscaledTime});
}

// --- AudioSource ---------------------------------------------------------------------

void AudioSource::Bind(TypeBuilder<AudioSource>& t) {
  t.field("clipName", &AudioSource::clipName)
      .field("volume", &AudioSource::volume)
      .field("loop", &AudioSource::loop)
      .field("playOnAwake", &AudioSource::playOnAwake)
      .field("mute", &AudioSource::mute)
      .field("music", &AudioSource::music)
      .op("Play", &AudioSource::Play)
      .op("Stop", &AudioSource::Stop)
      .op("SetVolume", &AudioSource::SetVolume)
      .op("SetMute", &AudioSource::SetMute);
}

// Registered before playing, so the player is already in the list that SetEffectsMuted walks when
// its first voice starts.
void AudioSource::OnEnable() {
  if (AudioSystem* sys = AudioSystem::Of(engine())) sys->sources_.emplace_back(this);
  if (playOnAwake) Play();
}

float AudioSource::EffectiveVolume(float scale) const {
  if (mute) return 0.f;
  if (!music) {
    if (AudioSystem* sys = AudioSystem::Of(engine()); sys && sys->effectsMuted()) return 0.f;
  }
  return std::clamp(volume * scale, 0.f, 1.f);
}

void AudioSource::RefreshVoices() {
  AudioSystem* sys = AudioSystem::Of(engine());
  if (!sys) return;
  if (voice_) sys->backend().SetVolume(voice_, EffectiveVolume());
  for (const OneShot& s : oneShots_) {
    if (sys->backend().IsPlaying(s.voice)) sys->backend().SetVolume(s.voice, EffectiveVolume(s.scale));
  }
}

void AudioSource::Play() {
  AudioSystem* sys = AudioSystem::Of(engine());
  if (!sys) return;
  if (!isActiveAndEnabled()) {
    LogWarning(Cat("Can not play a disabled audio source ('", gameObject()->name(), "')"));
    return;
  }
  // The back end starts a new voice on every Play, so the old one must be stopped first or both
  // would sound.
  if (voice_) sys->backend().Stop(voice_);
  // An assigned `clip` wins over `clipName`. The looked-up clip is stored, so later plays skip the
  // lookup; a failed one leaves it null and is tried again next time.
  if (!clip && !clipName.empty()) clip = sys->Clip(clipName);
  voice_ = clip ? sys->backend().Play(clip, EffectiveVolume(), loop) : 0;
  // Records the volume without muting, which NoteStart stores as a separate flag. A play that got
  // no voice is not recorded.
  if (voice_) sys->NoteStart(*this, clip, std::clamp(volume, 0.f, 1.f), false);
}

void AudioSource::Stop() {
  AudioSystem* sys = AudioSystem::Of(engine());
  if (!sys) return;
  if (voice_) sys->backend().Stop(voice_);
  voice_ = 0;
  for (const OneShot& s : oneShots_) sys->backend().Stop(s.voice);
  oneShots_.clear();
}

bool AudioSource::isPlaying() const {
  AudioSystem* sys = AudioSystem::Of(engine());
  return sys && voice_ && sys->backend().IsPlaying(voice_);
}

// Leaves voice_ alone, so the main clip plays on. The scale is kept with the voice because
// RefreshVoices needs it to work out the volume again.
void AudioSource::PlayOneShot(const audio::ClipPtr& oneShot, float volumeScale) {
  AudioSystem* sys = AudioSystem::Of(engine());
  if (!sys || !oneShot) return;
  if (!isActiveAndEnabled()) {
    LogWarning(Cat("Can not play a disabled audio source ('", gameObject()->name(), "')"));
    return;
  }
  // Forget one-shots that have ended so the list stays short.
  std::erase_if(oneShots_, [&](const OneShot& s) { return !sys->backend().IsPlaying(s.voice); });
  if (audio::VoiceId v = sys->backend().Play(oneShot, EffectiveVolume(volumeScale), false)) {
    oneShots_.push_back(OneShot{v, volumeScale});
    sys->NoteStart(*this, oneShot, std::clamp(volume * volumeScale, 0.f, 1.f), true);
  }
}

void AudioSource::SetVolume(float v) {
  volume = std::clamp(v, 0.f, 1.f);
  AudioSystem* sys = AudioSystem::Of(engine());
  if (sys && voice_) sys->backend().SetVolume(voice_, EffectiveVolume());
}

void AudioSource::SetMute(bool m) {
  mute = m;
  SetVolume(volume);
}

// Static, so it depends on a current engine; without one, or without an audio system, nothing
// plays.
void AudioSource::PlayClipAtPoint(const audio::ClipPtr& clip, Vec3 /*position*/, float volume) {
  // The game's mix has no 3D panning: a one-shot at a point plays at its volume.
  Engine* engine = Engine::CurrentOrNull();
  if (!engine || !clip) return;
  if (AudioSystem* sys = AudioSystem::Of(*engine)) sys->PlayAtPoint(clip, volume);
}

void AudioSystem::Forget(const AudioSource* src) {
  // Dead entries go too (a player destroyed with its scene).
  std::erase_if(sources_, [src](const Ref<AudioSource>& r) { return !r || r.get() == src; });
}

void AudioSource::OnDisable() {
  Stop();
  if (AudioSystem* sys = AudioSystem::Of(engine())) sys->Forget(this);
}
// Repeats OnDisable's work without harm: after a first run there is no voice left to stop and no
// entry to remove.
void AudioSource::OnDestroy() {
  Stop();
  if (AudioSystem* sys = AudioSystem::Of(engine())) sys->Forget(this);
}

}  // namespace eng
