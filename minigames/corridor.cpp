// corridor.cpp -- running the corridor: steps against the clock, the swaying view, the white
// fade into the story and the black fade into game over.
#include "minigames/corridor.h"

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
#include "script/scenario.h"

CorridorScene g_corridor;
char g_corridorClosingCaption[64];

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
    Quad* q = &g_corridor.corridor;
    const float turn = WalkStep(&g_corridor.turn, (NextRandom() % 10000u) / 5000.0 - 1.0, -25.0f, 25.0f);
    RotateQuad(q, turn);
    const float dx = WalkStep(&g_corridor.shiftX, (NextRandom() % 100u) / 10.0 - 5.0, -100.0f, 100.0f);
    TranslateQuad(q, dx, 0.0f, 0.0f);
    const float dy = WalkStep(&g_corridor.shiftY, (NextRandom() % 100u) / 2.5 - 20.0, -60.0f, 60.0f);
    TranslateQuad(q, 0.0f, dy, 0.0f);
    const float dz = WalkStep(&g_corridor.zoom, (NextRandom() % 100u) / 10000.0 - 0.005, 0.9f, 1.1f);
    ScaleQuad(q, 1.0f + dz, 1.0f + dz, 1.0f);
}

}  // namespace

void PrepareCorridor() {
    SetQuad(&g_corridor.corridor, 220, -400, -300, 1200, 900, 0, 0, 64, 64);
    SetQuad(&g_corridor.white, 0, 0, 0, 800, 600, 0, 0, 64, 64);
    SetQuad(&g_corridor.black, 0, 0, 0, 800, 600, 0, 0, 64, 64);
    g_corridor.steps = 0;
    g_corridor.fadeLevel = 0;
    g_corridor.turn = 0.0f;
    g_corridor.shiftX = 0.0f;
    g_corridor.shiftY = 0.0f;
    g_corridor.zoom = 1.0f;
    g_corridor.started = 0;
    g_corridor.closingRect = PlatRect{0, 0, 800, 600};
    std::snprintf(g_corridorClosingCaption, sizeof g_corridorClosingCaption, "%s", kTextCorridorCall);
}

void CorridorFrame() {
    if (!g_corridor.started) {
        g_corridor.startTime = g_frameStartTime;
        g_corridor.started = 1;
        PlayEffect(kSoundBreath);
    }

    if (g_corridor.steps > kCorridorStepsToWin) {
        // Through: the hero stumbles on by chance while the light fills the screen.
        g_corridor.steps += int32_t(NextRandom() % 17u) / 12;
        g_corridor.fadeLevel = int32_t(g_corridor.fadeLevel + (NextRandom() % 10u) / 4.5);
        SetColour(&g_corridor.white, FadeColour(g_corridor.fadeLevel));
        if (g_corridor.fadeLevel >= 255) {
            StopOnPerformance(kSoundBreath);
            RunScriptFragment(kScriptCorridorOut);
        }
    } else if (g_frameStartTime - g_corridor.startTime > kCorridorTimeLimitMs) {
        // Caught: the view sinks and darkens; clicks no longer count and nothing sways.
        if (g_corridor.shiftY > -60.0f) {
            TranslateQuad(&g_corridor.corridor, 0.0f, -0.5f, 0.0f);
            g_corridor.shiftY = float(g_corridor.shiftY - 0.1);
        }
        g_corridor.fadeLevel += 1;
        SetColour(&g_corridor.black, FadeColour(g_corridor.fadeLevel));
        if (g_corridor.fadeLevel >= 255) {
            StopOnPerformance(kSoundBreath);
            CorridorGameOver();
        }
        return;
    } else if (LeftPressed()) {
        g_corridor.steps += 1;
    }
    Sway();
}

void CorridorGameOver() { GameOver(kCaughtBackground); }

namespace {

// The assist's gauge along the top: the steps still to run and the time left, a bar of the
// distance run and a dark mark of the time gone, which the bar must stay ahead of.
constexpr float kGaugeLeft = 20, kGaugeRight = 780;

void DrawRunGauge() {
    Quad q;
    SetQuad(&q, 120, 0, 0, 800, 48, 0, 0, 64, 64);
    DrawQuad(BlackTex, &q);
    const int32_t toGo = g_corridor.steps > kCorridorStepsToWin ? 0 : kCorridorStepsToWin + 1 - g_corridor.steps;
    const uint32_t elapsed = g_corridor.started ? g_frameStartTime - g_corridor.startTime : 0;
    const uint32_t left = elapsed >= kCorridorTimeLimitMs ? 0 : kCorridorTimeLimitMs - elapsed;
    char text[64];
    std::snprintf(text, sizeof text, kTextCorridorDistance, int(toGo));
    DrawText(MediumFont, text, -1, int(kGaugeLeft), 4, 400, 30, kTextVCenter | kTextSingleLine, 0xFFFFF6DCu);
    std::snprintf(text, sizeof text, kTextCorridorTimeLeft, int(left / 1000), int(left % 1000 / 100));
    DrawText(MediumFont, text, -1, 400, 4, int(kGaugeRight), 30, kFormatRightLine, 0xFFFFF6DCu);
    const float width = kGaugeRight - kGaugeLeft;
    const float run = width * float(kCorridorStepsToWin + 1 - toGo) / float(kCorridorStepsToWin + 1);
    SetQuad(&q, 90, kGaugeLeft, 34, kGaugeRight, 40, 0, 0, 64, 64);
    DrawQuad(WhiteTex, &q);
    SetQuad(&q, 230, kGaugeLeft, 34, kGaugeLeft + run, 40, 0, 0, 64, 64);
    DrawQuad(WhiteTex, &q);
    const float gone = kGaugeLeft + width * float(kCorridorTimeLimitMs - left) / float(kCorridorTimeLimitMs);
    SetQuad(&q, 255, gone - 1, 31, gone + 1, 43, 0, 0, 64, 64);
    DrawQuad(BlackTex, &q);
}

}  // namespace

void DrawCorridor() {
    // Black behind the swaying picture: the message window's frame stretched over the whole
    // screen showed at its edges.
    DrawQuad(BlackTex, &ForePage().quad);
    DrawQuad(MiniGame3Tex[(g_corridor.steps / 3) % 2], &g_corridor.corridor);
    // Under the fades, so it goes with the picture into the light or the dark.
    if (g_preferences.assist && g_corridor.steps <= kCorridorStepsToWin) DrawRunGauge();
    DrawQuad(WhiteTex, &g_corridor.white);
    DrawQuad(BlackTex, &g_corridor.black);
    if (g_corridor.steps > 150) {
        const PlatRect& r = g_corridor.closingRect;
        DrawText(MediumFont, g_corridorClosingCaption, -1, r.left, r.top, r.right, r.bottom, kFormatCentredLine,
                 0xFFFFFFFFu);
    } else {
        DrawCaption(3, true);
    }
}
