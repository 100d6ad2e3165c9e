// corridor.h -- the third escape scene: a click is a step, 101 steps within 20 seconds.
#pragma once

#include <cstdint>

#include "gfx/quad.h"

constexpr int32_t kCorridorStepsToWin = 100;    // more than this gets through
constexpr uint32_t kCorridorTimeLimitMs = 20000;

struct CorridorScene {
    Quad corridor;      // the picture at twice the screen size, swaying
    Quad white;         // the fade of a won run
    Quad black;         // the fade of a lost one
    int32_t steps;      // steps taken; they keep rising by chance after the win
    int32_t fadeLevel;  // alpha of whichever fade runs
    float turn;         // the sway's running sums: degrees, pixels, pixels, scale
    float shiftX;
    float shiftY;
    float zoom;
    uint8_t started;
    uint32_t startTime;  // g_frameStartTime of the first frame
    PlatRect closingRect;
};
// Set by PrepareCorridor; a second run without a new preparation goes on from the first.
extern CorridorScene g_corridor;
extern char g_corridorClosingCaption[64];  // Turi's call, code page 932

void PrepareCorridor();
void CorridorFrame();
// The run failed: the game-over screen with picture 48 and its sound.
void CorridorGameOver();
void DrawCorridor();
