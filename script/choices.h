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
extern int32_t g_choiceCount;  // the next free record

extern uint8_t ChoicesPresent;  // at least one choice is waiting to be clicked
extern uint8_t LinkMode;        // set by [endlink]: [l] no longer stops until a choice is made
extern char SavePointLabel[kLabelNameSize];  // the titled label that recorded the save point

extern int32_t ScenarioNumber;  // the scenario the script is in (only 0 exists); reset by ResetStoryState

// The scene as it stood at the last titled label: what a save slot keeps and a load rebuilds.
// Refilled by every titled label the script passes and by every load; its label is
// SavePointLabel.
constexpr int kSavedLayerMax = 10;     // character layers a save point holds
constexpr int kSavedLayerFields = 13;  // room kept for them, as the save format has it
struct SavePointRecord {
    int32_t scenarioNumber;
    int32_t pictureNumber;  // the fore background; [savedate] replaces it
    int32_t layerCount;     // visible character layers, 0 to 10
    int32_t layerImages[kSavedLayerFields];
    int32_t layerX[kSavedLayerFields];  // top-left pixel of each layer, truncated toward zero
    int32_t layerY[kSavedLayerFields];
    int32_t musicNumber;  // g_bgmNo: the last [playbgm], -1 for none
    int32_t e3to8[6];     // e.3 to e.8
    int32_t s1;
};
extern SavePointRecord SavePoint;

// [jump 0 target="*label"]: continues the script at a label.
void TagJump(int32_t length);
// [link target=*label]: starts a choice whose text runs to the next tag.
void TagLink(int32_t length);
// [endlink]: the choice's text ends; the line restarts and [l] stops holding the script.
void TagEndLink(int32_t length);
// [s]: the script waits until a choice is clicked.
void TagWaitChoice(int32_t length);
// [savedate thumb=N]: the picture stored with the save point.
void TagSaveDate(int32_t length);
// Fills the save point from the scene; SavePointLabel is set by the caller.
void RecordSavePoint();
// The choices' hit test and selection, while choices show.
void ChoiceFrame();
// Drops every choice and the waits that belong to them.
void ClearChoices();  // also part of ResetStoryState
