// input.h -- polling the keyboard and mouse once a frame, and what a click means in the story
// (the sampled record itself is gfx/input_state.h).
#pragma once

#include <cstdint>

#include "gfx/input_state.h"

bool CreateKeyboard();
bool CreateMouse();
void PollKeyboard();
void PollMouse();
// Places the cursor and the hit box, turns the buttons into edges, and lets a left click
// resume the script and a right click toggle the message window.
void UpdateGameCursor();
// The cursor and the button edges alone, for a frame whose clicks belong to a panel over the story.
void UpdateCursorOnly();
void ReleaseInput();
