// Drawing on the real renderer (headless OpenGL): texel-exact quads, blending, and the pace.
#include <gtest/gtest.h>

#include <chrono>

#include "app/frame.h"
#include "app/shell.h"
#include "gfx/quad.h"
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
    // Warm up (the first frame loads the title), then count whole frames over three seconds.
    for (int i = 0; i < 10; ++i) {
        PlatPumpEvents();
        RunFrame();
        PlatSleep(1);
    }
    const auto start = std::chrono::steady_clock::now();
    int frames = 0;
    double seconds = 0;
    while (seconds < 3.0) {
        PlatPumpEvents();
        RunFrame();
        PlatSleep(1);
        ++frames;
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    const double fps = frames / seconds;
    EXPECT_GE(fps, 59.0);
    EXPECT_LE(fps, 61.0);
    PlatSetScripted(true);
}

}  // namespace

namespace {

// The real loop's renderer: equal frames are not drawn again, a small change redraws a small
// area, and what it shows is exactly what a full redraw shows.
TEST_F(Render, OnlyWhatChangedIsRedrawnAndTheResultMatchesAFullRedraw) {
    const std::vector<uint32_t> px = Checker();
    const std::vector<uint8_t> bmp = MakeBmp(4, 4, px);
    PlatTexture* t = PlatCreateTexture(bmp.data(), bmp.size());
    ASSERT_NE(t, nullptr);
    PlatSetScripted(false);
    
    auto frame = [&](float iconX) {
        Quad back, icon;
        SetQuad(&back, 255, 0, 0, 800, 600, 0, 0, 64, 64);
        SetQuad(&icon, 200, iconX, 300, iconX + 32, 332, 0, 0, 64, 64);
        PlatBeginFrame(0xFFFFFFFFu);
        DrawQuad(t, &back);
        DrawQuad(t, &icon);
        PlatEndFrame();
    };
    frame(100);
    const PlatRenderCounts a = PlatRenderStats();
    frame(100);
    frame(100);
    const PlatRenderCounts b = PlatRenderStats();
    EXPECT_EQ(b.skipped - a.skipped, 2);
    EXPECT_EQ(b.full + b.partial, a.full + a.partial);
    frame(140);  // the icon moves 40 px
    const PlatRenderCounts c = PlatRenderStats();
    EXPECT_EQ(c.partial - b.partial, 1);
    EXPECT_LT(c.dirtyPixels - b.dirtyPixels, 80 * 40);
    std::vector<uint32_t> partial(800 * 600);
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 800; ++x) partial[size_t(y * 800 + x)] = PlatReadPixel(x, y);
    PlatSetScripted(true);  // scripted frames are always drawn in full
    PlatSetRenderFrame(true);
    frame(140);
    int differ = 0;
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 800; ++x) differ += partial[size_t(y * 800 + x)] != PlatReadPixel(x, y);
    EXPECT_EQ(differ, 0);
    
    PlatReleaseTexture(t);
}

}  // namespace
