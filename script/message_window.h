// message_window.h -- the message window's visibility, its click icon and its menu strip.
#pragma once

#include <cstdint>

// The text rectangle; a character cell is 24 x 32 pixels.
constexpr int kMessageLeft = 50;
constexpr int kMessageTop = 440;
constexpr int kMessageRight = 750;
constexpr int kMessageBottom = 580;
constexpr int kCharWidth = 24;
constexpr int kLineHeight = 32;
// What a window holds: two-byte characters a line (two 12-pixel halves each) and lines.
constexpr int kCharsPerLine = ((kMessageRight - kMessageLeft) / 12) / 2;
constexpr int kLinesPerWindow = (kMessageBottom - kMessageTop) / kLineHeight;

#include "gfx/quad.h"

extern int32_t WaitIconFrame;  // click-wait icon animation, 0-54; a left click resets it

// Leaves the story for the load or save screen (the menu's buttons, [save]). The slot
// screens, which sit above the script, install their opener at start-up; until then only
// the mode changes.
extern void (*g_openSlotScreen)(uint8_t mode);

// The shown part of the message page, shadow first, while the window shows.
void DrawMessageText();

// The menu strip: record 0 is the strip picture, 1-5 the buttons (hide, load, save, sound
// off, sound on), placed by the story start.
struct MenuButton {
    Quad quad;
    uint8_t outsideLastFrame;  // plays the hover sound once on entry
};
constexpr int kMenuButtonCount = 6;
extern MenuButton g_menuButtons[kMenuButtonCount];
extern Quad g_messageWindowQuad;  // the translucent window behind the text
extern Quad g_clickIconQuad;      // the click-wait icon, 32 x 32

extern uint8_t MessageLayerVisible;  // 1 at start; right click and [layopt] toggle it
extern uint8_t MenuHover;            // the pointer is over a menu button this frame
extern int32_t g_clickIconX, g_clickIconY;  // top-left of the click-wait icon

// Puts the click icon right after the last character shown.
void PlaceClickIcon();
// Places the six menu records; the sound buttons' opacity as given.
void PlaceMenuButtons(int soundOffAlpha, int soundOnAlpha);
// [layopt visible=true|false]
void TagLayopt(int32_t length);
// The menu buttons' frame step, while the script waits.
void MenuFrame();
