// frame.h -- the frame driver and the game-mode byte that selects the screen.
#pragma once

#include <cstdint>

enum GameMode : uint8_t {
    ModeTitleInit = 100,
    ModeTitle = 101,
    ModeStoryInit = 110,
    ModeStory = 111,
    ModeLoad = 115,
    ModeSave = 117,
    ModeGameOver = 125,
    ModeMiniGame1 = 131,
    ModeMiniGame2 = 141,
    ModeMiniGame3 = 151,
};

extern uint8_t g_frameNo;           // the current screen; screens change only by assigning it
extern int32_t g_gameOverFrames;    // frames shown on the game-over screen, zeroed on entry
extern uint32_t g_frameStartTime;   // milliseconds, sampled at the start of every frame

// Runs one frame of the current mode; 1 after a presented frame, 0 after one abandoned
// because the mode byte holds no screen.
int RunFrame();
// F1: drop the mini-game pictures and go back through the title's preparation frame.
void ReturnToTitle();
