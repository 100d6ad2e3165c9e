// scenario.cpp -- reading the scenario, filling pages and stepping them one item per frame.
#include "script/scenario.h"

#include <cstdio>
#include <cstring>

#include "common/game_state.h"
#include "common/preferences.h"
#include "common/texts.h"
#include "platform/platform.h"
#include "script/backlog.h"
#include "script/choices.h"
#include "script/layers.h"
#include "script/message_window.h"
#include "script/read_record.h"
#include "script/reading.h"
#include "script/rollback.h"
#include "script/save_point.h"
#include "script/strip_buttons.h"
#include "script/tags.h"
#include "script/variables.h"

uint8_t ScenarioText[kScenarioTextSize];
uint8_t ScenarioCopy[kScenarioTextSize];
uint8_t TextPage[kPageSize];
uint8_t* ScenarioPos = ScenarioText;
int32_t PageIndex;
int32_t g_pageLength;
int32_t RemovedCount;
int32_t ScenarioNumber;
int32_t TextColumn;
int32_t TextRow;
int32_t CharsPerLine;
int32_t LinesPerWindow;
uint8_t ScriptRunning;
uint8_t ScriptWaiting;
uint8_t g_scriptHeld;
uint32_t g_pageFills;
int32_t g_textChangedFrom = -1;
int32_t g_fragmentStart = -1;
uint32_t g_fragmentHash;

namespace {

constexpr uint8_t kLf = 0x0A;

bool IsLead(uint8_t b) { return b >= 0x80; }

// Label names longer than this are cut; the save point keeps a 256-byte name.
constexpr int32_t kLabelMax = 255;

// Whether a two-byte character that fills the line needs a break of its own: not when the
// source line ends right after it, or right after a tag that follows it.
bool NeedsInsertedBreak(const uint8_t* next) {
    if (*next == '[') {
        const uint8_t* close = next;
        while (*close && *close != ']') ++close;
        if (!*close || !close[1]) return true;
        next = close + 2;
    }
    return *next != kLf;
}

// Cuts a comment or label line: from the byte at PageIndex through its LF.
void CutLine() {
    int32_t end = PageIndex;
    while (end < g_pageLength && TextPage[end] != kLf) ++end;
    if (end < g_pageLength) ++end;
    const int32_t length = end - PageIndex;
    PageIndex = end;
    CutFromPage(length);
}

void StepLabel() {
    int32_t i = PageIndex + 1;
    int32_t nameLength = 0;
    char name[kLabelMax + 1];
    while (i < g_pageLength && TextPage[i] != '|' && TextPage[i] != kLf) {
        if (nameLength < kLabelMax) name[nameLength++] = char(TextPage[i]);
        ++i;
    }
    name[nameLength] = 0;
    if (i < g_pageLength && TextPage[i] == '|') {
        std::memcpy(SavePointLabel, name, size_t(nameLength) + 1);
        RecordSavePoint();
    }
    CutLine();
}

}  // namespace

bool ReadScenarioFile() {
    std::printf("File: %s \n\n", kScenarioPath);
    std::fflush(stdout);
    FILE* file = PlatOpenGameFile(kScenarioPath, "rb");
    if (!file) {
        char text[300];
        std::snprintf(text, sizeof text, kTextScenarioNotOpened, kScenarioPath);
        PlatMessageBox(text, kTextErrorCaption);
        return false;
    }
    // One byte is kept for the terminator; a longer file is cut there.
    size_t length = 0;
    int c;
    while (length < kScenarioTextSize - 1 && (c = std::fgetc(file)) != EOF) {
        if (uint8_t(c) == kScenarioEndByte) break;
        ScenarioText[length++] = UnscrambleScenarioByte(uint8_t(c));
    }
    ScenarioText[length] = 0;
    std::fclose(file);
    return true;
}

void LoadScenario() {
    // A new game or a load: the pages read before belong to another reading. What was read
    // stays read, and is written now.
    ClearBacklog();
    WriteReadRecord();
    ScenarioPos = ScenarioText;
    ReadScenarioFile();
    std::memcpy(ScenarioCopy, ScenarioText, kScenarioTextSize);
    g_textChangedFrom = -1;
    g_fragmentStart = -1;
    OpenReadRecord(ScenarioCopy, strnlen(reinterpret_cast<const char*>(ScenarioCopy), kScenarioTextSize));
    while (*ScenarioPos == kLf) ++ScenarioPos;
    PageIndex = 0;
    RemovedCount = 0;
    FillPage();
    ScriptRunning = 1;
    g_scriptHeld = 0;
}

void LeavePage() {
    NoteLeftPage();
    NotePageFinished();
}

void ClearPage() {
    LeavePage();
    std::memset(TextPage, 0, sizeof TextPage);
    PageIndex = 0;
    g_pageLength = 0;
    RemovedCount = 0;
}

