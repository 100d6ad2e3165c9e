// sound.cpp -- the audio engine (silent until the mixer is in place).
#include "audio/sound.h"

int32_t g_bgmNo = -1;

bool InitSound() { return false; }
bool LoadSound(int, const char*) { return false; }
void PlayEffect(int) {}
void PlayMusic(int number) { g_bgmNo = number; }
void StopSound(int) {}
void StopAllSounds() {}
void ReleaseSounds() {}
void CloseSound() {}
