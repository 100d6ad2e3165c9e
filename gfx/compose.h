// compose.h -- drawing one frame of every screen but the title, back to front.
#pragma once

#include <cstdint>

extern int32_t WaitIconFrame;  // click-wait icon animation, 0-54; a left click resets it

void ComposeScreen();
