// gallery.h -- the backgrounds the player has seen, for the extras' gallery: remembered across
// runs in a small file beside the save (Gallery.dat), rewritten whole when a picture is seen
// for the first time. A damaged or foreign file is ignored and written afresh; one that is
// there but cannot be read is left alone for the run. Nothing here is ever fatal.
#pragma once

#include <cstdint>

#include "gfx/images.h"

extern const char kGalleryFileName[];  // in the save folder (PlatSaveFolder)

// Read at start-up; noted by the story (a background put on a page, a game over, a load);
// cleared by the title's erase.
struct GalleryRecord {
    uint8_t seen[kBackgroundCount];  // by background number; 0 (no picture) is never seen
    uint8_t fileLocked;              // the file there could not be read: never replaced
};
extern GalleryRecord g_gallery;

// Reads the file into the record; a missing, damaged or foreign file reads as nothing seen.
void ReadGalleryRecord();
// Background n has been shown; the file is written when it is new to the record.
void NoteBackgroundSeen(int32_t n);
// Forgets every picture and writes the empty record (unless the file is locked). False when
// the file could not be written.
bool ClearGalleryRecord();
// The record as the file holds it, and back; false for a text that is not a whole record.
int FormatGalleryText(const GalleryRecord& record, char* out, int size);
bool ParseGalleryText(const char* text, int length, GalleryRecord* record);
