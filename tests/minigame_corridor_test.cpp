// Running the corridor: the step that wins, the fades and where they lead, and the sway.
#include <gtest/gtest.h>

#include <cstring>

#include "app/frame.h"
#include "app/input.h"
#include "minigames/corridor.h"
#include "minigames/minigame.h"
#include "script/layers.h"
#include "tests/script_fixture.h"

namespace {

class CorridorFrames : public ::testing::Test {
protected:
    void SetUp() override {
        StartText(Sjis(u8"[slgrun]\n"));
        g_randomSeed = 77;
        PrepareCorridor();
        g_frameNo = ModeMiniGame3;
        SVariables[0] = 3;
        frame_ = 0;
    }
    // Frame k of the scene, at the runner's pace from a start of 10 s.
    void Frame(bool press = false) {
        g_frameStartTime = 10000 + uint32_t(frame_ * 1000 / 60);
        g_input.leftDown = press ? 1 : 0;
        g_input.leftWasUp = 1;
        CorridorFrame();
        ++frame_;
    }
    void RunTo(long frame) {
        while (frame_ < frame) Frame();
    }
    static uint32_t Alpha(const Quad& q) { return q.v[0].diffuse >> 24; }
    long frame_;
};

TEST_F(CorridorFrames, TheHundredAndFirstStepWins) {
    for (int i = 0; i < 100; ++i) Frame(true);
    EXPECT_EQ(g_corridor.steps, 100);
    Frame();
    EXPECT_EQ(g_corridor.fadeLevel, 0) << "100 steps are not enough";
    Frame(true);
    EXPECT_EQ(g_corridor.steps, 101);
    // From here the clock no longer matters: the white fade runs to the end.
    RunTo(5000);
    EXPECT_EQ(g_frameNo, ModeStory);
    EXPECT_EQ(SVariables[0], 0);
    EXPECT_GE(g_corridor.fadeLevel, 255);
    EXPECT_EQ(g_corridor.white.v[0].diffuse, 0xFFFFFFFFu);
    EXPECT_EQ(Alpha(g_corridor.black), 0u);
    const char success[] = "[image 0 layer=base left=0 top=0][playbgm 2]";
    EXPECT_EQ(std::memcmp(TextPage, success, sizeof success - 1), 0);
}

TEST_F(CorridorFrames, TheWhiteFadeEndsFullyWhiteEvenWhenItOvershoots) {
    // A seed whose next draws add a step and then two to the fade: 254 becomes 256.
    uint32_t seed = 0;
    for (;; ++seed) {
        uint32_t s = seed;
        s = s * 48828125u + 1u;
        s = s * 48828125u + 1u;
        if (s % 10u == 9u) break;
    }
    Frame();
    g_corridor.steps = 101;
    g_corridor.fadeLevel = 254;
    g_randomSeed = seed;
    Frame();
    EXPECT_EQ(g_corridor.fadeLevel, 256);
    EXPECT_EQ(g_corridor.white.v[0].diffuse, 0xFFFFFFFFu);
    EXPECT_EQ(g_frameNo, ModeStory);
}

TEST_F(CorridorFrames, OutOfTimeTheViewSinksAndGameOverComes255FramesLater) {
    Frame();
    // Frame 1200 is exactly 20 s after the first; the run fails on the frame after it.
    RunTo(1201);
    EXPECT_EQ(g_corridor.fadeLevel, 0);
    g_corridor.shiftY = -59.75f;
    const float top = g_corridor.corridor.v[0].y;
    const int32_t steps = g_corridor.steps;
    const float turn = g_corridor.turn;
    Frame(true);  // a click during the fade counts for nothing
    EXPECT_EQ(g_corridor.steps, steps);
    EXPECT_EQ(g_corridor.fadeLevel, 1);
    EXPECT_FLOAT_EQ(g_corridor.turn, turn);  // no sway
    EXPECT_FLOAT_EQ(g_corridor.corridor.v[0].y, top - 0.5f);
    // -59.75 sinks by 0.1 a frame only while above -60: three frames.
    RunTo(1201 + 10);
    EXPECT_NEAR(g_corridor.shiftY, -60.05f, 0.001f);
    EXPECT_FLOAT_EQ(g_corridor.corridor.v[0].y, top - 1.5f);
    EXPECT_EQ(Alpha(g_corridor.black), 10u);
    RunTo(1201 + 254);
    EXPECT_EQ(g_frameNo, ModeMiniGame3);
    Frame();
    EXPECT_EQ(g_corridor.fadeLevel, 255);
    EXPECT_EQ(g_corridor.black.v[0].diffuse, 0xFFFFFFFFu);
    EXPECT_EQ(g_frameNo, ModeGameOver);
    EXPECT_EQ(ForePage().imageNumber, 48);
    EXPECT_EQ(g_gameOverFrames, 0);
    EXPECT_EQ(SVariables[0], 3);
}

TEST_F(CorridorFrames, TheSwayStaysWithinItsBounds) {
    for (int i = 0; i < 1100; ++i) {
        Frame(i % 2 == 0);
        ASSERT_GE(g_corridor.turn, -25.0f);
        ASSERT_LE(g_corridor.turn, 25.0f);
        ASSERT_GE(g_corridor.shiftX, -100.0f);
        ASSERT_LE(g_corridor.shiftX, 100.0f);
        ASSERT_GE(g_corridor.shiftY, -60.0f);
        ASSERT_LE(g_corridor.shiftY, 60.0f);
        ASSERT_GE(g_corridor.zoom, 0.9f);
        ASSERT_LE(g_corridor.zoom, 1.1f);
    }
    // The double-size picture still covers the whole screen.
    const ScreenVertex* v = g_corridor.corridor.v;
    for (float x : {0.0f, 800.0f})
        for (float y : {0.0f, 600.0f}) {
            // Inside the quad: on the same side of all four edges.
            int inside = 0;
            for (int i = 0; i < 4; ++i) {
                const ScreenVertex& a = v[i];
                const ScreenVertex& b = v[(i + 1) % 4];
                inside += (b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x) > 0 ? 1 : -1;
            }
            EXPECT_EQ(std::abs(inside), 4) << x << "," << y;
        }
}

}  // namespace
