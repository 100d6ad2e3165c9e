// read_record.cpp -- the pages read, in memory as a sorted array and on disk as Read.dat.
// Writing is batched: a page read is kept in memory at once and reaches the file with the
// pages read around it, or at the next stopping point, never once a frame.
#include "script/read_record.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "common/game_state.h"
#include "platform/platform.h"

const char kReadRecordName[] = "Read.dat";
ReadRecord g_readRecord;

namespace {

constexpr uint8_t kMagic[4] = {'Q', 'M', 'R', 'D'};
constexpr uint32_t kVersion = 1;
constexpr size_t kHeaderSize = 20;
// Pending pages reach the file once this many have gathered or the oldest has waited this long.
constexpr int32_t kWriteAfterPages = 16;
constexpr uint32_t kWriteAfterMillis = 30000;

uint8_t s_file[kReadRecordFileMax + 1];  // the file's bytes, read or about to be written

uint64_t Key(PageName p) { return uint64_t(p.origin) << 32 | p.offset; }

void Put32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}
void Put64(uint8_t* p, uint64_t v) {
    for (int i = 0; i < 8; ++i) p[i] = uint8_t(v >> (8 * i));
}
uint32_t Get32(const uint8_t* p) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | p[i];
    return v;
}
uint64_t Get64(const uint8_t* p) {
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = v << 8 | p[i];
    return v;
}

// The index of the first page not below key.
int32_t LowerBound(uint64_t key) {
    int32_t lo = 0, hi = g_readRecord.count;
    while (lo < hi) {
        const int32_t mid = lo + (hi - lo) / 2;
        if (g_readRecord.pages[mid] < key) lo = mid + 1;
        else hi = mid;
    }
    return lo;
}

// Reads Read.dat for the open scenario. A file that is missing, damaged or made for another
// text leaves the record empty, to be written afresh; one that cannot be read at all (its
// permissions, a folder in its place) is left alone for good.
void ReadFile() {
    ReadRecord& r = g_readRecord;
    r.count = 0;
    r.keepFile = 1;
    FILE* f = PlatOpenSaveFile(kReadRecordName);
    if (!f) {
        r.keepFile = errno == ENOENT ? 1 : 0;
        return;
    }
    size_t length = 0;
    while (length < sizeof s_file) {
        const size_t n = std::fread(s_file + length, 1, sizeof s_file - length, f);
        if (n == 0) break;
        length += n;
    }
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed) {
        r.keepFile = 0;
        return;
    }
    if (!DecodeReadRecord(s_file, length, r.scenarioHash)) r.count = 0;
}

}  // namespace

uint64_t TextHash(const uint8_t* bytes, size_t length) {
    uint64_t h = 14695981039346656037ull;
    for (size_t i = 0; i < length; ++i) {
        h ^= bytes[i];
        h *= 1099511628211ull;
    }
    return h;
}

size_t EncodeReadRecord(uint8_t* out, size_t size) {
    const ReadRecord& r = g_readRecord;
    const size_t length = kHeaderSize + 8 * size_t(r.count) + 8;
    if (length > size) return 0;
    std::memcpy(out, kMagic, 4);
    Put32(out + 4, kVersion);
    Put64(out + 8, r.scenarioHash);
    Put32(out + 16, uint32_t(r.count));
    for (int32_t i = 0; i < r.count; ++i) Put64(out + kHeaderSize + 8 * size_t(i), r.pages[i]);
    Put64(out + length - 8, TextHash(out, length - 8));
    return length;
}

bool DecodeReadRecord(const uint8_t* bytes, size_t length, uint64_t scenarioHash) {
    if (length < kHeaderSize + 8 || std::memcmp(bytes, kMagic, 4) != 0 || Get32(bytes + 4) != kVersion) return false;
    if (Get64(bytes + 8) != scenarioHash) return false;
    const uint32_t count = Get32(bytes + 16);
    if (count > uint32_t(kReadPagesMax) || length != kHeaderSize + 8 * size_t(count) + 8) return false;
    if (Get64(bytes + length - 8) != TextHash(bytes, length - 8)) return false;
    // Strictly ascending, or it is not a file this game wrote.
    for (uint32_t i = 1; i < count; ++i)
        if (Get64(bytes + kHeaderSize + 8 * size_t(i)) <= Get64(bytes + kHeaderSize + 8 * size_t(i - 1))) return false;
    ReadRecord& r = g_readRecord;
    r.count = int32_t(count);
    for (uint32_t i = 0; i < count; ++i) r.pages[i] = Get64(bytes + kHeaderSize + 8 * size_t(i));
    return true;
}

void OpenReadRecord(const uint8_t* text, size_t length) {
    const uint64_t hash = TextHash(text, length);
    if (g_readRecord.open && g_readRecord.scenarioHash == hash) return;
    WriteReadRecord();
    g_readRecord.scenarioHash = hash;
    g_readRecord.open = 1;
    g_readRecord.unwritten = 0;
    ReadFile();
}

bool PageWasRead(PageName page) {
    const uint64_t key = Key(page);
    const int32_t i = LowerBound(key);
    return i < g_readRecord.count && g_readRecord.pages[i] == key;
}

void MarkPageRead(PageName page) {
    ReadRecord& r = g_readRecord;
    const uint64_t key = Key(page);
    const int32_t i = LowerBound(key);
    if (i < r.count && r.pages[i] == key) return;
    if (r.count >= kReadPagesMax) return;  // full: skip simply stops at the pages not kept
    std::memmove(r.pages + i + 1, r.pages + i, sizeof r.pages[0] * size_t(r.count - i));
    r.pages[i] = key;
    r.count += 1;
    if (r.unwritten++ == 0) r.firstUnwritten = g_frameStartTime;
    // Unsigned difference: the frame clock wraps.
    if (r.unwritten >= kWriteAfterPages || g_frameStartTime - r.firstUnwritten >= kWriteAfterMillis) WriteReadRecord();
}

void WriteReadRecord() {
    ReadRecord& r = g_readRecord;
    if (!r.open || !r.keepFile || r.unwritten == 0) return;
    const size_t length = EncodeReadRecord(s_file, sizeof s_file);
    // Not being able to write only means skip knows less next time: the pages stay pending
    // for the next stopping point.
    if (length > 0 && PlatWriteSaveFile(kReadRecordName, s_file, length)) r.unwritten = 0;
}

bool EraseReadRecord() {
    ReadRecord& r = g_readRecord;
    r.count = 0;
    r.unwritten = 0;
    if (!r.open) return true;
    // Erasing is the player's word: it starts the file afresh even where it could not be read.
    r.keepFile = 1;
    const size_t length = EncodeReadRecord(s_file, sizeof s_file);
    return length > 0 && PlatWriteSaveFile(kReadRecordName, s_file, length);
}

void CloseReadRecord() {
    g_readRecord.open = 0;
    g_readRecord.count = 0;
    g_readRecord.unwritten = 0;
}
