// playtest_probe.cpp -- the game state the playtest runner checks and traces.
#include "tools/playtest_probe.h"

#include "app/frame.h"
#include "audio/sound.h"
#include "screens/title.h"
#include "script/scenario.h"

void ProbeBeginFrame() {}

long ProbeTitleState() { return TitleState; }

int ProbeRunning() { return ScriptRunning; }

bool ProbeWaiting() { return g_frameNo == ModeStory && !ScriptRunning; }

std::string ProbeShownText() { return std::string(); }

bool ProbeVariable(char, int, long) { return false; }

bool ProbePlaying(int) { return false; }

long ProbeMusic() { return g_bgmNo; }

std::string ProbeSoundEventsJson() { return "[]"; }

void ProbeNeutralPoint(int* x, int* y) {
    *x = 400;
    *y = 150;
}

bool ProbeStartStory(std::string* why) {
    if (g_frameNo != ModeTitle) {
        *why = "'story' needs the title screen";
        return false;
    }
    g_frameNo = ModeStoryInit;
    return true;
}

bool ProbeChoiceCentre(int, int*, int*) { return false; }
