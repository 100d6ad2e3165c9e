// crate.cpp -- leaving the crate: five footstep voices that swell and fade at random, and the
// record of whether one was sounding when the player climbed out.
#include "minigames/crate.h"

#include <cstdio>

#include "common/game_state.h"
#include "common/preferences.h"
#include "common/texts.h"
#include "gfx/input_state.h"
#include "audio/sound.h"
#include "gfx/fonts.h"
#include "gfx/images.h"
#include "minigames/minigame.h"
#include "script/layers.h"
#include "script/variables.h"

// The sound numbers are fixed, so silencing before any preparation stops only footsteps.
FootstepVoice FootstepVoices[kFootstepVoices] = {
    {0, 0.0f, kSoundFootstep, 0, 0},     {0, 0.0f, kSoundFootstep + 1, 0, 0}, {0, 0.0f, kSoundFootstep + 2, 0, 0},
    {0, 0.0f, kSoundFootstep + 3, 0, 0}, {0, 0.0f, kSoundFootstep + 4, 0, 0},
};

CrateHearing g_crateHeard;

namespace {

// What is heard now but not yet shown, and since when.
CrateHearing g_crateHeardNext;
uint32_t g_crateHeardNextSince;

constexpr int32_t kQuietVolume = -1800;  // hundredths of a dB: where a voice starts and ends
// Louder than this (-9 dB, half-way up a swell) a footstep is near.
constexpr int32_t kNearVolume = -900;
// The left of the caption bar, clear of the right-aligned caption.
const PlatRect kHearingRect = {20, 563, 420, 597};

void StartVoice(int i) {
    FootstepVoice& v = FootstepVoices[i];
    v.state = 1;
    PlayOnPath(v.soundNumber, i);
    v.playCount += 1;
}

// Swells to just above full volume, then fades back below the quiet level.
void StepVoice(int i) {
    FootstepVoice& v = FootstepVoices[i];
    const double step = 1.5 * (i + 1);
    switch (v.state) {
        case 0: {
            const uint32_t r = NextRandom() % 10000u;
            if (r / 100.0 < v.chance) StartVoice(i);
            break;
        }
        case 1: {
            const int32_t volume = int32_t(g_pathVolume[i] + step);
            SetPathVolume(i, volume);
            if (volume > 0) v.state = 2;
            break;
        }
        case 2: {
            const int32_t volume = int32_t(g_pathVolume[i] - step);
            SetPathVolume(i, volume);
            if (volume < kQuietVolume) {
                v.state = 0;
                StopOnPerformance(v.soundNumber);
                // Every second pass makes the voice rarer, until it stops coming at all.
                if (v.playCount % 2 == 0) v.chance = v.chance - 0.04f;
            }
            break;
        }
        default:
            break;
    }
}

}  // namespace

void PrepareCrate() {
    // Stored only: each path takes its volume when its voice starts.
    for (int32_t& volume : g_pathVolume) volume = kQuietVolume;
    for (int i = 0; i < kFootstepVoices; ++i) {
        FootstepVoice& v = FootstepVoices[i];
        v.state = 0;
        v.soundNumber = kSoundFootstep + i;
        v.startFlag = 0;
        v.chance = float(0.05 * i + 0.05);
    }
    // The scene opens with a guard already walking.
    FootstepVoices[0].startFlag = 1;
    g_crateHeard = g_crateHeardNext = CrateHearing{0, 0};
}

void CrateFrame() {
    for (int i = 0; i < kFootstepVoices; ++i) {
        if (!FootstepVoices[i].startFlag) continue;
        StartVoice(i);
        FootstepVoices[i].startFlag = 0;
    }
    for (int i = 0; i < kFootstepVoices; ++i) StepVoice(i);

    int32_t sounding = 0;
    for (const FootstepVoice& v : FootstepVoices)
        if (v.state != 0) sounding = 1;
    EVariables[kVarCrateHeard] = sounding;
    FollowCrateHearing(g_frameStartTime);

    if (LeftPressed() && g_frameNo == ModeMiniGame1) {
        g_frameNo = ModeStory;
        SVariables[kVarMiniGame] = kMiniGameNone;
        // The voices go on at full loudness: the guard hears the crate open.
        for (int i = 0; i < kFootstepVoices; ++i) SetPathVolume(i, g_masterVolume);
    }
}

void SilenceFootsteps() {
    for (FootstepVoice& v : FootstepVoices) {
        v.state = 0;
        StopOnPerformance(v.soundNumber);
    }
}

static_assert(sizeof kTextFootstepCounts / sizeof kTextFootstepCounts[0] == kFootstepVoices, "a count a voice");

CrateHearing HearCrateNow() {
    CrateHearing h{0, 0};
    int32_t loudest = kSilentVolume;
    for (int i = 0; i < kFootstepVoices; ++i) {
        if (FootstepVoices[i].state == 0) continue;
        ++h.footsteps;
        if (g_pathVolume[i] > loudest) loudest = g_pathVolume[i];
    }
    h.near = h.footsteps > 0 && loudest >= kNearVolume ? 1 : 0;
    return h;
}

void FollowCrateHearing(uint32_t now) {
    const CrateHearing h = HearCrateNow();
    const auto same = [](const CrateHearing& a, const CrateHearing& b) {
        return a.footsteps == b.footsteps && a.near == b.near;
    };
    if (same(h, g_crateHeard)) {
        g_crateHeardNext = h;
        return;
    }
    // The first footstep and the end of the last are what the player acts on: told at once.
    if ((h.footsteps == 0) != (g_crateHeard.footsteps == 0)) {
        g_crateHeard = g_crateHeardNext = h;
        return;
    }
    // Anything else shows once it has lasted long enough to be read.
    if (!same(h, g_crateHeardNext)) {
        g_crateHeardNext = h;
        g_crateHeardNextSince = now;
        return;
    }
    if (now - g_crateHeardNextSince >= kCrateHearingSettleMs) g_crateHeard = h;
}

const char* CrateHearingText(const CrateHearing& h) {
    static char line[64];
    if (h.footsteps <= 0) return kTextNoFootsteps;
    const int n = h.footsteps > kFootstepVoices ? kFootstepVoices : h.footsteps;
    std::snprintf(line, sizeof line, kTextFootsteps, kTextFootstepCounts[n - 1], h.near ? kTextNear : kTextFar);
    return line;
}

void DrawCrate() {
    DrawQuad(MiniGame1Tex, &ForePage().quad);
    DrawCaption(1, true);
    // The scene is played by ear: with the sound off (or the effects at nothing), the bar says
    // what there is to hear; the assist shows it with the sound on too.
    if (g_soundMuted || g_preferences.effectVolume == 0 || g_preferences.assist)
        DrawText(MediumFont, CrateHearingText(g_crateHeard), -1, kHearingRect.left, kHearingRect.top, kHearingRect.right,
                 kHearingRect.bottom, kTextVCenter | kTextSingleLine, 0xFFFFF6DCu);
}
