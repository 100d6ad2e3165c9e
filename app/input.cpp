// input.cpp -- polling, button edges, the game cursor and what a click means in the story.
#include "app/input.h"

#include <cstring>

#include "app/frame.h"
#include "audio/sound.h"
#include "script/choices.h"
#include "script/message_window.h"
#include "script/scenario.h"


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

namespace {

// Whether the player may hide or show the window now (the right click's rule).
bool WindowToggles() { return g_frameNo == ModeStory && (!ScriptRunning || ChoicesPresent); }

void ToggleWindow() {
    PlayEffect(kSoundMenuSelect);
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
        if (g_input.leftUpLatch && MessageLayerVisible && !MenuHover && !g_scriptHeld) {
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
        } else if (!ScriptRunning && !ChoicesPresent && !g_scriptHeld) {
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

