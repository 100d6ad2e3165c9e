// input_state.cpp -- the sampled input record, the cursor's place and the button edges.
#include "gfx/input_state.h"

InputState g_input;
uint8_t g_sysCursorVisible;

void PlaceCursor() {
    // The hot point is the pointer pixel; the 16 x 32 image hangs from the row below it.
    const float rx = float(g_input.pointerX);
    // The image spans pointerX to pointerX+16 across and pointerY+1 to pointerY+33 down, with the
    // whole picture (0..64) on it: a pointer at (100, 200) gives 100..116 by 201..233.
    const float ry = float(g_input.pointerY + 33);
    SetQuad(&g_input.cursorQuad.quad, 255, rx, ry - 32.0f, rx + 16.0f, ry, 0.0f, 0.0f, 64.0f, 64.0f);
    g_sysCursorVisible = PlatPointerInClient() ? 0 : 1;
    // The hit box is rebuilt from the cursor image's top-left vertex, half a pixel either side of
    // it across; HitTest reads only its corners 0 and 2.
    const float a = g_input.cursorQuad.quad.v[0].x;
    const float b = g_input.cursorQuad.quad.v[0].y;
    ScreenVertex* p = g_input.pointQuad.quad.v;
    p[0].x = a - 0.5f, p[0].y = b - 0.5f;
    p[1].x = a + 0.5f, p[1].y = b - 0.5f;
    p[2].x = a + 0.5f, p[2].y = b - 0.5f;
    p[3].x = a - 0.5f, p[3].y = b - 0.5f;
}

void LatchButtons() {
    // The was-up flags copy the latches before the held state is refreshed from bit 7 of the
    // button bytes.
    g_input.leftWasUp = g_input.leftUpLatch;
    g_input.rightWasUp = g_input.rightUpLatch;
    g_input.leftDown = (g_input.mouse[0] & 0x80) ? 1 : 0;
    g_input.rightDown = (g_input.mouse[1] & 0x80) ? 1 : 0;
}

bool LeftPressed() { return g_input.leftDown && g_input.leftWasUp; }
bool RightPressed() { return g_input.rightDown && g_input.rightWasUp; }

bool KeyPressed(uint8_t key) { return (g_input.keys[key] & 0x80) && !(g_input.lastKeys[key] & 0x80); }

bool AnyFreshPress() {
    if ((g_input.leftDown && g_input.leftWasUp) || (g_input.rightDown && g_input.rightWasUp)) return true;
    for (int k = 0; k < 256; ++k)
        if (KeyPressed(uint8_t(k))) return true;
    return false;
}

bool CtrlHeld() { return ((g_input.keys[kKeyLeftCtrl] | g_input.keys[kKeyRightCtrl]) & 0x80) != 0; }
