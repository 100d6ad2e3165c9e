// Composing at the window's resolution: at scale 1 exactly the game's own 800 x 600 frame, at
// twice the size text drawn from the font at twice its size, a typing frame touching only its
// glyph, and whole-screen motion composed at 1x with the still frame after it sharp again.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "gfx/quad.h"
#include "platform/harness.h"
#include "platform/platform.h"
#include "tests/test_support.h"

namespace {

class ScaledRender : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(PlatInit(true));
        ASSERT_TRUE(PlatCreateWindow("scaled render test", 800, 600));
    }
    static void TearDownTestSuite() { PlatShutdown(); }
    void SetUp() override {
        PlatSetScripted(true);
        PlatSetRenderFrame(true);
        PlatSetWindowSize(800, 600);
    }
    void TearDown() override {
        PlatSetWindowSize(800, 600);
        PlatSetFullRedraw(false);
    }
    static PlatTexture* Picture(const char* name) {
        const std::vector<uint8_t> png = ReadTestFile(std::string(QM_BINARY_DIR) + "/assets/png/" + name + ".png");
        return PlatCreateTexture(png.data(), png.size());
    }
    static void View(int* w, int* h) {
        int ww, wh, vx, vy;
        PlatWindowGeometry(&ww, &wh, &vx, &vy, w, h);
    }
};

// A frame of the kinds of draws the game makes: an opaque picture, a translucent one, a turned
// one with hard edges, a scaled one, and text.
void SampleFrame(PlatTexture* back, PlatTexture* over, PlatFont* font, const char* sjis, uint32_t clear = 0xFFFFFFFFu) {
    PlatBeginFrame(clear);
    Quad q;
    SetQuad(&q, 255, 0, 0, 800, 600, 0, 0, 64, 64);
    PlatDrawQuad(back, q.v);
    SetQuad(&q, 127, 20, 420, 780, 580, 0, 0, 64, 64);
    PlatDrawQuad(over, q.v);
    SetQuad(&q, 255, 300, 100, 500, 300, 0, 0, 64, 64);
    RotateQuad(&q, 30.0f);
    PlatDrawQuad(over, q.v);
    SetQuad(&q, 200, 600, 100, 790, 200, 0, 0, 32, 32);
    PlatDrawQuad(back, q.v);
    if (font) PlatDrawText(font, sjis, -1, {50, 440, 750, 580}, 0, 0xFFFFFFFFu);
    PlatEndFrame();
}

TEST_F(ScaledRender, AtScaleOneTheWindowShowsExactlyTheGameFrame) {
    PlatTexture* back = Picture("背景1");
    PlatTexture* over = Picture("テキスト背景");
    ASSERT_NE(back, nullptr);
    ASSERT_NE(over, nullptr);
    PlatFont* font = PlatCreateFont(32, 12, false, Sjis(u8"ＭＳ ゴシック").c_str());
    SampleFrame(back, over, font, Sjis(u8"冷たい石の床の上で、ベナは目を覚ました。").c_str());
    int vw, vh;
    View(&vw, &vh);
    ASSERT_EQ(vw, 800);
    ASSERT_EQ(vh, 600);
    const std::vector<uint32_t> shown(PlatCanvasPixels(), PlatCanvasPixels() + 800 * 600);
    const uint32_t* own = PlatComposeLastFrameAt1x();
    ASSERT_NE(own, nullptr);
    int differ = 0;
    for (int i = 0; i < 800 * 600; ++i) differ += shown[size_t(i)] != own[i];
    EXPECT_EQ(differ, 0);
    PlatReleaseFont(font);
    PlatReleaseTexture(back);
    PlatReleaseTexture(over);
}

// The rows and columns where a white glyph on black has ink.
struct Ink {
    int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
    int partial = 0;  // pixels neither black nor white: the glyph's edges
};
Ink InkOf(const uint32_t* px, int stride, int x0, int y0, int x1, int y1) {
    Ink k;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const int v = int(px[size_t(y) * size_t(stride) + size_t(x)] & 0xFF);
            if (v < 128) continue;
            k.x0 = x < k.x0 ? x : k.x0, k.x1 = x > k.x1 ? x : k.x1;
            k.y0 = y < k.y0 ? y : k.y0, k.y1 = y > k.y1 ? y : k.y1;
        }
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const int v = int(px[size_t(y) * size_t(stride) + size_t(x)] & 0xFF);
            k.partial += v > 24 && v < 232;
        }
    return k;
}

