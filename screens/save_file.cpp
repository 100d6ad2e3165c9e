// save_file.cpp -- reading and writing Data.sav: the header of persistent variables and the
// three slot lines, each a NUL-terminated text in its own fixed region of the file.
#include "screens/save_file.h"

#include <cerrno>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "audio/sound.h"
#include "common/texts.h"
#include "gfx/images.h"
#include "platform/platform.h"
#include "screens/slot_screens.h"
#include "script/choices.h"
#include "script/gallery.h"
#include "script/labels.h"
#include "script/layers.h"
#include "script/save_point.h"
#include "script/scenario.h"
#include "script/tags.h"
#include "script/variables.h"

const char kSaveFileName[] = "Data.sav";
int32_t g_loadCount;
char g_lastSaveDate[kSaveDateSize];

namespace {

// 52 zeros, each with its comma: every variable 0 and an empty slot.
const char kResetText[] =
    "0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,";
static_assert(sizeof kResetText - 1 == 104, "the reset text is 52 fields");

// The header's fields after the first, in file order.
const int kPersistentOrder[] = {6,  7,  8,  21, 22, 23, 24, 25, 26, 27, 30, 31, 32,
                                33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44};
constexpr int kStartLabelBackground = 1;  // the opening has no saved scene of its own
constexpr int kLoadedBackPage = 45;


int SlotOffset(int slot) { return kSaveHeaderSize + kSaveSlotSize * slot; }

// Appends to a text of the given capacity; false once it no longer fits.
bool Append(char* out, size_t capacity, size_t* length, const char* format, ...) {
    if (*length >= capacity) return false;
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(out + *length, capacity - *length, format, args);
    va_end(args);
    if (n < 0 || size_t(n) >= capacity - *length) {
        *length = capacity;
        return false;
    }
    *length += size_t(n);
    return true;
}

// Copies a text into a fixed field, cut to fit and always terminated.
void CopyText(char* to, size_t size, const char* from) {
    const size_t n = from ? strnlen(from, size - 1) : 0;
    if (n) std::memcpy(to, from, n);
    to[n] = 0;
}

int32_t FieldNumber(SaveFields* f, const char* separators) { return ReadNumber(NextSaveField(f, separators)); }

}  // namespace

void ScrambleSave(uint8_t* bytes, int count) {
    for (int i = 0; i < count; ++i) bytes[i] = uint8_t(bytes[i] + kSaveKey + i);
}

void UnscrambleSave(uint8_t* bytes, int count) {
    for (int i = 0; i < count; ++i) bytes[i] = uint8_t(bytes[i] - kSaveKey - i);
}

void MakeResetSave(uint8_t plain[kSaveFileSize]) {
    std::memset(plain, 0, kSaveFileSize);
    std::memcpy(plain, kResetText, sizeof kResetText);
    for (int k = 0; k < kSaveSlotCount; ++k) std::memcpy(plain + SlotOffset(k), kResetText, sizeof kResetText);
}

SaveFileState ReadSaveFile(uint8_t plain[kSaveFileSize], uint8_t damaged[kSaveRegionCount]) {
    uint8_t unused[kSaveRegionCount];
    if (!damaged) damaged = unused;
    MakeResetSave(plain);
    FILE* f = PlatOpenSaveFile(kSaveFileName);
    if (!f) {
        const bool missing = errno == ENOENT;
        std::memset(damaged, missing ? 0 : 1, kSaveRegionCount);
        return missing ? kSaveFileMissing : kSaveFileUnreadable;
    }
    uint8_t bytes[kSaveFileSize];
    size_t got = 0;
    while (got < size_t(kSaveFileSize)) {
        const size_t n = std::fread(bytes + got, 1, kSaveFileSize - got, f);
        if (n == 0) break;
        got += n;
    }
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed) {
        std::memset(damaged, 1, kSaveRegionCount);
        return kSaveFileUnreadable;
    }
    UnscrambleSave(bytes, int(got));
    // A region counts only when it is whole and holds its text's end; any other keeps the
    // reset text in plain and is marked, so nothing half-read is ever taken for a save.
    bool whole = true;
    for (int r = 0; r < kSaveRegionCount; ++r) {
        const int offset = r == 0 ? 0 : SlotOffset(r - 1);
        const int size = r == 0 ? kSaveHeaderSize : kSaveSlotSize;
        const bool complete = got >= size_t(offset + size) && std::memchr(bytes + offset, 0, size_t(size)) != nullptr;
        damaged[r] = complete ? 0 : 1;
        if (complete) std::memcpy(plain + offset, bytes + offset, size_t(size));
        whole = whole && complete;
    }
    return whole ? kSaveFileWhole : kSaveFilePartial;
}

