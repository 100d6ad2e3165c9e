// minigame.cpp -- what the three escape scenes share: dispatch, picture sets and captions.
#include "minigames/minigame.h"

#include <cstdio>

#include "common/game_state.h"
#include "common/texts.h"
#include "gfx/fonts.h"
#include "gfx/images.h"
#include "minigames/corridor.h"
#include "minigames/crate.h"
#include "minigames/key_ring.h"
#include "script/variables.h"

// Spans the bottom 40 pixels of the 800-wide screen, from y 560 to 600; the 120 is the same first
// argument the key ring's clock plate uses over BlackTex.
Quad g_captionBarQuad;
PlatRect g_captionRect;
char g_captions[kCaptionCount][kCaptionSize];

namespace {

// Keeps the copy loop in PrepareCaptions from reading past the end of kTextCaptions.
static_assert(sizeof kTextCaptions / sizeof kTextCaptions[0] == kCaptionCount, "one caption a scene");


}  // namespace

// CrateFrame sets s.0 to none when the player climbs out, so from the next frame on this
// dispatches nothing.
void MiniGameFrame() {
    switch (SVariables[kVarMiniGame]) {
        case kMiniGameCrate: CrateFrame(); break;
        case kMiniGameKeyRing: KeyRingFrame(); break;
        case kMiniGameCorridor: CorridorFrame(); break;
        case kMiniGameSilence: SilenceFootsteps(); break;
        default: break;
    }
}

// Chosen by the mode, not by s.0, so a scene stops drawing as soon as the mode changes.
void DrawMiniGame() {
    switch (g_frameNo) {
        case ModeMiniGame1: DrawCrate(); break;
        case ModeMiniGame2: DrawKeyRing(); break;
        case ModeMiniGame3: DrawCorridor(); break;
        default: break;
    }
}

void PrepareCaptions() {
    SetQuad(&g_captionBarQuad, 120, 0, 560, 800, 600, 0, 0, 64, 64);
    g_captionRect = PlatRect{20, 563, 780, 597};
    // Copying through "%s" cuts a text longer than 255 bytes instead of overflowing the row.
    for (int i = 0; i < kCaptionCount; ++i) std::snprintf(g_captions[i], kCaptionSize, "%s", kTextCaptions[i]);
}

void PrepareMiniGames() {
    PrepareCaptions();
    PrepareCrate();
    PrepareKeyRing();
    PrepareCorridor();
}

void DrawCaption(int n, bool withBar) {
    // n counts from 1, so DrawCaption(2, false) from the key ring writes g_captions[1] without the
    // strip.
    if (n < 1 || n > kCaptionCount) return;
    if (withBar) DrawQuad(BlackTex, &g_captionBarQuad);
    DrawText(SmallFont, g_captions[n - 1], -1, g_captionRect.left, g_captionRect.top, g_captionRect.right,
             g_captionRect.bottom, kFormatRightLine, 0xFFFFFFFFu);
}
