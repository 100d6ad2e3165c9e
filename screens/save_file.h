// save_file.h -- Data.sav: the persistent variables and three save slots, as text in a
// scrambled file of 896 bytes. Always read whole and replaced whole.
#pragma once

#include <cstdint>
#include <ctime>

constexpr int kSaveFileSize = 896;
constexpr int kSaveHeaderSize = 128;  // offset 0
constexpr int kSaveSlotSize = 256;    // slot k at 128 + 256 k
constexpr int kSaveSlotCount = 3;
constexpr int kSaveDateSize = 27;

// Stored byte i = plain byte i + K + i (mod 256).
constexpr uint8_t kSaveKey = 0x6B;

extern const char kSaveFileName[];  // "Data.sav" in the save folder (PlatSaveFolder)

extern int32_t g_loadCount;                 // loads along the chain of saves; 0 at start-up
extern char g_lastSaveDate[kSaveDateSize];  // the date of the slot loaded last

void ScrambleSave(uint8_t* bytes, int count);
void UnscrambleSave(uint8_t* bytes, int count);

// Regions of the file: 0 the header, 1 + k slot k.
constexpr int kSaveRegionCount = 1 + kSaveSlotCount;
enum SaveFileState : int {
    kSaveFileMissing,     // no file: everything reads as the reset file
    kSaveFileWhole,
    kSaveFilePartial,     // cut short or damaged: some regions could not be read
    kSaveFileUnreadable,  // there, but not readable at all (permissions, not a plain file)
};
// The file as plain text. Each region that could not be read (cut off, without its text's
// end, or the whole file unreadable) reads as the reset text and is marked in damaged
// (optional). The file itself is left as it is.
SaveFileState ReadSaveFile(uint8_t plain[kSaveFileSize], uint8_t damaged[kSaveRegionCount]);
// The file with nothing saved: the reset text in the header and in each slot.
void MakeResetSave(uint8_t plain[kSaveFileSize]);

// "YYYY/MM/DD hh:mm".
void FormatSaveDate(const std::tm& local, char out[kSaveDateSize]);
// The header text from the e-variables; false when it does not fit its region.
bool BuildHeaderText(char out[kSaveHeaderSize]);
// The slot text from SavePoint, the label, the date and g_loadCount; false when too long.
bool BuildSlotText(const char* label, const char* date, char out[kSaveSlotSize]);

// The splitting every reader of the file uses: runs of separators count as one.
struct SaveFields {
    char text[kSaveSlotSize + 1];
    char* cursor;
};
void OpenSaveFields(SaveFields* f, const uint8_t* region, int size);
// The next field split by the given separators (the tag separators or the comma); null at the end.
const char* NextSaveField(SaveFields* f, const char* separators);

// The header into e.20, e.6 to e.8, e.21 to e.27 and e.30 to e.44.
void ReadPersistentVariables();
// Whether e.N is one of those: the player's from game to game, not one story's.
bool IsPersistentVariable(int n);
// Restores the script position, the scene, the music number, e.3 to e.8 and s.1 from a slot.
// The caller has reset the story and starts the music itself. False when a character picture
// could not be made (the load stops there, after its message).
bool LoadSlot(int slot);
// Saves the save point into slot 0-2 with the label given; with any other slot and the word
// "消去", resets the whole file. False (after a message) when the file could not be written,
// or could not be read to keep its other slots (erasing excepted): the old file then stays as
// it was.
bool WriteSave(const char* word, int slot);
// Rewrites the header from the e-variables, every slot as it was (an ending reached keeps its
// mark this way). False, after the same message as a save, when the file could not be written.
bool WritePersistentVariables();
