// title.cpp -- the title screen (its buttons and sub-screens come with the game flow).
#include "screens/title.h"

#include "app/frame.h"
#include "app/input.h"
#include "gfx/fonts.h"
#include "gfx/images.h"
#include "script/message_window.h"
#include "script/scenario.h"
#include "script/variables.h"

int32_t TitleState;

namespace {
bool s_resourcesReady;
Quad s_fullScreen;
}  // namespace

void EnterTitle() {
    if (!s_resourcesReady) {
        LoadSystemImages();
        CreateFonts();
        s_resourcesReady = true;
    }
    g_input.leftDown = 0;
    g_input.rightDown = 0;
    SetSizedQuad(&g_input.cursorQuad, 0, 0, 16, 32, 0, 0, 64, 64);
    SetSizedQuad(&g_input.pointQuad, 0, 0, 1, 1, 0, 0, 64, 64);
    SetQuad(&s_fullScreen, 255, 0, 0, 800, 600, 0, 0, 64, 64);
    g_frameNo = ModeTitle;
}

void TitleFrame() {}

void UpdateTitlePointer() {
    PlaceCursor();
    LatchButtons();
    g_input.leftUpLatch = g_input.leftDown ? 0 : 1;
    g_input.rightUpLatch = g_input.rightDown ? 0 : 1;
}

void DrawTitle() {
    DrawQuad(TitleTex[0], &s_fullScreen);
    if (!g_sysCursorVisible) DrawQuad(CursorTex, &g_input.cursorQuad.quad);
}

void StartNewGame() {
    for (int32_t& e : EVariables) e = 0;
    CharsPerLine = ((kMessageRight - kMessageLeft) / 12) / 2;
    LinesPerWindow = (kMessageBottom - kMessageTop) / kLineHeight;
    LoadScenario();
    g_frameNo = ModeStoryInit;
}
