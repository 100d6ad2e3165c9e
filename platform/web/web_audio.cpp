// web_audio.cpp -- the sound device over Web Audio: each sound decoded whole into a buffer, each
// play a source through its own gain (the channel) into one master gain. The page's sound
// starts with the player's first click or key, as browsers require; until then loops wait to
// start with it and single effects are not played.
#include <emscripten.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/plat_audio.h"
#include "platform/web/web_local.h"

// A loaded sound: the page's buffer number and its length, read once when the sound is wrapped, so
// PlatSoundLengthMs never has to ask the page.
struct PlatSound {
    int id;  // the page's buffer
    uint32_t lengthMs;
};

namespace {

// True from a successful PlatOpenAudio until PlatCloseAudio. Every entry below checks it first,
// and while it is false it does nothing or returns null, -1 or 0.
bool s_open;
// Far above any sound of ours: a bigger file is refused as missing.
constexpr long kMaxSoundBytes = 256L * 1024 * 1024;

// A plain PCM WAV file (8 or 16 bits, mono or stereo) as float samples, one row per channel.
bool DecodeWav(const uint8_t* d, size_t n, int* rate, int* channels, std::vector<float>* samples) {
    // Little-endian readers at a byte offset. Callers check that the bytes lie inside the file
    // before reading.
    auto u16 = [d](size_t at) { return uint32_t(d[at]) | uint32_t(d[at + 1]) << 8; };
    auto u32 = [d](size_t at) { return uint32_t(d[at]) | uint32_t(d[at + 1]) << 8 | uint32_t(d[at + 2]) << 16 | uint32_t(d[at + 3]) << 24; };
    if (n < 12 || std::memcmp(d, "RIFF", 4) != 0 || std::memcmp(d + 8, "WAVE", 4) != 0) return false;
    int bits = 0;
    *channels = 0;
    // Walks the RIFF chunks that start at byte 12. Each chunk is an 8-byte header (a four-letter
    // id, then a 32-bit size) followed by its body.
    for (size_t at = 12; at + 8 <= n;) {
        const uint32_t size = u32(at + 4);
        // The check is written as n - at - 8 so that a huge size cannot wrap the sum. The loop
        // condition keeps at + 8 <= n, so the subtraction cannot underflow.
        if (size > n - at - 8) return false;
        // The fmt chunk holds the format tag at +8, channels at +10, rate at +12 and bits per
        // sample at +22, after the byte rate and block align.
        if (std::memcmp(d + at, "fmt ", 4) == 0 && size >= 16) {
            if (u16(at + 8) != 1) return false;  // PCM only
            *channels = int(u16(at + 10));
            *rate = int(u32(at + 12));
            bits = int(u16(at + 22));
        } else if (std::memcmp(d + at, "data", 4) == 0) {
            // The data chunk is judged by whatever fmt chunk came before it. A data chunk with no
            // fmt chunk before it still has bits at 0 and is refused.
            if ((bits != 8 && bits != 16) || *channels < 1 || *channels > 2 || *rate < 3000 || *rate > 192000)
                return false;
            // Bytes that do not fill a whole frame are dropped. For example, 16-bit stereo has
            // 4-byte frames, so a 10-byte chunk gives 2 frames.
            const size_t frameBytes = size_t(bits / 8 * *channels), frames = size / frameBytes;
            // Samples are stored planar: all of channel 0, then all of channel 1, at index c *
            // frames + f.
            samples->resize(frames * size_t(*channels));
            const uint8_t* p = d + at + 8;
            for (size_t f = 0; f < frames; ++f) {
                for (int c = 0; c < *channels; ++c) {
                    float s;
                    // 8-bit samples are unsigned and centred on 128, while 16-bit samples are
                    // signed. Both are scaled to about -1..1; byte 192, for example, gives 0.5.
                    if (bits == 8) s = (float(p[0]) - 128.0f) / 128.0f, p += 1;
                    else s = float(int16_t(uint16_t(p[0] | p[1] << 8))) / 32768.0f, p += 2;
                    (*samples)[size_t(c) * frames + f] = s;
                }
            }
            // A data chunk too short for even one frame counts as a failure.
            return frames > 0;
        }
        // Odd-sized bodies carry one pad byte. A chunk of size 5 advances 14 bytes, and one of
        // size 16 advances 24.
        at += 8 + size + (size & 1);
    }
    return false;
}

// samples >> 2 turns the byte address into an index into HEAPF32, so the page sees the decoded
// floats in place.
EM_JS(int, WebJsBufferFromSamples, (const float* samples, int frames, int channels, int rate), {
    return Module.qmSoundFromSamples(HEAPF32.subarray(samples >> 2, (samples >> 2) + frames * channels), frames,
                                     channels, rate);
});
// A compressed sound the page decodes (the site ships Ogg Vorbis in place of the WAV files).
EM_ASYNC_JS(int, WebJsBufferFromFile, (const char* path), {
    return await Module.qmSoundFromFile(UTF8ToString(path));
});
EM_JS(double, WebJsSoundSeconds, (int id), { return Module.qmSoundSeconds(id); });

PlatSound* Wrap(int id) {
    // A negative id is the page's refusal and becomes a null sound.
    if (id < 0) return nullptr;
    // The length is truncated to whole milliseconds: 1.2345 s gives 1234.
    return new PlatSound{id, uint32_t(WebJsSoundSeconds(id) * 1000.0)};
}

PlatSound* FromWav(const uint8_t* data, size_t length) {
    int rate = 0, channels = 0;
    std::vector<float> samples;
    if (!DecodeWav(data, length, &rate, &channels, &samples)) return nullptr;
    // The frame count is per channel. A successful decode always leaves channels at 1 or 2, so the
    // division is safe.
    return Wrap(WebJsBufferFromSamples(samples.data(), int(samples.size() / size_t(channels)), channels, rate));
}

}  // namespace

