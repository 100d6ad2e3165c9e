// read_record.h -- the pages the player has read, kept from run to run in Read.dat beside the
// save file. A page is named by where it begins: its offset in the scenario text, or in the
// script an escape scene wrote over the text. The file belongs to the scenario it was made
// for; one made for another text, or damaged, is ignored and made afresh.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int32_t kReadPagesMax = 32768;  // pages the record holds; further ones are not kept
extern const char kReadRecordName[];       // "Read.dat", in the save folder

// Pages of the scenario have origin 0. Pages of a scene's own script have the top bit set and
// a hash of that script, and count from its start.
constexpr uint32_t kFragmentOrigin = 0x80000000u;
struct PageName {
    uint32_t origin;
    uint32_t offset;
};

struct ReadRecord {
    uint64_t scenarioHash;   // the text the pages belong to
    uint8_t open;            // the record of that text is in memory
    uint8_t keepFile;        // 0: a file is there that could not be read; it is never replaced
    int32_t count;
    uint64_t pages[kReadPagesMax];  // ascending, origin << 32 | offset
    int32_t unwritten;       // pages read since the file was last written
    uint32_t firstUnwritten; // frame time of the oldest of them
};
// Opened by LoadScenario and kept for the whole run; only the title's erase empties it.
extern ReadRecord g_readRecord;

// FNV-1a, 64 bits.
uint64_t TextHash(const uint8_t* bytes, size_t length);
// Ties the record to the scenario text just read: the same text keeps the record in memory;
// another writes what is pending and reads Read.dat for the new one.
void OpenReadRecord(const uint8_t* text, size_t length);
bool PageWasRead(PageName page);
// Adds the page to the record; the file follows a little later, several pages at once.
void MarkPageRead(PageName page);
// Writes what is pending now: the title, a load, a scene, a slot screen, shutdown.
void WriteReadRecord();
// Empties the record and writes it so (the title's erase); false when it could not be written.
bool EraseReadRecord();
// Forgets the record in memory without writing anything.
void CloseReadRecord();

// The file: "QMRD", version, the scenario's hash, the page count, the pages ascending (all
// little-endian), then a hash of everything before it. EncodeReadRecord returns the length
// written (0 when out is too small); DecodeReadRecord takes only a whole file made for the
// scenario given, replacing the pages in memory.
constexpr size_t kReadRecordFileMax = 28 + 8 * size_t(kReadPagesMax);
size_t EncodeReadRecord(uint8_t* out, size_t size);
bool DecodeReadRecord(const uint8_t* bytes, size_t length, uint64_t scenarioHash);
