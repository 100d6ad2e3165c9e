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

extern uint8_t MessageLayerVisible;  // 1 at start; right click and [layopt] toggle it
extern uint8_t MenuHover;            // the pointer is over a menu button this frame
extern int32_t ClickIconX, ClickIconY;  // top-left of the click-wait icon

// Puts the click icon right after the last character shown.
void PlaceClickIcon();
// [layopt visible=true|false]
void LayoptTag(int32_t length);
// The menu buttons' frame step, while the script waits.
void MenuFrame();
