// fuzz_scenario.cpp -- arbitrary scenario bytes, paged and stepped for a bounded number of
// frames with a click whenever the script waits. Nothing may crash or overrun.
#include <cstdint>
#include <cstring>

#include "app/frame.h"
#include "app/input.h"
#include "minigames/minigame.h"
#include "platform/harness.h"
#include "platform/platform.h"
#include "screens/story_start.h"
#include "script/choices.h"
#include "script/layers.h"
#include "script/message_window.h"
#include "script/scenario.h"
#include "script/variables.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    PlatSetScripted(true);
    PlatSetQuietMessageBoxes(true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The file reader stops at the end byte and cuts what does not fit; mirror that.
    size_t n = size < kScenarioTextSize - 1 ? size : kScenarioTextSize - 1;
    std::memcpy(ScenarioText, data, n);
    ScenarioText[n] = 0;
    std::memcpy(ScenarioCopy, ScenarioText, n + 1);
    ClearStoryState();
    std::memset(SVariables, 0, sizeof SVariables);
    MessageLayerVisible = 1;
    ScenarioPos = ScenarioText;
    while (*ScenarioPos == '\n') ++ScenarioPos;
    PageIndex = 0;
    RemovedCount = 0;
    FillPage();
    ScriptRunning = 1;
    ScriptWaiting = 0;
    g_frameNo = ModeStory;
    for (int frame = 0; frame < 3000; ++frame) {
        if (g_frameNo != ModeStory) {
            // A scene, a slot screen or the end: come back to the story as a player would.
            if (g_frameNo == ModeMiniGame2 || g_frameNo == ModeMiniGame3) break;
            g_frameNo = ModeStory;
            SVariables[kVarMiniGame] = kMiniGameNone;
        }
        if (!ScriptRunning) ScriptRunning = 1;  // a click at every wait
        if (ScriptWaiting && frame % 97 == 96) {
            ClearChoices();
            ScriptWaiting = 0;
        }
        ScriptFrame();
        MiniGameFrame();
    }
    return 0;
}
