// choices.h -- jumps, choices offered by [link] and [s], and the save point labels record.
#pragma once

#include <cstdint>

#include "gfx/quad.h"

constexpr int kLabelNameSize = 256;  // a label name and its terminator
constexpr int kChoiceCount = 10;

struct ChoiceRecord {
    Quad highlight;              // drawn while hovered
    char target[kLabelNameSize]; // label to continue at, without its star
    uint8_t active;
    uint8_t hovered;
};
extern ChoiceRecord ChoiceRecords[kChoiceCount];
extern int32_t ChoiceCount;  // the next free record

extern uint8_t ChoicesPresent;  // at least one choice is waiting to be clicked
extern uint8_t LinkMode;        // set by [endlink]: [l] no longer stops until a choice is made
extern char SavePointLabel[kLabelNameSize];  // the titled label that recorded the save point

// [jump 0 target="*label"]: continues the script at a label.
void JumpTag(int32_t length);
// [link target=*label]: starts a choice whose text runs to the next tag.
void LinkTag(int32_t length);
// [endlink]: the choice's text ends; the line restarts and [l] stops holding the script.
void EndLinkTag();
// [s]: the script waits until a choice is clicked.
void WaitForChoiceTag();
// [savedate thumb=N]: the picture stored with the save point.
void SaveDateTag(int32_t length);
// Fills the save point from the scene; SavePointLabel is set by the caller.
void RecordSavePoint();
// The choices' hit test and selection, while choices show.
void ChoiceFrame();
// Drops every choice and the waits that belong to them.
void ClearChoices();
