// game_state.cpp -- the frame driver's shared facts.
#include "common/game_state.h"

uint8_t g_frameNo = ModeTitleInit;
int32_t g_gameOverFrames;
uint32_t g_frameStartTime;
