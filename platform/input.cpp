// input.cpp -- keyboard and mouse state, sampled once a frame. Buttons and keys count only while
// the window has focus; the pointer follows the mouse over the window with or without it.
#include <cstring>

#include "platform/plat_local.h"

namespace {

// SDL scan codes to the scan-code numbers the game's key table is indexed by.
struct KeyMap {
    SDL_Scancode sdl;
    uint8_t key;
};
const KeyMap kKeyMap[] = {
    {SDL_SCANCODE_ESCAPE, 0x01}, {SDL_SCANCODE_1, 0x02}, {SDL_SCANCODE_2, 0x03},
    {SDL_SCANCODE_3, 0x04}, {SDL_SCANCODE_4, 0x05}, {SDL_SCANCODE_5, 0x06},
    {SDL_SCANCODE_6, 0x07}, {SDL_SCANCODE_7, 0x08}, {SDL_SCANCODE_8, 0x09},
    {SDL_SCANCODE_9, 0x0A}, {SDL_SCANCODE_0, 0x0B}, {SDL_SCANCODE_MINUS, 0x0C},
    {SDL_SCANCODE_EQUALS, 0x0D}, {SDL_SCANCODE_BACKSPACE, 0x0E}, {SDL_SCANCODE_TAB, 0x0F},
    {SDL_SCANCODE_Q, 0x10}, {SDL_SCANCODE_W, 0x11}, {SDL_SCANCODE_E, 0x12},
    {SDL_SCANCODE_R, 0x13}, {SDL_SCANCODE_T, 0x14}, {SDL_SCANCODE_Y, 0x15},
    {SDL_SCANCODE_U, 0x16}, {SDL_SCANCODE_I, 0x17}, {SDL_SCANCODE_O, 0x18},
    {SDL_SCANCODE_P, 0x19}, {SDL_SCANCODE_LEFTBRACKET, 0x1A}, {SDL_SCANCODE_RIGHTBRACKET, 0x1B},
    {SDL_SCANCODE_RETURN, 0x1C}, {SDL_SCANCODE_LCTRL, 0x1D}, {SDL_SCANCODE_A, 0x1E},
    {SDL_SCANCODE_S, 0x1F}, {SDL_SCANCODE_D, 0x20}, {SDL_SCANCODE_F, 0x21},
    {SDL_SCANCODE_G, 0x22}, {SDL_SCANCODE_H, 0x23}, {SDL_SCANCODE_J, 0x24},
    {SDL_SCANCODE_K, 0x25}, {SDL_SCANCODE_L, 0x26}, {SDL_SCANCODE_SEMICOLON, 0x27},
    {SDL_SCANCODE_APOSTROPHE, 0x28}, {SDL_SCANCODE_GRAVE, 0x29}, {SDL_SCANCODE_LSHIFT, 0x2A},
    {SDL_SCANCODE_BACKSLASH, 0x2B}, {SDL_SCANCODE_Z, 0x2C}, {SDL_SCANCODE_X, 0x2D},
    {SDL_SCANCODE_C, 0x2E}, {SDL_SCANCODE_V, 0x2F}, {SDL_SCANCODE_B, 0x30},
    {SDL_SCANCODE_N, 0x31}, {SDL_SCANCODE_M, 0x32}, {SDL_SCANCODE_COMMA, 0x33},
    {SDL_SCANCODE_PERIOD, 0x34}, {SDL_SCANCODE_SLASH, 0x35}, {SDL_SCANCODE_RSHIFT, 0x36},
    {SDL_SCANCODE_KP_MULTIPLY, 0x37}, {SDL_SCANCODE_LALT, 0x38}, {SDL_SCANCODE_SPACE, 0x39},
    {SDL_SCANCODE_CAPSLOCK, 0x3A}, {SDL_SCANCODE_F1, 0x3B}, {SDL_SCANCODE_F2, 0x3C},
    {SDL_SCANCODE_F3, 0x3D}, {SDL_SCANCODE_F4, 0x3E}, {SDL_SCANCODE_F5, 0x3F},
    {SDL_SCANCODE_F6, 0x40}, {SDL_SCANCODE_F7, 0x41}, {SDL_SCANCODE_F8, 0x42},
    {SDL_SCANCODE_F9, 0x43}, {SDL_SCANCODE_F10, 0x44}, {SDL_SCANCODE_F11, 0x57},
    {SDL_SCANCODE_F12, 0x58}, {SDL_SCANCODE_RCTRL, 0x9D}, {SDL_SCANCODE_RALT, 0xB8},
    {SDL_SCANCODE_HOME, 0xC7}, {SDL_SCANCODE_UP, 0xC8}, {SDL_SCANCODE_PAGEUP, 0xC9},
    {SDL_SCANCODE_LEFT, 0xCB}, {SDL_SCANCODE_RIGHT, 0xCD}, {SDL_SCANCODE_END, 0xCF},
    {SDL_SCANCODE_DOWN, 0xD0}, {SDL_SCANCODE_PAGEDOWN, 0xD1}, {SDL_SCANCODE_INSERT, 0xD2},
    {SDL_SCANCODE_DELETE, 0xD3},
};

uint8_t s_keys[256];
int s_mouseX, s_mouseY;
uint8_t s_buttons[4];
// Presses seen since the last read. A press and its release can both fall between two reads
// (a tap on a touchpad, a fast click, xdotool): the next read still reports it held once.
uint8_t s_keysPressed[256];
uint8_t s_buttonsPressed[4];
// Keys held, as their events said, and keys whose press belonged to Alt+Enter: such a key is
// not the game's until it is let go, however Alt is released meanwhile.
uint8_t s_keysHeld[256];
uint8_t s_keysSwallowed[256];
// Alt as posted by a test, so posted keys carry it as the system's own would.
bool s_postedAlt;
// Wheel notches since the last read (up positive), and what a scripted run hands the next read.
int s_wheel;
int s_scriptedWheel;

bool HasFocus() { return g_plat.window && g_plat.focused; }

bool OurWindow(Uint32 windowId) { return g_plat.window && windowId == SDL_GetWindowID(g_plat.window); }

int KeyNumber(SDL_Scancode sdl) {
    for (const KeyMap& m : kKeyMap)
        if (m.sdl == sdl) return m.key;
    return -1;
}

int ButtonIndex(Uint8 button) {
    switch (button) {
        case SDL_BUTTON_LEFT: return 0;
        case SDL_BUTTON_RIGHT: return 1;
        case SDL_BUTTON_MIDDLE: return 2;
        default: return -1;
    }
}

}  // namespace

