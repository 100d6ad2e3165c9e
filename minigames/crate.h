// crate.h -- the first escape scene: hiding in a crate while footsteps come and go.
#pragma once

#include <cstdint>

constexpr int kFootstepVoices = 5;

// One looping footstep sound on extra path i; its loudness is g_pathVolume[i].
struct FootstepVoice {
    int32_t state;        // 0 idle, 1 rising, 2 falling
    float chance;         // percent chance an idle voice starts in a given frame
    int32_t soundNumber;  // 40 + i
    int32_t playCount;    // starts so far; never reset, so the chances keep falling per run
    uint8_t startFlag;    // start in the next crate frame whatever the chance
};
// Reset by PrepareCrate (but for the play counts).
extern FootstepVoice FootstepVoices[kFootstepVoices];

void PrepareCrate();
// One frame of the scene: starts, swells and fades the voices, and leaves the crate on a
// left press with e.0 telling whether a footstep was sounding.
void CrateFrame();
// While s.0 is 31: every voice idle and stopped.
void SilenceFootsteps();
void DrawCrate();
// What a listener would hear now, for a player with the sound off (code page 932): the
// footsteps sounding and how near the loudest is, from the voices' current volumes.
const char* CrateHearingLine();
