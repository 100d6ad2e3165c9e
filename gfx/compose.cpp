// compose.cpp -- per-mode screen composition.
#include "gfx/compose.h"

#include "app/frame.h"
#include "app/input.h"
#include "gfx/images.h"
#include "gfx/quad.h"

int32_t WaitIconFrame;

namespace {

// The background picture of the fore page only, as the game-over screen shows it.
void DrawGameOver() {
    Quad full;
    SetQuad(&full, 255, 0, 0, 800, 600, 0, 0, 64, 64);
    const int n = g_currentBackground;
    if (n >= 0 && n < kBackgroundCount) DrawQuad(BackgroundTable[n].texture, &full);
}

}  // namespace

void ComposeScreen() {
    if (g_frameNo == ModeGameOver) DrawGameOver();
    // The cursor placed by the previous frame's update, unless the system arrow shows.
    if (!g_sysCursorVisible) DrawQuad(CursorTex, &g_input.cursorQuad.quad);
}