TEST_F(ScaledRender, TextAtTwiceTheSizeIsDrawnFromTheFontAtTwiceItsSize) {
    PlatFont* font = PlatCreateFont(32, 12, false, Sjis(u8"ＭＳ ゴシック").c_str());
    ASSERT_NE(font, nullptr);
    const std::string text = Sjis(u8"田");
    const auto draw = [&] {
        PlatBeginFrame(0xFF000000u);
        PlatDrawText(font, text.c_str(), -1, {100, 100, 300, 200}, 0, 0xFFFFFFFFu);
        PlatEndFrame();
    };
    draw();
    const Ink one = InkOf(PlatCanvasPixels(), 800, 90, 90, 200, 160);
    const int rasterised = PlatGlyphsRasterised();
    PlatSetWindowSize(1600, 1200);
    draw();
    int ww, wh, vx, vy, vw, vh;
    PlatWindowGeometry(&ww, &wh, &vx, &vy, &vw, &vh);
    ASSERT_EQ(vw, 1600) << ww << "x" << wh << " view " << vx << "," << vy << " " << vw << "x" << vh;
    const Ink two = InkOf(PlatCanvasPixels(), vw, 180, 180, 400, 320);
    // Rasterised afresh, at twice the size: not the small glyph stretched.
    EXPECT_EQ(PlatGlyphsRasterised(), rasterised + 1);
    EXPECT_NEAR(two.x1 - two.x0 + 1, 2 * (one.x1 - one.x0 + 1), 3);
    EXPECT_NEAR(two.y1 - two.y0 + 1, 2 * (one.y1 - one.y0 + 1), 3);
    // A stretched glyph doubles its soft edges with everything else; a glyph from the font at
    // twice the size keeps them about as thin as at 1x.
    EXPECT_LT(two.partial, 3 * one.partial);
    PlatReleaseFont(font);
}

TEST_F(ScaledRender, ATypingFrameAtTheLargestScaleTouchesOnlyItsGlyph) {
    PlatTexture* back = Picture("背景1");
    PlatTexture* over = Picture("テキスト背景");
    PlatFont* font = PlatCreateFont(32, 12, false, Sjis(u8"ＭＳ ゴシック").c_str());
    PlatSetScripted(false);
    PlatSetUnpaced(true);
    PlatSetWindowSize(1920, 1440);
    const std::string line = Sjis(u8"冷たい石の床の上で");
    SampleFrame(back, over, font, line.substr(0, 6).c_str());
    SampleFrame(back, over, font, line.substr(0, 6).c_str());
    const PlatRenderCounts before = PlatRenderStats();
    SampleFrame(back, over, font, line.substr(0, 8).c_str());  // one more character
    const PlatRenderCounts after = PlatRenderStats();
    EXPECT_EQ(after.partial - before.partial, 1);
    EXPECT_EQ(after.viaLow, before.viaLow);
    // The text's rectangle is what changed, at 2.4 times: far less than the view's 2.8 million.
    EXPECT_LT(after.dirtyPixels - before.dirtyPixels, long(1700) * 340);
    PlatSetUnpaced(false);
    PlatSetScripted(true);
    PlatReleaseFont(font);
    PlatReleaseTexture(back);
    PlatReleaseTexture(over);
}

