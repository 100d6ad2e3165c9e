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
// What a listener would hear, for a player with the sound off: the footsteps sounding and
// whether the loudest is near.
struct CrateHearing {
    int32_t footsteps;
    uint8_t near;
};
CrateHearing HearCrateNow();
// What the caption bar tells (reset by PrepareCrate). It follows what is heard, but a change of
// count or nearness shows only once it has lasted kCrateHearingSettleMs, so the line can be
// read; the first footstep and the end of the last are told at once.
extern CrateHearing g_crateHeard;
constexpr uint32_t kCrateHearingSettleMs = 400;
// Once per scene frame, at the frame's clock.
void FollowCrateHearing(uint32_t now);
// The caption's line (code page 932).
const char* CrateHearingText(const CrateHearing& h);
