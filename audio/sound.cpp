// sound.cpp -- the audio engine: sound slots, music and effects, the extra paths and mute.
// "Sounding" is decided by our own table of started instances and the game clock, never by
// the mixer thread, so scripted runs see the same thing every time.
#include "audio/sound.h"

#include <cmath>

#include "common/preferences.h"
#include "common/texts.h"
#include "platform/plat_audio.h"
#include "platform/platform.h"

PlatSound* g_pSegment[kSoundSlots];
uint8_t g_soundLoops[kSoundSlots];
int32_t g_bgmNo = -1;
int32_t g_pathVolume[kExtraPaths];
int32_t g_masterVolume;
int32_t g_savedMasterVolume;
uint8_t g_soundMuted;
SoundEvent g_soundEvents[kMaxSoundEvents];
int32_t g_soundEventCount;

namespace {

constexpr int kMaxInstances = 128;
constexpr int kDefaultPath = -1;

struct SoundInstance {
    int32_t number;  // -1: a free entry
    uint32_t startMs;
    uint32_t lengthMs;
    uint8_t loops;
    uint8_t music;  // the primary segment
    uint8_t musicVolume;  // follows the music's volume (the music, and its sample)
    int32_t path;   // extra path 0..4, or kDefaultPath
    int32_t channel;
};

SoundInstance s_instances[kMaxInstances];
bool s_tableReady;
// Batch slots already tried since the device opened: a file that failed is not tried (and
// reported) again.
bool s_batchTried[kSoundSlots];

struct BatchEntry {
    int number;
    const char* path;
    bool loops;
};

const BatchEntry kTitleBatch[] = {
    {kSoundTitleMusic, ".\\Sound\\op.wav", true},
    {kSoundStoryMusic, ".\\Sound\\adv.wav", true},
    {kSoundOutsideMusic, ".\\Sound\\game1.wav", true},
    {kSoundClick, ".\\Sound\\click.wav", false},
    {kSoundStart, ".\\Sound\\start.wav", false},
    {kSoundEraseAsk, ".\\Sound\\startright.wav", false},
    {kSoundErased, ".\\Sound\\delete.wav", false},
    {kSoundLoad, ".\\Sound\\load.wav", false},
    {kSoundSave, ".\\Sound\\save.wav", false},
    {kSoundReturn, ".\\Sound\\return.wav", false},
    {kSoundHover, ".\\Sound\\advmnhover.wav", false},
};

const BatchEntry kStoryBatch[] = {
    {kSoundFootstep, ".\\Sound\\step0.wav", true},
    {kSoundFootstep + 1, ".\\Sound\\step1.wav", true},
    {kSoundFootstep + 2, ".\\Sound\\step2.wav", true},
    {kSoundFootstep + 3, ".\\Sound\\step3.wav", true},
    {kSoundFootstep + 4, ".\\Sound\\step4.wav", true},
    {kSoundKeyHover, ".\\Sound\\keycorrect.wav", false},
    {kSoundKeyTried, ".\\Sound\\lock.wav", false},
    {kSoundOpenBox, ".\\Sound\\openbox.wav", false},
    {kSoundDoor, ".\\Sound\\door.wav", false},
    {kSoundChain, ".\\Sound\\chain1.wav", false},
    {kSoundRingChosen, ".\\Sound\\keycorrect2.wav", false},
    {kSoundChainRattle, ".\\Sound\\chain2.wav", false},
    {kSoundBreath, ".\\Sound\\breath.wav", true},
    {kSoundMenuSelect, ".\\Sound\\stadvselect.wav", false},
    {kSoundGameOver, ".\\Sound\\gameover.wav", false},
};

bool ValidNumber(int number) { return number >= 0 && number < kSoundSlots; }

// Hundredths of a decibel to a linear gain: -1800 is about 0.126, 0 (and above) is full.
float GainOf(int32_t volume) {
    if (volume >= 0) return 1.0f;
    return float(std::pow(10.0, double(volume) / 2000.0));
}

// The player's volumes scale the game's own: percent of the loudness each sound was given.
float MusicGain() { return float(g_preferences.musicVolume) / 100.0f; }
float EffectGain() { return float(g_preferences.effectVolume) / 100.0f; }

float PathGain(int path) { return path == kDefaultPath ? 1.0f : GainOf(g_pathVolume[path]); }

float InstanceGain(bool musicVolume, int path) { return musicVolume ? MusicGain() : EffectGain() * PathGain(path); }

void ResetTable() {
    for (SoundInstance& s : s_instances) s.number = -1;
    s_tableReady = true;
}

bool Sounding(const SoundInstance& s, uint32_t now) {
    if (s.number < 0) return false;
    return s.loops || now - s.startMs < s.lengthMs;
}

void Record(SoundEventKind kind, int32_t number, int32_t path) {
    if (g_soundEventCount >= kMaxSoundEvents) return;
    g_soundEvents[g_soundEventCount++] = {kind, number, path};
}

// Forgets instances that have run out, so their entries can be reused.
void Prune(uint32_t now) {
    if (!s_tableReady) ResetTable();
    for (SoundInstance& s : s_instances) {
        if (s.number >= 0 && !Sounding(s, now)) s.number = -1;
    }
}

SoundInstance* FreeEntry() {
    SoundInstance* oldest = &s_instances[0];
    for (SoundInstance& s : s_instances) {
        if (s.number < 0) return &s;
        if (s.startMs - oldest->startMs > 0x80000000u) oldest = &s;
    }
    // A full table: the oldest instance gives way, in the mixer as in the book.
    PlatStopChannel(oldest->channel, g_pSegment[oldest->number]);
    return oldest;
}

// Starts one instance of a loaded slot; false when the slot or the device is missing.
bool Start(int number, bool music, int path, bool musicVolume) {
    if (!ValidNumber(number) || !PlatAudioReady() || !g_pSegment[number]) return false;
    const uint32_t now = PlatMilliseconds();
    Prune(now);
    const float gain = InstanceGain(musicVolume, path);
    // Booked even if the mixer has no channel left, so what "sounds" never depends on it.
    const int channel = PlatPlaySound(g_pSegment[number], g_soundLoops[number] != 0, gain);
    SoundInstance* s = FreeEntry();
    *s = {number, now, PlatSoundLengthMs(g_pSegment[number]), g_soundLoops[number], uint8_t(music ? 1 : 0),
          uint8_t(musicVolume ? 1 : 0), path, channel};
    return true;
}

// Stops every instance of the slot; true when one was still sounding.
bool StopInstances(int number) {
    if (!ValidNumber(number)) return false;
    if (!s_tableReady) ResetTable();
    const uint32_t now = PlatMilliseconds();
    bool stopped = false;
    for (SoundInstance& s : s_instances) {
        if (s.number != number) continue;
        stopped = stopped || Sounding(s, now);
        s.number = -1;
    }
    // The mixer may still hold instances the book has let go of.
    PlatStopSound(g_pSegment[number]);
    return stopped;
}

void ApplyMasterVolume() { PlatSetMasterGain(g_soundMuted ? 0.0f : GainOf(g_masterVolume)); }

// A batch loads once a run; a slot it finds filled (its music loaded ahead) is kept.
void LoadBatch(const BatchEntry* batch, int count) {
    if (!PlatAudioReady()) return;
    for (int i = 0; i < count; ++i) {
        if (!ValidNumber(batch[i].number) || g_pSegment[batch[i].number] || s_batchTried[batch[i].number]) continue;
        s_batchTried[batch[i].number] = true;
        if (LoadSound(batch[i].number, batch[i].path)) g_soundLoops[batch[i].number] = batch[i].loops ? 1 : 0;
    }
}

}  // namespace

