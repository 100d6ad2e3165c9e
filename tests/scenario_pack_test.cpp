// pack-scenario and unpack-scenario: what the writer's text becomes, and that the game reads
// a packed file back byte for byte.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "script/scenario.h"
#include "tests/test_support.h"
#include "tools/scenario_pack_core.h"

namespace {

using std::string;

// Packs UTF-8 scenario text with the tool's own core and turns any refusal into a test failure
// that prints the error's line, column and message, so each test below can compare stored bytes
// directly.
std::vector<uint8_t> Pack(const string& utf8) {
    std::vector<uint8_t> stored;
    ScenarioTextError error;
    EXPECT_TRUE(PackScenarioText(utf8, &stored, &error)) << error.line << ":" << error.column << " " << error.message;
    return stored;
}

// One small scenario that holds a comment line, a label with a title, a click wait, a backslash
// line join, [ct], tags with quoted attributes, and ASCII next to full-width characters.
const char kScenario[] =
    u8"; 注釈\n*start|始まり\nあいう[l]\nえお\\\nかき[ct]\n[eval exp=\"e.1 = 2\"][playse 30]ABCー！\n";

TEST(ScenarioPack, GameReadsAPackedFileByteForByte) {
    {
        // ScenarioText is a global buffer, so it keeps what was read after the folder's scope ends
        // and the checks below can still use it.
        TempGameFolder game;
        mkdir("Scenario", 0755);
        WriteTestFile("Scenario/prolog0.tis", Pack(kScenario));
        // Filling the buffer with 0x55 first shows that the read writes its own terminator.
        std::memset(ScenarioText, 0x55, 4096);
        EXPECT_TRUE(ReadScenarioFile());
    }

    string expected = Sjis(kScenario);
    // A CR goes in before every LF, and at += 2 steps past the new CR and the LF so the same LF is
    // not found again; for example "a\nb" becomes "a\r\nb" and the next search starts at index 3.
    for (size_t at = 0; (at = expected.find('\n', at)) != string::npos; at += 2) expected.insert(at, "\r");
    // This keeps an empty conversion from passing as equal to an empty buffer.
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(string(reinterpret_cast<char*>(ScenarioText)), expected);
}

TEST(ScenarioPack, LineEndsBecomeCrLfEitherWay) {
    EXPECT_EQ(Pack(u8"あ\nい\n"), Pack(u8"あ\r\nい\r\n"));
    EXPECT_EQ(Pack(u8"\xEF\xBB\xBFあ"), Pack(u8"あ"));  // a byte-order mark is dropped
    const std::vector<uint8_t> stored = Pack("a\nb");
    // One scrambled byte for each plain byte, the LF stored as CR LF, and no end byte appended by
    // the packer.
    const std::vector<uint8_t> expected = {ScrambleScenarioByte('a'), ScrambleScenarioByte('\r'),
                                           ScrambleScenarioByte('\n'), ScrambleScenarioByte('b')};
    EXPECT_EQ(stored, expected);
}

TEST(ScenarioPack, UnpackGivesBackUtf8WithLf) {
    string utf8;
    ScenarioTextError error;
    ASSERT_TRUE(UnpackScenarioText(Pack(string(kScenario)), &utf8, &error)) << error.message;
    EXPECT_EQ(utf8, kScenario);
    // Reading stops at the end byte, as the game's does.
    std::vector<uint8_t> stored = Pack("ab");
    // The scrambled 'c' after the end byte never reaches the output.
    stored.push_back(kScenarioEndByte);
    stored.push_back(ScrambleScenarioByte('c'));
    ASSERT_TRUE(UnpackScenarioText(stored, &utf8, &error));
    EXPECT_EQ(utf8, "ab");
}

TEST(ScenarioPack, ErrorsNameLineAndColumn) {
    const struct {
        string text;
        int line, column;
        const char* says;
    } rows[] = {
        {u8"あい😀", 1, 3, "U+1F600 cannot be written"},
        {u8"abc\n¥100", 2, 1, "U+00A5 has no two-byte form"},      // would turn into a backslash
        {u8"ok\r\nok\nｱ", 3, 1, "U+FF71 has no two-byte form"},     // half-width katakana
        {"a\xFF" "b", 1, 2, "not valid UTF-8"},
        {string("a\0b", 3), 1, 2, "zero byte"},
    };
    for (const auto& row : rows) {
        std::vector<uint8_t> stored;
        ScenarioTextError error;
        EXPECT_FALSE(PackScenarioText(row.text, &stored, &error)) << row.says;
        EXPECT_EQ(error.line, row.line) << row.says;
        EXPECT_EQ(error.column, row.column) << row.says;
        EXPECT_NE(error.message.find(row.says), string::npos) << error.message;
    }
}

TEST(ScenarioPack, ReservedByteCannotBeStored) {
    std::vector<uint8_t> stored;
    size_t bad = 0;
    // The reserved byte sits at index 2, and bad reports that byte offset.
    EXPECT_FALSE(ScrambleScenarioText(string("ab") + char(kScenarioReservedByte), &stored, &bad));
    EXPECT_EQ(bad, 2u);
    // The same output vector is reused after the failed call, and index 1 holds 'b' again.
    EXPECT_TRUE(ScrambleScenarioText("ab", &stored, &bad));
    EXPECT_EQ(UnscrambleScenarioByte(stored[1]), 'b');
    // A space is never scrambled into the end byte, so a space cannot cut a file short.
    EXPECT_NE(ScrambleScenarioByte(0x20), kScenarioEndByte);
}

TEST(ScenarioPack, TextLongerThanTheGameReadsIsRefused) {
    std::vector<uint8_t> stored;
    ScenarioTextError error;
    EXPECT_FALSE(PackScenarioText(string(kScenarioTextSize, 'a'), &stored, &error));
    EXPECT_EQ(error.line, 0);
    EXPECT_TRUE(PackScenarioText(string(kScenarioTextSize - 1, 'a'), &stored, &error));
}

}  // namespace
