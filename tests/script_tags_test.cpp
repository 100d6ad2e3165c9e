// The tag table, the tag and attribute readers, and the tags that change the game's mode.
#include <vector>

#include "audio/sound.h"
#include "script/tags.h"
#include "tests/script_fixture.h"

namespace {

using std::string;

// Steps the tag that opens the text and returns what the window shows of it.
string ShownAfterTag(const string& tag) {
    StartText(tag + Sjis(u8"あ"));
    Steps(1);
    return Shown();
}

TEST_F(ScriptTest, TagTableCutsOrKeepsTags) {
    const struct {
        const char* tag;
        bool shown;
    } rows[] = {
        {"[endif]", false},   {"[stopbgm]", false}, {"[slgtim]", false}, {"[savedate thumb=3]", false},
        {"[layopt visible=true]", false}, {"[endlink]", false}, {"[eval exp=\"x.1 = 2\"]", false},
        {"[slgkey]", true},   {"[slgrun]", true},
        // Unknown names, empty brackets and near misses stay on the page as text.
        {"[p]", true},        {"[]", true},         {"[L]", true},       {"[ctx]", true},
        {"[lx]", true},       {"[endi]", true},
    };
    for (const auto& row : rows) EXPECT_EQ(ShownAfterTag(row.tag), row.shown ? row.tag : "") << row.tag;
}

TEST_F(ScriptTest, NamesMatchWholeAndFirstEntryRuns) {
    // [link] is not [l]: the script keeps running.
    ShownAfterTag("[link target=*a]");
    EXPECT_EQ(ScriptRunning, 1);
    ShownAfterTag("[l]");
    EXPECT_EQ(ScriptRunning, 0);
    // [s] holds the script; [save] and [savedate] do not.
    ShownAfterTag("[savedate thumb=1]");
    EXPECT_EQ(ScriptWaiting, 0);
    ShownAfterTag("[s]");
    EXPECT_EQ(ScriptWaiting, 1);
}

TEST_F(ScriptTest, ClickWaitPlacesTheIconAfterTheLastCharacter) {
    StartText(Sjis(u8"あい\r\nうえお[l]か"));
    Steps(8);
    EXPECT_EQ(ScriptRunning, 0);
    EXPECT_EQ(Shown(), Sjis(u8"あい\nうえお"));
    EXPECT_EQ(g_clickIconX, 50 + 24 * 3);
    EXPECT_EQ(g_clickIconY, 472);
    EXPECT_EQ(RemovedCount, 3);
}

TEST_F(ScriptTest, ClickWaitDoesNotStopInsideAChoiceBlock) {
    StartText(Sjis(u8"[link target=*a]はい[endlink][l]\r\n[s]"));
    Steps(5);
    EXPECT_EQ(LinkMode, 1);
    EXPECT_EQ(ScriptRunning, 1);
    EXPECT_EQ(TextColumn, 0);
}

// Splits a tag with the common attribute reader, name dropped.
std::vector<string> Attributes(const string& tagText) {
    std::memcpy(TextPage, tagText.data(), tagText.size());
    PageIndex = int32_t(tagText.size());
    TagText tag;
    OpenTag(&tag, PageIndex);
    std::vector<string> tokens;
    while (const char* t = NextToken(&tag, TagDelimiters)) tokens.push_back(t);
    return tokens;
}

TEST_F(ScriptTest, AttributeReaderSplitsOnItsNineDelimiters) {
    using V = std::vector<string>;
    EXPECT_EQ(Attributes("[image 3 layer=base]"), (V{"3", "layer", "base"}));
    EXPECT_EQ(Attributes("[image 3 layer base]"), Attributes("[image 3 layer=base]"));
    EXPECT_EQ(Attributes("[image 3 left==|,20]"), (V{"3", "left", "20"}));
    // Capital E, O and F split a value as a space would.
    EXPECT_EQ(Attributes("[image 1 page=aEbOcFd]"), (V{"1", "page", "a", "b", "c", "d"}));
    EXPECT_EQ(Attributes("[gameover]"), V{});
}

TEST_F(ScriptTest, LongTagsAreReadOnlyUpTo255Bytes) {
    const string longTag = "[layopt " + string(300, 'x') + " visible=false]";
    StartText(longTag + Sjis(u8"あ"));
    Steps(1);
    EXPECT_EQ(MessageLayerVisible, 1);  // the attribute lies past what a handler reads
    EXPECT_EQ(Shown(), "");
    const string longName = "[" + string(400, 'n') + "]";
    EXPECT_EQ(ShownAfterTag(longName), longName);
}

TEST(ScriptNumbers, ReadNumberTakesLeadingDigits) {
    EXPECT_EQ(ReadNumber("42"), 42);
    EXPECT_EQ(ReadNumber("+12x3"), 12);
    EXPECT_EQ(ReadNumber("-7"), -7);
    EXPECT_EQ(ReadNumber("x1"), 0);
    EXPECT_EQ(ReadNumber(""), 0);
    EXPECT_EQ(ReadNumber(nullptr), 0);
    EXPECT_EQ(ReadNumber("4294967297"), 1);  // wraps, never overflows
}

TEST_F(ScriptTest, MusicNumberIsTheDigitsInsideTheBrackets) {
    const struct {
        const char* text;
        int32_t number;
    } rows[] = {{"[playbgm 30]5", 30}, {"[playbgm 3a0]", 30}, {"[playbgm]", 0}, {"[playbgm x]", 0}};
    for (const auto& row : rows) {
        g_bgmNo = -1;
        StartText(row.text);
        Steps(1);
        EXPECT_EQ(g_bgmNo, row.number) << row.text;
    }
}

TEST_F(ScriptTest, LayoptShowsAndHidesTheWindow) {
    ShownAfterTag("[layopt visible=false]");
    EXPECT_EQ(MessageLayerVisible, 0);
    StartText("[layopt visible=false][layopt visible=maybe]");
    Steps(2);
    EXPECT_EQ(MessageLayerVisible, 0);
    StartText("[layopt visible=false][layopt foo visible=true]");
    Steps(2);
    EXPECT_EQ(MessageLayerVisible, 1);
}

TEST_F(ScriptTest, ModeTags) {
    const struct {
        const char* tag;
        uint8_t mode;
        int32_t s0;
    } rows[] = {
        {"[slgtim]", ModeMiniGame1, 1}, {"[slgkey]", ModeMiniGame2, 2}, {"[slgrun]", ModeMiniGame3, 3},
        {"[save]", ModeSave, 0},        {"[gameover 48]", ModeGameOver, 0}, {"[reset]", ModeTitleInit, 0},
    };
    for (const auto& row : rows) {
        g_gameOverFrames = 99;
        ShownAfterTag(row.tag);
        EXPECT_EQ(g_frameNo, row.mode) << row.tag;
        EXPECT_EQ(SVariables[0], row.s0) << row.tag;
    }
    EXPECT_EQ(g_gameOverFrames, 99);
    ShownAfterTag("[gameover 48]");
    EXPECT_EQ(g_gameOverFrames, 0);
    // [reset] also lets go of a choice wait.
    StartText("[s][reset]");
    Steps(1);
    ScriptFrame();
    EXPECT_EQ(ScriptWaiting, 1);
    Steps(1);
    EXPECT_EQ(ScriptWaiting, 0);
}

}  // namespace
