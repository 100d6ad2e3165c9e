// Composing on the CPU: texel-exact quads, blending, scaling and turned quads, cropped pictures,
// the changed-area composition against a full one, and the pace.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstring>
#include <cmath>

#include "app/frame.h"
#include "app/input.h"
#include "app/shell.h"
#include "gfx/fonts.h"
#include "gfx/quad.h"
#include "platform/harness.h"
#include "platform/platform.h"
#include "tests/test_support.h"

namespace {

class Render : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(PlatInit(true));
        ASSERT_TRUE(PlatCreateWindow("render test", 800, 600));
    }
    static void TearDownTestSuite() { PlatShutdown(); }
    void SetUp() override {
        PlatSetScripted(true);
        PlatSetRenderFrame(true);
    }
};

// Four by four distinct opaque colours.
std::vector<uint32_t> Checker() {
    std::vector<uint32_t> px;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) px.push_back(0xFF000000u | uint32_t(x * 60 + 10) << 16 | uint32_t(y * 60 + 10) << 8 | 0x40);
    return px;
}

TEST_F(Render, QuadAtWholePixelsMapsTexelsOntoPixels) {
    const std::vector<uint32_t> px = Checker();
    const std::vector<uint8_t> bmp = MakeBmp(4, 4, px);
    PlatTexture* t = PlatCreateTexture(bmp.data(), bmp.size());
    ASSERT_NE(t, nullptr);
    Quad q;
    SetQuad(&q, 255, 10, 20, 14, 24, 0, 0, 64, 64);
    PlatBeginFrame(0xFFFFFFFFu);
    DrawQuad(t, &q);
    PlatEndFrame();
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(PlatReadPixel(10 + x, 20 + y), px[y * 4 + x]) << x << "," << y;
    // Nothing spills outside the rectangle.
    EXPECT_EQ(PlatReadPixel(9, 20), 0xFFFFFFFFu);
    EXPECT_EQ(PlatReadPixel(14, 23), 0xFFFFFFFFu);
    EXPECT_EQ(PlatReadPixel(10, 24), 0xFFFFFFFFu);
    PlatReleaseTexture(t);
}

TEST_F(Render, VertexAlphaBlendsOverWhiteAndEmptySlotsDrawNothing) {
    const std::vector<uint8_t> bmp = MakeBmp(2, 2, {0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFF000000u});
    PlatTexture* black = PlatCreateTexture(bmp.data(), bmp.size());
    ASSERT_NE(black, nullptr);
    Quad half, empty;
    SetQuad(&half, 127, 0, 0, 100, 100, 0, 0, 64, 64);
    SetQuad(&empty, 255, 200, 0, 300, 100, 0, 0, 64, 64);
    PlatBeginFrame(0xFFFFFFFFu);
    DrawQuad(black, &half);
    DrawQuad(nullptr, &empty);
    PlatEndFrame();
    const uint32_t p = PlatReadPixel(50, 50);
    EXPECT_NEAR(int(p & 0xff), 128, 2);
    EXPECT_EQ((p >> 8) & 0xff, p & 0xff);
    EXPECT_EQ(PlatReadPixel(250, 50), 0xFFFFFFFFu);
    EXPECT_EQ(g_platFrame.drawCount, 2);  // both recorded, only one drawn
    EXPECT_EQ(g_platFrame.draws[1].texture, nullptr);
    PlatReleaseTexture(black);
}

TEST_F(Render, AScaledQuadFiltersBilinearlyAndClampsItsEdges) {
    // Red and blue texels stretched to eight pixels: pixel centres fall between the texel
    // centres, so the colour moves from red to blue in even steps, pure at both ends.
    const std::vector<uint8_t> bmp = MakeBmp(2, 1, {0xFFFF0000u, 0xFF0000FFu});
    PlatTexture* t = PlatCreateTexture(bmp.data(), bmp.size());
    ASSERT_NE(t, nullptr);
    Quad q;
    SetQuad(&q, 255, 100, 100, 108, 102, 0, 0, 64, 64);
    PlatBeginFrame(0xFFFFFFFFu);
    DrawQuad(t, &q);
    PlatEndFrame();
    const double blue[8] = {0, 0, 0.125, 0.375, 0.625, 0.875, 1, 1};
    for (int x = 0; x < 8; ++x) {
        const uint32_t p = PlatReadPixel(100 + x, 100);
        EXPECT_NEAR(int(p & 0xff), 255 * blue[x], 2) << x;
        EXPECT_NEAR(int((p >> 16) & 0xff), 255 * (1 - blue[x]), 2) << x;
        EXPECT_EQ(PlatReadPixel(100 + x, 101), p) << x;
    }
    EXPECT_EQ(PlatReadPixel(99, 100), 0xFFFFFFFFu);
    EXPECT_EQ(PlatReadPixel(108, 100), 0xFFFFFFFFu);
    PlatReleaseTexture(t);
}

