// fuzz_sound.cpp -- an arbitrary file in place of one of the game's sounds, loaded by the
// game's own loader (its path as the game names it) and played the ways the game plays its
// sounds: an effect, the music, a looping footstep on an extra path, muted and stopped.
// Beyond not crashing: a loaded sound sounds from its start for exactly its length.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "audio/sound.h"
#include "fuzz/fuzz_game.h"
#include "platform/harness.h"
#include "platform/plat_audio.h"
#include "platform/platform.h"

using fuzz_game::Fail;

namespace {

uint32_t s_clock = 10000;

void At(uint32_t ms) {
    s_clock = ms;
    PlatSetScriptedClock(ms);
}


}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    PlatSetScripted(true);
    PlatSetQuietMessageBoxes(true);
    const std::string dir = fuzz_game::FreshFolder("sound");
    if (chdir(dir.c_str()) != 0 || mkdir("Sound", 0755) != 0) Fail("cannot make the sound folder");
    At(s_clock);
    // The silent driver: scripted runs never make noise.
    if (!InitSound()) Fail("no sound device");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FILE* f = std::fopen("Sound/click.wav", "wb");
    if (!f) Fail("cannot write the input file");
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
    // Named as the game names it: backslashes, and the letters' case left to the file system.
    const char* path = ".\\Sound\\CLICK.wav";
    const bool loaded = LoadSound(kSoundClick, path);
    LoadSound(kSoundFootstep, path);
    if (!loaded) return 0;
    const uint32_t length = PlatSoundLengthMs(g_pSegment[kSoundClick]);

    const uint32_t t0 = s_clock + 1000;
    At(t0);
    PlayEffect(kSoundClick);
    if (CountSounding(kSoundClick) != (length > 0 ? 1 : 0)) Fail("a sound just started is not sounding");
    StartMusic(kSoundClick);
    g_soundLoops[kSoundFootstep] = 1;
    PlayOnPath(kSoundFootstep, 2);
    SetPathVolume(2, -1800);
    ToggleSoundMute();
    ToggleSoundMute();
    At(t0 + length);
    if (CountSounding(kSoundClick) != 0) Fail("an effect still sounds after its length");
    if (CountSounding(kSoundFootstep) != 1) Fail("a loop stopped by itself");
    StopSound(kSoundFootstep);
    StopAllSounds();
    if (CountSounding(kSoundClick) + CountSounding(kSoundFootstep) != 0) Fail("a stopped sound still sounds");
    return 0;
}
