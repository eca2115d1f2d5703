#include "platform/window/audio_output.hpp"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/framework/log.hpp"

namespace window {

namespace {

struct FreeChunk {
  void operator()(Mix_Chunk* chunk) const noexcept { Mix_FreeChunk(chunk); }
};
using Chunk = std::unique_ptr<Mix_Chunk, FreeChunk>;

constexpr int kFrameBytes = AudioOutput::kChannels * 2;  // 16-bit samples
constexpr int kFirstChannelCount = 16;

int MixerVolume(float volume) {
  if (!std::isfinite(volume)) {
    return 0;
  }
  return static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}

std::string SdlError() {
  return SDL_GetError();
}

}  // namespace

struct AudioOutput::State {
  struct Decoded {
    std::weak_ptr<const engine::AudioClip> clip;
    std::shared_ptr<Mix_Chunk> chunk;  // null: the clip could not be decoded
  };
  // One mixer channel, at the index of the channel.
  struct Voice {
    int serial_id = 0;  // 0: free
    std::shared_ptr<Mix_Chunk> whole;
    // A loop heard from a start time plays the clip turned around that time
    // (from it to the end, then the beginning up to it), which repeats
    // without a seam; ROTATED holds those samples.
    std::vector<Uint8> rotated;
    // What plays instead of WHOLE when there is a start time: the rest of the
    // clip, pointing into WHOLE, or the rotated loop.
    Chunk from_start;
  };