TEST_F(ScaledRender, WholeScreenMotionIsComposedAt1xAndTheStillFrameAfterItSharp) {
    PlatTexture* back = Picture("背景1");
    PlatTexture* over = Picture("テキスト背景");
    PlatFont* font = PlatCreateFont(32, 12, false, Sjis(u8"ＭＳ ゴシック").c_str());
    PlatSetWindowSize(1600, 1200);
    const std::string text = Sjis(u8"冷たい石の床");
    // A picture that moves over the whole screen, three frames running.
    const auto moving = [&](float dx) {
        PlatBeginFrame(0xFFFFFFFFu);
        Quad q;
        SetQuad(&q, 255, -40 + dx, -30, 840 + dx, 630, 0, 0, 64, 64);
        PlatDrawQuad(back, q.v);
        PlatDrawText(font, text.c_str(), -1, {50, 440, 750, 580}, 0, 0xFFFFFFFFu);
        PlatEndFrame();
    };
    moving(-3);  // the new window pixels: composed whole, compared with nothing
    const PlatRenderCounts a = PlatRenderStats();
    moving(0);
    moving(3);
    moving(6);
    const PlatRenderCounts b = PlatRenderStats();
    EXPECT_EQ(b.viaLow - a.viaLow, 2) << "the first frame of a motion is still sharp";
    // It stops: the next frame is composed sharp, whole, exactly as from nothing.
    SampleFrame(back, over, font, text.c_str());
    int vw, vh;
    View(&vw, &vh);
    const std::vector<uint32_t> after(PlatCanvasPixels(), PlatCanvasPixels() + size_t(vw) * size_t(vh));
    PlatSetFullRedraw(true);
    SampleFrame(back, over, font, text.c_str());
    const uint32_t* fresh = PlatCanvasPixels();
    int differ = 0;
    for (size_t i = 0; i < after.size(); ++i) differ += after[i] != fresh[i];
    EXPECT_EQ(differ, 0);
    EXPECT_EQ(PlatRenderStats().viaLow, b.viaLow);
    PlatReleaseFont(font);
    PlatReleaseTexture(back);
    PlatReleaseTexture(over);
}

}  // namespace

namespace {

TEST_F(ScaledRender, ScaledCopiesDrawWhatFilteringDrawsAndKeepToTheirBudget) {
    PlatTexture* pictures[3] = {Picture("背景1"), Picture("背景3"), Picture("立ち絵0")};
    for (PlatTexture* p : pictures) ASSERT_NE(p, nullptr);
    PlatSetWindowSize(1920, 1440);
    // Two full-screen pictures and a character over them: more than the copies' budget holds.
    const auto frame = [&] {
        PlatBeginFrame(0xFFFFFFFFu);
        Quad q;
        SetQuad(&q, 255, 0, 0, 800, 600, 0, 0, 64, 64);
        PlatDrawQuad(pictures[0], q.v);
        SetQuad(&q, 100, 0, 0, 800, 600, 0, 0, 64, 64);
        PlatDrawQuad(pictures[1], q.v);
        SetQuad(&q, 255, 200, 0, 600, 600, 0, 0, 64, 64);
        PlatDrawQuad(pictures[2], q.v);
        PlatEndFrame();
    };
    PlatSetFullRedraw(true);
    PlatSetScaledCopies(false);
    frame();
    int vw, vh;
    View(&vw, &vh);
    const std::vector<uint32_t> filtered(PlatCanvasPixels(), PlatCanvasPixels() + size_t(vw) * size_t(vh));
    PlatSetScaledCopies(true);
    for (int i = 0; i < 3; ++i) {
        frame();
        EXPECT_GT(PlatScaledCopyBytes(), 0u);
        EXPECT_LE(PlatScaledCopyBytes(), size_t(16) << 20);
    }
    const uint32_t* copied = PlatCanvasPixels();
    // The same picture within a level or two: a copy lies on the nearest pixel, sampled alike.
    long far = 0;
    for (size_t i = 0; i < filtered.size(); ++i) {
        for (int shift : {0, 8, 16}) {
            const int d = int(filtered[i] >> shift & 0xFF) - int(copied[i] >> shift & 0xFF);
            far += d > 24 || d < -24;
        }
    }
    EXPECT_LT(far, long(filtered.size()) / 100) << "more than 1 % of the channels differ visibly";
    PlatSetFullRedraw(false);
    for (PlatTexture* p : pictures) PlatReleaseTexture(p);
    EXPECT_EQ(PlatScaledCopyBytes(), 0u) << "released pictures take their copies with them";
}

}  // namespace