EM_JS(int, WebJsOpenAudio, (), { return Module.qmOpenAudio() ? 1 : 0; });

bool PlatOpenAudio() {
    // Once audio is open, a further call succeeds without asking the page again.
    if (!s_open && !WebJsOpenAudio()) {
        std::fprintf(stderr, "quellmark: no sound: this browser has no Web Audio\n");
        return false;
    }
    s_open = true;
    return true;
}

EM_JS(void, WebJsCloseAudio, (), { Module.qmCloseAudio(); });

void PlatCloseAudio() {
    if (s_open) WebJsCloseAudio();
    s_open = false;
}

bool PlatAudioReady() { return s_open; }

PlatSound* PlatLoadSound(const char* sjisPath) {
    if (!s_open) return nullptr;
    FILE* f = PlatOpenGameFile(sjisPath, "rb");
    struct stat st;
    // A file whose size cannot be read, or that is over the limit, returns null without trying the
    // Ogg copy.
    if (f && (fstat(fileno(f), &st) != 0 || st.st_size > kMaxSoundBytes)) {
        std::fclose(f);
        return nullptr;
    }
    // A file that opens is read whole and must decode as WAV. There is no Ogg fallback once the
    // file exists.
    if (f) {
        std::vector<uint8_t> bytes;
        uint8_t buffer[65536];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.insert(bytes.end(), buffer, buffer + n);
        std::fclose(f);
        return FromWav(bytes.data(), bytes.size());
    }
    // The site's copy of a WAV file is Ogg Vorbis beside where it would be.
    char utf8[1024];
    // Reached only when no file opens by that name. For example, se\hit.wav becomes se/hit.ogg,
    // and a path with no dot is refused.
    if (PlatSjisToUtf8(sjisPath, std::strlen(sjisPath), utf8, sizeof utf8) < 0) return nullptr;
    std::string path = utf8;
    for (char& c : path)
        if (c == '\\') c = '/';
    const size_t dot = path.rfind('.');
    if (dot == std::string::npos) return nullptr;
    path = path.substr(0, dot) + ".ogg";
    // The path is checked for readability before the page is asked to fetch and decode it.
    if (access(path.c_str(), R_OK) != 0) return nullptr;
    return Wrap(WebJsBufferFromFile(path.c_str()));
}

