// Data.sav: the slot line and header formats, the two ways of splitting them, the reset file,
// loading along a chain of saves, and that a failed write never harms the file on disk.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "audio/sound.h"
#include "gfx/images.h"
#include "platform/harness.h"
#include "platform/platform.h"
#include "screens/save_file.h"
#include "screens/slot_screens.h"
#include "screens/story_start.h"
#include "script/choices.h"
#include "script/layers.h"
#include "script/save_point.h"
#include "script/tags.h"
#include "tests/script_fixture.h"

namespace {

using std::string;

// A game folder of its own (the built game linked in) holding the save file.
class SaveFile : public InBuiltGameFolder {
protected:
    void SetUp() override {
        PlatSetScripted(true);
        for (ImageEntry& e : CharacterTable) e = ImageEntry{};
        for (ImageEntry& e : BackgroundTable) e = ImageEntry{};
        ClearStoryState();
        SavePoint = SavePointRecord{};
        g_loadCount = 0;
        g_bgmNo = -1;
        StartText(Sjis(u8"*スタート|はじめ\r\nあ[l]\r\n*name|つぎ\r\nい[l]\r\n"));
    }
    void TearDown() override { ReleaseScene(); }
    std::vector<uint8_t> Plain() {
        std::vector<uint8_t> bytes = ReadTestFile("Data.sav");
        UnscrambleSave(bytes.data(), int(bytes.size()));
        return bytes;
    }
    static string Region(const std::vector<uint8_t>& plain, int offset) {
        return string(reinterpret_cast<const char*>(plain.data() + offset));
    }
    // A save file holding these texts in the header and the three slots.
    static void WriteTexts(const string& header, const string (&slots)[3]) {
        std::vector<uint8_t> plain(kSaveFileSize, 0);
        std::memcpy(plain.data(), header.c_str(), header.size() + 1);
        for (int k = 0; k < 3; ++k) std::memcpy(plain.data() + 128 + 256 * k, slots[k].c_str(), slots[k].size() + 1);
        ScrambleSave(plain.data(), kSaveFileSize);
        WriteTestFile("Data.sav", plain);
    }
};

void SetExamplePoint() {
    SavePoint = SavePointRecord{};
    SavePoint.pictureNumber = 3;
    SavePoint.layerCount = 1;
    SavePoint.layerImages[0] = 2;
    SavePoint.layerX[0] = 100;
    SavePoint.layerY[0] = 40;
    SavePoint.musicNumber = 0;
    SavePoint.e3to8[2] = 1;  // e.5
    g_loadCount = 4;
}

TEST_F(SaveFile, SlotLineMatchesTheFormatByteForByte) {
    char line[kSaveSlotSize];
    SetExamplePoint();
    ASSERT_TRUE(BuildSlotText("name", "2010/05/01 09:05", line));
    EXPECT_STREQ(line, "1,0,name,3,1,2,100,40,0,2010/05/01 09:05,4,0,0,1,0,0,0,0,");
    // No character: the music follows N directly.
    SavePoint.layerCount = 0;
    SavePoint.musicNumber = -1;
    ASSERT_TRUE(BuildSlotText("name", "2010/05/01 09:05", line));
    EXPECT_STREQ(line, "1,0,name,3,0,-1,2010/05/01 09:05,4,0,0,1,0,0,0,0,");
    // A line that cannot fit its 256 bytes is refused rather than cut.
    EXPECT_FALSE(BuildSlotText(string(250, 'x').c_str(), "2010/05/01 09:05", line));

    std::tm t{};
    t.tm_year = 110, t.tm_mon = 4, t.tm_mday = 1, t.tm_hour = 9, t.tm_min = 5;
    char date[kSaveDateSize];
    FormatSaveDate(t, date);
    EXPECT_STREQ(date, "2010/05/01 09:05");
}

TEST_F(SaveFile, TheTwoSplittersKeepOrBreakSpacesAndLetters) {
    const struct {
        const char* text;
        bool comma;
        std::vector<string> fields;
    } cases[] = {
        {"1,0,my label,3,", true, {"1", "0", "my label", "3"}},
        {"1,0,my label,3,", false, {"1", "0", "my", "label", "3"}},
        {"2010/05/01 09:05,,4,", true, {"2010/05/01 09:05", "4"}},
        {"aEbOc=d|e]f\ng", false, {"a", "b", "c", "d", "e", "f", "g"}},
        {",,,", true, {}},
    };
    for (const auto& c : cases) {
        SaveFields f;
        OpenSaveFields(&f, reinterpret_cast<const uint8_t*>(c.text), int(std::strlen(c.text)) + 1);
        std::vector<string> got;
        while (const char* s = NextSaveField(&f, c.comma ? "," : TagDelimiters)) got.push_back(s);
        EXPECT_EQ(got, c.fields) << c.text;
    }
}

TEST_F(SaveFile, TheHeaderCarriesThePersistentVariablesAndTheKeyFlag) {
    for (int e = 0; e < kEVariableCount; ++e) EVariables[e] = e;
    EVariables[6] = 0, EVariables[7] = 2, EVariables[8] = 0, EVariables[20] = 0;
    char header[kSaveHeaderSize];
    ASSERT_TRUE(BuildHeaderText(header));
    EXPECT_STREQ(header, "1,0,2,0,21,22,23,24,25,26,27,30,31,32,33,34,35,36,37,38,39,40,41,42,43,44,");
    ASSERT_TRUE(WriteSave("name", 0));
    std::memset(EVariables, 0, sizeof EVariables);
    ReadPersistentVariables();
    EXPECT_EQ(EVariables[20], 1);
    EXPECT_EQ(EVariables[7], 2);
    EXPECT_EQ(EVariables[44], 44);
    EXPECT_EQ(EVariables[28], 0);  // not persistent
    EXPECT_EQ(EVariables[3], 0);
}

TEST_F(SaveFile, StoredBytesAreShiftedByTheKeyAndTheirPosition) {
    ASSERT_TRUE(WriteSave("name", 1));
    const std::vector<uint8_t> stored = ReadTestFile("Data.sav");
    ASSERT_EQ(stored.size(), size_t(kSaveFileSize));
    const std::vector<uint8_t> plain = Plain();
    for (int i : {0, 1, 255, 256, 700, 895}) EXPECT_EQ(stored[i], uint8_t(plain[i] + kSaveKey + i)) << i;
}

TEST_F(SaveFile, MissingShortAndErasedFilesReadAsNothingSaved) {
    const string resetText(104, '\0');
    for (const char* kind : {"missing", "short", "erased"}) {
        unlink("Data.sav");
        if (string(kind) == "short") WriteTestFile("Data.sav", std::vector<uint8_t>(100, 0x55));
        if (string(kind) == "erased") {
            EVariables[6] = 1;
            ASSERT_TRUE(WriteSave("name", 2));
            ASSERT_TRUE(WriteSave(Sjis(u8"消去").c_str(), -1));
        }
        for (int32_t& e : EVariables) e = 9;
        ReadPersistentVariables();
        for (int e : {20, 6, 7, 8, 21, 27, 30, 44}) EXPECT_EQ(EVariables[e], 0) << kind << " e." << e;
        ReadSlotList();
        for (const SlotEntry& s : SlotScreen.slots) EXPECT_EQ(s.used, 0) << kind;
    }
    // Reading never writes: a short file stays until the player saves or erases.
    unlink("Data.sav");
    ReadSlotList();
    EXPECT_NE(access("Data.sav", F_OK), 0);
    WriteTestFile("Data.sav", std::vector<uint8_t>(100, 0x55));
    ReadPersistentVariables();
    EXPECT_EQ(ReadTestFile("Data.sav").size(), 100u);
    // The erased file holds the reset text in every region.
    ASSERT_TRUE(WriteSave(Sjis(u8"消去").c_str(), -1));
    const std::vector<uint8_t> plain = Plain();
    const string zeros52 = [] {
        string s;
        for (int i = 0; i < 52; ++i) s += "0,";
        return s;
    }();
    for (int offset : {0, 128, 384, 640}) EXPECT_EQ(Region(plain, offset), zeros52) << offset;
}

TEST_F(SaveFile, OnlyTheTitlesEraseErases) {
    SetExamplePoint();
    ASSERT_TRUE(WriteSave("name", 0));
    // A save point that happens to be called like the erase word saves as any label.
    ASSERT_TRUE(WriteSave(Sjis(u8"消去").c_str(), 1));
    ASSERT_TRUE(WriteSave((Sjis(u8"消去") + "x").c_str(), -1));
    const std::vector<uint8_t> plain = Plain();
    EXPECT_EQ(Region(plain, 128).substr(0, 9), "1,0,name,");
    EXPECT_EQ(Region(plain, 384).substr(0, 4 + Sjis(u8"消去").size()), "1,0," + Sjis(u8"消去"));
}

TEST_F(SaveFile, SavingOneSlotLeavesTheOthersByteForByte) {
    string slots[3] = {"1,0,a,2,0,-1,2001/01/01 00:00,0,0,0,0,0,0,0,0,", "0,", "1,0,c,4,0,-1,2002/02/02 02:02,7,0,0,0,0,0,0,0,"};
    WriteTexts("0,", slots);
    std::vector<uint8_t> before = Plain();
    SetExamplePoint();
    ASSERT_TRUE(WriteSave("name", 1));
    std::vector<uint8_t> after = Plain();
    EXPECT_TRUE(std::equal(before.begin() + 128, before.begin() + 384, after.begin() + 128));
    EXPECT_TRUE(std::equal(before.begin() + 640, before.end(), after.begin() + 640));
    EXPECT_EQ(Region(after, 384).substr(0, 20), "1,0,name,3,1,2,100,4");
}

TEST_F(SaveFile, AFailedWriteLeavesTheOldFileAndSaysSo) {
    SetExamplePoint();
    ASSERT_TRUE(WriteSave("name", 0));
    const std::vector<uint8_t> before = ReadTestFile("Data.sav");
    // A disk that takes no more than 100 bytes of a file (root included): the new file cannot
    // be written whole.
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    signal(SIGXFSZ, SIG_IGN);
    rlimit tight = old;
    tight.rlim_cur = 100;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tight), 0);
    const int boxes = PlatMessageBoxCount();
    EXPECT_FALSE(WriteSave("other", 1));
    EXPECT_FALSE(WriteSave(Sjis(u8"消去").c_str(), -1));
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &old), 0);
    signal(SIGXFSZ, SIG_DFL);
    EXPECT_EQ(ReadTestFile("Data.sav"), before);
    EXPECT_EQ(PlatMessageBoxCount(), boxes + 2);
    for (const auto& entry : std::filesystem::directory_iterator("."))
        EXPECT_EQ(entry.path().filename().string().find("Data.sav."), string::npos) << "no temporary file is left";
    // A file written under another letter case is the same file, replaced in place.
    ASSERT_EQ(rename("Data.sav", "DATA.sav"), 0);
    ASSERT_TRUE(WriteSave("other", 1));
    EXPECT_NE(access("DATA.sav", F_OK), -1);
    EXPECT_EQ(access("Data.sav", F_OK), -1);
}