TEST_F(Render, ATurnedQuadHasHardEdges) {
    // A black square turned 45 degrees: every pixel is either black or untouched white, and
    // the pixels whose centre lies inside the diamond are the black ones.
    const std::vector<uint8_t> bmp = MakeBmp(2, 2, {0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFF000000u});
    PlatTexture* t = PlatCreateTexture(bmp.data(), bmp.size());
    ASSERT_NE(t, nullptr);
    Quad q;
    SetQuad(&q, 255, 200, 200, 300, 300, 0, 0, 64, 64);
    RotateQuad(&q, 45.0f);
    PlatBeginFrame(0xFFFFFFFFu);
    DrawQuad(t, &q);
    PlatEndFrame();
    const double cx = 250, cy = 250, r = 50 * std::sqrt(2.0);
    int black = 0;
    for (int y = 170; y < 330; ++y) {
        for (int x = 170; x < 330; ++x) {
            const uint32_t p = PlatReadPixel(x, y);
            ASSERT_TRUE(p == 0xFF000000u || p == 0xFFFFFFFFu) << x << "," << y << " " << std::hex << p;
            const double d = std::fabs(x + 0.5 - cx) + std::fabs(y + 0.5 - cy);
            if (d < r - 0.5) EXPECT_EQ(p, 0xFF000000u) << x << "," << y;
            if (d > r + 0.5) EXPECT_EQ(p, 0xFFFFFFFFu) << x << "," << y;
            black += p == 0xFF000000u;
        }
    }
    EXPECT_NEAR(black, 10000, 300);  // the square's area
    PlatReleaseTexture(t);
}

TEST_F(Render, AMostlyTransparentPictureDrawsAsTheWholePicture) {
    // Only the visible part is kept in memory; drawn at whole pixels and stretched twice, it
    // must land where the whole picture would put it.
    std::vector<uint32_t> px(40 * 40, 0x00000000u);
    for (int y = 10; y < 14; ++y)
        for (int x = 20; x < 24; ++x) px[size_t(y * 40 + x)] = 0xFF102030u;
    const std::vector<uint8_t> bmp = MakeBmp(40, 40, px);
    PlatTexture* t = PlatCreateTexture(bmp.data(), bmp.size());
    ASSERT_NE(t, nullptr);
    int w = 0, h = 0;
    PlatTextureSize(t, &w, &h);
    EXPECT_EQ(w, 40);
    EXPECT_EQ(h, 40);
    Quad same, twice;
    SetQuad(&same, 255, 0, 0, 40, 40, 0, 0, 64, 64);
    SetQuad(&twice, 255, 100, 100, 180, 180, 0, 0, 64, 64);
    PlatBeginFrame(0xFFFFFFFFu);
    DrawQuad(t, &same);
    DrawQuad(t, &twice);
    PlatEndFrame();
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            ASSERT_EQ(PlatReadPixel(x, y), (x >= 20 && x < 24 && y >= 10 && y < 14) ? 0xFF102030u : 0xFFFFFFFFu) << x << "," << y;
    EXPECT_EQ(PlatReadPixel(100 + 42, 100 + 22), 0xFF102030u);  // the middle of the square, doubled
    EXPECT_EQ(PlatReadPixel(100 + 30, 100 + 22), 0xFFFFFFFFu);
    EXPECT_EQ(PlatReadPixel(100 + 42, 100 + 40), 0xFFFFFFFFu);
    PlatReleaseTexture(t);
}

TEST_F(Render, AFrameWithMoreDrawsThanTheRecordKeepsComposesTheKeptOnes) {
    const std::vector<uint8_t> bmp = MakeBmp(1, 1, {0xFF000000u});
    PlatTexture* t = PlatCreateTexture(bmp.data(), bmp.size());
    ASSERT_NE(t, nullptr);
    PlatBeginFrame(0xFFFFFFFFu);
    for (int i = 0; i < kMaxRecordedDraws + 100; ++i) {
        Quad q;
        SetQuad(&q, 255, float(i % 800), float(i / 800), float(i % 800 + 1), float(i / 800 + 1), 0, 0, 64, 64);
        DrawQuad(t, &q);
    }
    PlatEndFrame();
    EXPECT_EQ(g_platFrame.drawCount, kMaxRecordedDraws + 100);
    EXPECT_EQ(PlatReadPixel(kMaxRecordedDraws - 1, 0), 0xFF000000u);
    EXPECT_EQ(PlatReadPixel(kMaxRecordedDraws + 50, 0), 0xFFFFFFFFu);
    PlatReleaseTexture(t);
}

