#pragma once
// The game's synthesised clips, made once per process and shared: clips are
// immutable, so every engine and mixer can hold the same ones.
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/audio_clip.h"

namespace eng::audio {

// Starts making these clips on worker threads now (the music takes tens of
// milliseconds a track), so start-up need not wait for them.
void PrefetchClips(const std::vector<std::string>& names);
// The clip called `name`: from the cache, waited for if it is being made, or
// made now; null for a name that is no clip of the game.
ClipPtr SharedClip(std::string_view name);

}  // namespace eng::audio