void FormatSaveDate(const std::tm& local, char out[kSaveDateSize]) {
    char text[64];
    std::snprintf(text, sizeof text, "%d/%02d/%02d %02d:%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                  local.tm_hour, local.tm_min);
    CopyText(out, kSaveDateSize, text);
}

bool BuildHeaderText(char out[kSaveHeaderSize]) {
    size_t n = 0;
    out[0] = 0;
    const int32_t anyKey = AnyEndingReached() ? 1 : 0;
    bool ok = Append(out, kSaveHeaderSize, &n, "%d,", anyKey);
    for (int e : kPersistentOrder) ok = ok && Append(out, kSaveHeaderSize, &n, "%d,", EVariables[e]);
    return ok;
}

bool BuildSlotText(const char* label, const char* date, char out[kSaveSlotSize]) {
    const SavePointRecord& p = SavePoint;
    int32_t layers = p.layerCount;
    if (layers < 0) layers = 0;
    if (layers > kSavedLayerMax) layers = kSavedLayerMax;
    size_t n = 0;
    out[0] = 0;
    bool ok = Append(out, kSaveSlotSize, &n, "1,%d,%s,%d,%d", p.scenarioNumber, label, p.pictureNumber, layers);
    for (int i = 0; i < layers; ++i)
        ok = ok && Append(out, kSaveSlotSize, &n, ",%d,%d,%d", p.layerImages[i], p.layerX[i], p.layerY[i]);
    ok = ok && Append(out, kSaveSlotSize, &n, ",%d,%s,%d,%d,%d,%d,%d,%d,%d,%d,", p.musicNumber, date, g_loadCount,
                      p.e3to8[0], p.e3to8[1], p.e3to8[2], p.e3to8[3], p.e3to8[4], p.e3to8[5], p.s1);
    return ok;
}

void OpenSaveFields(SaveFields* f, const uint8_t* region, int size) {
    if (size > kSaveSlotSize) size = kSaveSlotSize;
    std::memcpy(f->text, region, size_t(size));
    f->text[size] = 0;
    f->cursor = f->text;
}

const char* NextSaveField(SaveFields* f, const char* separators) { return CutToken(&f->cursor, separators); }

void ReadPersistentVariables() {
    uint8_t plain[kSaveFileSize];
    ReadSaveFile(plain, nullptr);
    SaveFields f;
    OpenSaveFields(&f, plain, kSaveHeaderSize);
    EVariables[kVarEndingReached] = FieldNumber(&f, TagDelimiters);
    for (int e : kPersistentOrder) EVariables[e] = FieldNumber(&f, TagDelimiters);
}

bool IsPersistentVariable(int n) {
    if (n == kVarEndingReached) return true;
    for (int e : kPersistentOrder)
        if (e == n) return true;
    return false;
}

void ReadSlotList() {
    ReleaseScene();
    uint8_t plain[kSaveFileSize];
    uint8_t damaged[kSaveRegionCount];
    ReadSaveFile(plain, damaged);
    for (int k = 0; k < kSaveSlotCount; ++k) {
        SlotEntry& s = SlotScreen.slots[k];
        s.damaged = damaged[1 + k];
        SaveFields f;
        OpenSaveFields(&f, plain + SlotOffset(k), kSaveSlotSize);
        if (s.damaged || FieldNumber(&f, TagDelimiters) == 0) {
            s.used = 0;
            continue;
        }
        s.used = 1;
        NextSaveField(&f, ",");  // scenario
        NextSaveField(&f, ",");  // label
        s.thumbnailNumber = FieldNumber(&f, TagDelimiters);
        bool shared = false;
        for (int j = 0; j < k; ++j)
            shared = shared || (SlotScreen.slots[j].used && SlotScreen.slots[j].thumbnailNumber == s.thumbnailNumber);
        const int32_t t = s.thumbnailNumber;
        if (!shared) EnsureBackground(t, false);
        // Three fields a layer; the count is the file's word, so stop where the fields end.
        int64_t fields = 3 * int64_t(FieldNumber(&f, TagDelimiters));
        while (fields-- > 0 && NextSaveField(&f, ",")) {
        }
        NextSaveField(&f, ",");  // music
        CopyText(s.date, sizeof s.date, NextSaveField(&f, ","));
    }
}

// The endings reached (e.6 to e.8) are recorded in the file's header for good: a slot saved
// before an ending must not take one back, or the next save would write it away.
void KeepRecordedEndings(const uint8_t plain[kSaveFileSize]) {
    SaveFields h;
    OpenSaveFields(&h, plain, kSaveHeaderSize);
    FieldNumber(&h, TagDelimiters);  // e.20
    for (int e = 6; e <= 8; ++e) {
        const int32_t recorded = FieldNumber(&h, TagDelimiters);
        if (recorded != 0 && EVariables[e] == 0) EVariables[e] = recorded;
    }
}

bool LoadSlot(int slot) {
    if (slot < 0 || slot >= kSaveSlotCount) return false;
    uint8_t plain[kSaveFileSize];
    ReadSaveFile(plain, nullptr);
    SaveFields f;
    OpenSaveFields(&f, plain + SlotOffset(slot), kSaveSlotSize);
    SavePointRecord& p = SavePoint;

    NextSaveField(&f, TagDelimiters);  // used
    p.scenarioNumber = ScenarioNumber = FieldNumber(&f, TagDelimiters);
    ScenarioPos = ScenarioText;  // the one scenario, whatever number the slot holds
    CopyText(SavePointLabel, sizeof SavePointLabel, NextSaveField(&f, ","));
    if (const uint8_t* place = FindSavedLabel(ScenarioPos, SavePointLabel)) {
        ContinueAt(place);
    } else {
        // The rest of the scene is still restored, so the player sees where the save was.
        ClearPage();
        StopAtMissingLabel(SavePointLabel);
    }
    const bool start = std::strcmp(SavePointLabel, kLabelStart) == 0;

    int32_t thumb = FieldNumber(&f, TagDelimiters);
    if (start) thumb = kStartLabelBackground;
    if (thumb < 0 || thumb >= kBackgroundCount) thumb = 0;
    p.pictureNumber = ForePage().imageNumber = thumb;
    BackPage().imageNumber = kLoadedBackPage;
    // A slide or fade of the story left before must not carry over into the loaded scene.
    const ImageEntry& fore = BackgroundTable[thumb];
    SetQuadRect(&ForePage().quad, 0, 0, fore.width ? float(fore.width) : 800.0f, fore.height ? float(fore.height) : 600.0f);
    SetQuadAlpha(&ForePage().quad, 255);
    SetQuadAlpha(&BackPage().quad, 0);
    EnsureBackground(thumb, false);
    NoteBackgroundSeen(thumb);

    int32_t layers = FieldNumber(&f, TagDelimiters);
    if (layers < 0) layers = 0;
    std::memset(p.layerImages, 0, sizeof p.layerImages);
    for (CharacterLayer& l : CharacterLayers) l.imageNumber = 0;
    int32_t kept = 0;
    // The count is the file's word: the loop also ends where the line's fields do.
    for (int32_t i = 0; i < layers && *f.cursor; ++i) {
        const int32_t image = FieldNumber(&f, TagDelimiters);
        const int32_t x = FieldNumber(&f, TagDelimiters);
        const int32_t y = FieldNumber(&f, TagDelimiters);
        // Only ten layers exist and only the table's pictures can be shown; the rest is skipped.
        if (i >= kSavedLayerMax || image < 0 || image >= kCharacterCount) continue;
        CharacterLayer& l = CharacterLayers[kept];
        l.visible = 1;
        l.imageNumber = p.layerImages[kept] = image;
        const ImageEntry& e = CharacterTable[image];
        if (!EnsureCharacter(image)) {
            p.layerCount = kept;
            return false;
        }
        SetQuad(&l.quad, 255, float(x), float(y), float(x) + float(e.width), float(y) + float(e.height), 0, 0, 64, 64);
        p.layerX[kept] = x;
        p.layerY[kept] = y;
        ++kept;
    }
    p.layerCount = kept;

    int32_t music = FieldNumber(&f, TagDelimiters);
    if (start) music = -1;
    p.musicNumber = g_bgmNo = music;
    CopyText(g_lastSaveDate, sizeof g_lastSaveDate, NextSaveField(&f, ","));
    const int32_t loads = FieldNumber(&f, ",");
    g_loadCount = loads < INT32_MAX ? loads + 1 : INT32_MAX;
    for (int i = 0; i < kVarSavedCount; ++i) p.e3to8[i] = EVariables[kVarSavedFirst + i] = FieldNumber(&f, ",");
    p.s1 = SVariables[kVarSavedSystem] = FieldNumber(&f, ",");
    KeepRecordedEndings(plain);
    return true;
}

bool WriteSave(const char* word, int slot) {
    uint8_t plain[kSaveFileSize];
    const bool erase = !(slot >= 0 && slot < kSaveSlotCount) && std::strcmp(word, kEraseWord) == 0;
    // The other slots keep what they hold. A file that is there but cannot be read is never
    // replaced by a save (only erasing, asked for by the player, starts it afresh); regions
    // that could not be read are written as empty.
    if (ReadSaveFile(plain, nullptr) == kSaveFileUnreadable && !erase) {
        PlatMessageBox(kTextSaveNotWritten, kTextErrorCaption);
        return false;
    }

    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char date[kSaveDateSize];
    FormatSaveDate(local, date);

    char header[kSaveHeaderSize];
    char line[kSaveSlotSize];
    const bool inSlot = slot >= 0 && slot < kSaveSlotCount;
    bool ok = true;
    if (erase) {
        // Erasing is the way out of a bad file: nothing of the old state is built into it.
        MakeResetSave(plain);
    } else {
        ok = BuildHeaderText(header);
        if (ok) {
            std::memset(plain, 0, kSaveHeaderSize);
            std::memcpy(plain, header, std::strlen(header) + 1);
        }
        if (ok && inSlot) {
            // A label that happens to read like the erase word is saved as any other.
            ok = BuildSlotText(word, date, line);
            if (ok) {
                std::memset(plain + SlotOffset(slot), 0, kSaveSlotSize);
                std::memcpy(plain + SlotOffset(slot), line, std::strlen(line) + 1);
            }
        }
    }
    if (ok) {
        ScrambleSave(plain, kSaveFileSize);
        ok = PlatWriteSaveFile(kSaveFileName, plain, kSaveFileSize);
    }
    if (!ok) PlatMessageBox(kTextSaveNotWritten, kTextErrorCaption);
    return ok;
}

bool WritePersistentVariables() { return WriteSave("", -1); }
