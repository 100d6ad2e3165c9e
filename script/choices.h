// choices.h -- jumps and the choices offered by [link] and [s].
#pragma once

#include <cstdint>

#include "gfx/quad.h"
#include "script/labels.h"

constexpr int kChoiceCount = 10;

struct ChoiceRecord {
    Quad highlight;              // drawn while hovered
    char target[kLabelNameSize]; // label to continue at, without its star
    uint8_t active;
    uint8_t hovered;
};
extern ChoiceRecord ChoiceRecords[kChoiceCount];
extern int32_t g_choiceCount;  // the next free record

extern uint8_t ChoicesPresent;  // at least one choice is waiting to be clicked
extern uint8_t LinkMode;        // set by [endlink]: [l] no longer stops until a choice is made

// [jump 0 target="*label"]: continues the script at a label.
void TagJump(int32_t length);
// [link target=*label]: starts a choice whose text runs to the next tag.
void TagLink(int32_t length);
// [endlink]: the choice's text ends; the line restarts and [l] stops holding the script.
void TagEndLink(int32_t length);
// [s]: the script waits until a choice is clicked.
void TagWaitChoice(int32_t length);
// The choices' hit test and selection, while choices show.
void ChoiceFrame();
// Drops every choice and the waits that belong to them.
void ClearChoices();  // also part of ResetStoryState