void PlatNoteInputEvent(const SDL_Event& e) {
    switch (e.type) {
        case SDL_MOUSEMOTION:
            // Motion arrives without focus too: the game's cursor follows the pointer.
            if (OurWindow(e.motion.windowID)) PlatWindowToGame(e.motion.x, e.motion.y, &s_mouseX, &s_mouseY);
            break;
        case SDL_MOUSEBUTTONDOWN: {
            if (!OurWindow(e.button.windowID)) break;
            PlatWindowToGame(e.button.x, e.button.y, &s_mouseX, &s_mouseY);
            const int b = ButtonIndex(e.button.button);
            if (b >= 0 && HasFocus()) {
                s_buttonsPressed[b] = 0x80;
                g_plat.pressPending = true;
            }
            break;
        }
        case SDL_MOUSEBUTTONUP:
            if (OurWindow(e.button.windowID)) PlatWindowToGame(e.button.x, e.button.y, &s_mouseX, &s_mouseY);
            break;
        case SDL_KEYDOWN: {
            if (!OurWindow(e.key.windowID) || !HasFocus()) break;
            const int k = KeyNumber(e.key.keysym.scancode);
            if (k < 0 || s_keysSwallowed[k]) break;
            // Alt+Enter is the fullscreen switch, decided at the press: that Enter never
            // reaches the game, even when Alt goes up before it.
            if (k == kKeyReturn && (e.key.keysym.mod & KMOD_ALT)) {
                s_keysSwallowed[k] = 1;
                break;
            }
            s_keysHeld[k] = s_keysPressed[k] = 0x80;
            if (!e.key.repeat) g_plat.pressPending = true;
            break;
        }
        case SDL_KEYUP: {
            if (!OurWindow(e.key.windowID)) break;
            const int k = KeyNumber(e.key.keysym.scancode);
            if (k >= 0) s_keysHeld[k] = s_keysSwallowed[k] = 0;
            break;
        }
        case SDL_MOUSEWHEEL: {
            if (!OurWindow(e.wheel.windowID) || !HasFocus()) break;
            const int notches = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
            // Held to a range no burst of events can overflow.
            if (notches > 0) s_wheel = s_wheel + notches > 1000 ? 1000 : s_wheel + notches;
            if (notches < 0) s_wheel = s_wheel + notches < -1000 ? -1000 : s_wheel + notches;
            break;
        }
        case SDL_WINDOWEVENT:
            if (!OurWindow(e.window.windowID)) break;
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) g_plat.focused = true;
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                // Nothing pressed before the focus went counts after it.
                g_plat.focused = false;
                std::memset(s_keysPressed, 0, sizeof s_keysPressed);
                std::memset(s_keysHeld, 0, sizeof s_keysHeld);
                std::memset(s_keysSwallowed, 0, sizeof s_keysSwallowed);
                std::memset(s_buttonsPressed, 0, sizeof s_buttonsPressed);
                s_wheel = 0;
            }
            if (e.window.event == SDL_WINDOWEVENT_ENTER) g_plat.pointerInside = true;
            if (e.window.event == SDL_WINDOWEVENT_LEAVE) g_plat.pointerInside = false;
            break;
        default:
            break;
    }
}

