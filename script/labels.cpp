// labels.cpp -- the three label searches ([jump], a chosen choice, a loaded save) and what
// happens when a label is missing. Names are compared byte for byte.
#include "script/labels.h"

#include <cstdio>
#include <cstring>

#include "common/texts.h"
#include "platform/platform.h"
#include "script/choices.h"
#include "script/save_point.h"
#include "script/scenario.h"

namespace {

constexpr uint8_t kLf = 0x0A;
constexpr uint8_t kCr = 0x0D;
constexpr int kNameMax = kLabelNameSize - 1;

// A label candidate read after its star: the name (cut at 255 bytes), and where it ended.
struct Candidate {
    char name[kLabelNameSize];
    const uint8_t* end;  // the LF, the '|' or the text's terminator
};

// Reads up to LF or '|'. With wide set, a byte above 0x80 takes the next byte with it, so
// the second byte of a character never ends the name. A CR before the LF is not part of it.
void ReadCandidate(const uint8_t* p, bool wide, Candidate* c) {
    int n = 0;
    while (*p && *p != kLf && *p != '|') {
        const int width = (wide && *p > 0x80 && p[1]) ? 2 : 1;
        for (int i = 0; i < width; ++i, ++p)
            if (n < kNameMax) c->name[n++] = char(*p);
    }
    if (*p == kLf && n > 0 && c->name[n - 1] == char(kCr)) --n;
    c->name[n] = 0;
    c->end = p;
}

const uint8_t* NextStar(const uint8_t* p) {
    while (*p && *p != '*') ++p;
    return *p ? p : nullptr;
}

const uint8_t* After(const uint8_t* end) { return *end ? end + 1 : end; }

}  // namespace

const uint8_t* FindJumpLabel(const char* name) {
    const uint8_t* p = ScenarioText;
    Candidate c;
    while ((p = NextStar(p))) {
        // "=*label" is a [link] target written in the text, never a label line.
        if (p > ScenarioText && p[-1] == '=') {
            ++p;
            continue;
        }
        ReadCandidate(p + 1, false, &c);
        if (*c.end == '|') {
            std::memcpy(SavePointLabel, c.name, sizeof c.name);
            RecordSavePoint();
        }
        if (std::strcmp(c.name, name) == 0) return After(c.end);
        p = c.end;
    }
    return nullptr;
}

const uint8_t* FindChoiceLabel(const char* name) {
    const uint8_t* p = ScenarioText;
    Candidate c;
    while ((p = NextStar(p))) {
        ReadCandidate(p + 1, false, &c);
        if (std::strcmp(c.name, name) == 0) return After(c.end);
        p = c.end;
    }
    return nullptr;
}

const uint8_t* FindSavedLabel(const uint8_t* from, const char* name) {
    const uint8_t* p = from;
    Candidate c;
    while ((p = NextStar(p))) {
        ReadCandidate(p + 1, true, &c);
        if (std::strcmp(c.name, name) == 0) {
            const uint8_t* end = c.end;
            while (*end && *end != kLf) ++end;  // the title is not shown again
            return After(end);
        }
        p = c.end;
    }
    return nullptr;
}

void ContinueAt(const uint8_t* place) {
    LeavePage();  // before the page position is dropped
    ScenarioPos = const_cast<uint8_t*>(place);
    g_scriptHeld = 0;
    PageIndex = 0;
    RemovedCount = 0;
    FillPage();
}

void StopAtMissingLabel(const char* name) {
    char text[kLabelNameSize + 64];
    std::snprintf(text, sizeof text, kTextMissingLabel, name);
    PlatMessageBox(text, kTextErrorCaption);
    ScriptRunning = 0;
    ScriptWaiting = 1;
    // A click must not set the script running again: the menu (load, save, hide) stays the way out.
    g_scriptHeld = 1;
}
