// layers.h -- background pages, character layers, transitions and moves.
#pragma once

#include <cstdint>

extern uint8_t TransitionActive;  // a [trans] cross-fade runs and holds the script
extern uint8_t MoveActive;        // a [move] slide runs and holds the script

// [image N layer=.. left=.. top=.. pos=.. page=..]
void ImageTag(int32_t length);
// [trans time=..]
void TransTag(int32_t length);
// [move time=.. x=.. y=..]
void MoveTag(int32_t length);
// One frame of the running cross-fade or slide.
void TransitionStep();
void MoveStep();
// The game-over screen with background n.
void GameOver(int32_t n);
// Ends the story: clears the choices, drops the scene's pictures and returns to the title.
void ResetStory();