void PlatReadKeyboard(uint8_t keys[256]) {
    g_plat.pressPending = false;
    if (g_plat.scripted) {
        std::memcpy(keys, g_plat.scriptedKeys, 256);
        return;
    }
    if (HasFocus()) {
        for (int k = 0; k < 256; ++k) s_keys[k] = s_keysHeld[k] | s_keysPressed[k];
    }
    std::memset(s_keysPressed, 0, sizeof s_keysPressed);
    std::memcpy(keys, s_keys, 256);
}

void PlatReadMouse(int* x, int* y, uint8_t buttons[4]) {
    g_plat.pressPending = false;
    if (g_plat.scripted) {
        *x = g_plat.scriptedX;
        *y = g_plat.scriptedY;
        buttons[0] = g_plat.scriptedLeft ? 0x80 : 0;
        buttons[1] = g_plat.scriptedRight ? 0x80 : 0;
        buttons[2] = buttons[3] = 0;
        return;
    }
    if (HasFocus()) {
        const Uint32 b = SDL_GetMouseState(nullptr, nullptr);
        s_buttons[0] = ((b & SDL_BUTTON_LMASK) ? 0x80 : 0) | s_buttonsPressed[0];
        s_buttons[1] = ((b & SDL_BUTTON_RMASK) ? 0x80 : 0) | s_buttonsPressed[1];
        s_buttons[2] = ((b & SDL_BUTTON_MMASK) ? 0x80 : 0) | s_buttonsPressed[2];
        s_buttons[3] = 0;
    }
    std::memset(s_buttonsPressed, 0, sizeof s_buttonsPressed);
    *x = s_mouseX;
    *y = s_mouseY;
    std::memcpy(buttons, s_buttons, 4);
}

int PlatReadWheel() {
    int n;
    if (g_plat.scripted) {
        n = s_scriptedWheel;
        s_scriptedWheel = 0;
        return n;
    }
    n = s_wheel;
    s_wheel = 0;
    return n;
}

void PlatSetScriptedWheel(int notches) { s_scriptedWheel = notches; }

bool PlatPointerInClient() {
    if (g_plat.scripted) {
        return g_plat.scriptedX >= 0 && g_plat.scriptedY >= 0 && g_plat.scriptedX < g_plat.width &&
               g_plat.scriptedY < g_plat.height;
    }
    // Over the black bars of a scaled window counts as outside.
    return g_plat.window && (g_plat.pointerInside || SDL_GetMouseFocus() == g_plat.window) && PlatPointerOverView();
}

void PlatSetScriptedInput(int x, int y, bool left, bool right, const uint8_t keys[256]) {
    g_plat.scriptedX = x;
    g_plat.scriptedY = y;
    g_plat.scriptedLeft = left;
    g_plat.scriptedRight = right;
    std::memcpy(g_plat.scriptedKeys, keys, 256);
}

void PlatPostInputEvent(PlatInputEventKind kind, int x, int y, int buttonOrKey) {
    if (!g_plat.window) return;
    const Uint32 id = SDL_GetWindowID(g_plat.window);
    SDL_Event e{};
    switch (kind) {
        case kFocusGained:
        case kFocusLost:
            e.type = SDL_WINDOWEVENT;
            e.window.windowID = id;
            e.window.event = kind == kFocusGained ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST;
            break;
        case kPointerMotion:
            e.type = SDL_MOUSEMOTION;
            e.motion.windowID = id;
            e.motion.x = x;
            e.motion.y = y;
            break;
        case kButtonDown:
        case kButtonUp:
            e.type = kind == kButtonDown ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
            e.button.windowID = id;
            e.button.button = buttonOrKey == 1 ? SDL_BUTTON_RIGHT : SDL_BUTTON_LEFT;
            e.button.state = kind == kButtonDown ? SDL_PRESSED : SDL_RELEASED;
            e.button.clicks = 1;
            e.button.x = x;
            e.button.y = y;
            break;
        case kKeyDown:
        case kKeyUp:
            e.type = kind == kKeyDown ? SDL_KEYDOWN : SDL_KEYUP;
            e.key.windowID = id;
            e.key.state = kind == kKeyDown ? SDL_PRESSED : SDL_RELEASED;
            for (const KeyMap& m : kKeyMap)
                if (m.key == buttonOrKey) e.key.keysym.scancode = m.sdl;
            if (buttonOrKey == kKeyLeftAlt) s_postedAlt = kind == kKeyDown;
            if (s_postedAlt) e.key.keysym.mod = KMOD_LALT;
            break;
        case kWheel:
            e.type = SDL_MOUSEWHEEL;
            e.wheel.windowID = id;
            e.wheel.y = buttonOrKey;
            e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
            break;
    }
    SDL_PushEvent(&e);
}
