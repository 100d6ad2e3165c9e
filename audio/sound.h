// sound.h -- the 96 numbered sound slots: music, effects, the footstep paths and mute.
// Everything here lives for the whole run; numbers outside 0..95 are ignored everywhere, and
// without a sound device every call is harmless and silent.
#pragma once

#include <cstdint>

struct PlatSound;

constexpr int kSoundSlots = 96;

// Every sound the program plays by itself; the scenario names its own by number ([playse 30]).
enum SoundNumber : int {
    kSoundTitleMusic = 0,
    kSoundStoryMusic = 1,       // [playbgm 1]; the key ring's fragments restart it
    kSoundOutsideMusic = 2,     // [playbgm 2]; the corridor's way out starts it
    kSoundClick = 30,
    kSoundStart = 31,
    kSoundFootstep = 40,        // the crate's five voices, 40 to 44
    kSoundKeyHover = 45,        // the pointer comes onto a key
    kSoundKeyTried = 46,
    kSoundOpenBox = 48,
    kSoundDoor = 49,
    kSoundChain = 50,
    kSoundRingChosen = 51,
    kSoundChainRattle = 52,
    kSoundBreath = 53,          // the corridor, from its first frame to its end
    kSoundEraseAsk = 70,
    kSoundErased = 71,
    kSoundLoad = 73,
    kSoundSave = 74,
    kSoundReturn = 75,
    kSoundHover = 76,           // the pointer comes onto a button
    kSoundMenuSelect = 77,      // the message window's menu, and hiding or showing the window
    kSoundGameOver = 78,        // game over on picture 48
    kSoundGameOverOther = 79,   // never loaded: any other game over is silent
};
constexpr int kExtraPaths = 5;           // the crate's five footstep voices
constexpr int32_t kSilentVolume = -20000;  // hundredths of a decibel

extern PlatSound* g_pSegment[kSoundSlots];  // the slots; null = empty
extern uint8_t g_soundLoops[kSoundSlots];   // 1: the slot repeats without end
extern int32_t g_bgmNo;                     // music last started by the script; -1 none; reset by ResetStoryState
extern int32_t g_pathVolume[kExtraPaths];   // each extra path's volume, hundredths of a dB
extern int32_t g_masterVolume;              // master volume last set, hundredths of a dB
extern int32_t g_savedMasterVolume;         // the start-up master volume that unmuting restores
extern uint8_t g_soundMuted;                // 1 while the master volume is forced to silence

// Opens the device and sets the start-up volumes. False after its message when a step fails;
// start-up goes on either way.
bool InitSound();
// Loads a WAV (path in code page 932, e.g. ".\Sound\op.wav") into the slot, releasing what
// the slot held; the slot plays once until told to loop.
bool LoadSound(int number, const char* sjisPath);
// The title's sounds and the story's, in their fixed order and with their looping flags.
void LoadTitleSounds();
// The title's music alone (the first of its batch), ahead of the rest.
void LoadTitleMusic();
void LoadStorySounds();
// The file a sound number is loaded from (code page 932), or null for an empty slot.
const char* SoundFilePath(int number);

// An effect over the music; a sound already sounding starts a further instance.
void PlayEffect(int number);
// Records the number in g_bgmNo and plays it as the music, replacing the music playing.
void PlayMusic(int number);
// Plays the slot as the music without recording it (the title's theme, resumed music).
void StartMusic(int number);
// Stops every instance of the sound, music or effect.
void StopSound(int number);
// Music and every effect; g_bgmNo keeps its value.
void StopAllSounds();
// An effect on extra path 0..4, at that path's volume from its first sample.
void PlayOnPath(int number, int path);
// Changes the path's volume at once, also for what already sounds on it.
void SetPathVolume(int path, int32_t volume);
void StopOnPerformance(int number);
// The player's music and effect volumes (g_preferences) over the game's own: applied at once
// to every sound playing, and to each sound as it starts.
void ApplySoundVolumes();
// An effect played at the music's volume or at the effects', for the preferences screen.
void PlayVolumeSample(int number, bool musicVolume);
// Between silence and the start-up volume; true when the sound is now on.
bool ToggleSoundMute();
bool ReleaseSounds();
bool CloseSound();

// ---- what sounds now, by the engine's own book (deterministic under a scripted clock) ----

// Instances of the sound still sounding at PlatMilliseconds().
int CountSounding(int number);
// The sound playing as music, or -1.
int32_t CurrentMusic();

// This frame's starts and stops, for traces; cleared by the caller each frame.
enum SoundEventKind : uint8_t { SoundPlayed, SoundMusicStarted, SoundStopped, SoundAllStopped, SoundMuted, SoundUnmuted };
struct SoundEvent {
    SoundEventKind kind;
    int32_t number;  // -1 for the events that have none
    int32_t path;    // extra path 0..4, or -1
};
constexpr int kMaxSoundEvents = 64;
extern SoundEvent g_soundEvents[kMaxSoundEvents];
extern int32_t g_soundEventCount;
void ClearSoundEvents();
