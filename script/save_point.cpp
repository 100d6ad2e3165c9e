// save_point.cpp -- recording the save point from the scene, and the picture [savedate] gives it.
#include "script/save_point.h"

#include <cstring>

#include "audio/sound.h"
#include "script/layers.h"
#include "script/scenario.h"
#include "script/tags.h"
#include "script/variables.h"

char SavePointLabel[kLabelNameSize];
SavePointRecord SavePoint;

namespace {

// Pixels kept as whole numbers; far-off positions are held to a range an int can take.
int32_t TruncatePixel(float v) {
    if (v > 1e9f) return 1000000000;
    if (v < -1e9f) return -1000000000;
    return int32_t(v);
}

}  // namespace

void TagSaveDate(int32_t length) {
    TagText tag;
    OpenTag(&tag, length);
    while (const char* name = NextToken(&tag, TagDelimiters)) {
        if (std::strcmp(name, "thumb") == 0) {
            if (const char* value = NextToken(&tag, TagDelimiters)) SavePoint.pictureNumber = ReadNumber(value);
        }
    }
}

void RecordSavePoint() {
    int32_t n = 0;
    for (const CharacterLayer& l : CharacterLayers) {
        if (!l.visible) continue;
        SavePoint.layerImages[n] = l.imageNumber;
        // The quad keeps pixels minus one half; the save keeps the pixel.
        SavePoint.layerX[n] = TruncatePixel(l.quad.v[0].x + 0.5f);
        SavePoint.layerY[n] = TruncatePixel(l.quad.v[0].y + 0.5f);
        ++n;
    }
    SavePoint.layerCount = n;
    SavePoint.scenarioNumber = ScenarioNumber;
    SavePoint.pictureNumber = ForePage().imageNumber;
    SavePoint.musicNumber = g_bgmNo;
    for (int i = 0; i < kVarSavedCount; ++i) SavePoint.e3to8[i] = EVariables[kVarSavedFirst + i];
    SavePoint.s1 = SVariables[kVarSavedSystem];
}
