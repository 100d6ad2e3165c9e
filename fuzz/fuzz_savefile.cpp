// fuzz_savefile.cpp -- an arbitrary Data.sav played through the shipped game, as a player
// would meet it: the title reads the header, its load list shows the slots (thumbnails and
// dates drawn), each used slot is loaded from the title and again from the load screen
// during play, and the restored story runs and is drawn for a few frames after each. The same
// bytes stand for the gallery's record beside it, read as the start-up reads it.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/frame.h"
#include "app/shell.h"
#include "fuzz/fuzz_game.h"
#include "platform/harness.h"
#include "platform/platform.h"
#include "screens/save_file.h"
#include "screens/slot_screens.h"
#include "screens/title.h"
#include "script/gallery.h"
#include "script/message_window.h"

using namespace fuzz_game;

namespace {

constexpr int kStoryFrames = 24;

// The centre of a slot's button, wherever the screen placed it.
void SlotCentre(int slot, int* x, int* y) {
    const Quad& q = SlotScreen.slots[slot].frame;
    *x = int((q.v[0].x + q.v[2].x) / 2);
    *y = int((q.v[0].y + q.v[2].y) / 2);
}

// The story after a load: read on for a while, clicking now and then, the last frame drawn.
void PlayOn(Player& p) {
    for (int i = 0; i < kStoryFrames; ++i) {
        p.x = 400;
        p.y = 150;
        Step(p, i % 6 == 5, i == kStoryFrames - 1);
    }
}

// Back to the title as F1 does, and the title's first frame.
void ToTitle(Player& p) {
    ReturnToTitle();
    Step(p, false, false);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    EnterGameCopy(BuiltGameFolder());
    PlatSetScripted(true);
    PlatSetQuietMessageBoxes(true);
    if (!GameStartup(true)) Fail("the game did not start");
    // The title loads its pictures and sounds over its first frames.
    Player p;
    for (int i = 0; i < 600 && !(g_frameNo == ModeTitle && TitleState == TitleMain); ++i) Step(p, false, false);
    if (!(g_frameNo == ModeTitle && TitleState == TitleMain)) Fail("the title did not come up");
    return 0;
}

// The input is the plain text of a save file; it is scrambled as the game stores it, so the
// fuzzer explores the fields rather than the scramble.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static uint8_t stored[kSaveFileSize * 2];
    if (size > sizeof stored) return -1;
    std::memcpy(stored, data, size);
    ScrambleSave(stored, int(size));
    FILE* f = std::fopen(kSaveFileName, "wb");
    if (!f) Fail("cannot write the input file");
    if (size) std::fwrite(stored, 1, size, f);
    std::fclose(f);
    if (FILE* g = std::fopen(kGalleryFileName, "wb")) {
        if (size) std::fwrite(data, 1, size, g);
        std::fclose(g);
    }
    ReadGalleryRecord();

    Player p;
    ToTitle(p);
    for (int slot = 0; slot < kSaveSlotCount; ++slot) {
        // The title's list, drawn: the load button, then the slot.
        if (!(g_frameNo == ModeTitle && TitleState == TitleMain)) ToTitle(p);
        Click(p, 520, 554, true);
        if (TitleState != TitleLoadList) Fail("the title's load button did not open the slot list");
        if (!SlotScreen.slots[slot].used) continue;
        int x, y;
        SlotCentre(slot, &x, &y);
        Click(p, x, y, true);
        if (TitleState != TitleLoading) Fail("a used slot did not load from the title's list");
        // The loading picture stands for its time, then the story starts where the slot was.
        Wait(p, kLoadingMillis);
        for (int i = 0; i < 4 && g_frameNo != ModeStory; ++i) Step(p, false, false);
        PlayOn(p);

        // The same slot from the load screen during play: the story is reset and restored.
        if (g_frameNo != ModeStory) {
            ToTitle(p);
            StartNewGame();
            Step(p, false, false);
        }
        g_openSlotScreen(ModeLoad);
        Step(p, false, true);
        SlotCentre(slot, &x, &y);
        Click(p, x, y, false);
        if (g_frameNo == ModeLoad) Fail("a used slot did not load from the load screen");
        PlayOn(p);
        ToTitle(p);
    }
    return 0;
}
