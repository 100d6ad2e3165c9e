// fuzz_savefile.cpp -- an arbitrary Data.sav (any length) through every reader of the save
// file: the persistent variables, the slot list and loading each slot; and the same bytes as
// the gallery's record beside it.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/frame.h"
#include "platform/harness.h"
#include "platform/platform.h"
#include "screens/save_file.h"
#include "screens/slot_screens.h"
#include "script/gallery.h"
#include "script/scenario.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    PlatSetScripted(true);
    PlatSetQuietMessageBoxes(true);
    // A folder of our own with a small scenario, so loads have labels to find.
    char dir[] = "/tmp/quellmark-fuzz-save-XXXXXX";
    if (!mkdtemp(dir) || chdir(dir) != 0) std::abort();
    mkdir("Scenario", 0755);
    return 0;
}

// The input is the plain text of a save file; it is scrambled as the game stores it, so the
// fuzzer explores the fields rather than the scramble.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static uint8_t stored[1 << 16];
    if (size > sizeof stored) size = sizeof stored;
    std::memcpy(stored, data, size);
    ScrambleSave(stored, int(size));
    FILE* f = std::fopen("Data.sav", "wb");
    if (!f) return 0;
    if (size) std::fwrite(stored, 1, size, f);
    std::fclose(f);
    // The gallery's record is read as it is, unscrambled.
    if (FILE* g = std::fopen(kGalleryFileName, "wb")) {
        if (size) std::fwrite(data, 1, size, g);
        std::fclose(g);
    }
    ReadGalleryRecord();
    ReadPersistentVariables();
    ReadSlotList();
    for (int slot = 0; slot < kSaveSlotCount; ++slot) LoadSlot(slot);
    return 0;
}
