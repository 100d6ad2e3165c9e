// The scenario engine: reading the file, filling pages, the line rule and stepping.
#include <unistd.h>

#include <sys/stat.h>

#include "platform/harness.h"
#include "platform/platform.h"
#include "script/save_point.h"
#include "tests/script_fixture.h"

namespace {

using std::string;

// 29 distinct two-byte characters: one full window line.
string Line29() {
    // In Shift-JIS this is 58 bytes, so substr(2) below drops exactly one character.
    return Sjis(u8"あいうえおかきくけこさしすせそたちつてとなにぬねのはひふへ");
}

TEST_F(ScriptTest, TheAdvanceExampleSteps) {
    StartText(Sjis(u8"あい[l]\r\n[ct]\r\nうえ"));
    // Each pair is PageIndex and RemovedCount after one step. The two characters move the index by
    // two bytes each, the [l] step leaves the index alone and adds the tag's three bytes to the
    // removed count, and the next two steps move the index one byte each.
    struct { int32_t index, removed; } expected[] = {{2, 0}, {4, 0}, {4, 3}, {5, 3}, {6, 3}};
    for (const auto& e : expected) {
        Steps(1);
        EXPECT_EQ(PageIndex, e.index);
        EXPECT_EQ(RemovedCount, e.removed);
    }
    EXPECT_EQ(Shown(), Sjis(u8"あい\n"));
    Steps(1);  // [ct]: the window is empty at once
    EXPECT_EQ(Shown(), "");
    // "あい[l]\r\n[ct]\r\n" is 2+2+3+2+4+2 = 15 bytes, so after [ct] the position rests on う.
    EXPECT_EQ(ScenarioPos, ScenarioText + 15);
    Steps(1);
    EXPECT_EQ(Shown(), Sjis(u8"う"));
}

// Whatever a page holds, the next page starts exactly at the text after its [ct].
TEST_F(ScriptTest, NextPageStartsRightAfterCt) {
    const string tail = Sjis(u8"つぎ");
    const struct {
        const char* name;
        string page;
    } rows[] = {
        {"one click wait", Sjis(u8"あ[l]\r\n")},
        {"four click waits", Sjis(u8"あ[l]\r\nい[l]\r\nう[l]\r\nえ[l]\r\n")},
        {"inserted line breaks", Line29() + Line29() + Line29() + Line29() + Line29() + "\r\n"},
        {"comments and labels", Sjis(u8"あ\r\n;note\r\n*here|title\r\n;more\r\nい\r\n")},
        {"joined lines", Sjis(u8"あ\\\r\nい\\\r\nう\r\n")},
        {"cut tags", Sjis(u8"あ[stopbgm][endif]\r\n")},
    };
    for (const auto& row : rows) {
        StartText(row.page + "[ct]\r\n" + tail + "[ct]\r\n");
        // This steps until the first [ct] moves ScenarioPos off the start. The 400 cap ends the
        // loop if it never moves.
        for (int i = 0; i < 400 && ScenarioPos == ScenarioText; ++i) Steps(1);
        // One more step shows the first character of the second page.
        Steps(1);
        EXPECT_EQ(Shown(), Sjis(u8"つ")) << row.name;
    }
    StartText(Sjis(u8"あ[ct]い"));  // [ct] directly followed by text loses none of it
    Steps(3);
    EXPECT_EQ(Shown(), Sjis(u8"い"));
}

TEST_F(ScriptTest, LineRule) {
    const string a = Sjis(u8"あ");
    const string z(1, '\0');
    const struct {
        const char* name;
        string text, page;
    } rows[] = {
        {"29 then line end: a break of its own", Line29() + "\r\n" + a, Line29() + "\n" + z + "\n" + a},
        {"29 then tag and line end: no extra break", Line29() + "[l]\r\n" + a, Line29() + "[l]" + z + "\n" + a},
        {"30 wrap after the 29th", Line29() + a, Line29() + "\n" + a},
        {"28 then line end", Line29().substr(2) + "\r\n", Line29().substr(2) + z + "\n"},
        {"single bytes are never shown", Sjis(u8"あb1い"), a + z + z + Sjis(u8"い")},
        {"backslash joins lines", Sjis(u8"あ\\\r\nい"), Sjis(u8"あい")},
        {"page ends after [ct]", Sjis(u8"あ[ct]\r\nい"), a + "[ct]"},
    };
    for (const auto& row : rows) {
        StartText(row.text);
        EXPECT_EQ(Page(), row.page) << row.name;
    }
}

TEST_F(ScriptTest, LeadingLinesBeforeTheFirstTextAreSkipped) {
    StartText("\r\n\r\n;comment\r\n*label|title\r\n" + Sjis(u8"あい"));
    Steps(1);
    EXPECT_EQ(Shown(), Sjis(u8"あ"));
    // A two-byte character stops the skip: the rest of that line is shown.
    StartText(Sjis(u8"*見出し\r\nあ"));
    Steps(1);
    EXPECT_EQ(Shown(), Sjis(u8"見"));
}

TEST_F(ScriptTest, CommentAndLabelLinesInAPageAreCut) {
    StartText(Sjis(u8"あ\r\n;コメント\r\n*name|題名\r\nい"));
    // Six steps show あ, the line break and い, with both cut lines already gone from the page.
    Steps(6);
    EXPECT_EQ(Shown(), Sjis(u8"あ\nい"));
    // The label line leaves only the part before '|' as the save point label.
    EXPECT_STREQ(SavePointLabel, "name");
}

TEST_F(ScriptTest, LongLabelStopsAtTheNameBuffer) {
    StartText(Sjis(u8"あ\r\n*") + string(600, 'x') + "|t\r\n" + Sjis(u8"い"));
    Steps(5);
    // The name is cut to the buffer with room for its terminator, and the rest of the label line
    // is still cut from the page.
    EXPECT_EQ(std::strlen(SavePointLabel), size_t(kLabelNameSize - 1));
    EXPECT_EQ(Shown(), Sjis(u8"あ\nい"));
}

TEST_F(ScriptTest, PageWithoutCtStopsAtItsEnd) {
    StartText(Sjis(u8"あい"));
    Steps(50);
    // The index stops at 4, the byte length of the two characters, however many steps are taken.
    EXPECT_EQ(PageIndex, 4);
    EXPECT_EQ(Shown(), Sjis(u8"あい"));
    // The text's end also ends the page, so nothing past the terminator is read.
    StartText(Sjis(u8"あい"));
    // Byte 4 is the terminator, so a character written from byte 5 must not join the page.
    std::memcpy(ScenarioText + 5, "\x82\xa0", 2);
    FillPage();
    EXPECT_EQ(g_pageLength, 4);
}

TEST_F(ScriptTest, FirstCharacterShowsOnTheFirstStep) {
    StartText(Sjis(u8"あい"));
    Steps(1);
    EXPECT_EQ(Shown(), Sjis(u8"あ"));
    EXPECT_EQ(TextColumn, 1);
}

TEST_F(ScriptTest, WaitingHoldsTheStepper) {
    // [s] sets the wait, and while it is set no frame shows text.
    StartText(Sjis(u8"[s]あ"));
    ScriptFrame();
    EXPECT_EQ(ScriptWaiting, 1);
    ScriptFrame();
    ScriptFrame();
    EXPECT_EQ(Shown(), "");
}

TEST_F(ScriptTest, AdvRestartsFromTheTop) {
    StartText(Sjis(u8"あ[adv]"));
    Steps(2);
    EXPECT_EQ(ScenarioPos, ScenarioText);
    EXPECT_EQ(PageIndex, 0);
    Steps(1);
    EXPECT_EQ(Shown(), Sjis(u8"あ"));
}

// Two steps into the story the mode is switched away and an s-variable is set, to show that the
// fragment puts both back.
TEST_F(ScriptTest, FragmentResumesTheStory) {
    StartText(Sjis(u8"あい[l]\r\n[ct]\r\nう"));
    Steps(2);
    g_frameNo = ModeMiniGame2;
    SVariables[0] = 2;
    RunScriptFragment(Sjis(u8"かけら[l]").c_str());
    EXPECT_EQ(g_frameNo, ModeStory);
    EXPECT_EQ(SVariables[0], 0);
    // Three steps show the fragment's three characters in place of the story page.
    Steps(3);
    EXPECT_EQ(Shown(), Sjis(u8"かけら"));
}

TEST_F(ScriptTest, FragmentCopyIsBounded) {
    StartText("");
    const string big(3 * kFragmentMax, 'x');
    RunScriptFragment(big.c_str());
    // The copy keeps at most kFragmentMax - 1 bytes and then a terminator.
    EXPECT_EQ(ScenarioText[kFragmentMax - 1], 0);
    // Near the end of the buffer the copy stops at the buffer's end.
    ScenarioPos = ScenarioText + kScenarioTextSize - 10;
    RunScriptFragment(big.c_str());
    EXPECT_EQ(ScenarioText[kScenarioTextSize - 1], 0);
}

class ScenarioFile : public InTempGameFolder {
protected:
    void SetUp() override { mkdir("Scenario", 0755); }
    // Scrambles each byte exactly as given, with no line-end change and no end byte, so each test
    // controls the raw file.
    static std::vector<uint8_t> Stored(const string& text) {
        std::vector<uint8_t> v;
        for (char c : text) v.push_back(ScrambleScenarioByte(uint8_t(c)));
        return v;
    }
};

TEST_F(ScenarioFile, MissingFileIsReportedAndKeepsTheText) {
    std::memcpy(ScenarioText, "old", 4);
    const int boxes = PlatMessageBoxCount();
    EXPECT_FALSE(ReadScenarioFile());
    ASSERT_EQ(PlatMessageBoxCount(), boxes + 1);
    // The whole message is checked, including its backslash-separated path.
    EXPECT_STREQ(PlatMessageBoxAt(boxes), "ERROR\tError:Open file [.\\Scenario\\prolog0.tis]");
    // A failed read leaves the old buffer untouched.
    EXPECT_STREQ(reinterpret_cast<char*>(ScenarioText), "old");
}

TEST_F(ScenarioFile, ReadingStopsAtTheEndByte) {
    std::vector<uint8_t> v = Stored("abc");
    v.push_back(kScenarioEndByte);
    for (uint8_t b : Stored("def")) v.push_back(b);
    WriteTestFile("Scenario/prolog0.tis", v);
    ASSERT_TRUE(ReadScenarioFile());
    EXPECT_STREQ(reinterpret_cast<char*>(ScenarioText), "abc");
}

TEST_F(ScenarioFile, OverlongFileIsCutToTheBuffer) {
    WriteTestFile("Scenario/prolog0.tis", Stored(string(kScenarioTextSize + 100, 'a')));
    ASSERT_TRUE(ReadScenarioFile());
    // The read keeps kScenarioTextSize - 1 bytes and puts the terminator in the last one.
    EXPECT_EQ(ScenarioText[kScenarioTextSize - 2], 'a');
    EXPECT_EQ(ScenarioText[kScenarioTextSize - 1], 0);
}

TEST_F(ScenarioFile, LoadScenarioStartsAtTheFirstPage) {
    // The two leading line ends are skipped, so the first page begins at あ and ends with its [ct].
    WriteTestFile("Scenario/prolog0.tis", Stored("\n\n" + Sjis(u8"あ[ct]\r\nい")));
    CharsPerLine = kCharsPerLine;
    ScriptRunning = 0;
    LoadScenario();
    EXPECT_EQ(ScriptRunning, 1);
    EXPECT_EQ(Page(), Sjis(u8"あ[ct]"));
    // After loading, ScenarioCopy holds the same bytes as ScenarioText.
    EXPECT_EQ(std::memcmp(ScenarioCopy, ScenarioText, 64), 0);
}

}  // namespace
