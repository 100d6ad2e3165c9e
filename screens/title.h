// title.h -- the title screen: its three buttons, the slot list, the loading picture and the
// erase question, and the preparation frame that resets the game on every entry.
#pragma once

#include <cstdint>

#include "gfx/quad.h"

// The title's sub-screens; TitleState keeps its value while the title is left.
enum : int32_t {
    TitleMain = 0,
    TitleLoadList = 5,
    TitleLoading = 6,
    TitleEraseConfirm = 10,
    TitleErased = 11,
};
extern int32_t TitleState;

// The start, load and third buttons. The hover flag is 1 while the pointer is off the button.
struct TitleButton {
    Quad quad;
    uint8_t hoverFlag;
};
constexpr int kTitleButtonCount = 3;
extern TitleButton TitleButtons[kTitleButtonCount];

constexpr uint32_t kLoadingMillis = 2000;  // the loading picture shows this long
constexpr int32_t kErasedFrames = 240;     // the erase notice shows one frame more than this

// The title's preparation frame: loads what the title needs on the first entry and resets
// the game state on every entry.
void EnterTitle();
void TitleFrame();
void UpdateTitlePointer();
void DrawTitle();
// The start button's action: a new game from where the title left the script.
void StartNewGame();
