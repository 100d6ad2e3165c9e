// playtest_probe.cpp -- the game state the playtest runner checks and traces.
#include "tools/playtest_probe.h"

#include <climits>
#include <cmath>

#include "app/frame.h"
#include "audio/sound.h"
#include "common/game_state.h"
#include "gfx/input_state.h"
#include "minigames/key_ring.h"
#include "common/preferences.h"
#include "platform/plat_audio.h"
#include "platform/platform.h"
#include "screens/title.h"
#include "script/backlog.h"
#include "script/choices.h"
#include "script/reading.h"
#include "script/rollback.h"
#include "script/scenario.h"
#include "script/variables.h"

void ProbeBeginFrame() { ClearSoundEvents(); }

long ProbeTitleState() { return TitleState; }

int ProbeRunning() { return ScriptRunning; }

bool ProbeWaiting() { return g_frameNo == ModeStory && !ScriptRunning; }

std::string ProbeShownText() {
    // Zero bytes stand where single-byte characters were dropped; they are never drawn.
    char sjis[kPageSize + 1];
    size_t n = 0;
    // PageIndex may run past the page, so the count is capped at kPageSize; this keeps the copy
    // inside sjis, which has room for kPageSize bytes plus one.
    const int32_t shown = PageIndex < kPageSize ? PageIndex : kPageSize;
    for (int32_t i = 0; i < shown; ++i)
        if (TextPage[i]) sjis[n++] = char(TextPage[i]);
    // Each kept code page 932 byte turns into at most three UTF-8 bytes, so n * 3 plus 16 spare
    // bytes is given to the converter; for example, 10 kept bytes get a 46-byte buffer.
    std::string utf8(n * 3 + 16, '\0');
    const int length = PlatSjisToUtf8(sjis, n, &utf8[0], utf8.size());
    // A failed conversion gives an empty string rather than part of the text.
    if (length < 0) return std::string();
    utf8.resize(size_t(length));
    return utf8;
}

bool ProbeVariable(char table, int index, long value) {
    // The table letter and the index are both checked before the read. An unknown letter or an
    // index outside the table gives false, the same answer as a value that differs.
    if (table == 'e' && index >= 0 && index < kEVariableCount) return EVariables[index] == value;
    if (table == 's' && index >= 0 && index < kSVariableCount) return SVariables[index] == value;
    return false;
}

bool ProbePlaying(int sound) { return CountSounding(sound) > 0; }

// The music sounding now (the title theme included), not the number the script recorded.
long ProbeMusic() { return CurrentMusic(); }

