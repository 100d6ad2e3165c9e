// message_window.h -- the message window's visibility and its menu strip.
#pragma once

#include <cstdint>

extern uint8_t MessageLayerVisible;  // 1 at start; right click and [layopt] toggle it
extern uint8_t MenuHover;            // the pointer is over a menu button this frame
