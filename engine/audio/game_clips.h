#pragma once
// Every sound and music track of the game, synthesised at start-up.
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "engine/audio/audio_clip.h"

namespace eng::audio {

// 22.05 kHz keeps the build of every clip quick; the mixer converts to the
// device rate on load.
inline constexpr int kGameClipRate = 22050;

using ClipMap = std::map<std::string, ClipPtr, std::less<>>;

// Sound effects: horn, coin, click, typing, win, fail, engine (a loop), cow,
// sheep, chicken, dog, whoosh, pop, attach, parking, ring, claim, color_change.
ClipMap BuildSoundEffects(int sampleRate = kGameClipRate);
// Looping music: music_menu, music_forest, music_openworld, music_desert.
ClipMap BuildMusicTracks(int sampleRate = kGameClipRate);
// Both of the above in one map.
ClipMap BuildGameClips(int sampleRate = kGameClipRate);
// One clip by its name, or null when there is no such clip.
ClipPtr BuildSoundEffect(std::string_view name, int sampleRate = kGameClipRate);
ClipPtr BuildMusicTrack(std::string_view name, int sampleRate = kGameClipRate);
ClipPtr BuildGameClip(std::string_view name, int sampleRate = kGameClipRate);

// The clip called `name`, or null with a warning naming it.
ClipPtr FindClip(const ClipMap& clips, std::string_view name);

// Names of the clips meant to be played with loop on (engine and music).
bool IsLoopingClip(std::string_view name);

}  // namespace eng::audio
