// gallery.cpp -- the gallery's record of the backgrounds seen and its file.
#include "script/gallery.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/platform.h"

const char kGalleryFileName[] = "Gallery.dat";
GalleryRecord g_gallery;

namespace {

// "quellmark gallery 1", then "seen N:" and the N numbers seen, in ascending order. The count
// tells a file cut short from a whole one.
const char kMagic[] = "quellmark gallery 1\n";
constexpr int kFileMax = 512;  // a whole record is far shorter: anything longer is not one

bool WriteGalleryFile() {
    if (g_gallery.fileLocked) return false;
    char text[kFileMax];
    const int n = FormatGalleryText(g_gallery, text, sizeof text);
    return n > 0 && PlatWriteSaveFile(kGalleryFileName, text, size_t(n));
}

}  // namespace

int FormatGalleryText(const GalleryRecord& record, char* out, int size) {
    int count = 0;
    for (int i = 1; i < kBackgroundCount; ++i) count += record.seen[i] ? 1 : 0;
    int n = std::snprintf(out, size_t(size), "%sseen %d:", kMagic, count);
    for (int i = 1; i < kBackgroundCount && n > 0 && n < size; ++i)
        if (record.seen[i]) n += std::snprintf(out + n, size_t(size - n), " %d", i);
    if (n > 0 && n < size) n += std::snprintf(out + n, size_t(size - n), "\n");
    return n > 0 && n < size ? n : -1;
}

bool ParseGalleryText(const char* text, int length, GalleryRecord* record) {
    GalleryRecord r{};
    const int magic = int(sizeof kMagic - 1);
    if (length < magic || std::memcmp(text, kMagic, size_t(magic)) != 0) return false;
    char body[kFileMax + 1];
    if (length > kFileMax || std::memchr(text, 0, size_t(length))) return false;
    std::memcpy(body, text + magic, size_t(length - magic));
    body[length - magic] = 0;
    // The body is exactly "seen N:" and N numbers in ascending order, ending with its line.
    if (std::strncmp(body, "seen ", 5) != 0 || length - magic < 7 || body[length - magic - 1] != '\n') return false;
    char* at = body + 5;
    char* end;
    const long count = std::strtol(at, &end, 10);
    if (end == at || *end != ':' || count < 0 || count >= kBackgroundCount) return false;
    at = end + 1;
    long last = 0;
    for (long k = 0; k < count; ++k) {
        if (*at != ' ') return false;
        const long n = std::strtol(at + 1, &end, 10);
        if (end == at + 1 || n <= last || n >= kBackgroundCount) return false;
        r.seen[n] = 1;
        last = n;
        at = end;
    }
    if (std::strcmp(at, "\n") != 0) return false;
    *record = r;
    return true;
}

void ReadGalleryRecord() {
    g_gallery = GalleryRecord{};
    FILE* f = PlatOpenSaveFile(kGalleryFileName);
    if (!f) {
        g_gallery.fileLocked = errno != ENOENT;
        return;
    }
    char text[kFileMax + 1];
    const size_t got = std::fread(text, 1, sizeof text, f);
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed) {
        g_gallery.fileLocked = 1;
        return;
    }
    // Damaged or foreign: nothing seen, and the next picture seen writes the file afresh.
    ParseGalleryText(text, int(got), &g_gallery);
}

void NoteBackgroundSeen(int32_t n) {
    if (n <= 0 || n >= kBackgroundCount || g_gallery.seen[n]) return;
    g_gallery.seen[n] = 1;
    // A write that fails is tried again with the next new picture; the run keeps its record.
    WriteGalleryFile();
}

bool ClearGalleryRecord() {
    const uint8_t locked = g_gallery.fileLocked;
    g_gallery = GalleryRecord{};
    g_gallery.fileLocked = locked;
    return WriteGalleryFile();
}