TEST_F(SaveFile, LoadsAlongAChainCountAndRestoreTheScene) {
    EVariables[5] = 3;
    SVariables[1] = 2;
    SetQuad(&CharacterLayers[3].quad, 255, 120, 30, 520, 630, 0, 0, 64, 64);
    CharacterLayers[3].visible = 1;
    CharacterLayers[3].imageNumber = 1;
    ForePage().imageNumber = 6;
    g_bgmNo = 2;
    std::memcpy(SavePointLabel, "name", 5);
    RecordSavePoint();
    g_loadCount = 0;
    ASSERT_TRUE(WriteSave(SavePointLabel, 0));
    ClearStoryState();
    std::memset(EVariables, 0, sizeof EVariables);
    ASSERT_TRUE(LoadSlot(0));
    EXPECT_EQ(g_loadCount, 1);
    EXPECT_EQ(ForePage().imageNumber, 6);
    EXPECT_EQ(BackPage().imageNumber, 45);
    EXPECT_EQ(g_bgmNo, 2);
    EXPECT_EQ(EVariables[5], 3);
    EXPECT_EQ(SVariables[1], 2);
    ASSERT_EQ(CharacterLayers[0].visible, 1);
    EXPECT_EQ(CharacterLayers[0].imageNumber, 1);
    EXPECT_FLOAT_EQ(CharacterLayers[0].quad.v[0].x, 120 - 0.5f);  // whole pixels come back exactly
    EXPECT_FLOAT_EQ(CharacterLayers[0].quad.v[0].y, 30 - 0.5f);
    EXPECT_EQ(Page().substr(0, Sjis(u8"い").size()), Sjis(u8"い"));  // the line after the label
    ASSERT_TRUE(WriteSave(SavePointLabel, 1));
    ASSERT_TRUE(LoadSlot(1));
    EXPECT_EQ(g_loadCount, 2);
    EXPECT_EQ(std::strlen(g_lastSaveDate), 16u);  // YYYY/MM/DD hh:mm
}

