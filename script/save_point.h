// save_point.h -- the save point: the scene as it stood at the last titled label, which a save
// slot keeps and a load rebuilds. Refilled by every titled label the script passes (a [jump]
// search or the stepper) and by every load.
#pragma once

#include <cstdint>

#include "script/labels.h"

extern char SavePointLabel[kLabelNameSize];  // the titled label that recorded the save point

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
extern SavePointRecord SavePoint;  // its label is SavePointLabel

// [savedate thumb=N]: the picture stored with the save point.
void TagSaveDate(int32_t length);
// Fills the save point from the scene; SavePointLabel is set by the caller.
void RecordSavePoint();
