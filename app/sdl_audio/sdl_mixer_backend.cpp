#include "app/sdl_audio/sdl_mixer_backend.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string_view>

#include "engine/audio/recording_backend.h"
#include "engine/core/log.h"

#if defined(__unix__) || defined(__APPLE__)
#include <fcntl.h>
#include <unistd.h>
#endif

namespace eng::audio {
namespace {

constexpr int kDeviceRate = 44100;
constexpr int kDeviceChannels = 2;
constexpr int kDeviceBufferFrames = 1024;  // ~23 ms at 44.1 kHz

// ALSA and PulseAudio print to stderr when they find no device; the reason
// still reaches our log through SDL_GetError, so the noise is dropped.
class QuietStderr {
 public:
  QuietStderr() {
#if defined(__unix__) || defined(__APPLE__)
    std::fflush(stderr);
    saved_ = dup(STDERR_FILENO);
    const int devNull = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved_ >= 0 && devNull >= 0) dup2(devNull, STDERR_FILENO);
    if (devNull >= 0) close(devNull);
#endif
  }
  ~QuietStderr() {
#if defined(__unix__) || defined(__APPLE__)
    std::fflush(stderr);
    if (saved_ >= 0) {
      dup2(saved_, STDERR_FILENO);
      close(saved_);
    }
#endif
  }
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

 private:
  int saved_ = -1;
};

// Trying the default driver on a machine with no sound at all costs a burst
// of ALSA errors and a slow probe, so it is only tried when something that
// can play sound seems to be there.
bool SoundDeviceLooksPresent() {
#if defined(__linux__) && !defined(__ANDROID__)
  std::error_code ec;
  if (std::getenv("PULSE_SERVER") || std::getenv("PIPEWIRE_REMOTE")) return true;
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR")) {
    const std::filesystem::path dir(runtime);
    if (std::filesystem::exists(dir / "pulse" / "native", ec) ||
        std::filesystem::exists(dir / "pipewire-0", ec)) {
      return true;
    }
  }
  for (const auto& entry : std::filesystem::directory_iterator("/dev/snd", ec)) {
    if (entry.path().filename().string().rfind("pcm", 0) == 0) return true;
  }
  return false;
#else
  return true;
#endif
}

// Opens SDL audio and the mixer, through `driver` (null = SDL's own choice,
// which honours SDL_AUDIODRIVER). On failure everything is shut again and
// `error` says why.
bool OpenMixer(const char* driver, std::string& error) {
  if (driver) SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, driver, SDL_HINT_OVERRIDE);
  bool ok = false;
  {
    QuietStderr quiet;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      error = SDL_GetError();
    } else if (Mix_OpenAudio(kDeviceRate, AUDIO_S16SYS, kDeviceChannels, kDeviceBufferFrames) != 0) {
      error = Mix_GetError();
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
    } else {
      ok = true;
    }
  }
  if (driver) SDL_ResetHint(SDL_HINT_AUDIODRIVER);
  if (error.empty() && !ok) error = "unknown error";
  return ok;
}

int ToMixVolume(float volume) {
  return static_cast<int>(volume * MIX_MAX_VOLUME + 0.5f);
}

void PutLE(std::vector<uint8_t>& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// A 16-bit PCM WAV file of the clip, so SDL_mixer converts it to the device
// format as it loads it.
std::vector<uint8_t> WavOf(const AudioClip& clip) {
  const auto dataBytes = static_cast<uint32_t>(clip.samples.size() * 2);
  const auto channels = static_cast<uint32_t>(clip.channels);
  const auto rate = static_cast<uint32_t>(clip.sampleRate);
  std::vector<uint8_t> wav;
  wav.reserve(44 + dataBytes);
  const auto tag = [&wav](std::string_view four) { wav.insert(wav.end(), four.begin(), four.end()); };
  tag("RIFF");
  PutLE(wav, 36 + dataBytes, 4);
  tag("WAVE");
  tag("fmt ");
  PutLE(wav, 16, 4);
  PutLE(wav, 1, 2);  // PCM
  PutLE(wav, channels, 2);
  PutLE(wav, rate, 4);
  PutLE(wav, rate * channels * 2, 4);
  PutLE(wav, channels * 2, 2);
  PutLE(wav, 16, 2);
  tag("data");
  PutLE(wav, dataBytes, 4);
  for (int16_t s : clip.samples) PutLE(wav, static_cast<uint16_t>(s), 2);
  return wav;
}

}  // namespace

