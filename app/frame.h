// frame.h -- the frame driver: one frame of the current screen (the mode byte and the frame's
// clock are in common/game_state.h).
#pragma once

#include "common/game_state.h"

// Runs one frame of the current mode; 1 after a presented frame, 0 after one abandoned
// because the mode byte holds no screen.
int RunFrame();
// F1: drop the mini-game pictures and go back through the title's preparation frame.
void ReturnToTitle();
