// sound.h -- the 96 numbered sound slots: music, effects, the footstep paths and mute.
#pragma once

#include <cstdint>

extern int32_t g_bgmNo;  // music last started by the script; -1 none

bool InitSound();
bool LoadSound(int number, const char* sjisPath);
void PlayEffect(int number);
void PlayMusic(int number);
void StopSound(int number);
void StopAllSounds();
void ReleaseSounds();
void CloseSound();
