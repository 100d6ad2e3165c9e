// minigame.h -- the escape scenes: the dispatcher chosen by s.0, their picture sets, the
// caption bar and the preparation at story entry and load. The random generator they draw
// from is common/random.h.
#pragma once

#include <cstdint>

#include "common/random.h"
#include "gfx/quad.h"

constexpr int kCaptionCount = 3;
constexpr int kCaptionSize = 256;

// The strip under the scenes' instructions, and where they are written; set by PrepareCaptions.
extern Quad g_captionBarQuad;
extern PlatRect g_captionRect;
extern char g_captions[kCaptionCount][kCaptionSize];  // one per scene, code page 932

// Once a frame in the story and scene modes: runs the scene s.0 names (1 crate, 2 key ring,
// 3 corridor, 31 silence the footsteps); any other value runs nothing.
void MiniGameFrame();
// Draws the scene of the current mode (131, 141, 151), before the cursor.
void DrawMiniGame();
// Readies the escape scenes whenever the story is entered or a game is loaded; a scene
// started later in that story uses what is made here.
void PrepareMiniGames();
void PrepareCaptions();
// Caption n (1 to 3) in white, right-aligned, over the black strip when asked.
void DrawCaption(int n, bool withBar);
