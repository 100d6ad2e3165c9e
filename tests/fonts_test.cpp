// Fonts: fixed-cell layout and the three formats, real Japanese glyphs, and the glyph cache.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "gfx/fonts.h"
#include "platform/harness.h"
#include "platform/platform.h"
#include "tests/test_support.h"

namespace {

std::vector<PlatGlyphPlace> Layout(int cw, int ch, const std::string& s, PlatRect r, int format) {
    std::vector<PlatGlyphPlace> p(256);
    p.resize(size_t(PlatLayoutText(cw, ch, s.data(), int(s.size()), r, format, p.data(), 256)));
    return p;
}

TEST(FontLayout, CellsAdvanceByByteWidthAndLinesByHeight) {
    // Two-byte characters take two cells; zero bytes (cut text) take none; LF starts a line.
    std::string page = Sjis(u8"ベナ");
    page += '\0';
    page += 'A';
    page += '\n';
    page += Sjis(u8"は");
    const auto p = Layout(12, 32, page, {50, 440, 750, 580}, kFormatMessage);
    ASSERT_EQ(p.size(), 4u);
    EXPECT_EQ(p[0].x, 50);
    EXPECT_EQ(p[1].x, 74);
    EXPECT_EQ(p[2].x, 98);  // the single-byte A after the zero byte
    EXPECT_FALSE(p[2].wide);
    EXPECT_EQ(p[3].x, 50);
    EXPECT_EQ(p[3].y, 472);
    // 29 characters fill 696 of the window's 700 pixels.
    std::string line;
    for (int i = 0; i < 29; ++i) line += Sjis(u8"あ");
    const auto full = Layout(12, 32, line, {50, 440, 750, 580}, kFormatMessage);
    EXPECT_EQ(full.back().x + 24 - 50, 696);
}

TEST(FontLayout, CentredAndRightAlignedSingleLines) {
    const std::string date = "2026/12/13 10:05";  // 16 cells of 6
    auto c = Layout(6, 12, date, {0, 100, 200, 120}, kFormatCentredLine);
    EXPECT_EQ(c.front().x, (200 - 96) / 2);
    EXPECT_EQ(c.front().y, 104);
    auto r = Layout(6, 12, Sjis(u8"残り時間"), {0, 0, 300, 40}, kFormatRightLine);
    EXPECT_EQ(r.back().x + 12, 300);
    EXPECT_EQ(r.front().y, 14);
    // A single line stays one line whatever it holds.
    auto one = Layout(6, 12, "ab\ncd", {0, 0, 30, 12}, kFormatCentredLine);
    for (const auto& g : one) EXPECT_EQ(g.y, 0);
}

class FontDrawing : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(PlatInit(true));
        ASSERT_TRUE(PlatCreateWindow("fonts", 800, 600));
        PlatSetScripted(true);
        CreateFonts();
    }
    static void TearDownTestSuite() {
        ReleaseFonts();
        PlatShutdown();
    }
};

int DarkPixels(int l, int t, int r, int b) {
    int n = 0;
    for (int y = t; y < b; ++y)
        for (int x = l; x < r; ++x) n += (PlatReadPixel(x, y) & 0xff) < 128;
    return n;
}

TEST_F(FontDrawing, JapaneseTextIsDrawnClippedAndCachedOnce) {
    ASSERT_NE(MessageFont, nullptr) << "no Japanese font found";
    const std::string text = Sjis(u8"灯の消えぬうちに、外へ。");
    PlatSetRenderFrame(true);
    PlatBeginFrame(0xFFFFFFFFu);
    DrawText(MessageFont, text.c_str(), -1, 50, 440, 750, 580, kFormatMessage, 0xFF000000u);
    DrawText(MessageFont, text.c_str(), -1, 50, 100, 98, 132, kFormatMessage, 0xFF000000u);  // two cells wide
    PlatEndFrame();
    EXPECT_GT(DarkPixels(50, 440, 50 + 24 * 12, 472), 500);     // ink in the cells
    EXPECT_EQ(DarkPixels(50 + 24 * 12, 440, 750, 580), 0);       // nothing past the text
    EXPECT_GT(DarkPixels(50, 100, 98, 132), 50);
    EXPECT_EQ(DarkPixels(98, 100, 400, 132), 0);                 // clipped to its rectangle
    const int rasterised = PlatGlyphsRasterised();
    for (int frame = 0; frame < 3; ++frame) {
        PlatBeginFrame(0xFFFFFFFFu);
        DrawText(MessageFont, text.c_str(), -1, 50, 440, 750, 580, kFormatMessage, 0xFFFFFFFFu);
        PlatEndFrame();
    }
    EXPECT_EQ(PlatGlyphsRasterised(), rasterised);
    EXPECT_EQ(g_platFrame.textCount, 1);
}

TEST_F(FontDrawing, EveryFontOfTheSetExists) {
    for (PlatFont* f : {MessageFont, SmallFont, MediumFont, Font20, ItalicFont, Font26, TinyFont}) EXPECT_NE(f, nullptr);
}

// Run by ctest with an empty font configuration: the player is told, the game goes on.
TEST(FontsMissing, ToldOnceAndTextDrawsNothing) {
    if (!std::getenv("QM_EXPECT_NO_FONTS")) GTEST_SKIP() << "needs an empty font configuration";
    PlatSetScripted(true);
    const int before = PlatMessageBoxCount();
    CreateFonts();
    EXPECT_EQ(MessageFont, nullptr);
    ASSERT_EQ(PlatMessageBoxCount(), before + 1);
    EXPECT_NE(std::strstr(PlatMessageBoxAt(before), u8"日本語フォント"), nullptr);
    DrawText(MessageFont, "abc", -1, 0, 0, 100, 100, kFormatMessage, 0xFFFFFFFFu);  // harmless
}

}  // namespace
