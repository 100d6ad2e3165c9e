// Read.dat: the pages read, kept for the scenario they were read in, written in batches and
// crash-safe, and any file the game did not write for this scenario ignored and made afresh.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/game_state.h"
#include "script/read_record.h"
#include "tests/test_support.h"

namespace {

const uint8_t kTextA[] = "one scenario";
const uint8_t kTextB[] = "another scenario";

class ReadRecordFile : public InTempGameFolder {
protected:
    void SetUp() override { CloseReadRecord(); }
    void TearDown() override { CloseReadRecord(); }
    static void Open(const uint8_t* text) { OpenReadRecord(text, std::strlen(reinterpret_cast<const char*>(text))); }
    static bool Exists() {
        struct stat st;
        return stat(kReadRecordName, &st) == 0;
    }
    // The file for text A holding these pages of the scenario, in this order.
    static std::vector<uint8_t> Encoded(const std::vector<uint32_t>& pages) {
        Open(kTextA);
        g_readRecord.count = int32_t(pages.size());
        for (size_t i = 0; i < pages.size(); ++i) g_readRecord.pages[i] = pages[i];
        std::vector<uint8_t> bytes(kReadRecordFileMax);
        bytes.resize(EncodeReadRecord(bytes.data(), bytes.size()));
        CloseReadRecord();
        return bytes;
    }
};

TEST_F(ReadRecordFile, KeepsItsPagesAndRefusesEveryOtherShape) {
    const std::vector<uint8_t> whole = Encoded({10, 20, 30});
    ASSERT_EQ(whole.size(), 28u + 3 * 8);
    const uint64_t hashA = TextHash(kTextA, sizeof kTextA - 1);
    ASSERT_TRUE(DecodeReadRecord(whole.data(), whole.size(), hashA));
    EXPECT_EQ(g_readRecord.count, 3);
    EXPECT_TRUE(PageWasRead(PageName{0, 20}));
    EXPECT_FALSE(PageWasRead(PageName{0, 21}));
    EXPECT_FALSE(PageWasRead(PageName{kFragmentOrigin | 5, 20})) << "a scene's page of the same offset";

    // Each of these is not a file this game wrote for this scenario.
    const auto changed = [&](size_t at, uint8_t value) {
        std::vector<uint8_t> b = whole;
        b[at] = value;
        return b;
    };
    const auto cut = [&](size_t length) { return std::vector<uint8_t>(whole.begin(), whole.begin() + long(length)); };
    std::vector<uint8_t> longer = whole;
    longer.push_back(0);
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
        uint64_t hash;
    } bad[] = {
        {"another magic", changed(0, 'X'), hashA},
        {"another version", changed(4, 2), hashA},
        {"another scenario", whole, TextHash(kTextB, sizeof kTextB - 1)},
        {"a page count past the bound", changed(19, 0x7F), hashA},
        {"cut short", cut(whole.size() - 1), hashA},
        {"cut to its header", cut(20), hashA},
        {"a byte too many", longer, hashA},
        {"a page changed", changed(30, 0x55), hashA},
        {"pages out of order", Encoded({20, 10, 30}), hashA},
        {"empty", {}, hashA},
    };
    for (const auto& c : bad) {
        g_readRecord.count = 0;
        EXPECT_FALSE(DecodeReadRecord(c.bytes.data(), c.bytes.size(), c.hash)) << c.what;
        EXPECT_EQ(g_readRecord.count, 0) << c.what;
    }
}

TEST_F(ReadRecordFile, BelongsToItsScenarioAndOutlivesTheRun) {
    Open(kTextA);
    EXPECT_EQ(g_readRecord.count, 0);
    MarkPageRead(PageName{0, 7});
    EXPECT_FALSE(Exists()) << "one page alone waits for others";
    WriteReadRecord();
    ASSERT_TRUE(Exists());
    // The next run reads it back for the same text.
    CloseReadRecord();
    Open(kTextA);
    EXPECT_TRUE(PageWasRead(PageName{0, 7}));
    // Another text: the record is not its own, so it starts empty and is made afresh.
    Open(kTextB);
    EXPECT_FALSE(PageWasRead(PageName{0, 7}));
    MarkPageRead(PageName{0, 9});
    WriteReadRecord();
    CloseReadRecord();
    Open(kTextA);
    EXPECT_EQ(g_readRecord.count, 0);
    // Damaged: ignored, never fatal, and made whole by the next write.
    WriteTestFile(kReadRecordName, std::vector<uint8_t>(100, 0xEE));
    CloseReadRecord();
    Open(kTextA);
    EXPECT_EQ(g_readRecord.count, 0);
    MarkPageRead(PageName{0, 3});
    WriteReadRecord();
    CloseReadRecord();
    Open(kTextA);
    EXPECT_TRUE(PageWasRead(PageName{0, 3}));
    // Erased: nothing read, on disk too.
    EXPECT_TRUE(EraseReadRecord());
    EXPECT_FALSE(PageWasRead(PageName{0, 3}));
    CloseReadRecord();
    Open(kTextA);
    EXPECT_EQ(g_readRecord.count, 0);
}

TEST_F(ReadRecordFile, PagesReachTheFileSeveralAtOnceOrAfterAWhile) {
    g_frameStartTime = 4294967000u;  // across the clock's wrap
    Open(kTextA);
    for (uint32_t p = 0; p < 15; ++p) MarkPageRead(PageName{0, p});
    EXPECT_FALSE(Exists());
    MarkPageRead(PageName{0, 15});
    ASSERT_TRUE(Exists()) << "sixteen pages make a batch";
    EXPECT_EQ(ReadTestFile(kReadRecordName).size(), 28u + 16 * 8);
    MarkPageRead(PageName{0, 100});
    g_frameStartTime += 29999;
    MarkPageRead(PageName{0, 101});
    EXPECT_EQ(ReadTestFile(kReadRecordName).size(), 28u + 16 * 8);
    g_frameStartTime += 1;
    MarkPageRead(PageName{0, 102});
    EXPECT_EQ(ReadTestFile(kReadRecordName).size(), 28u + 19 * 8) << "the oldest waited thirty seconds";
    // A page read again is not news.
    MarkPageRead(PageName{0, 7});
    EXPECT_EQ(g_readRecord.unwritten, 0);
}

TEST_F(ReadRecordFile, AFileThatCannotBeReadIsNeverReplaced) {
    // A folder in its place: no file can be read from it, and none is written over it.
    ASSERT_EQ(mkdir(kReadRecordName, 0700), 0);
    Open(kTextA);
    EXPECT_EQ(g_readRecord.keepFile, 0);
    for (uint32_t p = 0; p < 20; ++p) MarkPageRead(PageName{0, p});
    WriteReadRecord();
    struct stat st;
    ASSERT_EQ(stat(kReadRecordName, &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_TRUE(PageWasRead(PageName{0, 19})) << "what was read still counts in this run";
}

}  // namespace
