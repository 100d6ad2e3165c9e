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
    std::memcpy(g_input.lastKeys, g_input.keys, sizeof g_input.keys);
    if (s_keyboard) PlatReadKeyboard(g_input.keys);
}

void PollMouse() {
    g_input.wheel = 0;
    if (!s_mouse) return;
    PlatReadMouse(&g_input.pointerX, &g_input.pointerY, g_input.mouse);
    g_input.wheel = PlatReadWheel();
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

namespace {

// Whether the player may hide or show the window now (the right click's rule).
bool WindowToggles() { return g_frameNo == ModeStory && (!ScriptRunning || ChoicesPresent); }

void ToggleWindow() {
    PlayEffect(77);
    MessageLayerVisible = MessageLayerVisible ? 0 : 1;
}

}  // namespace

void UpdateGameCursor() {
    PlaceCursor();
    LatchButtons();
    // A hidden window comes back on the first left click, Enter or Space, and that press does
    // nothing more: the next frame must not read it as a click on a choice or a button.
    bool reveal = false;
    if (g_input.leftDown) {
        if (g_input.leftUpLatch && MessageLayerVisible && !MenuHover && !ScriptHeld) {
            ScriptRunning = 1;
            WaitIconFrame = 0;
        } else if (g_input.leftUpLatch && !MessageLayerVisible && WindowToggles()) {
            reveal = true;
        }
        g_input.leftUpLatch = 0;
    } else {
        g_input.leftUpLatch = 1;
    }
    if (g_frameNo == ModeStory && (KeyPressed(kKeyReturn) || KeyPressed(kKeySpace))) {
        if (!MessageLayerVisible) {
            if (WindowToggles()) reveal = true;
        } else if (!ScriptRunning && !ChoicesPresent && !ScriptHeld) {
            // Only at a click wait: the keys go on with the text, nothing else.
            ScriptRunning = 1;
            WaitIconFrame = 0;
        }
    }
    if (reveal) {
        ToggleWindow();
        g_input.leftWasUp = 0;
    }
    if (g_input.rightDown) {
        if (g_input.rightUpLatch && !reveal && WindowToggles()) ToggleWindow();
        g_input.rightUpLatch = 0;
    } else {
        g_input.rightUpLatch = 1;
    }
}

void UpdateCursorOnly() {
    PlaceCursor();
    LatchButtons();
    g_input.leftUpLatch = g_input.leftDown ? 0 : 1;
    g_input.rightUpLatch = g_input.rightDown ? 0 : 1;
}

void ReleaseInput() {
    s_keyboard = false;
    s_mouse = false;
}

bool LeftPressed() { return g_input.leftDown && g_input.leftWasUp; }
bool RightPressed() { return g_input.rightDown && g_input.rightWasUp; }

bool KeyPressed(uint8_t key) { return (g_input.keys[key] & 0x80) && !(g_input.lastKeys[key] & 0x80); }

bool CtrlHeld() { return ((g_input.keys[kKeyLeftCtrl] | g_input.keys[kKeyRightCtrl]) & 0x80) != 0; }