std::unique_ptr<AudioBackend> SdlMixerBackend::Create() {
  const char* chosen = SDL_getenv("SDL_AUDIODRIVER");
  const bool driverChosen = chosen && *chosen;
  std::string error;
  const bool triedDevice = driverChosen || SoundDeviceLooksPresent();
  if (triedDevice) {
    if (OpenMixer(nullptr, error)) {
      std::unique_ptr<SdlMixerBackend> backend(new SdlMixerBackend(SDL_GetCurrentAudioDriver()));
      int rate = 0, channels = 0;
      Uint16 format = 0;
      Mix_QuerySpec(&rate, &format, &channels);
      if (backend->driver() == "dummy") {
        LogInfo("audio: playing silently through SDL's 'dummy' driver");
      } else {
        LogInfo(Cat("audio: playing through '", backend->driver(), "' at ", rate, " Hz, ", channels,
                    " channels"));
      }
      return backend;
    }
  } else {
    error = "none found";
  }

  std::string dummyError;
  if (OpenMixer("dummy", dummyError)) {
    const std::string line =
        Cat("audio: no sound device (", error, "); playing silently through SDL's 'dummy' driver");
    // Failing where a device seemed to be is worth a warning; a headless
    // machine without one is normal.
    if (triedDevice) {
      LogWarning(line);
    } else {
      LogInfo(line);
    }
    return std::unique_ptr<SdlMixerBackend>(new SdlMixerBackend("dummy"));
  }
  LogWarning(Cat("audio: SDL audio unavailable (", error, "; dummy: ", dummyError,
                 "); sounds are recorded, not played"));
  return std::make_unique<RecordingBackend>();
}

SdlMixerBackend::SdlMixerBackend(std::string driver) : driver_(std::move(driver)) {
  channelOwner_.assign(static_cast<std::size_t>(Mix_AllocateChannels(kInitialChannels)), 0);
}

