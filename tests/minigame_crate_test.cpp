// Leaving the crate: the swell and fade of the footstep voices, their fading chances, and
// what the left press records.
#include <gtest/gtest.h>

#include "app/frame.h"
#include "app/input.h"
#include "audio/sound.h"
#include "minigames/crate.h"
#include "minigames/minigame.h"
#include "script/variables.h"

namespace {

// The scene just prepared, in its mode; only the voices the test names may start by chance.
class Crate : public ::testing::Test {
protected:
    void SetUp() override {
        g_randomSeed = 1234;
        PrepareCrate();
        for (FootstepVoice& v : FootstepVoices) v.playCount = 0;
        g_frameNo = ModeMiniGame1;
        SVariables[0] = 1;
        EVariables[0] = -1;
        Release();
    }
    static void Silence(int except) {
        for (int i = 0; i < kFootstepVoices; ++i)
            if (i != except) FootstepVoices[i].chance = 0.0f;
    }
    static void Release() {
        g_input.leftDown = 0;
        g_input.leftWasUp = 1;
    }
    static void Frames(int n) {
        for (int i = 0; i < n; ++i) CrateFrame();
    }
};

TEST_F(Crate, VoiceZeroSwellsFor901FramesAndFadesFor1802) {
    Silence(0);
    Frames(1);
    EXPECT_EQ(FootstepVoices[0].state, 1);
    EXPECT_EQ(g_pathVolume[0], -1798);  // -1800 + 1.5, truncated
    EXPECT_EQ(EVariables[0], 1);
    Frames(899);
    EXPECT_EQ(g_pathVolume[0], 0);
    EXPECT_EQ(FootstepVoices[0].state, 1);
    Frames(1);  // frame 901
    EXPECT_EQ(g_pathVolume[0], 1);
    EXPECT_EQ(FootstepVoices[0].state, 2);
    Frames(1);
    EXPECT_EQ(g_pathVolume[0], 0);  // 1 - 1.5 truncates to 0
    Frames(1);
    EXPECT_EQ(g_pathVolume[0], -1);
    Frames(1799);  // 1801 frames into the fade
    EXPECT_EQ(g_pathVolume[0], -1800);
    EXPECT_EQ(FootstepVoices[0].state, 2);
    EXPECT_EQ(EVariables[0], 1);
    Frames(1);  // 1802
    EXPECT_EQ(g_pathVolume[0], -1801);
    EXPECT_EQ(FootstepVoices[0].state, 0);
    EXPECT_EQ(EVariables[0], 0);
    EXPECT_EQ(FootstepVoices[0].playCount, 1);
    EXPECT_FLOAT_EQ(FootstepVoices[0].chance, 0.05f);  // an odd play count keeps the chance
}

TEST_F(Crate, EachVoiceMovesByItsOwnStep) {
    struct Case {
        int voice;
        int32_t rise, fall;  // per frame while negative
    };
    for (Case c : {Case{0, 2, 1}, Case{1, 3, 3}, Case{2, 5, 4}, Case{3, 6, 6}, Case{4, 8, 7}}) {
        SetUp();
        FootstepVoices[0].startFlag = 0;
        FootstepVoices[c.voice].startFlag = 1;
        Silence(c.voice);
        Frames(2);
        EXPECT_EQ(g_pathVolume[c.voice], -1800 + 2 * c.rise) << "voice " << c.voice;
        FootstepVoices[c.voice].state = 2;
        g_pathVolume[c.voice] = -100;
        Frames(1);
        EXPECT_EQ(g_pathVolume[c.voice], -100 - c.fall) << "voice " << c.voice;
    }
}

TEST_F(Crate, EverySecondPlayLowersTheChanceUntilTheVoiceNeverComesBack) {
    Silence(0);
    int frames = 0;
    while ((FootstepVoices[0].playCount < 4 || FootstepVoices[0].state != 0) && frames < 200000) {
        CrateFrame();
        ++frames;
    }
    ASSERT_EQ(FootstepVoices[0].playCount, 4);
    EXPECT_FLOAT_EQ(FootstepVoices[0].chance, 0.05f - 0.04f - 0.04f);
    Frames(50000);
    EXPECT_EQ(FootstepVoices[0].playCount, 4);
    EXPECT_EQ(FootstepVoices[0].state, 0);
}

TEST_F(Crate, LeavingRecordsWhetherAFootstepSoundedAndMakesItLoud) {
    g_masterVolume = -300;
    // The first frame: the opening footsteps have just begun.
    g_input.leftDown = 1;
    CrateFrame();
    EXPECT_EQ(EVariables[0], 1);
    EXPECT_EQ(g_frameNo, ModeStory);
    EXPECT_EQ(SVariables[0], 0);
    for (int32_t v : g_pathVolume) EXPECT_EQ(v, -300);
    EXPECT_EQ(FootstepVoices[0].state, 1);  // still walking until the script silences it

    // All quiet: nothing was sounding.
    SetUp();
    FootstepVoices[0].startFlag = 0;
    Silence(-1);
    Frames(10);
    g_input.leftDown = 1;
    CrateFrame();
    EXPECT_EQ(EVariables[0], 0);
    EXPECT_EQ(g_frameNo, ModeStory);

    // A held button is no fresh press, and the press only counts in the scene's own mode.
    SetUp();
    g_input.leftDown = 1;
    g_input.leftWasUp = 0;
    CrateFrame();
    EXPECT_EQ(g_frameNo, ModeMiniGame1);
    g_frameNo = ModeStory;
    g_input.leftWasUp = 1;
    CrateFrame();
    EXPECT_EQ(SVariables[0], 1);
}

TEST_F(Crate, SilencingStopsEveryVoiceAndKeepsItStill) {
    Frames(5);
    FootstepVoices[3].state = 2;
    SVariables[0] = 31;
    MiniGameFrame();
    for (const FootstepVoice& v : FootstepVoices) EXPECT_EQ(v.state, 0);
    const int32_t volume = g_pathVolume[0];
    MiniGameFrame();
    EXPECT_EQ(g_pathVolume[0], volume);
    EXPECT_FLOAT_EQ(FootstepVoices[4].chance, 0.25f);
}

}  // namespace