void FillPage() {
    LeavePage();
    // Never step over the terminator: past it lies stale text.
    const int32_t advance = PageIndex + RemovedCount;
    if (advance > 0) ScenarioPos += strnlen(reinterpret_cast<const char*>(ScenarioPos), size_t(advance));
    PageIndex = 0;
    RemovedCount = 0;

    // Line ends and single-byte lines between the last [ct] and the next text pass unseen.
    if (!IsLead(*ScenarioPos))
        while (*ScenarioPos && !IsLead(*ScenarioPos) && *ScenarioPos != '[') ++ScenarioPos;

    // The window shows the page from its top-left corner, so wrapping counts from there.
    TextColumn = 0;
    TextRow = 0;
    const uint8_t* src = ScenarioPos;
    int32_t w = 0;
    while (w < kPageFill && *src) {
        const uint8_t b = *src;
        if (IsLead(b)) {
            if (!src[1]) break;  // a lead byte cut off by the end of the text
            TextPage[w++] = src[0];
            TextPage[w++] = src[1];
            src += 2;
            if (++TextColumn == CharsPerLine && NeedsInsertedBreak(src)) {
                TextPage[w++] = kLf;
                RemovedCount -= 1;
                TextRow += 1;
                TextColumn = 0;
            }
        } else if (b == kLf) {
            TextPage[w++] = *src++;
            TextRow += 1;
            TextColumn = 0;
        } else if (b == '[') {
            const int32_t start = w;
            // A tag that starts on the page's last byte is taken whole (the page has room past
            // its fill for one), or the fill would stand still on it for ever.
            const int32_t limit = w < kPageFill - 1 ? kPageFill - 1 : w + kTagTextMax + 1;
            while (*src && w < limit) {
                const uint8_t t = *src++;
                TextPage[w++] = t;
                if (t == ']') break;
            }
            if (w - start == 4 && std::memcmp(TextPage + start, "[ct]", 4) == 0) break;
        } else if (b == ';' || b == '*') {
            while (*src && *src != kLf && w < kPageFill) TextPage[w++] = *src++;
        } else if (b == '\\') {
            // A line join: the backslash and its CR LF vanish.
            int32_t dropped = 1;
            ++src;
            while (dropped < 3 && *src) ++src, ++dropped;
            RemovedCount += dropped;
        } else {
            TextPage[w++] = 0;
            ++src;
        }
    }
    g_pageLength = w;
    g_pageFills += 1;
    TextColumn = 0;
    TextRow = 0;
    NotePageBegun();
    TakePageSnapshot();
}

void CutFromPage(int32_t length) {
    if (length <= 0) return;
    if (length > PageIndex) length = PageIndex;
    std::memmove(TextPage + PageIndex - length, TextPage + PageIndex, size_t(g_pageLength - PageIndex));
    std::memset(TextPage + g_pageLength - length, 0, size_t(length));
    PageIndex -= length;
    g_pageLength -= length;
    RemovedCount += length;
}

void StepScript() {
    // A page without [ct] ends where its text ends: the stepper waits there.
    if (PageIndex >= g_pageLength) return;
    const uint8_t b = TextPage[PageIndex];
    if (IsLead(b)) {
        PageIndex += 2;
        TextColumn += 1;
    } else if (b == '[') {
        StepTag();
    } else if (b == ';') {
        CutLine();
    } else if (b == '*') {
        StepLabel();
    } else if (b == kLf) {
        TextRow += 1;
        TextColumn = 0;
        PageIndex += 1;
    } else {
        PageIndex += 1;
    }
}

void ScriptFrame() {
    if (ScriptRunning && !ScriptWaiting) {
        if (g_preferences.textSpeed == 1) StepScript();
        else StepText(g_preferences.textSpeed);
    }
    ScriptEffectsFrame();
}

void StepText(int32_t characters) {
    // Tags, line ends and comments between the characters take no frame of their own; a whole
    // page (0) is bounded all the same, for a story that loops without ever waiting.
    int32_t shown = 0;
    for (int32_t n = 0; n < kTextStepsMax; ++n) {
        if (!ScriptRunning || ScriptWaiting || g_scriptHeld || g_frameNo != ModeStory) break;
        if (PageIndex >= g_pageLength) break;  // a page without [ct] stands at its end
        const bool character = TextPage[PageIndex] >= 0x80;
        if (character && characters > 0 && shown == characters) break;
        const uint32_t fills = g_pageFills;
        StepScript();
        if (character) ++shown;
        // The next page starts on the next frame, as it does one character a frame.
        if (g_pageFills != fills) break;
    }
}

void ScriptEffectsFrame() {
    if (ChoicesPresent && MessageLayerVisible) ChoiceFrame();
    if (g_transitionActive) TransitionStep();
    if (g_moveActive) MoveStep();
    if (!ScriptRunning || ChoicesPresent) MenuFrame();
    StripFrame();
}

void RunScriptFragment(const char* text) {
    ClearPage();
    // Bounded by both the fragment limit and the end of the text buffer, and always ended.
    size_t room = size_t(ScenarioText + kScenarioTextSize - ScenarioPos);
    if (room > kFragmentMax) room = kFragmentMax;
    const size_t length = strnlen(text, room - 1);
    std::memcpy(ScenarioPos, text, length);
    ScenarioPos[length] = 0;
    g_fragmentStart = int32_t(ScenarioPos - ScenarioText);
    if (g_textChangedFrom < 0 || g_fragmentStart < g_textChangedFrom) g_textChangedFrom = g_fragmentStart;
    g_fragmentHash = uint32_t(TextHash(ScenarioPos, length));
    g_scriptHeld = 0;
    FillPage();
    g_frameNo = ModeStory;
    SVariables[kVarMiniGame] = kMiniGameNone;
}

void RestoreScenarioText() {
    std::memcpy(ScenarioText, ScenarioCopy, strnlen(reinterpret_cast<const char*>(ScenarioCopy), kScenarioTextSize - 1) + 1);
    g_textChangedFrom = -1;
    g_fragmentStart = -1;
}