TEST_F(SaveFile, TheOpeningLabelLoadsWithItsOwnPictureAndNoMusic) {
    string slots[3] = {Sjis(u8"1,0,スタート,7,0,3,2010/05/01 09:05,0,0,0,0,0,0,0,0,"), "0,", "0,"};
    WriteTexts("0,", slots);
    ASSERT_TRUE(LoadSlot(0));
    EXPECT_EQ(ForePage().imageNumber, 1);
    EXPECT_EQ(SavePoint.pictureNumber, 1);
    EXPECT_EQ(g_bgmNo, -1);
    EXPECT_STREQ(g_lastSaveDate, "2010/05/01 09:05");
    EXPECT_EQ(Page().substr(0, Sjis(u8"あ").size()), Sjis(u8"あ"));  // the title is not shown again
}

TEST_F(SaveFile, BadSlotLinesAreReadWithinBounds) {
    // Twelve triples, pictures outside the table, a background number far off.
    string line = "1,0,name,999,12";
    for (int i = 0; i < 12; ++i) line += i % 2 ? ",1,10,20" : ",99,0,0";
    line += ",2,2011/11/11 11:11,5,1,2,3,4,5,6,7,";
    string slots[3] = {line, "0,", "0,"};
    WriteTexts("0,", slots);
    ASSERT_TRUE(LoadSlot(0));
    EXPECT_EQ(ForePage().imageNumber, 0);
    EXPECT_LE(SavePoint.layerCount, 10);
    for (int i = 0; i < SavePoint.layerCount; ++i) EXPECT_EQ(CharacterLayers[i].imageNumber, 1);
    EXPECT_EQ(g_bgmNo, 2);
    EXPECT_STREQ(g_lastSaveDate, "2011/11/11 11:11");
    EXPECT_EQ(g_loadCount, 6);
    EXPECT_EQ(SVariables[1], 7);
}

