// Bad data the game may meet on a player's disk: each is refused with a clear message and
// the game goes on. (Crashes found by fuzzing are kept here as regression cases.)
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>

#include "gfx/images.h"
#include "gfx/tis.h"
#include "platform/harness.h"
#include "platform/platform.h"
#include "tests/test_support.h"

namespace {

// The fixture runs with the platform scripted, and the tests count the message boxes raised
// through PlatMessageBoxCount and read them back with PlatMessageBoxAt.
class BadPictures : public InTempGameFolder {
protected:
    void SetUp() override { PlatSetScripted(true); }
};

// Takes the bytes by value and inverts all of them in place. The huge case below inverts twice
// around its edit, so applying it twice gives the plain bytes back.
std::vector<uint8_t> Scrambled(std::vector<uint8_t> plain) {
    InvertTisBytes(plain.data(), plain.size());
    return plain;
}

TEST_F(BadPictures, EachIsRefusedQuicklyWithItsPathNamed) {
    const std::vector<uint8_t> good = ReadTestFile(std::string(QM_GAME_DIR) + "/CG/cursor.tis");
    ASSERT_GT(good.size(), 200u);
    // Keeps the first half of the good picture, so a 400-byte file would be cut to 200 bytes.
    std::vector<uint8_t> truncated(good.begin(), good.begin() + long(good.size() / 2));
    std::vector<uint8_t> huge = good;  // a PNG header that claims 100000 x 100000 pixels
    // Unscramble first, so that the edit lands on the plain PNG bytes.
    InvertTisBytes(huge.data(), huge.size());
    // In a PNG, bytes 16 to 19 hold the IHDR width and bytes 20 to 23 the height, both big-endian;
    // 0x000186A0 is 100000.
    huge[16] = 0, huge[17] = 1, huge[18] = 0x86, huge[19] = 0xA0;
    huge[20] = 0, huge[21] = 1, huge[22] = 0x86, huge[23] = 0xA0;
    // Scramble again, so that the file reads like a game picture whose header asks for an enormous
    // image.
    InvertTisBytes(huge.data(), huge.size());
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
        // When false, no file is written, so the loaders meet a path that does not exist.
        bool present;
    } cases[] = {
        {"missing", {}, false},
        {"empty", {}, true},
        {"text", Scrambled({'h', 'e', 'l', 'l', 'o', '\n'}), true},
        {"unscrambled", Scrambled(good), true},  // a plain PNG saved without the scramble
        {"truncated", truncated, true},
        {"huge", huge, true},
        {"chunk-loop", ReadTestFile(std::string(QM_SOURCE_DIR) + "/tests/data/picture-chunk-loop.tis"), true},
        {"chunk-loop-2", ReadTestFile(std::string(QM_SOURCE_DIR) + "/tests/data/picture-chunk-loop-2.tis"), true},
    };
    for (const auto& c : cases) {
        const std::string path = std::string("CG/") + c.name + ".tis";
        // The file is written with a host path relative to the temp folder, while the game asks
        // for it with a backslash path below.
        if (c.present) WriteTestFile(path, c.bytes);
        const int before = PlatMessageBoxCount();
        const auto start = std::chrono::steady_clock::now();
        ImageEntry e{};
        const std::string game = std::string(".\\CG\\") + c.name + ".tis";
        // Both loaders must refuse the same bad file.
        EXPECT_EQ(LoadPictureTexture(game.c_str()), nullptr) << c.name;
        EXPECT_FALSE(ReadPictureInfo(game.c_str(), &e)) << c.name;
        // Allows under one second, so a loader stuck in a chunk loop or building an enormous image
        // fails here.
        EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 1.0) << c.name;
        // Both loads raise a single message in all, not one per call.
        ASSERT_EQ(PlatMessageBoxCount(), before + 1) << c.name;
        // The message is a fixed heading, a tab, then the path exactly as the game gave it.
        EXPECT_EQ(std::string(PlatMessageBoxAt(before)), u8"読み込み失敗\t" + game) << c.name;
    }
}

}  // namespace

