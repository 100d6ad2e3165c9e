// corridor.cpp -- running the corridor: steps against the clock, the swaying view, the white
// fade into the story and the black fade into game over.
#include "minigames/corridor.h"

#include <cstdio>

#include "common/game_state.h"
#include "common/texts.h"
#include "gfx/input_state.h"
#include "audio/sound.h"
#include "gfx/fonts.h"
#include "gfx/images.h"
#include "minigames/minigame.h"
#include "script/layers.h"
#include "script/scenario.h"

CorridorScene Corridor;
char CorridorClosingCaption[64];

namespace {

// A fade level past 255 is a finished fade, not a clear one.
uint32_t FadeColour(int32_t level) {
    if (level >= 255) return 0xFFFFFFFFu;
    if (level < 0) level = 0;
    return (uint32_t(level) << 24) | 0x00FFFFFFu;
}

void SetColour(Quad* q, uint32_t colour) {
    for (ScreenVertex& v : q->v) v.diffuse = colour;
}

// A bounded random walk: a step that would leave the bounds is taken backwards instead.
// Steps are worked out in double and kept as floats.
float WalkStep(float* sum, double d, float low, float high) {
    const float step = float(d);
    const float next = *sum + step;
    if (next < low || next > high) {
        *sum = *sum - step;
        return -step;
    }
    *sum = next;
    return step;
}

void Sway() {
    Quad* q = &Corridor.corridor;
    const float turn = WalkStep(&Corridor.turn, (NextRandom() % 10000u) / 5000.0 - 1.0, -25.0f, 25.0f);
    RotateQuad(q, turn);
    const float dx = WalkStep(&Corridor.shiftX, (NextRandom() % 100u) / 10.0 - 5.0, -100.0f, 100.0f);
    TranslateQuad(q, dx, 0.0f, 0.0f);
    const float dy = WalkStep(&Corridor.shiftY, (NextRandom() % 100u) / 2.5 - 20.0, -60.0f, 60.0f);
    TranslateQuad(q, 0.0f, dy, 0.0f);
    const float dz = WalkStep(&Corridor.zoom, (NextRandom() % 100u) / 10000.0 - 0.005, 0.9f, 1.1f);
    ScaleQuad(q, 1.0f + dz, 1.0f + dz, 1.0f);
}

}  // namespace

void PrepareCorridor() {
    SetQuad(&Corridor.corridor, 220, -400, -300, 1200, 900, 0, 0, 64, 64);
    SetQuad(&Corridor.white, 0, 0, 0, 800, 600, 0, 0, 64, 64);
    SetQuad(&Corridor.black, 0, 0, 0, 800, 600, 0, 0, 64, 64);
    Corridor.steps = 0;
    Corridor.fadeLevel = 0;
    Corridor.turn = 0.0f;
    Corridor.shiftX = 0.0f;
    Corridor.shiftY = 0.0f;
    Corridor.zoom = 1.0f;
    Corridor.started = 0;
    Corridor.closingRect = PlatRect{0, 0, 800, 600};
    std::snprintf(CorridorClosingCaption, sizeof CorridorClosingCaption, "%s", kTextCorridorCall);
}

void CorridorFrame() {
    if (!Corridor.started) {
        Corridor.startTime = g_frameStartTime;
        Corridor.started = 1;
        PlayEffect(kSoundBreath);
    }

    if (Corridor.steps > kCorridorStepsToWin) {
        // Through: the hero stumbles on by chance while the light fills the screen.
        Corridor.steps += int32_t(NextRandom() % 17u) / 12;
        Corridor.fadeLevel = int32_t(Corridor.fadeLevel + (NextRandom() % 10u) / 4.5);
        SetColour(&Corridor.white, FadeColour(Corridor.fadeLevel));
        if (Corridor.fadeLevel >= 255) {
            StopOnPerformance(kSoundBreath);
            RunScriptFragment(kScriptCorridorOut);
        }
    } else if (g_frameStartTime - Corridor.startTime > kCorridorTimeLimitMs) {
        // Caught: the view sinks and darkens; clicks no longer count and nothing sways.
        if (Corridor.shiftY > -60.0f) {
            TranslateQuad(&Corridor.corridor, 0.0f, -0.5f, 0.0f);
            Corridor.shiftY = float(Corridor.shiftY - 0.1);
        }
        Corridor.fadeLevel += 1;
        SetColour(&Corridor.black, FadeColour(Corridor.fadeLevel));
        if (Corridor.fadeLevel >= 255) {
            StopOnPerformance(kSoundBreath);
            CorridorGameOver();
        }
        return;
    } else if (LeftPressed()) {
        Corridor.steps += 1;
    }
    Sway();
}

void CorridorGameOver() { GameOver(kCaughtBackground); }

void DrawCorridor() {
    // Black behind the swaying picture: the message window's frame stretched over the whole
    // screen showed at its edges.
    DrawQuad(BlackTex, &ForePage().quad);
    DrawQuad(MiniGame3Tex[(Corridor.steps / 3) % 2], &Corridor.corridor);
    DrawQuad(WhiteTex, &Corridor.white);
    DrawQuad(BlackTex, &Corridor.black);
    if (Corridor.steps > 150) {
        const PlatRect& r = Corridor.closingRect;
        DrawText(MediumFont, CorridorClosingCaption, -1, r.left, r.top, r.right, r.bottom, kFormatCentredLine,
                 0xFFFFFFFFu);
    } else {
        DrawCaption(3, true);
    }
}
