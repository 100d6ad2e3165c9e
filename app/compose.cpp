// compose.cpp -- one frame of every screen but the title, drawn back to front from the
// records the script, the slot screens and the escape scenes keep.
#include "app/compose.h"

#include "app/frame.h"
#include "app/input.h"
#include "common/texts.h"
#include "gfx/fonts.h"
#include "gfx/images.h"
#include "gfx/quad.h"
#include "minigames/minigame.h"
#include "screens/preferences.h"
#include "screens/slot_screens.h"
#include "script/choices.h"
#include "script/backlog.h"
#include "script/layers.h"
#include "script/message_window.h"
#include "script/reading.h"
#include "script/scenario.h"
#include "script/strip_buttons.h"


namespace {

// The click icon is an 11-frame strip; each frame shows for 5 display frames.
void DrawClickIcon() {
    // Under the history the icon stands still with the rest of the story.
    if (!g_backlog.open) WaitIconFrame += 1;
    if (WaitIconFrame >= 55) WaitIconFrame = 0;
    const int k = WaitIconFrame / 5;
    const float u0 = float(k) * 5.818f / 64.0f, u1 = float(k + 1) * 5.818f / 64.0f;
    g_clickIconQuad.v[0].u = g_clickIconQuad.v[3].u = u0;
    g_clickIconQuad.v[1].u = g_clickIconQuad.v[2].u = u1;
    g_clickIconQuad.v[0].v = g_clickIconQuad.v[1].v = 0.0f;
    g_clickIconQuad.v[2].v = g_clickIconQuad.v[3].v = 1.0f;
    DrawQuad(ClickTex, &g_clickIconQuad);
}

// A cross-fade shows each page as it would look alone, mixed: the fore page opaque, the back
// page over it at the fade's level. A page without a picture is the white of the clear, so
// a fade from or to background 0 goes through white and no other fade does.
void DrawBackgroundPages() {
    if (!g_transitionActive) {
        DrawQuad(BackgroundTexture(ForePage().imageNumber), &ForePage().quad);
        DrawQuad(BackgroundTexture(BackPage().imageNumber), &BackPage().quad);
        return;
    }
    Quad fore = ForePage().quad;
    SetQuadAlpha(&fore, 255);
    DrawQuad(BackgroundTexture(ForePage().imageNumber), &fore);
    if (PlatTexture* back = BackgroundTexture(BackPage().imageNumber)) {
        DrawQuad(back, &BackPage().quad);
        return;
    }
    Quad white;
    SetQuad(&white, int(BackPage().quad.v[0].diffuse >> 24), 0, 0, 800, 600, 0, 0, 64, 64);
    DrawQuad(WhiteTex, &white);
}

// A mark in the window's margin before each choice line, so a choice reads as one before the
// pointer finds it; the one under the pointer is filled. All in one text: the lines of the
// window, each the mark or nothing.
void DrawChoiceMarks() {
    constexpr int kRows = (kMessageBottom - kMessageTop + kLineHeight - 1) / kLineHeight;
    const char* marks[kRows] = {};
    bool any = false;
    for (const ChoiceRecord& c : ChoiceRecords) {
        if (!c.active) continue;
        const int row = int((c.highlight.v[0].y + 0.5f - float(kMessageTop)) / float(kLineHeight));
        if (row < 0 || row >= kRows) continue;
        if (!marks[row] || c.hovered) marks[row] = c.hovered ? kTextChoiceMarkHovered : kTextChoiceMark;
        any = true;
    }
    if (!any) return;
    char text[kRows * 8];
    size_t n = 0;
    for (int row = 0; row < kRows; ++row) {
        for (const char* m = marks[row] ? marks[row] : ""; *m && n + 2 < sizeof text; ++m) text[n++] = *m;
        text[n++] = '\n';
    }
    text[n] = 0;
    constexpr int kLeft = kMessageLeft - kCharWidth - 2;
    DrawText(MessageFont, text, int(n), kLeft + 2, kMessageTop + 2, kMessageLeft + 2, kMessageBottom + 2, kFormatMessage,
             0xFF000000u);
    DrawText(MessageFont, text, int(n), kLeft, kMessageTop, kMessageLeft, kMessageBottom, kFormatMessage, 0xFFE8C878u);
}

void DrawStory() {
    DrawBackgroundPages();
    for (const CharacterLayer& l : CharacterLayers)
        if (l.visible) DrawQuad(CharacterTexture(l.imageNumber), &l.quad);
    if (!MessageLayerVisible) return;
    for (const ChoiceRecord& c : ChoiceRecords) {
        if (c.active && c.hovered) {
            DrawQuad(ChoiceTex, &c.highlight);
            break;  // one highlight at most: the lowest record wins
        }
    }
    DrawQuad(TextWindowTex, &g_messageWindowQuad);
    DrawMessageText();
    DrawChoiceMarks();
    if (!ScriptRunning && !g_scriptHeld) DrawClickIcon();  // a held script invites no click
    for (const MenuButton& b : g_menuButtons) DrawQuad(MenuButtonTex[&b - g_menuButtons], &b.quad);
    DrawStripButtons();
    DrawReadingMarks();
}

}  // namespace

void ComposeScreen() {
    switch (g_frameNo) {
        case ModeStory:
            DrawStory();
            if (g_backlog.open) DrawBacklog();
            break;
        case ModeGameOver:
            DrawQuad(BackgroundTexture(ForePage().imageNumber), &ForePage().quad);
            break;
        case ModeLoad:
        case ModeSave:
            DrawSlotScreen();
            break;
        case ModePreferences:
            DrawPreferences();
            break;
        case ModeMiniGame1:
        case ModeMiniGame2:
        case ModeMiniGame3:
            DrawMiniGame();
            break;
        default:
            break;
    }
    // The cursor placed by the previous frame's update, unless the system arrow shows.
    if (!g_sysCursorVisible) DrawQuad(CursorTex, &g_input.cursorQuad.quad);
}