#include "audio/sound.h"
#include "screens/save_file.h"
#include "screens/slot_screens.h"
#include "script/scenario.h"
#include "script/variables.h"

namespace {

class BadFiles : public BadPictures {};

TEST_F(BadFiles, ABrokenSoundIsReportedAndItsSlotStaysSilent) {
    // The dummy driver lets InitSound succeed without a sound device.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    ASSERT_TRUE(InitSound());
    mkdir("Sound", 0755);
    // The RIFF size field claims almost 2 GB, but the file ends after the "fmt" tag.
    WriteTestFile("Sound/click.wav", {'R', 'I', 'F', 'F', 0xff, 0xff, 0xff, 0x7f, 'W', 'A', 'V', 'E', 'f', 'm', 't'});
    const int before = PlatMessageBoxCount();
    EXPECT_FALSE(LoadSound(30, ".\\Sound\\click.wav"));
    EXPECT_FALSE(LoadSound(31, ".\\Sound\\missing.wav"));
    // The broken file and the missing file each raise their own message.
    ASSERT_EQ(PlatMessageBoxCount(), before + 2);
    EXPECT_NE(std::string(PlatMessageBoxAt(before)).find(u8"MIDIファイルのロードに失敗"), std::string::npos);
    PlayEffect(30);  // harmless
    // Slot 30 was left empty, so playing it starts nothing.
    EXPECT_EQ(CountSounding(30), 0);
    ReleaseSounds();
    CloseSound();
    // The driver setting is removed so that later tests see the normal environment.
    unsetenv("SDL_AUDIODRIVER");
}

TEST_F(BadFiles, AMissingScenarioIsReportedAndTheGameGoesOn) {
    const int before = PlatMessageBoxCount();
    LoadScenario();
    ASSERT_EQ(PlatMessageBoxCount(), before + 1);
    // The message names the first scenario file in the game's backslash form.
    EXPECT_STREQ(PlatMessageBoxAt(before), u8"ERROR\tError:Open file [.\\Scenario\\prolog0.tis]");
    for (int i = 0; i < 100; ++i) ScriptFrame();  // steps nothing, stops at the empty page's end
    // The empty page has nothing to step over, so the index stays at its start.
    EXPECT_EQ(PageIndex, 0);
}

TEST_F(BadFiles, SaveFilesOfAnyShapeAreReadWithinBounds) {
    mkdir("Scenario", 0755);
    // Long: the first 896 bytes count. Random: whatever the fields say, read within bounds.
    uint32_t seed = 12345;
    std::vector<uint8_t> random(896);
    // A linear congruential step; the cast keeps bits 16 to 23 of each new seed as one byte.
    for (uint8_t& b : random) b = uint8_t((seed = seed * 1103515245u + 12345u) >> 16);
    std::vector<uint8_t> reset(kSaveFileSize);
    MakeResetSave(reset.data());
    // The reset save is scrambled as the game stores it on disk.
    ScrambleSave(reset.data(), kSaveFileSize);
    std::vector<uint8_t> longer = reset;
    // Pads the scrambled reset save out to 5000 bytes with 0x41.
    longer.resize(5000, 0x41);
    for (const auto& bytes : {random, longer}) {
        WriteTestFile("Data.sav", bytes);
        ReadPersistentVariables();
        ReadSlotList();
        for (int slot = 0; slot < kSaveSlotCount; ++slot) LoadSlot(slot);
        EXPECT_EQ(ReadTestFile("Data.sav"), bytes) << "reading never rewrites the player's file";
    }
    ReadSlotList();  // the long reset file: nothing saved
    // The reset save marks every slot unused, and the extra bytes past its size change none of
    // them.
    for (const SlotEntry& s : SlotScreen.slots) EXPECT_EQ(s.used, 0);
}

}  // namespace