PlatSound* PlatLoadSoundMemory(const uint8_t* data, size_t length) {
    // Sounds from memory are decoded as WAV only, under the same size limit as files.
    if (!s_open || !data || length == 0 || length > size_t(kMaxSoundBytes)) return nullptr;
    return FromWav(data, length);
}

EM_JS(void, WebJsFreeSound, (int id), { Module.qmFreeSound(id); });

void PlatFreeSound(PlatSound* sound) {
    if (!sound) return;
    // The page is told to free its buffer only while audio is open; the wrapper is deleted either
    // way.
    if (s_open) WebJsFreeSound(sound->id);
    delete sound;
}

uint32_t PlatSoundLengthMs(const PlatSound* sound) { return sound ? sound->lengthMs : 0; }

EM_JS(int, WebJsPlay, (int id, int loops, float gain), { return Module.qmPlay(id, loops != 0, gain); });
EM_JS(void, WebJsStopChannel, (int channel, int id), { Module.qmStopChannel(channel, id); });
EM_JS(void, WebJsSetChannelGain, (int channel, int id, float gain), { Module.qmSetChannelGain(channel, id, gain); });
EM_JS(void, WebJsStopSound, (int id), { Module.qmStopSound(id); });
EM_JS(int, WebJsSoundChannels, (int id), { return Module.qmSoundChannels(id); });
EM_JS(void, WebJsSetMasterGain, (float gain), { Module.qmSetMasterGain(gain); });
EM_JS(float, WebJsMasterGain, (), { return Module.qmMasterGain(); });
EM_JS(float, WebJsSoundGain, (int id), { return Module.qmSoundGain(id); });

int PlatPlaySound(PlatSound* sound, bool loops, float gain) {
    if (!s_open || !sound) return -1;
    // The gain is clamped to 0..1. The result is the page's channel number, or -1 when audio is
    // closed or there is no sound.
    return WebJsPlay(sound->id, loops ? 1 : 0, gain < 0 ? 0 : gain > 1 ? 1 : gain);
}

void PlatStopChannel(int channel, const PlatSound* sound) {
    if (s_open && sound) WebJsStopChannel(channel, sound->id);
}

void PlatSetChannelGain(int channel, const PlatSound* sound, float gain) {
    if (s_open && sound) WebJsSetChannelGain(channel, sound->id, gain < 0 ? 0 : gain > 1 ? 1 : gain);
}

void PlatStopSound(const PlatSound* sound) {
    if (s_open && sound) WebJsStopSound(sound->id);
}

void PlatStopAllChannels() {
    // An id of -1 tells the page to stop every sound.
    if (s_open) WebJsStopSound(-1);
}

int PlatSoundChannels(const PlatSound* sound) { return s_open && sound ? WebJsSoundChannels(sound->id) : 0; }

void PlatSetMasterGain(float gain) {
    if (s_open) WebJsSetMasterGain(gain < 0 ? 0 : gain > 1 ? 1 : gain);
}

float PlatMasterGain() { return s_open ? WebJsMasterGain() : 0.0f; }

// Returns -1 rather than 0 here, so a closed device reads differently from a sound whose gain is
// really 0.
float PlatSoundGain(const PlatSound* sound) { return s_open && sound ? WebJsSoundGain(sound->id) : -1.0f; }

size_t PlatCurrentDirectory(char* out, size_t size) {
    // Returns 0 when the buffer is null, empty or too small for the path.
    if (!out || size == 0 || !getcwd(out, size)) return 0;
    return std::strlen(out);
}
