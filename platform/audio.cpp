// audio.cpp -- the sound device on SDL_mixer: chunks in memory, channels, channel and master gain.
#include <SDL_mixer.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/plat_audio.h"
#include "platform/plat_local.h"

struct PlatSound {
    Mix_Chunk* chunk;
    uint32_t lengthMs;
};

namespace {

constexpr int kFrequency = 44100;
constexpr int kBufferFrames = 512;  // 11.6 ms: well inside one frame
constexpr int kFirstChannels = 64;
constexpr int kMaxChannels = 256;
// Far above any sound of ours (a minute of music is 10 MB): a bigger file is refused as missing.
constexpr long long kMaxSoundBytes = 256LL * 1024 * 1024;

bool s_open;
int s_channels;

int ToMixVolume(float gain) {
    if (!(gain > 0.0f)) return 0;
    if (gain >= 1.0f) return MIX_MAX_VOLUME;
    return int(std::lround(gain * MIX_MAX_VOLUME));
}

bool PlaysChunk(int channel, const PlatSound* sound) {
    return s_open && sound && channel >= 0 && channel < s_channels && Mix_Playing(channel) &&
           Mix_GetChunk(channel) == sound->chunk;
}

PlatSound* Wrap(Mix_Chunk* chunk) {
    if (!chunk) return nullptr;
    int freq = 0, channels = 0;
    Uint16 format = 0;
    Mix_QuerySpec(&freq, &format, &channels);
    const uint32_t frameBytes = uint32_t(SDL_AUDIO_BITSIZE(format) / 8 * channels);
    PlatSound* sound = new PlatSound;
    sound->chunk = chunk;
    sound->lengthMs = (freq > 0 && frameBytes > 0)
                          ? uint32_t(uint64_t(chunk->alen / frameBytes) * 1000 / uint32_t(freq))
                          : 0;
    return sound;
}

}  // namespace

bool PlatOpenAudio() {
    if (s_open) return true;
    // Tests and headless runs must neither make noise nor depend on a sound card.
    if (g_plat.headless || g_plat.scripted) SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        std::fprintf(stderr, "quellmark: no sound: %s\n", SDL_GetError());
        return false;
    }
    // Every sound of the game is mono: a mono device keeps each in memory at half the size.
    if (Mix_OpenAudioDevice(kFrequency, AUDIO_S16SYS, 1, kBufferFrames, nullptr,
                            SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE) != 0) {
        std::fprintf(stderr, "quellmark: no sound device: %s\n", Mix_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    s_channels = Mix_AllocateChannels(kFirstChannels);
    Mix_MasterVolume(MIX_MAX_VOLUME);
    s_open = true;
    return true;
}

void PlatCloseAudio() {
    if (!s_open) return;
    Mix_HaltChannel(-1);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    s_open = false;
    s_channels = 0;
}

bool PlatAudioReady() { return s_open; }

namespace {

uint32_t Little32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

// A RIFF file whose every chunk lies inside it, with its data chunk: the decoder trusts the
// chunks' lengths and would allocate what a broken one claims (gigabytes from 145 bytes).
bool WaveChunksFit(const uint8_t* data, size_t length) {
    if (length < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0) return false;
    bool sawData = false;
    size_t at = 12;
    while (at + 8 <= length) {
        const uint32_t size = Little32(data + at + 4);
        if (size > length - at - 8) return false;
        sawData = sawData || std::memcmp(data + at, "data", 4) == 0;
        at += 8 + size + (size & 1);
    }
    return sawData;
}

}  // namespace

PlatSound* PlatLoadSound(const char* sjisPath) {
    if (!s_open) return nullptr;
    FILE* f = PlatOpenGameFile(sjisPath, "rb");
    if (!f) return nullptr;
    struct stat st;
    if (fstat(fileno(f), &st) != 0 || st.st_size <= 0 || st.st_size > kMaxSoundBytes) {
        std::fclose(f);
        return nullptr;
    }
    // Read whole, as it is decoded whole anyway, so its chunks can be checked first.
    std::vector<uint8_t> bytes(size_t(st.st_size));
    const bool read = std::fread(bytes.data(), 1, bytes.size(), f) == bytes.size();
    std::fclose(f);
    return read ? PlatLoadSoundMemory(bytes.data(), bytes.size()) : nullptr;
}

PlatSound* PlatLoadSoundMemory(const uint8_t* data, size_t length) {
    if (!s_open || !data || length == 0 || length > size_t(kMaxSoundBytes) || !WaveChunksFit(data, length))
        return nullptr;
    SDL_RWops* rw = SDL_RWFromConstMem(data, int(length));
    if (!rw) return nullptr;
    return Wrap(Mix_LoadWAV_RW(rw, 1));
}

void PlatFreeSound(PlatSound* sound) {
    if (!sound) return;
    // Mix_FreeChunk halts the channels that still play it.
    if (s_open) Mix_FreeChunk(sound->chunk);
    delete sound;
}

uint32_t PlatSoundLengthMs(const PlatSound* sound) { return sound ? sound->lengthMs : 0; }

int PlatPlaySound(PlatSound* sound, bool loops, float gain) {
    if (!s_open || !sound) return -1;
    // Pick the channel ourselves so its volume is set before the mixer first reads it; the
    // mixer thread only ever frees channels, so a free one stays free until we use it.
    for (;;) {
        for (int ch = 0; ch < s_channels; ++ch) {
            if (Mix_Playing(ch)) continue;
            Mix_Volume(ch, ToMixVolume(gain));
            return Mix_PlayChannel(ch, sound->chunk, loops ? -1 : 0);
        }
        if (s_channels >= kMaxChannels) return -1;
        s_channels = Mix_AllocateChannels(s_channels + 32);
    }
}

void PlatStopChannel(int channel, const PlatSound* sound) {
    if (PlaysChunk(channel, sound)) Mix_HaltChannel(channel);
}

void PlatSetChannelGain(int channel, const PlatSound* sound, float gain) {
    if (PlaysChunk(channel, sound)) Mix_Volume(channel, ToMixVolume(gain));
}

void PlatStopSound(const PlatSound* sound) {
    if (!s_open || !sound) return;
    for (int ch = 0; ch < s_channels; ++ch) {
        if (Mix_Playing(ch) && Mix_GetChunk(ch) == sound->chunk) Mix_HaltChannel(ch);
    }
}

void PlatStopAllChannels() {
    if (s_open) Mix_HaltChannel(-1);
}

int PlatSoundChannels(const PlatSound* sound) {
    if (!s_open || !sound) return 0;
    int n = 0;
    for (int ch = 0; ch < s_channels; ++ch) {
        if (Mix_Playing(ch) && Mix_GetChunk(ch) == sound->chunk) ++n;
    }
    return n;
}

void PlatSetMasterGain(float gain) {
    if (s_open) Mix_MasterVolume(ToMixVolume(gain));
}

float PlatMasterGain() { return s_open ? float(Mix_MasterVolume(-1)) / MIX_MAX_VOLUME : 0.0f; }

float PlatSoundGain(const PlatSound* sound) {
    if (!s_open || !sound) return -1.0f;
    for (int ch = 0; ch < s_channels; ++ch) {
        if (Mix_Playing(ch) && Mix_GetChunk(ch) == sound->chunk) return float(Mix_Volume(ch, -1)) / MIX_MAX_VOLUME;
    }
    return -1.0f;
}

size_t PlatCurrentDirectory(char* out, size_t size) {
    if (!out || size == 0 || !getcwd(out, size)) return 0;
    return std::strlen(out);
}
