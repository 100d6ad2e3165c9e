// input.cpp -- polling, button edges, the game cursor and what a click means in the story.
#include "app/input.h"

#include <cstring>

#include "app/frame.h"
#include "audio/sound.h"
#include "gfx/compose.h"
#include "script/choices.h"
#include "script/message_window.h"
#include "script/scenario.h"

InputState g_input;
uint8_t g_sysCursorVisible;

namespace {
bool s_keyboard;
bool s_mouse;
}  // namespace

bool CreateKeyboard() {
    s_keyboard = true;
    return true;
}

bool CreateMouse() {
    s_mouse = true;
    return true;
}

void PollKeyboard() {
    if (s_keyboard) PlatReadKeyboard(g_input.keys);
}

void PollMouse() {
    if (s_mouse) PlatReadMouse(&g_input.pointerX, &g_input.pointerY, g_input.mouse);
}

void PlaceCursor() {
    // The hot point is the pointer pixel; the 16 x 32 image hangs from the row below it.
    const float rx = float(g_input.pointerX);
    const float ry = float(g_input.pointerY + 33);
    SetQuad(&g_input.cursorQuad.quad, 255, rx, ry - 32.0f, rx + 16.0f, ry, 0.0f, 0.0f, 64.0f, 64.0f);
    g_sysCursorVisible = PlatPointerInClient() ? 0 : 1;
    const float a = g_input.cursorQuad.quad.v[0].x;
    const float b = g_input.cursorQuad.quad.v[0].y;
    ScreenVertex* p = g_input.pointQuad.quad.v;
    p[0].x = a - 0.5f, p[0].y = b - 0.5f;
    p[1].x = a + 0.5f, p[1].y = b - 0.5f;
    p[2].x = a + 0.5f, p[2].y = b - 0.5f;
    p[3].x = a - 0.5f, p[3].y = b - 0.5f;
}

void LatchButtons() {
    g_input.leftWasUp = g_input.leftUpLatch;
    g_input.rightWasUp = g_input.rightUpLatch;
    g_input.leftDown = (g_input.mouse[0] & 0x80) ? 1 : 0;
    g_input.rightDown = (g_input.mouse[1] & 0x80) ? 1 : 0;
}

void UpdateGameCursor() {
    PlaceCursor();
    LatchButtons();
    if (g_input.leftDown) {
        if (g_input.leftUpLatch && MessageLayerVisible && !MenuHover && !ScriptHeld) {
            ScriptRunning = 1;
            WaitIconFrame = 0;
        }
        g_input.leftUpLatch = 0;
    } else {
        g_input.leftUpLatch = 1;
    }
    if (g_input.rightDown) {
        if (g_input.rightUpLatch && g_frameNo == ModeStory && (!ScriptRunning || ChoicesPresent)) {
            PlayEffect(77);
            MessageLayerVisible = MessageLayerVisible ? 0 : 1;
        }
        g_input.rightUpLatch = 0;
    } else {
        g_input.rightUpLatch = 1;
    }
}

void ReleaseInput() {
    s_keyboard = false;
    s_mouse = false;
}

bool LeftPressed() { return g_input.leftDown && g_input.leftWasUp; }
bool RightPressed() { return g_input.rightDown && g_input.rightWasUp; }
