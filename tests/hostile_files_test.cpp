// Files a player's disk may hold in place of the game's own, put there by accident or on
// purpose: one that cannot be read, one cut short, links where the game writes, pipes where it
// reads, and files far too big. None may wipe a save, redirect a write, block or crash.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "audio/sound.h"
#include "gfx/images.h"
#include "gfx/tis.h"
#include "platform/harness.h"
#include "platform/plat_audio.h"
#include "platform/platform.h"
#include "screens/save_file.h"
#include "screens/slot_screens.h"
#include "script/save_point.h"
#include "script/scenario.h"
#include "script/variables.h"
#include "tests/test_support.h"

namespace {

using std::string;

// A save file with slots 0 and 2 used and ending A recorded in its header.
std::vector<uint8_t> TwoSlotsAndAnEnding() {
    // Builds the plain layout: a header at 0 and slots at 128, 384 and 640, each copied with its
    // terminating zero. It then scrambles the whole buffer in place, so the result is the form
    // stored on disk.
    std::vector<uint8_t> plain(kSaveFileSize, 0);
    const string header = "1,1,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,";
    const string slot0 = "1,0,first,2,0,-1,2001/01/01 00:00,0,0,0,0,0,0,0,0,";
    const string slot2 = "1,0,third,4,0,-1,2003/03/03 03:03,0,0,0,0,0,0,0,0,";
    std::memcpy(plain.data(), header.c_str(), header.size() + 1);
    std::memcpy(plain.data() + 128, slot0.c_str(), slot0.size() + 1);
    std::memcpy(plain.data() + 640, slot2.c_str(), slot2.size() + 1);
    ScrambleSave(plain.data(), kSaveFileSize);
    return plain;
}

// Takes its own copy so that unscrambling leaves the caller's bytes alone. The string runs from
// the offset to the first zero byte.
string PlainRegion(std::vector<uint8_t> stored, int offset) {
    UnscrambleSave(stored.data(), int(stored.size()));
    return string(reinterpret_cast<const char*>(stored.data() + offset));
}

// Runs the body in a child process that a blocked read cannot keep: true when it ended by
// itself, with status 0, within the seconds given.
bool EndsWithin(int seconds, const std::function<void()>& body) {
    // Flushes before fork so output buffered in the parent is not written a second time by the
    // child.
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        // If a read blocks, SIGALRM's default action kills the child, so it does not exit normally
        // and the result is false.
        alarm(unsigned(seconds));
        body();
        std::fflush(nullptr);
        // _exit skips exit handlers and static destructors in the forked copy. Failed expectations
        // inside the child reach the parent only through this exit status.
        _exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    // Waits with no timeout of its own, because the child's alarm bounds how long it can run.
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

class HostileFiles : public InBuiltGameFolder {
protected:
    void SetUp() override {
        PlatSetScripted(true);
        // Every test saves from a default save point labelled "name" (four letters plus the
        // terminator).
        SavePoint = SavePointRecord{};
        std::memcpy(SavePointLabel, "name", 5);
    }
};

TEST_F(HostileFiles, ASaveNeverReplacesAFileThatCannotBeRead) {
    const std::vector<uint8_t> before = TwoSlotsAndAnEnding();
    WriteTestFile("Data.sav", before);
    // Mode 0 blocks reading only for a non-root user, so the body runs as an ordinary user. The
    // parent restores the mode afterwards to compare the bytes.
    ASSERT_EQ(chmod("Data.sav", 0), 0);
    AsOrdinaryUser(dir_, [] {
        std::memset(EVariables, 0, sizeof EVariables);
        ReadPersistentVariables();
        ReadSlotList();
        for (const SlotEntry& s : SlotScreen.slots) {
            EXPECT_EQ(s.used, 0);
            EXPECT_EQ(s.damaged, 1) << "an unreadable file is not a file with nothing saved";
        }
        const int boxes = PlatMessageBoxCount();
        EXPECT_FALSE(WriteSave("name", 1));
        ASSERT_EQ(PlatMessageBoxCount(), boxes + 1);
        EXPECT_NE(string(PlatMessageBoxAt(boxes)).find(u8"書き込めませんでした"), string::npos);
    });
    ASSERT_EQ(chmod("Data.sav", 0600), 0);
    EXPECT_EQ(ReadTestFile("Data.sav"), before);
}

TEST_F(HostileFiles, ASaveIntoAFileCutShortKeepsWhatCouldBeRead) {
    std::vector<uint8_t> cut = TwoSlotsAndAnEnding();
    // At 700 bytes the header, slot 0 (128-383) and slot 1 (384-639) are whole. Slot 1 held
    // nothing, so it is unused but not damaged, while slot 2 is damaged.
    cut.resize(700);  // slot 2 (640-895) is cut off
    WriteTestFile("Data.sav", cut);
    std::memset(EVariables, 0, sizeof EVariables);
    ReadPersistentVariables();
    EXPECT_EQ(EVariables[6], 1) << "the header was read whole";
    ReadSlotList();
    EXPECT_EQ(SlotScreen.slots[0].used, 1);
    EXPECT_STREQ(SlotScreen.slots[0].date, "2001/01/01 00:00");
    EXPECT_EQ(SlotScreen.slots[1].damaged, 0);
    EXPECT_EQ(SlotScreen.slots[2].used, 0);
    EXPECT_EQ(SlotScreen.slots[2].damaged, 1);
    ReleaseScene();

    // Saving into slot 1 rewrites the file at full size. It keeps the header and slot 0, puts
    // "name" in slot 1 and writes the unreadable slot 2 as empty.
    ASSERT_TRUE(WriteSave("name", 1));
    const std::vector<uint8_t> after = ReadTestFile("Data.sav");
    ASSERT_EQ(after.size(), size_t(kSaveFileSize));
    EXPECT_EQ(PlainRegion(after, 128).substr(0, 10), "1,0,first,");
    EXPECT_EQ(PlainRegion(after, 384).substr(0, 9), "1,0,name,");
    EXPECT_EQ(PlainRegion(after, 0).substr(0, 4), "1,1,") << "the ending stays recorded";
    EXPECT_EQ(PlainRegion(after, 640).substr(0, 2), "0,") << "what could not be read is written empty";

    // A region without its text's end is as unreadable as a missing one.
    std::vector<uint8_t> plain(kSaveFileSize, 'x');
    std::memcpy(plain.data(), "0,", 3);
    ScrambleSave(plain.data(), kSaveFileSize);
    WriteTestFile("Data.sav", plain);
    ReadSlotList();
    for (const SlotEntry& s : SlotScreen.slots) EXPECT_EQ(s.damaged, 1);
    ReleaseScene();
}

TEST_F(HostileFiles, LinksLeftWhereTheGameWritesRedirectNothing) {
    const string config = dir_ + "/config";
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    ASSERT_EQ(mkdir(config.c_str(), 0700), 0);
    ASSERT_EQ(mkdir((config + "/quellmark").c_str(), 0700), 0);
    WriteTestFile("victim", {'k', 'e', 'e', 'p'});
    const string victim = dir_ + "/victim";
    // The links sit at the temporary names the writers use. Writing must replace them, not follow
    // them: the victim keeps its bytes, and the final files are regular files with mode 0600.
    // lstat sees a link itself rather than its target.
    ASSERT_EQ(symlink(victim.c_str(), "Data.sav.tmp"), 0);
    ASSERT_EQ(symlink(victim.c_str(), (config + "/quellmark/settings.ini.tmp").c_str()), 0);

    ASSERT_TRUE(WriteSave("name", 0));
    ASSERT_TRUE(PlatSetSettingInt("auto", 1));
    EXPECT_EQ(ReadTestFile("victim"), (std::vector<uint8_t>{'k', 'e', 'e', 'p'}));
    struct stat st;
    for (const string& written : {string("Data.sav"), config + "/quellmark/settings.ini"}) {
        ASSERT_EQ(lstat(written.c_str(), &st), 0) << written;
        EXPECT_TRUE(S_ISREG(st.st_mode)) << written << " must be a file of its own";
        EXPECT_EQ(st.st_mode & 0777, 0600u) << written;
    }
    EXPECT_EQ(PlatSettingInt("auto", 0), 1);
    unsetenv("XDG_CONFIG_HOME");
}

TEST_F(HostileFiles, PipesInPlaceOfFilesAreNotWaitedOn) {
    const string config = dir_ + "/config";
    ASSERT_EQ(mkdir(config.c_str(), 0700), 0);
    ASSERT_EQ(mkdir((config + "/quellmark").c_str(), 0700), 0);
    // Opening a FIFO for reading blocks until a writer appears, so every read below runs in a
    // child limited to 5 seconds.
    ASSERT_EQ(mkfifo((config + "/quellmark/settings.ini").c_str(), 0600), 0);
    ASSERT_EQ(mkfifo("Data.sav", 0600), 0);
    // The scenario and the pictures are links into the built game: a folder of its own here.
    ASSERT_EQ(unlink("Scenario"), 0);
    ASSERT_EQ(mkdir("Scenario", 0755), 0);
    ASSERT_EQ(mkfifo("Scenario/prolog0.tis", 0600), 0);
    ASSERT_EQ(unlink("CG"), 0);
    ASSERT_EQ(mkdir("CG", 0755), 0);
    ASSERT_EQ(mkfifo("CG/cursor.tis", 0600), 0);
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    EXPECT_TRUE(EndsWithin(5, [] {
        // An unreadable settings file yields the default 7, and the write is refused instead of
        // replacing the pipe.
        EXPECT_EQ(PlatSettingInt("auto", 7), 7);
        EXPECT_FALSE(PlatSetSettingInt("auto", 1)) << "a pipe is not replaced";
        ReadPersistentVariables();
        ReadSlotList();
        EXPECT_EQ(SlotScreen.slots[0].damaged, 1);
        EXPECT_FALSE(WriteSave("name", 0));
        EXPECT_FALSE(ReadScenarioFile());
        uint8_t* data = nullptr;
        size_t length = 0;
        EXPECT_FALSE(LoadTisFile(".\\CG\\cursor.tis", &data, &length));
    }));
    unsetenv("XDG_CONFIG_HOME");
    struct stat st;
    // Checked in the parent after the child ends: the failed save left Data.sav as the same FIFO.
    ASSERT_EQ(stat("Data.sav", &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

TEST_F(HostileFiles, FilesFarTooBigAreRefusedAsMissing) {
    ASSERT_EQ(unlink("CG"), 0);
    ASSERT_EQ(mkdir("CG", 0755), 0);
    ASSERT_EQ(unlink("Sound"), 0);
    ASSERT_EQ(mkdir("Sound", 0755), 0);
    // Sparse: 40 GB that take no room on the disk.
    for (const char* path : {"CG/big.tis", "Sound/big.wav"}) {
        WriteTestFile(path, {'R', 'I', 'F', 'F'});
        // 40LL keeps the product in 64 bits, since 40 * 1024^3 does not fit in an int. truncate
        // extends the file sparsely.
        ASSERT_EQ(truncate(path, 40LL * 1024 * 1024 * 1024), 0) << path;
    }
    const int boxes = PlatMessageBoxCount();
    // Each refused load adds exactly one message box: the picture's names the path, and the
    // sound's is the second.
    EXPECT_EQ(LoadPictureTexture(".\\CG\\big.tis"), nullptr);
    ASSERT_EQ(PlatMessageBoxCount(), boxes + 1);
    EXPECT_EQ(string(PlatMessageBoxAt(boxes)), u8"読み込み失敗\t.\\CG\\big.tis");

    // The dummy SDL audio driver lets InitSound succeed without a sound device.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    ASSERT_TRUE(InitSound());
    EXPECT_FALSE(LoadSound(30, ".\\Sound\\big.wav"));
    ASSERT_EQ(PlatMessageBoxCount(), boxes + 2);
    EXPECT_NE(string(PlatMessageBoxAt(boxes + 1)).find(u8"MIDIファイルのロードに失敗"), string::npos);
    ReleaseSounds();
    CloseSound();
    unsetenv("SDL_AUDIODRIVER");
}

TEST_F(HostileFiles, ASettingsFileAtItsLimitIsNotWrittenPastIt) {
    // Just under the size the readers take: one more line would make every setting unreadable.
    const string config = dir_ + "/config";
    ASSERT_EQ(mkdir(config.c_str(), 0700), 0);
    ASSERT_EQ(mkdir((config + "/quellmark").c_str(), 0700), 0);
    const std::vector<uint8_t> full = ReadTestFile(string(QM_SOURCE_DIR) + "/tests/data/settings-grows-past-size-limit.ini");
    const string path = config + "/quellmark/settings.ini";
    WriteTestFile(path, full);
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    // The file is read as it stands. Adding "auto" would push it past the readers' limit, so the
    // write fails and the bytes stay the same.
    EXPECT_EQ(PlatSettingInt("fullscreen", 0), 1);
    EXPECT_FALSE(PlatSetSettingInt("auto", 1));
    EXPECT_EQ(ReadTestFile(path), full);
    EXPECT_EQ(PlatSettingInt("fullscreen", 0), 1) << "the settings there are still read";
    unsetenv("XDG_CONFIG_HOME");
}

TEST_F(HostileFiles, ASoundWhoseChunksClaimMoreThanTheFileHoldsIsRefused) {
    ASSERT_EQ(unlink("Sound"), 0);
    ASSERT_EQ(mkdir("Sound", 0755), 0);
    // 145 bytes whose data chunk claims 1.1 GB.
    WriteTestFile("Sound/lying.wav", ReadTestFile(string(QM_SOURCE_DIR) + "/tests/data/sound-data-chunk-past-the-end.wav"));
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    ASSERT_TRUE(InitSound());
    const int boxes = PlatMessageBoxCount();
    // The lying chunk size makes the load fail with exactly one message box.
    EXPECT_FALSE(LoadSound(30, ".\\Sound\\lying.wav"));
    EXPECT_EQ(PlatMessageBoxCount(), boxes + 1);
    ReleaseSounds();
    CloseSound();
    unsetenv("SDL_AUDIODRIVER");
}

TEST_F(HostileFiles, TheLargestLoadCountDoesNotOverflow) {
    // The load count field holds 2147483647, which is INT32_MAX. After LoadSlot(0), g_loadCount
    // equals it rather than wrapping negative.
    const string slot = "1,0,name,2,0,-1,2001/01/01 00:00,2147483647,0,0,0,0,0,0,0,";
    std::vector<uint8_t> plain(kSaveFileSize, 0);
    std::memcpy(plain.data(), "0,", 3);
    std::memcpy(plain.data() + 128, slot.c_str(), slot.size() + 1);
    ScrambleSave(plain.data(), kSaveFileSize);
    WriteTestFile("Data.sav", plain);
    LoadSlot(0);
    EXPECT_EQ(g_loadCount, INT32_MAX);
    ReleaseScene();
}

}  // namespace