TEST_F(Render, ComposingOnlyTheChangesEqualsComposingEverythingThroughARandomPlay) {
    // The shipped game played by random clicks: after every frame, the canvas composed from
    // the frame before plus the changed area must equal the frame composed from nothing.
    TempGameFolder game(TempGameFolder::kBuilt);
    PlatSetQuietMessageBoxes(true);
    CreateKeyboard();
    CreateMouse();
    g_frameNo = ModeTitleInit;
    uint8_t keys[256] = {};
    uint32_t state = 2024;
    auto next = [&state](uint32_t n) {
        state = state * 1103515245u + 12345u;
        return (state >> 8) % n;
    };
    const PlatRenderCounts before = PlatRenderStats();
    std::vector<uint32_t> incremental(800 * 600);
    int x = 400, y = 300;
    for (int frame = 0; frame < 2000; ++frame) {
        if (next(10) == 0) x = int(next(800)), y = int(next(600));
        keys[kKeyF1] = next(500) == 0 ? 0x80 : 0;
        PlatSetScriptedClock(10000u + uint32_t(frame * 1000 / 60));
        PlatSetScriptedInput(x, y, next(5) == 0, next(60) == 0, keys);
        RunFrame();
        std::memcpy(incremental.data(), PlatCanvasPixels(), incremental.size() * 4);
        PlatReplayLastFrame();
        ASSERT_EQ(std::memcmp(incremental.data(), PlatCanvasPixels(), incremental.size() * 4), 0)
            << "frame " << frame << " mode " << int(g_frameNo);
    }
    const PlatRenderCounts after = PlatRenderStats();
    EXPECT_GT(after.partial - before.partial, 100);  // the play did compose partly
    EXPECT_GT(after.skipped - before.skipped, 100);
    PlatSetQuietMessageBoxes(false);
}

TEST_F(Render, UndecodablePicturesAreRefused) {
    const uint8_t junk[] = {1, 2, 3, 4, 5, 6, 7, 8};
    int w = -1, h = -1;
    EXPECT_EQ(PlatCreateTexture(junk, sizeof junk), nullptr);
    EXPECT_EQ(PlatCreateTexture(junk, 0), nullptr);
    EXPECT_FALSE(PlatImageInfo(junk, sizeof junk, &w, &h));
}

TEST_F(Render, RealLoopRunsSixtyFramesASecond) {
    PlatSetScripted(false);
    g_frameNo = ModeTitleInit;
    // Warm up past the title's loading (a picture a frame for its first half second), then
    // count whole frames over three seconds.
    const double fps = MeasureLoopPace(90, 3.0);
    EXPECT_GE(fps, 59.0);
    EXPECT_LE(fps, 61.0);
    PlatSetScripted(true);
}

}  // namespace

namespace {

// The real loop's renderer: equal frames are not drawn again, a small change redraws a small
// area, and what it shows is exactly what composing the same frame in full shows. A quad and
// a text each move between frames: the pixels they left must be redrawn too.
TEST_F(Render, OnlyWhatChangedIsRedrawnAndTheResultMatchesAFullRedraw) {
    const std::vector<uint32_t> px = Checker();
    const std::vector<uint8_t> bmp = MakeBmp(4, 4, px);
    PlatTexture* t = PlatCreateTexture(bmp.data(), bmp.size());
    ASSERT_NE(t, nullptr);
    CreateFonts();
    ASSERT_NE(SmallFont, nullptr) << "no Japanese font";
    PlatSetScripted(false);

    auto frame = [&](float iconX, int textX) {
        Quad back, icon;
        SetQuad(&back, 255, 0, 0, 800, 600, 0, 0, 64, 64);
        SetQuad(&icon, 200, iconX, 300, iconX + 32, 332, 0, 0, 64, 64);
        PlatBeginFrame(0xFFFFFFFFu);
        DrawQuad(t, &back);
        DrawQuad(t, &icon);
        DrawText(SmallFont, "MMMMMMMM", -1, textX, 450, textX + 120, 480, kFormatMessage, 0xFFFFFFFFu);
        PlatEndFrame();
    };
    const struct {
        const char* what;
        float iconX;
        int textX;
    } moves[] = {
        {"the icon moves 40 px", 140, 100},
        {"the text moves 60 px", 140, 160},
    };
    frame(100, 100);
    const PlatRenderCounts a = PlatRenderStats();
    frame(100, 100);
    frame(100, 100);
    const PlatRenderCounts b = PlatRenderStats();
    EXPECT_EQ(b.skipped - a.skipped, 2);
    EXPECT_EQ(b.full + b.partial, a.full + a.partial);
    std::vector<uint32_t> partial(800 * 600);
    for (const auto& m : moves) {
        const PlatRenderCounts before = PlatRenderStats();
        frame(m.iconX, m.textX);
        const PlatRenderCounts after = PlatRenderStats();
        EXPECT_EQ(after.partial - before.partial, 1) << m.what;
        EXPECT_LT(after.dirtyPixels - before.dirtyPixels, 200 * 40) << m.what;
        std::memcpy(partial.data(), PlatCanvasPixels(), partial.size() * 4);
        // The same record composed from nothing.
        PlatReplayLastFrame();
        const uint32_t* full = PlatCanvasPixels();
        int differ = 0;
        for (size_t i = 0; i < partial.size(); ++i) differ += partial[i] != full[i];
        EXPECT_EQ(differ, 0) << m.what;
    }
    PlatSetScripted(true);
    ReleaseFonts();
    PlatReleaseTexture(t);
}

}  // namespace