TEST_F(SaveFile, AHugeLayerCountEndsWithTheLinesFields) {
    // The count is the file's word; a broken one must neither spin nor overflow.
    string slots[3] = {"1,0,name,2,2147483647,1,10,20,", "1,0,name,2,-2147483647,2,", "0,"};
    WriteTexts("0,", slots);
    const auto start = std::chrono::steady_clock::now();
    ReadSlotList();
    ASSERT_TRUE(LoadSlot(0));
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 0.5);
    EXPECT_EQ(SavePoint.layerCount, 1);
    EXPECT_EQ(CharacterLayers[0].imageNumber, 1);
    EXPECT_EQ(SlotScreen.slots[1].used, 1);
    EXPECT_STREQ(SlotScreen.slots[1].date, "");  // a negative count skips nothing: "2," is the music
}

TEST_F(SaveFile, EraseWorksWhateverTheOldVariablesHold) {
    // Persistent variables too long for the header: saving is refused, erasing is not.
    for (int e = 21; e <= 44; ++e) EVariables[e] = INT32_MIN;
    EXPECT_FALSE(WriteSave("name", 0));
    ASSERT_TRUE(WriteSave(Sjis(u8"消去").c_str(), -1));
    std::vector<uint8_t> reset(kSaveFileSize);
    MakeResetSave(reset.data());
    EXPECT_EQ(Plain(), reset);
}

