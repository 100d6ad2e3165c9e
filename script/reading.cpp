// reading.cpp -- skip and auto: both only ever do what a player's clicks would do, faster or
// by themselves, so the story reaches the same states it reaches when clicked through.
#include "script/reading.h"

#include <cstring>

#include "common/game_state.h"
#include "common/preferences.h"
#include "common/texts.h"
#include "gfx/input_state.h"
#include "gfx/fonts.h"
#include "gfx/images.h"
#include "gfx/quad.h"
#include "platform/platform.h"
#include "script/backlog.h"
#include "script/choices.h"
#include "script/layers.h"
#include "script/message_window.h"
#include "script/read_record.h"
#include "script/scenario.h"
#include "script/strip_buttons.h"

ReadingState g_reading;

namespace {

// A bound on one frame's skipping, for a story that loops without ever showing a page.
constexpr int kSkipStepsMax = 20000;

// Whether the page shows more characters after the stepper: a click wait with none after it
// is the page's last, where it stands whole.
bool MoreTextOnPage() {
    for (int32_t i = PageIndex; i < g_pageLength; ++i) {
        const uint8_t b = TextPage[i];
        if (b >= 0x80) return true;
        if (b == '[') {
            // The page ends at [ct]; a jump goes on elsewhere.
            if (i + 3 < g_pageLength && TextPage[i + 1] == 'c' && TextPage[i + 2] == 't' && TextPage[i + 3] == ']')
                return false;
            if (i + 5 < g_pageLength && TextPage[i + 1] == 'j' && TextPage[i + 2] == 'u' && TextPage[i + 3] == 'm' &&
                TextPage[i + 4] == 'p')
                return false;
            while (i < g_pageLength && TextPage[i] != ']') ++i;
        } else if (b == ';' || b == '*') {
            while (i < g_pageLength && TextPage[i] != 0x0A) ++i;
        }
    }
    return false;
}

// The tags that start an escape scene.
bool IsSceneTag(const uint8_t* name, int32_t length) {
    return length == 6 && (std::memcmp(name, "slgtim", 6) == 0 || std::memcmp(name, "slgkey", 6) == 0 ||
                           std::memcmp(name, "slgrun", 6) == 0);
}

// What a reader of the text meets next: a tag by its name, a label line (titled or not), or
// nothing more. Two-byte characters, comments and plain bytes are passed over.
enum class Mark { End, Tag, Label, TitledLabel };
struct TextWalk {
    const uint8_t* p;
    const uint8_t* end;  // null: the text's terminator ends it
    const uint8_t* name;
    int32_t nameLength;
};
bool AtEnd(const TextWalk& w) { return w.end ? w.p >= w.end : *w.p == 0; }
bool Within(const TextWalk& w, const uint8_t* q) { return w.end ? q < w.end : *q != 0; }
Mark NextMark(TextWalk* w) {
    while (!AtEnd(*w)) {
        const uint8_t b = *w->p;
        if (b >= 0x80) {
            w->p += Within(*w, w->p + 1) ? 2 : 1;
        } else if (b == '[') {
            const uint8_t* q = ++w->p;
            while (Within(*w, q) && *q != ' ' && *q != ']') ++q;
            w->name = w->p;
            w->nameLength = int32_t(q - w->p);
            while (Within(*w, q) && *q != ']') ++q;
            w->p = Within(*w, q) ? q + 1 : q;
            return Mark::Tag;
        } else if (b == ';' || b == '*') {
            bool titled = false;
            for (; !AtEnd(*w) && *w->p != 0x0A; ++w->p)
                if (*w->p == '|') titled = true;
            if (b == '*') return titled ? Mark::TitledLabel : Mark::Label;
        } else {
            ++w->p;
        }
    }
    return Mark::End;
}

// The menu strip's left end, before the buttons: AUTO nearer them, SKIP beside it.
constexpr float kMarkTop = 580, kMarkBottom = 600, kMarkWidth = 64;
constexpr float kAutoLeft = 314, kSkipLeft = 246;

void DrawMark(int state, float left, const char* fallback) {
    Quad q;
    if (PlatTexture* marks = ReadingPicture(1)) {
        SetQuad(&q, 255, left, kMarkTop, left + kMarkWidth, kMarkBottom, 0, 32.0f * float(state), 64,
                32.0f * float(state + 1));
        DrawQuad(marks, &q);
    } else {
        DrawText(SmallFont, fallback, -1, int(left), int(kMarkTop), int(left + kMarkWidth), int(kMarkBottom),
                 kFormatCentredLine, 0xFFE8D4A8u);
    }
}

}  // namespace

void LoadReadingSettings() {
    g_reading.autoOn = PlatSettingInt("auto", 0) != 0 ? 1 : 0;
}

void ReadingKeys() {
    if (g_frameNo != ModeStory || !KeyPressed(kKeyA)) return;
    ToggleAuto();
}

void ToggleAuto() {
    g_reading.autoOn = g_reading.autoOn ? 0 : 1;
    // Not being able to write the settings only means the choice lasts until the game ends.
    PlatSetSettingInt("auto", g_reading.autoOn);
    DisarmAuto();
}

bool PageHaltsSkip() {
    if (g_reading.pageStopsSkip) return true;
    return !g_preferences.skipUnread && !(g_reading.pageNamed && PageWasRead(g_reading.page));
}

