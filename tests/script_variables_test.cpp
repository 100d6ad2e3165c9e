// [eval] and [if]: strict left-to-right expressions, the skipped block and refused input.
#include <climits>

#include "tests/script_fixture.h"

namespace {

using std::string;

// Runs [eval exp="e.1 = EXPR"] with e.1 starting at start and returns e.1 afterwards.
int32_t Eval(const string& expr, int32_t start = 1) {
    StartText("[eval exp=\"e.1 = " + expr + "\"]");
    EVariables[1] = start;
    SVariables[3] = 8;
    EVariables[49] = 4;
    Steps(1);
    EXPECT_EQ(PageIndex, 0) << "the tag is always cut: " << expr;
    return EVariables[1];
}

TEST_F(ScriptTest, EvalAppliesOperatorsLeftToRight) {
    const struct {
        const char* expr;
        int32_t result;
    } rows[] = {
        {"e.1 + 2 * 3", 9},  // (1 + 2) * 3, no precedence
        {"10 - 2 - 3", 5},
        {"7 / 2", 3},
        {"-7 / 2", -3},
        {"42", 42},
        {"s.3 * e.49", 32},
        {"12abc + 1", 13},
        {"2147483647 + 1", INT_MIN},      // wraps
        {"-2147483648 / -1", INT_MIN},    // the one division that would trap
    };
    for (const auto& row : rows) EXPECT_EQ(Eval(row.expr), row.result) << row.expr;
}

TEST_F(ScriptTest, EvalRefusesWithoutEffect) {
    for (const char* expr : {"5 / 0", "e.1 / e.0", "1 +", "", "1 % 2", "1 == 1", "e.50", "s.10 + 1", "e.-1"})
        EXPECT_EQ(Eval(expr, 77), 77) << expr;
    StartText("[eval exp=\"x.1 = 5\"][eval exp=\"e.50 = 5\"][eval exp=\"s.2 = 1\"]");
    Steps(3);
    EXPECT_EQ(SVariables[2], 1);
    EXPECT_EQ(Page(), "");
}

// Runs a page with [if exp="COND"]あ[endif]い and returns whether the block was shown.
bool If(const string& cond, int32_t e1 = 2) {
    StartText("[if exp=\"" + cond + "\"]" + Sjis(u8"あ[endif]い"));
    EVariables[1] = e1;
    Steps(4);
    const string shown = Shown();
    EXPECT_TRUE(shown == Sjis(u8"あい") || shown == Sjis(u8"い")) << cond;
    return shown == Sjis(u8"あい");
}

TEST_F(ScriptTest, IfComparesFoldedSides) {
    const struct {
        const char* cond;
        bool holds;
    } rows[] = {
        {"e.1 + 1 == 3", true}, {"e.1 == 1 + 1", true}, {"e.1 * 2 + 1 == 5", true},
        {"e.1 > 1", true},      {"e.1 > 2", false},     {"e.1 >= 2", true},  {"e.1 <= 1", false},
        {"e.1 < 3", true},      {"0 == e.1 - 2", true},
        // Refused: no comparison, two comparisons, division by zero, a bad operator or operand.
        {"e.1", false},         {"1 < 2 < 3", false},   {"1 / 0 == 0", false}, {"e.1 ==", false},
        {"e.1 != 1", false},    {"e.99 == 0", false},   {"x.1 == 0", false},   {"", false},
    };
    for (const auto& row : rows) EXPECT_EQ(If(row.cond), row.holds) << row.cond;
}

TEST_F(ScriptTest, FalseBlockEndsAtTheFirstEndif) {
    // No nesting: the inner [endif] closes the block, the outer one is cut on its own.
    StartText(Sjis(u8"[if exp=\"0 == 1\"]あ[if exp=\"1 == 1\"]い[endif]う[endif]え"));
    Steps(4);
    EXPECT_EQ(Shown(), Sjis(u8"うえ"));
}

TEST_F(ScriptTest, FalseBlockLeavesTheLinePosition) {
    StartText(Sjis(u8"あ[if exp=\"0 == 1\"]いう\r\nえ[l][endif]お"));
    Steps(2);
    EXPECT_EQ(Shown(), Sjis(u8"あ"));
    EXPECT_EQ(TextColumn, 1);
    EXPECT_EQ(TextRow, 0);
    EXPECT_EQ(ScriptRunning, 1);
    Steps(1);
    EXPECT_EQ(Shown(), Sjis(u8"あお"));
}

TEST_F(ScriptTest, UnclosedFalseBlockRunsToThePageEnd) {
    // The page's [ct] stays, so the story goes on with the next page.
    StartText(Sjis(u8"あ[if exp=\"0 == 1\"]い[l]\r\n[ct]\r\nう[endif]え"));
    Steps(4);
    EXPECT_EQ(Shown(), Sjis(u8"う"));
    Steps(2);
    EXPECT_EQ(Shown(), Sjis(u8"うえ"));
    // Without a [ct] the block takes the rest of the page and the stepper stops there.
    StartText(Sjis(u8"あ[if exp=\"0 == 1\"]いう"));
    Steps(10);
    EXPECT_EQ(Shown(), Sjis(u8"あ"));
    EXPECT_EQ(g_pageLength, 2);
}

}  // namespace