  explicit State(AssetReader reader) : read(std::move(reader)) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      throw std::runtime_error("cannot start SDL's audio: " + SdlError());
    }
    // Without OGG support WAV clips still play; OGG ones fail to decode, each
    // with its message.
    Mix_Init(MIX_INIT_OGG);
    if (Mix_OpenAudioDevice(kFrequency, AUDIO_S16SYS, kChannels, 1024, nullptr, 0) != 0) {
      const std::string message = SdlError();
      Mix_Quit();
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
      throw std::runtime_error("cannot open the audio device: " + message);
    }
    voices.resize(static_cast<std::size_t>(Mix_AllocateChannels(kFirstChannelCount)));
  }

  ~State() {
    for (std::size_t channel = 0; channel < voices.size(); ++channel) {
      Release(static_cast<int>(channel));
    }
    decoded.clear();
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }

  State(const State&) = delete;
  State& operator=(const State&) = delete;

  // The chunk from the start time points into samples the voice holds, so it
  // goes first, and only once the channel has stopped reading.
  void Release(int channel) {
    Voice& voice = voices[static_cast<std::size_t>(channel)];
    if (voice.serial_id == 0) {
      return;
    }
    Mix_HaltChannel(channel);
    voice.from_start.reset();
    voice.rotated = {};
    voice.whole.reset();
    voice.serial_id = 0;
  }

  std::shared_ptr<Mix_Chunk> ChunkOf(const framework::HeardSound& sound) {
    const auto found = decoded.find(sound.clip.get());
    if (found != decoded.end() && found->second.clip.lock() == sound.clip) {
      return found->second.chunk;
    }
    Decoded entry{sound.clip, Decode(std::string(sound.asset_name))};
    decoded.insert_or_assign(sound.clip.get(), entry);
    return entry.chunk;
  }

  std::shared_ptr<Mix_Chunk> Decode(const std::string& name) {
    const framework::AssetBytes read_bytes = read(name);
    if (read_bytes.status != framework::LoadResourceStatus::Success) {
      framework::Log::Warning("audio: cannot read the clip \"{0}\": {1}", name, read_bytes.message);
      return nullptr;
    }
    if (read_bytes.bytes.size() > static_cast<std::size_t>(INT_MAX)) {
      framework::Log::Warning("audio: the clip \"{0}\" is too large to play", name);
      return nullptr;
    }
    SDL_RWops* stream =
        SDL_RWFromConstMem(read_bytes.bytes.data(), static_cast<int>(read_bytes.bytes.size()));
    // Closed here: SDL_mixer leaves it open when it does not know the format.
    Mix_Chunk* chunk = stream == nullptr ? nullptr : Mix_LoadWAV_RW(stream, 0);
    const std::string error = chunk == nullptr ? SdlError() : std::string();
    if (stream != nullptr) {
      SDL_RWclose(stream);
    }
    if (chunk == nullptr) {
      framework::Log::Warning("audio: cannot decode the clip \"{0}\": {1}", name, error);
      return nullptr;
    }
    return {chunk, FreeChunk{}};
  }

  // Drops the samples of clip objects that are gone; a channel still playing
  // them holds its own reference.
  void ForgetGoneClips() {
    std::erase_if(decoded, [](const auto& entry) { return entry.second.clip.expired(); });
  }

  int FreeChannel() {
    for (std::size_t channel = 0; channel < voices.size(); ++channel) {
      if (voices[channel].serial_id == 0) {
        return static_cast<int>(channel);
      }
    }
    const int grown = Mix_AllocateChannels(static_cast<int>(voices.size() * 2));
    const int first_new = static_cast<int>(voices.size());
    voices.resize(static_cast<std::size_t>(std::max(grown, first_new)));
    return grown > first_new ? first_new : -1;
  }

  void Start(const framework::HeardSound& sound) {
    if (!sound.clip) {
      return;
    }
    std::shared_ptr<Mix_Chunk> chunk = ChunkOf(sound);
    if (!chunk) {
      return;
    }
    const int channel = FreeChannel();
    if (channel < 0) {
      framework::Log::Warning("audio: no mixer channel for the clip \"{0}\"", std::string(sound.asset_name));
      return;
    }
    Voice& voice = voices[static_cast<std::size_t>(channel)];
    voice.serial_id = sound.serial_id;
    voice.whole = std::move(chunk);
    const double seconds = std::isfinite(sound.time) ? std::max(0.0, static_cast<double>(sound.time)) : 0.0;
    const double frames = std::floor(seconds * kFrequency);
    const Uint32 length = voice.whole->alen;
    const Uint32 offset = frames * kFrameBytes < length ? static_cast<Uint32>(frames) * kFrameBytes : length;
    Mix_Volume(channel, MixerVolume(sound.volume));
    int played = 0;
    if (offset == 0) {
      played = Mix_PlayChannel(channel, voice.whole.get(), sound.loop ? -1 : 0);
    } else if (sound.loop) {
      const Uint8* samples = voice.whole->abuf;
      voice.rotated.assign(samples + offset, samples + length);
      voice.rotated.insert(voice.rotated.end(), samples, samples + offset);
      voice.from_start.reset(Mix_QuickLoad_RAW(voice.rotated.data(), length));
      played = voice.from_start ? Mix_PlayChannel(channel, voice.from_start.get(), -1) : -1;
    } else if (offset < length) {
      voice.from_start.reset(Mix_QuickLoad_RAW(voice.whole->abuf + offset, length - offset));
      played = voice.from_start ? Mix_PlayChannel(channel, voice.from_start.get(), 0) : -1;
    }
    if (played < 0) {
      framework::Log::Warning("audio: cannot play the clip \"{0}\": {1}", std::string(sound.asset_name),
                              SdlError());
    }
  }

  AssetReader read;
  std::map<const engine::AudioClip*, Decoded> decoded;
  std::vector<Voice> voices;
};

AudioOutput::AudioOutput(AssetReader read) : state_(std::make_unique<State>(std::move(read))) {}

AudioOutput::~AudioOutput() = default;

void AudioOutput::Hear(std::span<const framework::HeardSound> sounds) {
  State& state = *state_;
  std::map<int, const framework::HeardSound*> heard;
  for (const framework::HeardSound& sound : sounds) {
    heard.emplace(sound.serial_id, &sound);
  }
  for (std::size_t channel = 0; channel < state.voices.size(); ++channel) {
    const int serial = state.voices[channel].serial_id;
    if (serial == 0) {
      continue;
    }
    const auto found = heard.find(serial);
    if (found == heard.end()) {
      state.Release(static_cast<int>(channel));
    } else {
      Mix_Volume(static_cast<int>(channel), MixerVolume(found->second->volume));
      heard.erase(found);
    }
  }
  for (const auto& [serial, sound] : heard) {
    state.Start(*sound);
  }
  state.ForgetGoneClips();
}

}  // namespace window
