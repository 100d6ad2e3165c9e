// tags.cpp -- the tag reader, the attribute reader and the table of the 27 tag commands.
#include "script/tags.h"

#include <cstring>

#include "common/game_state.h"
#include "audio/sound.h"
#include "gfx/images.h"
#include "script/choices.h"
#include "script/layers.h"
#include "script/message_window.h"
#include "script/read_record.h"
#include "script/rollback.h"
#include "script/save_point.h"
#include "script/scenario.h"
#include "script/variables.h"

const char TagDelimiters[] = " =|],\nEOF";
const char QuotedDelimiters[] = " \"";

namespace {

constexpr int32_t kTagNameMax = 259;  // the name buffer holds 260 bytes with its terminator

// [playse 30] and [playbgm 30]: the digits between the space after the name and the ']',
// every other byte skipped.
int32_t ReadSpacedNumber(int32_t length, int32_t nameLength) {
    const uint8_t* tag = TextPage + PageIndex - length;
    uint32_t value = 0;
    for (int32_t i = nameLength + 2; i < length - 1; ++i)
        if (tag[i] >= '0' && tag[i] <= '9') value = value * 10 + uint32_t(tag[i] - '0');
    return int32_t(value);
}

void TagWaitClick(int32_t length) {
    if (!LinkMode) ScriptRunning = 0;
    CutFromPage(length);
    PlaceClickIcon();
}

// The stepper stands just past ']' of [ct], exactly where the page ran to in the text.
void TagEndPage(int32_t) { FillPage(); }

void TagPlayEffect(int32_t length) { PlayEffect(ReadSpacedNumber(length, 6)); }
void TagStopEffect(int32_t length) { StopSound(ReadTagNumber(length)); }
void TagPlayMusic(int32_t length) { PlayMusic(ReadSpacedNumber(length, 7)); }
void TagStopMusic(int32_t) { StopAllSounds(); }
void TagEndIf(int32_t) {}

void TagSave(int32_t) { g_openSlotScreen(ModeSave); }

void TagCreateTextures(int32_t length) {
    LoadMiniGameImages(ReadTagNumber(length), ForePage().imageNumber);
}
void TagReleaseTextures(int32_t length) { ReleaseMiniGameImages(ReadTagNumber(length)); }

// The mini-game tags only hand over; the script keeps its place for the scene to resume. A
// scene runs on its own clock: nothing before it can be gone back to, and what was read is
// written down first.
void StartScene(uint8_t mode, int32_t scene) {
    NoteSceneStarted();
    WriteReadRecord();
    g_frameNo = mode;
    SVariables[kVarMiniGame] = scene;
}
void TagMiniGame1(int32_t) { StartScene(ModeMiniGame1, kMiniGameCrate); }
void TagMiniGame2(int32_t) { StartScene(ModeMiniGame2, kMiniGameKeyRing); }
void TagMiniGame3(int32_t) { StartScene(ModeMiniGame3, kMiniGameCorridor); }

void TagRestart(int32_t) {
    ClearPage();
    ScenarioPos = ScenarioText;
    FillPage();
}

void TagGameOver(int32_t length) { GameOver(ReadTagNumber(length)); }
void TagReset(int32_t) { ResetStory(); }

struct TagCommand {
    const char* name;
    void (*run)(int32_t length);
    bool cut;  // cut from the page after running; the others cut themselves or refill the page
};

// Read top to bottom; the first equal name runs.
const TagCommand kTagCommands[] = {
    {"l", TagWaitClick, false},
    {"ct", TagEndPage, false},
    {"image", TagImage, true},
    {"playse", TagPlayEffect, true},
    {"stopse", TagStopEffect, true},
    {"playbgm", TagPlayMusic, true},
    {"stopbgm", TagStopMusic, true},
    {"trans", TagTrans, true},
    {"move", TagMove, true},
    {"jump", TagJump, false},
    {"link", TagLink, true},
    {"endlink", TagEndLink, true},
    {"layopt", TagLayopt, true},
    {"s", TagWaitChoice, true},
    {"eval", TagEval, true},
    {"if", TagIf, false},
    {"endif", TagEndIf, true},
    {"save", TagSave, true},
    {"savedate", TagSaveDate, true},
    {"createtx", TagCreateTextures, true},
    {"releasetx", TagReleaseTextures, true},
    {"slgtim", TagMiniGame1, true},
    {"slgkey", TagMiniGame2, false},
    {"slgrun", TagMiniGame3, false},
    {"adv", TagRestart, false},
    {"gameover", TagGameOver, true},
    {"reset", TagReset, true},
};
static_assert(sizeof kTagCommands / sizeof kTagCommands[0] == 27, "the scenario language has 27 tags");

}  // namespace

bool IsKnownTag(const char* name) {
    for (const TagCommand& c : kTagCommands)
        if (std::strcmp(c.name, name) == 0) return true;
    return false;
}

void CopyTagText(TagText* tag, int32_t length) {
    int32_t n = length - 1;  // without the closing ']'
    if (n > kTagTextMax) n = kTagTextMax;
    if (n < 0) n = 0;
    std::memcpy(tag->text, TextPage + PageIndex - length, size_t(n));
    tag->text[n] = 0;
    tag->cursor = tag->text;
}

const char* CutToken(char** cursor, const char* separators) {
    char* p = *cursor;
    while (*p && std::strchr(separators, *p)) ++p;
    if (!*p) {
        *cursor = p;
        return nullptr;
    }
    char* start = p;
    while (*p && !std::strchr(separators, *p)) ++p;
    if (*p) *p++ = 0;
    *cursor = p;
    return start;
}

const char* NextToken(TagText* tag, const char* separators) { return CutToken(&tag->cursor, separators); }

char* RestOfTag(TagText* tag) { return tag->cursor; }

int32_t ReadNumber(const char* token) {
    if (!token) return 0;
    bool negative = false;
    if (*token == '+' || *token == '-') negative = *token++ == '-';
    uint32_t value = 0;
    while (*token >= '0' && *token <= '9') value = value * 10 + uint32_t(*token++ - '0');
    return int32_t(negative ? 0u - value : value);
}

void OpenTag(TagText* tag, int32_t length) {
    CopyTagText(tag, length);
    NextToken(tag, TagDelimiters);
}

int32_t ReadTagNumber(int32_t length) {
    TagText tag;
    OpenTag(&tag, length);
    return ReadNumber(NextToken(&tag, TagDelimiters));
}

void StepTag() {
    const int32_t start = PageIndex;
    int32_t close = start + 1;
    while (close < g_pageLength && TextPage[close] != ']') ++close;
    if (close >= g_pageLength) {
        // A tag cut off by the end of the page: shown as it stands, and the page is done.
        PageIndex = g_pageLength;
        return;
    }
    char name[kTagNameMax + 1];
    int32_t n = 0;
    for (int32_t i = start + 1; i < close && TextPage[i] != ' ' && n < kTagNameMax; ++i)
        name[n++] = char(TextPage[i]);
    name[n] = 0;
    PageIndex = close + 1;
    DispatchTag(name, close - start + 1);
}

bool DispatchTag(const char* name, int32_t length) {
    for (const TagCommand& command : kTagCommands) {
        if (std::strcmp(name, command.name) != 0) continue;
        command.run(length);
        if (command.cut) CutFromPage(length);
        return true;
    }
    return false;
}
