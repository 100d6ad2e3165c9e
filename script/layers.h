// layers.h -- the scene behind the message window: two background pages, ten character
// layers, the cross-fade and the slide. Reset by a new game and rebuilt by a load.
#pragma once

#include <cstdint>

#include "gfx/quad.h"

constexpr int kCharacterLayerCount = 10;

struct BackgroundPage {
    int32_t imageNumber;  // background number; 0 = no picture, -1 after the story ended
    Quad quad;            // its alpha is the page's opacity
};

struct CharacterLayer {
    Quad quad;
    int32_t imageNumber;
    uint8_t visible;
};

// Page 0 is the fore page (drawn first, opaque outside a fade), page 1 the back page.
extern BackgroundPage BackgroundPages[2];  // pictures reset by ResetStoryState
extern CharacterLayer CharacterLayers[kCharacterLayerCount];  // emptied by ResetStoryState
extern uint8_t g_transitionActive;  // a [trans] cross-fade runs and holds the script; reset by ResetStoryState
extern uint8_t g_moveActive;        // a [move] slide runs and holds the script; reset by ResetStoryState
extern int32_t g_transitionTime;    // ms of the last [trans]
extern float g_transitionLevel;     // the fore page's opacity during a fade, from 255 down

// The figures of the last [move]: a tag that leaves one out slides by the one before it.
struct MoveState {
    int32_t time;         // ms
    float x, y;           // where the fore page lands
    float doneX, doneY;   // distance slid so far
};
extern MoveState g_move;

inline BackgroundPage& ForePage() { return BackgroundPages[0]; }
inline BackgroundPage& BackPage() { return BackgroundPages[1]; }

// [image N layer=.. left=.. top=.. pos=.. page=..]
void TagImage(int32_t length);
// [trans time=..]
void TagTrans(int32_t length);
// [move time=.. x=.. y=..]
void TagMove(int32_t length);
// One frame of the running cross-fade or slide.
void TransitionStep();
void MoveStep();
// The end of the running cross-fade or slide at once, as its last frame leaves it.
void FinishTransition();
void FinishMove();
// The game-over screen with background n.
void GameOver(int32_t n);
// The picture of an escape that failed: the only game over with a sound.
constexpr int32_t kCaughtBackground = 48;
// Ends the story: clears the choices, drops the scene's pictures and returns to the title.
void ResetStory();
