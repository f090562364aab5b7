/*
 * Builds the game's audio objects: effect players and looping music under one sound service, and a
 * separate set of looping animal calls. A local helper turns a name and a clip into a child object
 * with an audio source, and the reference it returns is stored in the service, which is how the
 * service reaches its players. The animal calls are set up without the helper, since they also
 * start on activation. Each builder returns the root of its tree.
 */
#include "content/prefabs/sound.h"

#include "engine/audio/components/audio_source.h"
#include "game/sound/sound_manager.h"
#include "game/sound/surround_audio_manager.h"

namespace content {
namespace {

// Without the last two arguments the source is a full-volume one-shot. playOnAwake is not touched
// here, so it keeps the component's own default.
eng::Ref<eng::AudioSource> Player(eng::Engine& engine, eng::GameObject* root, const char* name, const char* clip,
                                  float volume = 1.f, bool loop = false) {
  eng::GameObject* go = engine.CreateObject(name, root);
  auto* src = go->AddComponent<eng::AudioSource>();
  src->clipName = clip;
  src->volume = volume;
  src->loop = loop;
  return src;
}

}  // namespace

eng::GameObject* BuildSoundManager(eng::Engine& engine) {
  eng::GameObject* root = engine.CreateObject("SoundManager");
  auto* sm = root->AddComponent<game::SoundManager>();
  sm->HornSound = Player(engine, root, "HornSound", "horn");
  sm->GirlSoundHi = Player(engine, root, "GirlSoundHi", "pop");
  sm->ParkingPoint = Player(engine, root, "ParkingPoint", "parking");
  // Uses the same clip as LevelWinClip but has its own source, so its volume (0.8 against 1) can
  // differ.
  sm->WinSceneMusic = Player(engine, root, "WinSceneMusic", "win", 0.8f);
  sm->TrollyAttach = Player(engine, root, "TrollyAttach", "attach");
  sm->GotitSound = Player(engine, root, "GotitSound", "click");
  sm->ModesScreenAppear = Player(engine, root, "ModesScreenAppear", "whoosh", 0.7f);
  sm->SaveButton = Player(engine, root, "SaveButton", "click");
  sm->SettingButton = Player(engine, root, "SettingButton", "click");
  sm->BlueCircleCollectSound = Player(engine, root, "BlueCircleCollectSound", "ring");
  sm->MainScreenCarAcceleration = Player(engine, root, "MainScreenCarAcceleration", "engine", 0.6f);
  sm->ScreenAppear = Player(engine, root, "ScreenAppear", "whoosh", 0.7f);
  sm->ButtonSClickClip = Player(engine, root, "ButtonSClickClip", "click");
  sm->LevelAndUiAppear = Player(engine, root, "LevelAndUiAppear", "pop");
  sm->LevelWinClip = Player(engine, root, "LevelWinClip", "win");
  sm->LevelFailClip = Player(engine, root, "LevelFailClip", "fail");
  sm->ClaimSound = Player(engine, root, "ClaimSound", "claim");
  sm->Selection = Player(engine, root, "Selection", "click");
  sm->CarColorChangeSound = Player(engine, root, "CarColorChangeSound", "color_change");
  sm->CarShaderChangeSound = Player(engine, root, "CarShaderChangeSound", "color_change");
  sm->CarDecalChangeSound = Player(engine, root, "CarDecalChangeSound", "color_change");
  eng::GameObject* music = engine.CreateObject("Music", root);
  // The order fixes the indices in MainSounds: menu 0, forest 1, open world 2, desert 3. Each
  // string is both object name and clip name.
  for (const char* track : {"music_menu", "music_forest", "music_openworld", "music_desert"}) {
    eng::Ref<eng::AudioSource> player = Player(engine, music, track, track, 0.6f, true);
    player->music = true;  // sound off leaves it playing
    sm->MainSounds.push_back(player);
  }
  sm->EffectsSound = Player(engine, root, "EffectsSound", "coin");
  sm->TypingSound = Player(engine, root, "TypingSound", "typing", 0.6f);
  return root;
}

eng::GameObject* BuildAmbientSounds(eng::Engine& engine, eng::GameObject* parent) {
  eng::GameObject* root = engine.CreateObject("SurroundAudio", parent);
  root->AddComponent<game::Surrond_Audio_Manager>();
  for (const char* clip : {"cow", "sheep", "chicken", "dog"}) {
    eng::GameObject* go = engine.CreateObject(clip, root);
    auto* src = go->AddComponent<eng::AudioSource>();
    src->clipName = clip;
    src->volume = 0.5f;
    // Sounds for as long as its object is active (a 3 s turn), not just once.
    src->playOnAwake = true;
    src->loop = true;
    // Starts switched off, so a call is silent until its object is activated.
    go->SetActive(false);
  }
  return root;
}

}  // namespace content