bool InitSound() {
    ResetTable();
    for (bool& t : s_batchTried) t = false;
    if (!PlatOpenAudio()) {
        PlatMessageBox(kTextNoSoundDevice, kTextErrorCaption);
        return false;
    }
    // The extra paths are gains of our own on the device's channels: nothing can fail here.
    PlatSetMasterGain(GainOf(g_masterVolume));
    g_savedMasterVolume = g_masterVolume;
    for (int32_t& v : g_pathVolume) v = g_masterVolume;
    g_soundMuted = 0;
    // Game files are opened relative to the working directory; keep its length check.
    char dir[260];
    if (PlatCurrentDirectory(dir, sizeof dir) == 0) {
        PlatMessageBox(kTextNoCurrentDirectory, kTextErrorCaption);
        return false;
    }
    return true;
}

bool LoadSound(int number, const char* sjisPath) {
    if (!ValidNumber(number) || !PlatAudioReady()) return false;
    if (g_pSegment[number]) {
        StopInstances(number);
        PlatFreeSound(g_pSegment[number]);
        g_pSegment[number] = nullptr;
    }
    g_soundLoops[number] = 0;
    g_pSegment[number] = PlatLoadSound(sjisPath);
    if (!g_pSegment[number]) {
        PlatMessageBox(kTextSoundNotLoaded, kTextErrorCaption);
        return false;
    }
    return true;
}

