// choices.cpp -- [jump] and the choice block ([link] [endlink] [s]).
#include "script/choices.h"

#include <cstring>

#include "gfx/input_state.h"
#include "script/backlog.h"
#include "script/labels.h"
#include "script/message_window.h"
#include "script/scenario.h"
#include "script/tags.h"

uint8_t ChoicesPresent;
uint8_t LinkMode;
ChoiceRecord ChoiceRecords[kChoiceCount];
int32_t g_choiceCount;

namespace {

// Two-byte characters from the page position up to the next tag or line end. Zero bytes
// stand for dropped single-byte characters, which take no room on screen.
int32_t ChoiceTextWidth(int32_t from) {
    int32_t count = 0;
    int32_t i = from;
    while (i < g_pageLength) {
        const uint8_t b = TextPage[i];
        if (b >= 0x80) {
            ++count;
            i += 2;
        } else if (b == 0) {
            ++i;
        } else {
            break;  // '[', a line end, or anything else ends the text
        }
    }
    return count;
}

}  // namespace

void TagJump(int32_t length) {
    TagText tag;
    CopyTagText(&tag, length);
    NextToken(&tag, TagDelimiters);
    RestoreScenarioText();
    bool jumped = false;
    const char* missing = nullptr;
    char target[kLabelNameSize];
    while (const char* token = NextToken(&tag, TagDelimiters)) {
        if (std::strcmp(token, "target") == 0) {
            const char* value = NextToken(&tag, QuotedDelimiters);
            if (!value || jumped) continue;
            std::strncpy(target, value + 1, sizeof target - 1);  // the star is dropped
            target[sizeof target - 1] = 0;
            if (const uint8_t* place = FindJumpLabel(target)) {
                ContinueAt(place);
                jumped = true;
                missing = nullptr;
            } else {
                missing = target;
            }
        } else {
            // Only scenario 0 exists; the number is kept for the save point.
            ScenarioNumber = ReadNumber(token);
            RestoreScenarioText();
        }
    }
    if (missing) {
        CutFromPage(length);
        StopAtMissingLabel(missing);
    }
}

void TagLink(int32_t length) {
    const char* tag = reinterpret_cast<const char*>(TextPage + PageIndex - length);
    // "[link " is six bytes; the attribute's name runs from there to '='.
    const char* eq = length > 6 ? static_cast<const char*>(std::memchr(tag + 6, '=', size_t(length - 6))) : nullptr;
    if (!eq || eq - (tag + 6) != 6 || std::memcmp(tag + 6, "target", 6) != 0) return;
    if (g_choiceCount < 0 || g_choiceCount >= kChoiceCount) return;  // a block holds ten at most
    ChoiceRecord& c = ChoiceRecords[g_choiceCount];
    const char* from = eq + 2;  // after the star
    const char* close = tag + length - 1;
    int32_t n = from < close ? int32_t(close - from) : 0;
    if (n > kLabelNameSize - 1) n = kLabelNameSize - 1;
    std::memcpy(c.target, from, size_t(n));
    c.target[n] = 0;

    const int32_t columns = TextColumn + ChoiceTextWidth(PageIndex);
    TextColumn = columns;
    const float top = float(kMessageTop + kLineHeight * TextRow);
    SetQuadRect(&c.highlight, float(kMessageLeft), top, float(kMessageLeft + kCharWidth * columns), top + kLineHeight);
    c.active = 1;
    c.hovered = 0;
    g_choiceCount += 1;
    ChoicesPresent = 1;
}

void TagEndLink(int32_t) {
    TextColumn = 0;
    LinkMode = 1;
}

void TagWaitChoice(int32_t) { ScriptWaiting = 1; }

void ChoiceFrame() {
    for (ChoiceRecord& c : ChoiceRecords) {
        if (!c.active) continue;
        if (!HitTest(&g_input.pointQuad.quad, &c.highlight)) {
            c.hovered = 0;
            continue;
        }
        c.hovered = 1;
        if (LeftPressed()) {
            NoteChosenLine(int32_t((c.highlight.v[0].y + 0.5f - float(kMessageTop)) / float(kLineHeight)));
            char target[kLabelNameSize];
            std::memcpy(target, c.target, sizeof target);
            ClearChoices();
            if (const uint8_t* place = FindChoiceLabel(target)) ContinueAt(place);
            else StopAtMissingLabel(target);
        }
        return;  // the earlier of two touching choices takes the point
    }
}

void ClearChoices() {
    for (ChoiceRecord& c : ChoiceRecords) {
        c.active = 0;
        c.hovered = 0;
    }
    g_choiceCount = 0;
    ChoicesPresent = 0;
    LinkMode = 0;
    ScriptWaiting = 0;
}
