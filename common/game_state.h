// game_state.h -- what every layer may read of the frame driver: which screen runs, how long
// the game-over picture has shown, and the clock sampled at the start of the frame. Written
// by the frame driver (app/frame.cpp) and by whatever changes the screen.
#pragma once

#include <cstdint>

enum GameMode : uint8_t {
    ModeTitleInit = 100,
    ModeTitle = 101,
    ModeStoryInit = 110,
    ModeStory = 111,
    ModeLoad = 115,
    ModeSave = 117,
    ModePreferences = 119,  // the preferences screen, from the title or the story
    ModeExtras = 121,  // the extras screen, opened from the title
    ModeGameOver = 125,
    ModeMiniGame1 = 131,
    ModeMiniGame2 = 141,
    ModeMiniGame3 = 151,
};

extern uint8_t g_frameNo;           // the current screen; screens change only by assigning it
extern int32_t g_gameOverFrames;    // frames shown on the game-over screen, zeroed on entry
extern uint32_t g_frameStartTime;   // milliseconds, sampled at the start of every frame