void LoadTitleMusic() { LoadBatch(kTitleBatch, 1); }

void LoadTitleSounds() { LoadBatch(kTitleBatch, int(sizeof kTitleBatch / sizeof kTitleBatch[0])); }

const char* SoundFilePath(int number) {
    for (const BatchEntry& e : kTitleBatch)
        if (e.number == number) return e.path;
    for (const BatchEntry& e : kStoryBatch)
        if (e.number == number) return e.path;
    return nullptr;
}

void LoadStorySounds() { LoadBatch(kStoryBatch, int(sizeof kStoryBatch / sizeof kStoryBatch[0])); }

void PlayEffect(int number) {
    if (Start(number, false, kDefaultPath, false)) Record(SoundPlayed, number, -1);
}

void StartMusic(int number) {
    if (!ValidNumber(number) || !PlatAudioReady() || !g_pSegment[number]) return;
    // One piece of music at a time: the new one replaces the old, even when it is the same.
    if (!s_tableReady) ResetTable();
    for (SoundInstance& s : s_instances) {
        if (s.number >= 0 && s.music) {
            PlatStopChannel(s.channel, g_pSegment[s.number]);
            s.number = -1;
        }
    }
    if (Start(number, true, kDefaultPath, true)) Record(SoundMusicStarted, number, -1);
}

void PlayMusic(int number) {
    if (!ValidNumber(number)) return;
    g_bgmNo = number;
    StartMusic(number);
}

void StopSound(int number) {
    if (StopInstances(number)) Record(SoundStopped, number, -1);
}

void StopOnPerformance(int number) { StopSound(number); }

void StopAllSounds() {
    if (!s_tableReady) ResetTable();
    const uint32_t now = PlatMilliseconds();
    bool stopped = false;
    for (SoundInstance& s : s_instances) {
        stopped = stopped || Sounding(s, now);
        s.number = -1;
    }
    PlatStopAllChannels();
    if (stopped) Record(SoundAllStopped, -1, -1);
}

void PlayOnPath(int number, int path) {
    if (path < 0 || path >= kExtraPaths) return;
    if (Start(number, false, path, false)) Record(SoundPlayed, number, path);
}

void SetPathVolume(int path, int32_t volume) {
    if (path < 0 || path >= kExtraPaths) return;
    g_pathVolume[path] = volume;
    if (!s_tableReady) return;
    const float gain = InstanceGain(false, path);
    for (const SoundInstance& s : s_instances) {
        if (s.number >= 0 && s.path == path) PlatSetChannelGain(s.channel, g_pSegment[s.number], gain);
    }
}

void ApplySoundVolumes() {
    if (!s_tableReady) return;
    for (const SoundInstance& s : s_instances) {
        if (s.number >= 0) PlatSetChannelGain(s.channel, g_pSegment[s.number], InstanceGain(s.musicVolume != 0, s.path));
    }
}

void PlayVolumeSample(int number, bool musicVolume) {
    if (Start(number, false, kDefaultPath, musicVolume)) Record(SoundPlayed, number, -1);
}

bool ToggleSoundMute() {
    if (g_soundMuted) {
        g_masterVolume = g_savedMasterVolume;
        g_soundMuted = 0;
    } else {
        g_masterVolume = kSilentVolume;
        g_soundMuted = 1;
    }
    ApplyMasterVolume();
    Record(g_soundMuted ? SoundMuted : SoundUnmuted, -1, -1);
    return !g_soundMuted;
}

bool ReleaseSounds() {
    StopAllSounds();
    for (int n = 0; n < kSoundSlots; ++n) {
        PlatFreeSound(g_pSegment[n]);
        g_pSegment[n] = nullptr;
        g_soundLoops[n] = 0;
    }
    return true;
}

bool CloseSound() {
    PlatCloseAudio();
    return true;
}

int CountSounding(int number) {
    if (!ValidNumber(number) || !s_tableReady) return 0;
    const uint32_t now = PlatMilliseconds();
    int n = 0;
    for (const SoundInstance& s : s_instances) {
        if (s.number == number && Sounding(s, now)) ++n;
    }
    return n;
}

int32_t CurrentMusic() {
    if (!s_tableReady) return -1;
    const uint32_t now = PlatMilliseconds();
    for (const SoundInstance& s : s_instances) {
        if (s.music && Sounding(s, now)) return s.number;
    }
    return -1;
}

void ClearSoundEvents() { g_soundEventCount = 0; }