TEST_F(SaveFile, ASavedLabelMissingFromTheScenarioStopsTheScript) {
    string slots[3] = {"1,0,gone,2,0,-1,2010/05/01 09:05,0,0,0,0,0,0,0,0,", "0,", "0,"};
    WriteTexts("0,", slots);
    const int boxes = PlatMessageBoxCount();
    LoadSlot(0);
    ASSERT_EQ(PlatMessageBoxCount(), boxes + 1);
    EXPECT_NE(string(PlatMessageBoxAt(boxes)).find("*gone"), string::npos);
    EXPECT_EQ(ScriptWaiting, 1);
    EXPECT_EQ(ForePage().imageNumber, 2);  // the scene is still restored
}

}  // namespace

namespace {

TEST_F(SaveFile, ALoadKeepsTheEndingsTheHeaderRecords) {
    // A save made before the first ending...
    std::memcpy(SavePointLabel, "ch5", 4);
    RecordSavePoint();
    ASSERT_TRUE(WriteSave(SavePointLabel, 0));
    // ...then the ending is reached and saved in another slot.
    EVariables[6] = 1;
    ASSERT_TRUE(WriteSave(SavePointLabel, 1));
    std::memset(EVariables, 0, sizeof EVariables);
    ASSERT_TRUE(LoadSlot(0));
    EXPECT_EQ(EVariables[6], 1);
    ASSERT_TRUE(WriteSave(SavePointLabel, 2));  // the next save keeps it in the header
    std::memset(EVariables, 0, sizeof EVariables);
    ReadPersistentVariables();
    EXPECT_EQ(EVariables[6], 1);
}

}  // namespace

namespace {

// An ending's [eval] writes its mark into the header at once; the slots stay byte for byte.
TEST_F(SaveFile, AnEndingReachedIsKeptWithoutASlot) {
    g_endingReached = [] { WritePersistentVariables(); };
    string slots[3] = {"1,0,a,2,0,-1,2001/01/01 00:00,0,0,0,0,0,0,0,0,", "0,", "1,0,c,4,0,-1,2002/02/02 02:02,7,0,0,0,0,0,0,0,"};
    WriteTexts("0,", slots);
    const std::vector<uint8_t> before = Plain();
    // Other variables, and an ending set back to 0, write nothing.
    StartText(Sjis(u8"[eval exp=\"e.3 = 1\"][eval exp=\"e.8 = 0\"][eval exp=\"e.21 = 4\"]あ[l]"));
    Steps(4);
    EXPECT_EQ(Plain(), before);
    StartText(Sjis(u8"[eval exp=\"e.21 = 4\"][eval exp=\"e.7 = 1\"]あ[l]"));
    Steps(3);
    const std::vector<uint8_t> after = Plain();
    EXPECT_TRUE(std::equal(before.begin() + 128, before.end(), after.begin() + 128));
    EXPECT_EQ(Region(after, 0).substr(0, 11), "1,0,1,0,4,0");
    std::memset(EVariables, 0, sizeof EVariables);
    ReadPersistentVariables();
    EXPECT_EQ(EVariables[7], 1);
    EXPECT_EQ(EVariables[20], 1);

    // A save file that cannot be read is never replaced: one message, the folder left alone.
    ASSERT_EQ(unlink("Data.sav"), 0);
    ASSERT_EQ(mkdir("Data.sav", 0700), 0);
    const int boxes = PlatMessageBoxCount();
    StartText(Sjis(u8"[eval exp=\"e.6 = 1\"]あ[l]"));
    Steps(2);
    EXPECT_EQ(PlatMessageBoxCount(), boxes + 1);
    struct stat st{};
    EXPECT_EQ(stat("Data.sav", &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    g_endingReached = nullptr;
}

}  // namespace
