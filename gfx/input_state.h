// input_state.h -- the mouse and keyboard as the frame sampled them, the game cursor and its
// one-pixel hit box, and the button edges every screen tests. Filled by the input code
// (app/input.cpp) at the start and end of each frame; read by every screen.
#pragma once

#include <cstdint>

#include "gfx/quad.h"

// Written only by the input code (and EnterTitle, which resets the buttons and the cursor).
struct InputState {
    uint8_t keys[256];   // bit 7 set while the key is held, indexed by scan code
    uint8_t lastKeys[256];  // keys as the poll before this one read them
    int wheel;           // wheel notches this frame, up positive
    uint8_t mouse[4];    // button bytes, bit 7 set while held: 0 left, 1 right
    int pointerX, pointerY;  // the pointer in back-buffer pixels (client area)
    uint8_t leftDown, rightDown;    // held at the last cursor update
    uint8_t leftWasUp, rightWasUp;  // up at the update before; a fresh press is both 1
    uint8_t leftUpLatch, rightUpLatch;
    SizedQuad cursorQuad;  // where the cursor image is drawn
    SizedQuad pointQuad;   // the one-pixel hit box at the hot point
};
extern InputState g_input;

// The system arrow shows (and the game cursor hides) while the pointer is off the client area.
extern uint8_t g_sysCursorVisible;

// The pointer mapping and the button latches shared with the title's own pointer update.
void PlaceCursor();
void LatchButtons();
// A fresh press: held now and up at the update before.
bool LeftPressed();
bool RightPressed();
// A key that went down since the poll before.
bool KeyPressed(uint8_t key);
// Any fresh press this frame: a button's edge or a key that went down.
bool AnyFreshPress();
// Either Ctrl key held.
bool CtrlHeld();
