// The scenario checker: each limit the engine cannot meet is reported on its line.
#include <gtest/gtest.h>

#include <string>

#include "tests/test_support.h"
#include "tools/lint_core.h"

namespace {

// Puts a CR before every LF, so "a\nb" becomes "a\r\nb"; a "\r\n" already in the input would
// become "\r\r\n".
std::string Crlf(const std::string& lf) {
    std::string out;
    for (char c : lf) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

// The scenario is passed through Sjis, then Crlf, and only then handed to LintScenarioText.
std::vector<LintMessage> Lint(const char* utf8, const std::string& gameDir = "") {
    std::vector<LintMessage> m;
    LintOptions o;
    o.gameDir = gameDir;
    LintScenarioText(Crlf(Sjis(utf8)), o, &m);
    return m;
}

// The one message expected, by line, kind and a piece of its text.
void ExpectOnly(const std::vector<LintMessage>& m, int line, bool error, const std::string& piece,
                const char* script) {
    // ASSERT returns from the helper, so m[0] is never read unless there is exactly one message;
    // the text of the first one is shown when there are more.
    ASSERT_EQ(m.size(), 1u) << script << (m.empty() ? "" : "\nfirst: " + m[0].text);
    EXPECT_EQ(m[0].line, line) << script;
    EXPECT_EQ(m[0].error, error) << script;
    // A match on part of the text keeps the test from depending on the exact wording.
    EXPECT_NE(m[0].text.find(piece), std::string::npos) << script << "\ngot: " << m[0].text;
}

TEST(Lint, ACleanScenarioSaysNothing) {
    const char* clean = u8"*start|はじまり\n"
                        u8"[playbgm 1][image 1 layer=base]夜の倉庫。[l]\n"
                        u8"[link target=*a]右へ[endlink]\n"
                        u8"[link target=*b]左へ[endlink][s][ct]\n"
                        u8"*a\n[if exp=\"e.1 == 1\"]あ[endif]い[l][jump 0 target=\"*b\"][ct]\n"
                        u8"*b|分かれ道\nう[l][ct]\n"
                        u8"*鍵開く\nえ[l][ct]\n";
    // The streamed text is built only when the check fails, and then there is a first message to
    // show.
    EXPECT_TRUE(Lint(clean).empty()) << Lint(clean)[0].text;
}

TEST(Lint, EachErrorOnItsLine) {
    // The tag is 17 characters, then 250 ones, then the closing quote and bracket: 269 in all,
    // over the limit of 255.
    const std::string longTag = "[eval exp=\"e.1 = " + std::string(250, '1') + "\"]";
    // With the asterisk the label line is 257 characters long.
    const std::string longLabel = "*" + std::string(256, 'x');
    std::string longPage;
    // 40 lines of 25 kana each, plus a [l] on every line, make one page with no [ct] until the
    // very end.
    for (int i = 0; i < 40; ++i) longPage += u8"あいうえおかきくけこさしすせそたちつてとなにぬねの[l]\n";
    const struct {
        std::string script;
        int line;
        std::string piece;
    } cases[] = {
        {u8"あ[l]\n[jump 0 target=\"*nowhere\"][ct]\n", 2, "no label *nowhere"},
        {u8"[link target=*gone]行く[endlink][s][ct]\n", 1, "no label *gone"},
        {u8"あ\n[blink]い[l][ct]\n", 2, "unknown tag [blink]"},
        {u8"あ[l]\n" + longTag + u8"い[ct]\n", 2, "at most 255"},
        {longLabel + u8"\nあ[l][ct]\n", 1, "at most 255"},
        {u8"*扉\nあ[l][ct]\n", 1, "not in single-byte"},
        {u8"あ[if exp=\"e.1 == 1\"]\nい[l][ct]\n[endif]\n", 1, "[if] not closed"},
        {longPage + u8"[ct]\n", 1, "longer than 2048"},
        {u8"あ[l\nい[ct]\n", 1, "a ']' is missing"},
        {u8"あ[l][ct]\nい[l", 2, "never closed"},
    };
    // Each case is linted by itself, so the line and text expected belong to that script alone.
    for (const auto& c : cases) {
        std::vector<LintMessage> m = Lint(c.script.c_str());
        // Long pages also warn about their window lines: look at the errors only.
        std::vector<LintMessage> errors;
        for (const LintMessage& x : m)
            if (x.error) errors.push_back(x);
        ExpectOnly(errors, c.line, true, c.piece, c.script.c_str());
    }
}

TEST(Lint, WarningsForWhatTheWindowCannotShow) {
    // Five lines before the [l] are reported as a warning, not an error, on the line where the
    // page starts.
    ExpectOnly(Lint(u8"あ\nい\nう\nえ\nお[l][ct]\n"), 1, false, "5 window lines", "five lines");
    // 29 characters then a line end is one line; a 30th wraps onto a second.
    EXPECT_TRUE(Lint(u8"あいうえおかきくけこさしすせそたちつてとなにぬねのはひふ\nい\nう\nえ[l][ct]\n").empty());
    ExpectOnly(Lint(u8"あいうえおかきくけこさしすせそたちつてとなにぬねのはひふへ\nい\nう\nえ[l][ct]\n"), 1, false,
               "5 window lines", "30 wrap");
}

TEST(Lint, SingleByteTextAndTheReservedByte) {
    // The half-width 'b' is a warning, named in quotes, and the following 'c' adds no second
    // message.
    ExpectOnly(Lint(u8"あbc\nい[l][ct]\n"), 1, false, "'b'", "half-width");
    std::vector<LintMessage> m;
    LintScenarioText(Crlf(Sjis(u8"あ[l][ct]\n")) + "\xFF", LintOptions{}, &m);
    ExpectOnly(m, 2, true, "0xFF", "reserved byte");
}

TEST(Lint, MissingFilesInTheGameFolder) {
    const std::string game = QM_GAME_DIR;
    // Pictures, character 4, sound 30 and createtx 2 all exist in the built folder, so nothing is
    // reported.
    EXPECT_TRUE(Lint(u8"[image 3 layer=base][image 4][playse 30][createtx 2]あ[l][ct]\n", game).empty());
    ExpectOnly(Lint(u8"[image 20 layer=base]あ[l][ct]\n", game), 1, true, u8"背景20.tis", "no picture 20");
    ExpectOnly(Lint(u8"[image 9]あ[l][ct]\n", game), 1, true, u8"立ち絵9.tis", "no character 9");
    // Sound slot 47 is reported on the line of its tag, not on the line where the page starts.
    ExpectOnly(Lint(u8"あ[l]\n[playse 47][ct]\n", game), 2, true, "sound 47", "empty sound slot");
    ExpectOnly(Lint(u8"[image 60 layer=base]あ[l][ct]\n"), 1, true, "outside", "beyond the table");
}

}  // namespace
