// title.h -- the title screen.
#pragma once

#include <cstdint>

extern int32_t TitleState;  // which of the title's sub-screens shows

// The title's preparation frame: loads what the title needs and resets the game state.
void EnterTitle();
void TitleFrame();
void UpdateTitlePointer();
void DrawTitle();
// What the start button does: a fresh game from the top of the scenario.
void StartNewGame();
