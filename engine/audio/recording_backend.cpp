/*
 * Imitates a mixer without making sound, by keeping a list of playing voices and a log of what
 * happened to them. Play gives a voice an end time on a clock that only Update moves, so without
 * Update no voice runs out. Starts, stops, volume changes and natural ends all go through Record,
 * which reads the voice and therefore has to run before the voice is erased.
 */
#include "engine/audio/recording_backend.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"

namespace eng::audio {

VoiceId RecordingBackend::Play(const ClipPtr& clip, float volume, bool loop) {
  // A refused clip returns 0 and leaves no trace in the log.
  if (!IsPlayable(clip)) return 0;
  const VoiceId id = nextId_++;
  if (nextId_ == 0) nextId_ = 1;  // 0 means "no voice"
  voices_.push_back(Voice{id, clip, SanitizeVolume(volume, clip->name), loop,
                          now_ + clip->lengthSeconds()});
  Record(Event::Kind::Start, voices_.back());
  return id;
}

void RecordingBackend::Stop(VoiceId v) {
  const auto it = std::find_if(voices_.begin(), voices_.end(),
                               [v](const Voice& voice) { return voice.id == v; });
  if (it == voices_.end()) return;  // ended already, or never was
  Record(Event::Kind::Stop, *it);
  voices_.erase(it);
}

void RecordingBackend::SetVolume(VoiceId v, float volume) {
  const auto it = std::find_if(voices_.begin(), voices_.end(),
                               [v](const Voice& voice) { return voice.id == v; });
  if (it == voices_.end()) return;
  const float sane = SanitizeVolume(volume, it->clip->name);
  // Players that fade set the volume every frame; only changes are news.
  if (sane == it->volume) return;
  it->volume = sane;
  Record(Event::Kind::Volume, *it);
}

bool RecordingBackend::IsPlaying(VoiceId v) const { return Find(v) != nullptr; }

void RecordingBackend::Update(double realDt) {
  // The negated test also rejects NaN. An infinite step would push the clock past the end of all
  // one-shot voices for good.
  if (!(realDt > 0.0) || !std::isfinite(realDt)) return;
  now_ += realDt;
  for (auto it = voices_.begin(); it != voices_.end();) {
    if (!it->loop && now_ >= it->endsAt) {
      Record(Event::Kind::Ended, *it);
      it = voices_.erase(it);
    } else {
      ++it;
    }
  }
}

bool RecordingBackend::IsClipPlaying(std::string_view name) const {
  return std::any_of(voices_.begin(), voices_.end(),
                     [name](const Voice& voice) { return voice.clip->name == name; });
}

int RecordingBackend::AudibleCount(std::string_view name) const {
  // Muting changes this count alone; voices keep their volume and still run out.
  if (muted_) return 0;
  return static_cast<int>(std::count_if(voices_.begin(), voices_.end(), [name](const Voice& voice) {
    return voice.clip->name == name && voice.volume > 0.f;
  }));
}

float RecordingBackend::VoiceVolume(VoiceId v) const {
  const Voice* voice = Find(v);
  return voice ? voice->volume : -1.0f;
}

// The pointer is good only until voices_ next changes.
const RecordingBackend::Voice* RecordingBackend::Find(VoiceId v) const {
  if (v == 0) return nullptr;
  for (const Voice& voice : voices_) {
    if (voice.id == v) return &voice;
  }
  return nullptr;
}

void RecordingBackend::Record(Event::Kind kind, const Voice& voice) {
  // At 100000 events the oldest 50000 go, so indexes into events() shift.
  if (events_.size() >= kEventCapacity) {
    // A long headless run must not grow without bound: drop the oldest half.
    events_.erase(events_.begin(), events_.begin() + static_cast<std::ptrdiff_t>(events_.size() / 2));
  }
  events_.push_back(Event{kind, voice.clip->name, voice.volume, voice.loop, voice.id, now_});
}

}  // namespace eng::audio
