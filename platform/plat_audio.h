// plat_audio.h -- the sound device under the audio engine: decoded sounds, mixer channels, gains.
// Speaks the game's own types (sound handles, channel numbers, gains 0..1); SDL_mixer stays
// inside platform/audio.cpp.
#pragma once

#include <cstddef>
#include <cstdint>

struct PlatSound;  // one sound decoded into the device's format, whole in memory

// Opens the sound device: 44.1 kHz stereo with a 512-frame buffer, so a sound starts within
// one 60 Hz frame of its call. Runs without a window to look at (headless or scripted) use
// the silent "dummy" driver unless SDL_AUDIODRIVER names another. False when there is no
// device; every call below is then harmless and does nothing.
bool PlatOpenAudio();
void PlatCloseAudio();
bool PlatAudioReady();

// Loads a WAV file by its game path in code page 932 (see PlatOpenGameFile); null on failure.
PlatSound* PlatLoadSound(const char* sjisPath);
// The same from bytes in memory.
PlatSound* PlatLoadSoundMemory(const uint8_t* data, size_t length);
// Stops every channel still playing the sound, then frees it. Null is allowed.
void PlatFreeSound(PlatSound* sound);
// How long one pass of the sound lasts, from its sample count.
uint32_t PlatSoundLengthMs(const PlatSound* sound);

// Starts the sound on a free channel at the gain (silent 0 .. full 1), once or looping
// without a gap. Returns the channel, or -1 when nothing started.
int PlatPlaySound(PlatSound* sound, bool loops, float gain);
// Channels are reused once a sound ends: these act only while the channel still plays
// the given sound.
void PlatStopChannel(int channel, const PlatSound* sound);
void PlatSetChannelGain(int channel, const PlatSound* sound, float gain);
// Stops every channel that plays the sound.
void PlatStopSound(const PlatSound* sound);
void PlatStopAllChannels();
// How many channels the mixer is playing the sound on at this moment.
int PlatSoundChannels(const PlatSound* sound);
// The gain applied over every channel (0 silences all).
void PlatSetMasterGain(float gain);
float PlatMasterGain();
// The gain the mixer holds (after rounding to its steps) for the first channel playing the
// sound, or -1 when none plays it.
float PlatSoundGain(const PlatSound* sound);

// Copies the working directory into out; its length, or 0 when it does not fit with its
// terminator into size bytes.
size_t PlatCurrentDirectory(char* out, size_t size);