bool SkipWanted() {
    if (g_frameNo != ModeStory || !MessageLayerVisible || g_backlog.open || !(CtrlHeld() || g_stripSkip)) return false;
    if (!PageHaltsSkip()) return true;
    // The strip's button stops where skipping stops, as a hand would let go of Ctrl.
    g_stripSkip = 0;
    return false;
}

void SkipFrame() {
    g_reading.skipping = 0;
    bool shown = false;  // a character was put on screen this frame
    for (int n = 0; n < kSkipStepsMax; ++n) {
        if (g_frameNo != ModeStory || g_scriptHeld) break;
        if (g_transitionActive) FinishTransition();
        if (g_moveActive) FinishMove();
        if (ScriptWaiting) break;  // a choice, the player's to make
        if (!ScriptRunning) {
            if (shown && !MoreTextOnPage()) break;  // the page stands whole: show it this frame
            ScriptRunning = 1;
            WaitIconFrame = 0;
        }
        const int32_t index = PageIndex, length = g_pageLength;
        const uint32_t fills = g_pageFills;
        if (index < g_pageLength && TextPage[index] >= 0x80) shown = true;
        StepScript();
        g_reading.skipping = 1;
        // A new page skip may not pass: it is read as it comes, from its start.
        if (g_pageFills != fills && PageHaltsSkip()) break;
        // A page that ends without [ct] leaves the stepper standing at its end.
        if (PageIndex == index && g_pageLength == length && g_pageFills == fills && ScriptRunning) break;
    }
    ScriptEffectsFrame();
}

bool PageStartsScene() {
    TextWalk w{TextPage, TextPage + (g_pageLength < kPageSize ? g_pageLength : kPageSize), nullptr, 0};
    for (Mark m; (m = NextMark(&w)) != Mark::End;)
        if (m == Mark::Tag && IsSceneTag(w.name, w.nameLength)) return true;
    return false;
}

bool PageSavePointBeforeScene() {
    TextWalk page{TextPage, TextPage + (g_pageLength < kPageSize ? g_pageLength : kPageSize), nullptr, 0};
    Mark m;
    while ((m = NextMark(&page)) != Mark::End && m != Mark::TitledLabel) {
    }
    if (m != Mark::TitledLabel) return false;
    // The text from the page on: past the page's own save point, a scene before the next one.
    TextWalk text{ScenarioPos, nullptr, nullptr, 0};
    bool passedOwn = false;
    while ((m = NextMark(&text)) != Mark::End) {
        if (m == Mark::TitledLabel) {
            if (passedOwn) return false;
            passedOwn = true;
        } else if (m == Mark::Tag && passedOwn && IsSceneTag(text.name, text.nameLength)) {
            return true;
        }
    }
    return false;
}

void NotePageBegun() {
    ReadingState& r = g_reading;
    const int32_t offset = int32_t(ScenarioPos - ScenarioText);
    r.pageNamed = 1;
    if (g_fragmentStart >= 0 && offset >= g_fragmentStart) {
        r.page = PageName{kFragmentOrigin | (g_fragmentHash & ~kFragmentOrigin), uint32_t(offset - g_fragmentStart)};
    } else if (g_textChangedFrom >= 0 && offset >= g_textChangedFrom) {
        r.pageNamed = 0;
        r.page = PageName{0, 0};
    } else {
        r.page = PageName{0, uint32_t(offset)};
    }
    r.pageStopsSkip = PageStartsScene() || PageSavePointBeforeScene() ? 1 : 0;
}

void NotePageFinished() {
    if (PageIndex <= 0 || !g_reading.pageNamed) return;
    MarkPageRead(g_reading.page);
}

void DisarmAuto() { g_reading.autoArmed = 0; }

uint32_t AutoDelayMillis(int32_t characters) {
    // The player's wait replaces the base; the time a character adds keeps its share of it.
    const uint64_t base = uint64_t(g_preferences.autoWaitMs);
    const uint64_t n = characters > 0 ? uint64_t(characters) : 0;
    return uint32_t(base + n * kAutoPerCharMillis * base / kAutoBaseMillis);
}

int32_t ShownCharacters() {
    int32_t n = 0;
    for (int32_t i = 0; i < PageIndex && i < kPageSize; ++i) {
        if (TextPage[i] >= 0x80) {
            ++n;
            ++i;
        }
    }
    return n;
}

void AutoAdvanceStep() {
    const bool atWait = g_reading.autoOn && !g_reading.skipping && !g_backlog.open && g_frameNo == ModeStory &&
                        MessageLayerVisible && !ScriptRunning && !ScriptWaiting && !ChoicesPresent && !g_scriptHeld;
    if (!atWait) {
        DisarmAuto();
        return;
    }
    if (!g_reading.autoArmed) {
        g_reading.autoArmed = 1;
        g_reading.autoStart = g_frameStartTime;
        g_reading.autoDelay = AutoDelayMillis(ShownCharacters());
        return;
    }
    // Unsigned difference: the frame clock wraps.
    if (g_frameStartTime - g_reading.autoStart < g_reading.autoDelay) return;
    ScriptRunning = 1;
    WaitIconFrame = 0;
    DisarmAuto();
}

void DrawReadingMarks() {
    if (g_reading.skipping) DrawMark(0, kSkipLeft, kTextSkipMark);
    if (g_reading.autoOn) DrawMark(1, kAutoLeft, kTextAutoMark);
}
