// button.h -- a picture button: its normal, hover and pressed rows, the hover sound, the press.
#pragma once

#include <cstdint>

#include "gfx/quad.h"

// The rows of a button's picture that show its states (0..1 down the picture).
struct ButtonFrames {
    float normal0, normal1, hover0, hover1, pressed0, pressed1;
};
extern const ButtonFrames kThreeFrames;      // top third normal, then hover, then pressed
extern const ButtonFrames kBackButtonFrames; // bottom third normal, then hover, then pressed

// One frame of a button: the normal frame, or the hover frame (with the hover sound when
// the pointer has just come onto it). True on a fresh left press, the pressed frame shown.
bool ButtonStep(Quad* quad, uint8_t* hoverFlag, const ButtonFrames& frames);
// The same, with whether the pointer is over the button decided by the caller (buttons that
// overlap, where only the one drawn on top may take the pointer).
bool ButtonStepOver(Quad* quad, uint8_t* hoverFlag, const ButtonFrames& frames, bool over);