SdlMixerBackend::~SdlMixerBackend() {
  Mix_HaltChannel(-1);
  for (auto& [clip, cached] : chunks_) {
    // A conversion still running is waited for: its chunk is freed with the rest.
    if (cached.converting.valid()) cached.chunk = cached.converting.get().chunk;
    if (cached.chunk) Mix_FreeChunk(cached.chunk);
  }
  Mix_CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

SdlMixerBackend::Converted SdlMixerBackend::Convert(const ClipPtr& clip) {
  // Runs on a worker for long clips: it reads only the clip and the device's
  // format, and keeps the log for the caller.
  const std::vector<uint8_t> wav = WavOf(*clip);
  Converted out;
  out.chunk = Mix_LoadWAV_RW(SDL_RWFromConstMem(wav.data(), static_cast<int>(wav.size())), 1);
  if (!out.chunk) {
    out.error = Mix_GetError();
    return out;
  }
  // SDL converts in place in a buffer sized for its widest step (floats, both
  // channels, the new rate): a music track's is about four times the result,
  // and all of it is touched. The sound is kept in a buffer of its own size.
  if (out.chunk->allocated && out.chunk->alen > 0) {
    if (auto* exact = static_cast<Uint8*>(SDL_malloc(out.chunk->alen))) {
      SDL_memcpy(exact, out.chunk->abuf, out.chunk->alen);
      SDL_free(out.chunk->abuf);
      out.chunk->abuf = exact;
    }
  }
  return out;
}

SdlMixerBackend::CachedChunk& SdlMixerBackend::EntryFor(const ClipPtr& clip) {
  const auto it = chunks_.find(clip.get());
  if (it != chunks_.end()) return it->second;
  CachedChunk& entry = chunks_[clip.get()];
  entry.clip = clip;
  if (clip->channels < 1 || clip->channels > 2 || clip->sampleRate <= 0) {
    LogWarning(Cat("audio: clip '", clip->name, "' has ", clip->channels, " channels at ",
                   clip->sampleRate, " Hz; not played"));
  } else if (clip->lengthSeconds() >= kBackgroundConversionSeconds) {
    entry.converting = std::async(std::launch::async, &SdlMixerBackend::Convert, clip);
  } else {
    const Converted c = Convert(clip);
    entry.chunk = c.chunk;
    if (!c.chunk) LogWarning(Cat("audio: cannot convert clip '", clip->name, "': ", c.error));
  }
  return entry;
}

bool SdlMixerBackend::Ready(CachedChunk& entry) {
  if (!entry.converting.valid()) return true;
  if (entry.converting.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return false;
  const Converted c = entry.converting.get();
  entry.chunk = c.chunk;
  if (!c.chunk) LogWarning(Cat("audio: cannot convert clip '", entry.clip->name, "': ", c.error));
  return true;
}

bool SdlMixerBackend::Start(VoiceId id, Voice& voice, Mix_Chunk* chunk) {
  const int ch = FreeChannel();
  if (ch < 0) {
    LogWarning(Cat("audio: all ", ChannelCount(), " channels busy; '", voice.clip->name, "' not played"));
    return false;
  }
  Mix_Volume(ch, ToMixVolume(voice.volume));
  if (Mix_PlayChannel(ch, chunk, voice.loop ? -1 : 0) < 0) {
    LogWarning(Cat("audio: cannot play '", voice.clip->name, "': ", Mix_GetError()));
    return false;
  }
  voice.channel = ch;
  channelOwner_[static_cast<std::size_t>(ch)] = id;
  return true;
}

int SdlMixerBackend::FreeChannel() {
  // Picking the channel ourselves lets its volume be set before it starts.
  for (int ch = 0; ch < ChannelCount(); ++ch) {
    if (!Mix_Playing(ch)) return ch;
  }
  const int have = ChannelCount();
  if (have >= kMaxChannels) return -1;
  const int now = Mix_AllocateChannels(std::min(have * 2, kMaxChannels));
  channelOwner_.resize(static_cast<std::size_t>(now), 0);
  return now > have ? have : -1;
}

VoiceId SdlMixerBackend::Play(const ClipPtr& clip, float volume, bool loop) {
  if (!IsPlayable(clip)) return 0;
  CachedChunk& entry = EntryFor(clip);
  const bool ready = Ready(entry);
  if (ready && !entry.chunk) return 0;
  Voice voice{-1, clip, SanitizeVolume(volume, clip->name), loop};
  const VoiceId id = nextId_;
  if (ready && !Start(id, voice, entry.chunk)) return 0;
  if (++nextId_ == 0) nextId_ = 1;  // 0 means "no voice"
  voices_[id] = std::move(voice);
  return id;
}

int SdlMixerBackend::ChannelOf(VoiceId v) const {
  const auto it = voices_.find(v);
  if (it == voices_.end()) return -1;
  const int ch = it->second.channel;
  if (ch < 0) return -1;  // its clip is still converting
  // A channel reused by a later voice no longer plays this one.
  if (channelOwner_[static_cast<std::size_t>(ch)] != v || !Mix_Playing(ch)) return -1;
  return ch;
}

bool SdlMixerBackend::IsPlaying(VoiceId v) const {
  const auto it = voices_.find(v);
  if (it != voices_.end() && it->second.channel < 0) return true;  // starts once converted
  return ChannelOf(v) >= 0;
}

void SdlMixerBackend::Stop(VoiceId v) {
  const int ch = ChannelOf(v);
  if (ch >= 0) {
    Mix_HaltChannel(ch);
    channelOwner_[static_cast<std::size_t>(ch)] = 0;
  }
  voices_.erase(v);
}

void SdlMixerBackend::SetVolume(VoiceId v, float volume) {
  const auto it = voices_.find(v);
  if (it == voices_.end()) return;
  if (it->second.channel < 0) {
    it->second.volume = SanitizeVolume(volume, it->second.clip->name);
    return;
  }
  const int ch = ChannelOf(v);
  if (ch < 0) return;
  Mix_Volume(ch, ToMixVolume(SanitizeVolume(volume, it->second.clip->name)));
}

void SdlMixerBackend::Update(double) {
  // Voices whose clip has finished converting start now; those that cannot
  // start, and those that have finished, are forgotten.
  for (auto it = voices_.begin(); it != voices_.end();) {
    Voice& voice = it->second;
    if (voice.channel < 0) {
      CachedChunk& entry = EntryFor(voice.clip);
      if (!Ready(entry)) {
        ++it;
        continue;
      }
      if (!entry.chunk || !Start(it->first, voice, entry.chunk)) {
        it = voices_.erase(it);
        continue;
      }
    }
    if (ChannelOf(it->first) < 0) {
      it = voices_.erase(it);
    } else {
      ++it;
    }
  }
}

void SdlMixerBackend::SetMasterMute(bool muted) { Mix_MasterVolume(muted ? 0 : MIX_MAX_VOLUME); }

}  // namespace eng::audio
