/*
 * Joins the sound effects and the music tracks under one set of names, either as a full map or one
 * clip at a time.
 */
#include "engine/audio/game_clips.h"

#include "engine/core/log.h"

namespace eng::audio {

ClipMap BuildGameClips(int sampleRate) {
  ClipMap clips = BuildSoundEffects(sampleRate);
  // merge() keeps existing entries, so an effect would win over a track of the same name, as it
  // does in BuildGameClip.
  clips.merge(BuildMusicTracks(sampleRate));
  return clips;
}

ClipPtr BuildGameClip(std::string_view name, int sampleRate) {
  if (ClipPtr c = BuildSoundEffect(name, sampleRate)) return c;
  return BuildMusicTrack(name, sampleRate);
}

ClipPtr FindClip(const ClipMap& clips, std::string_view name) {
  const auto it = clips.find(name);
  if (it == clips.end()) {
    LogWarning(Cat("audio: no clip called '", name, "'"));
    return nullptr;
  }
  return it->second;
}

bool IsLoopingClip(std::string_view name) {
  return name == "engine" || name.substr(0, 6) == "music_";
}

}  // namespace eng::audio