// The JSON is built by hand, one object per recorded event, in recording order. For example, sound
// 5 played on path 2 followed by a stop of everything gives [{"play":5,"path":2},{"stop":"all"}].
std::string ProbeSoundEventsJson() {
    std::string json = "[";
    for (int i = 0; i < g_soundEventCount; ++i) {
        const SoundEvent& e = g_soundEvents[i];
        if (i > 0) json += ",";
        switch (e.kind) {
            case SoundPlayed:
                json += "{\"play\":" + std::to_string(e.number);
                // A negative path means the event has none, so the key is left out.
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

bool ProbeTitleAnswers() { return g_frameNo == ModeTitle && TitleState == TitleMain; }

bool ProbeStartStory(std::string* why) {
    // Only the title's main screen takes the start action. Anywhere else the reason goes to *why
    // and nothing is started.
    if (!ProbeTitleAnswers()) {
        *why = "'story' needs the title screen";
        return false;
    }
    // Exactly the start button's action, without aiming the pointer at it.
    StartNewGame();
    return true;
}

bool ProbeChoiceCentre(int index, int* x, int* y) {
    // Nothing is written to x and y when no choices are shown, the index is outside
    // 0..kChoiceCount-1, or that record is inactive.
    if (!ChoicesPresent || index < 0 || index >= kChoiceCount || !ChoiceRecords[index].active) return false;
    // The quad keeps pixels minus one half; aim at the pixel in the middle of the highlight.
    const Quad& q = ChoiceRecords[index].highlight;
    *x = int((q.v[0].x + q.v[2].x) / 2.0f + 0.5f);
    *y = int((q.v[0].y + q.v[2].y) / 2.0f + 0.5f);
    return true;
}

bool ProbeBacklogOpen() { return g_backlog.open != 0; }

std::string ProbeBacklogText() {
    // The buffer is twice the SJIS view plus 16 bytes. A negative length from BacklogViewUtf8
    // gives an empty string.
    std::string utf8(sizeof g_backlog.view * 2 + 16, '\0');
    const int length = BacklogViewUtf8(&utf8[0], int(utf8.size()));
    if (length < 0) return std::string();
    utf8.resize(size_t(length));
    return utf8;
}

std::string ProbeReadingJson() {
    // While none of the three is active the result is empty, so a trace can leave the field out.
    if (!g_backlog.open && !g_reading.skipping && !g_reading.autoOn) return std::string();
    return std::string("{\"backlog\":") + (g_backlog.open ? "true" : "false") +
           ",\"skip\":" + (g_reading.skipping ? "true" : "false") + ",\"auto\":" + (g_reading.autoOn ? "true" : "false") +
           "}";
}

bool ProbeBacklogLine(const std::string& text, int* x, int* y) {
    if (!g_backlog.open) return false;
    // Lines are 32 pixels high and are stacked upwards from kBacklogTextBottom. With a bottom of
    // 500 and 3 lines, the first line's top is 404.
    const int top = kBacklogTextBottom - 32 * g_backlog.lineCount;
    int line = 0, start = 0;
    // The loop runs up to i == viewLength so that the last line, which has no '\n' after it, is
    // searched as well.
    for (int i = 0; i <= g_backlog.viewLength; ++i) {
        if (i < g_backlog.viewLength && g_backlog.view[i] != '\n') continue;
        char utf8[512];
        // Each line is converted on its own into a 512-byte buffer. A line that fails to convert
        // is not searched but still counts, so the y of later lines stays right.
        const int n = PlatSjisToUtf8(g_backlog.view + start, size_t(i - start), utf8, sizeof utf8);
        if (n >= 0 && std::string(utf8, size_t(n)).find(text) != std::string::npos) {
            *x = kBacklogTextLeft + 24;
            *y = top + 32 * line + 16;
            return true;
        }
        ++line;
        start = i + 1;
    }
    return false;
}

bool ProbeBacklogOffered(int x, int y) {
    const int top = kBacklogTextBottom - 32 * g_backlog.lineCount;
    // This inverts the layout used by ProbeBacklogLine. With top 404, y 452 gives line (452 - 404)
    // / 32 = 1.
    const int line = (y - top) / 32;
    // Pixels above the first line, below the last line or left of the text hit no line, and
    // neither does anything while the panel is closed.
    if (!g_backlog.open || y < top || line >= g_backlog.lineCount || x < kBacklogTextLeft) return false;
    const PageSnapshot* s = EntrySnapshot(g_backlog.lines[line].entry);
    // The line counts only when its entry has a snapshot and that snapshot is marked offered.
    return s && s->offered;
}

bool ProbeSkipping() { return g_reading.skipping != 0; }

bool ProbeRightKey(int* ringX, int* ringY, int* keyX, int* keyY) {
    if (g_frameNo != ModeMiniGame2) return false;
    int right = -1;
    // The right key is the first record of kind 2. The loop stops as soon as one is found.
    for (int k = 0; k < kKeyCount && right < 0; ++k)
        if (KeyRecords[k].kind == 2) right = k;
    if (right < 0) return false;
    // Keys are grouped kKeysPerRing to a ring in record order, so integer division gives the ring.
    const int ring = right / kKeysPerRing;
    *ringX = *ringY = -1;
    // The icon point is filled in only when another ring is showing. Otherwise ringX and ringY
    // stay -1.
    if (ring != g_keyRing.currentRing) {
        const Quad& icon = g_keyRing.icons[ring];
        *ringX = int((icon.v[0].x + icon.v[2].x) / 2.0f + 0.5f);
        *ringY = int((icon.v[0].y + icon.v[2].y) / 2.0f + 0.5f);
    }
    // Along the bar from its middle outwards, the first point no earlier key of the ring covers
    // (the scene gives a click to the first key under the pointer).
    const ScreenVertex* v = KeyRecords[right].box.quad.v;
    // t runs from 0.5 to 0.95 in steps of 0.05, from the bar's middle towards the end between
    // corners 1 and 2.
    for (int step = 10; step <= 19; ++step) {
        const float t = step / 20.0f;
        // This interpolates from the midpoint of edge v0–v3 to the midpoint of edge v1–v2, so the
        // point moves down the bar's centre line.
        const float cx = (v[0].x + v[3].x) / 2.0f + t * ((v[1].x + v[2].x) / 2.0f - (v[0].x + v[3].x) / 2.0f);
        const float cy = (v[0].y + v[3].y) / 2.0f + t * ((v[1].y + v[2].y) / 2.0f - (v[0].y + v[3].y) / 2.0f);
        const int px = int(cx + 0.5f), py = int(cy + 0.5f);
        // The pointer's box as the input code places it.
        SizedQuad point = g_input.pointQuad;
        // The pointer box is a copy of the input's own box, squeezed to the one-pixel span
        // px-1..px on row py, so OverlapBoxes sees what a real click would give.
        for (ScreenVertex& p : point.quad.v) p.x = float(px) - 1.0f, p.y = float(py);
        point.quad.v[1].x = point.quad.v[2].x = float(px);
        int first = -1;
        // Keys of that ring are tried in order and the scan stops at the first overlap. The point
        // is taken only when that first key is the right one.
        for (int k = ring * kKeysPerRing; k < (ring + 1) * kKeysPerRing && first < 0; ++k)
            if (OverlapBoxes(&KeyRecords[k].box, &point)) first = k;
        if (first == right) {
            *keyX = px;
            *keyY = py;
            return true;
        }
    }
    // False when an earlier key covers every tried point along the bar.
    return false;
}

long ProbeMixerPercent(int sound) {
    float gain = -1.0f;
    // A negative sound asks for the master gain. A sound at or past kSoundSlots leaves gain at -1.
    if (sound < 0) gain = PlatMasterGain();
    else if (sound < kSoundSlots) gain = PlatSoundGain(g_pSegment[sound]);
    // Gain 0.754 gives 75. Any negative gain is reported as -1.
    return gain < 0.0f ? -1 : std::lround(gain * 100.0f);
}

long ProbePreference(const std::string& name, bool inFile) {
    if (inFile) return PlatSettingInt(name.c_str(), INT_MIN);
    for (int k = 0; k < kPreferenceCount; ++k)
        if (name == PreferenceName(PreferenceKey(k))) return PreferenceValue(PreferenceKey(k));
    return -1;
}
