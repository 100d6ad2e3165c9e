// playtest_probe.cpp -- the game state the playtest runner checks and traces.
#include "tools/playtest_probe.h"

#include "app/frame.h"
#include "audio/sound.h"
#include "screens/title.h"
#include "script/scenario.h"

void ProbeBeginFrame() { ClearSoundEvents(); }

long ProbeTitleState() { return TitleState; }

int ProbeRunning() { return ScriptRunning; }

bool ProbeWaiting() { return g_frameNo == ModeStory && !ScriptRunning; }

std::string ProbeShownText() { return std::string(); }

bool ProbeVariable(char, int, long) { return false; }

bool ProbePlaying(int sound) { return CountSounding(sound) > 0; }

// The music sounding now (the title theme included), not the number the script recorded.
long ProbeMusic() { return CurrentMusic(); }

std::string ProbeSoundEventsJson() {
    std::string json = "[";
    for (int i = 0; i < g_soundEventCount; ++i) {
        const SoundEvent& e = g_soundEvents[i];
        if (i > 0) json += ",";
        switch (e.kind) {
            case SoundPlayed:
                json += "{\"play\":" + std::to_string(e.number);
                if (e.path >= 0) json += ",\"path\":" + std::to_string(e.path);
                json += "}";
                break;
            case SoundMusicStarted: json += "{\"music\":" + std::to_string(e.number) + "}"; break;
            case SoundStopped: json += "{\"stop\":" + std::to_string(e.number) + "}"; break;
            case SoundAllStopped: json += "{\"stop\":\"all\"}"; break;
            case SoundMuted: json += "{\"mute\":true}"; break;
            case SoundUnmuted: json += "{\"mute\":false}"; break;
        }
    }
    return json + "]";
}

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
