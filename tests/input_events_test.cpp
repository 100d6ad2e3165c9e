// Input through the window's own event queue: clicks and keys that go down and up between two
// frames, the pointer over a window without focus, and the frame clock's origin.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "app/frame.h"
#include "app/input.h"
#include "platform/harness.h"
#include "platform/platform.h"
#include "screens/title.h"
#include "script/scenario.h"
#include "tests/test_support.h"

namespace {

class RealEvents : public InBuiltGameFolder {
protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(PlatInit(true));
        ASSERT_TRUE(PlatCreateWindow("events", 800, 600));
    }
    static void TearDownTestSuite() { PlatShutdown(); }
    void SetUp() override {
        PlatSetScripted(false);
        PlatSetUnpaced(true);
        CreateKeyboard();
        CreateMouse();
        g_frameNo = ModeTitleInit;
        for (int i = 0; i < 30; ++i) Frame();  // the title and what it loads a step a frame
        ASSERT_EQ(g_frameNo, ModeTitle);
        PlatPostInputEvent(kFocusGained, 0, 0, 0);
    }
    void TearDown() override {
        PlatSetUnpaced(false);
        PlatSetScripted(true);
    }
    // What the message loop does: the pending events, then one frame.
    static void Frame() {
        PlatPumpEvents();
        RunFrame();
    }
    static void Click(int x, int y) {
        PlatPostInputEvent(kPointerMotion, x, y, 0);
        Frame();
        PlatPostInputEvent(kButtonDown, x, y, 0);
        PlatPostInputEvent(kButtonUp, x, y, 0);
        Frame();
    }
};

// はじめから on the title.
constexpr int kStartX = 296, kStartY = 554;

TEST_F(RealEvents, AClickDownAndUpBetweenTwoFramesStillPresses) {
    Click(kStartX, kStartY);
    Frame();  // the press is seen held once and then up: the button acts on its edge
    EXPECT_NE(g_frameNo, ModeTitle) << "the start button did not act";
    for (int i = 0; i < 3; ++i) Frame();
    ASSERT_EQ(g_frameNo, ModeStory);
    // F1 tapped between two frames leaves the story.
    PlatPostInputEvent(kKeyDown, 0, 0, kKeyF1);
    PlatPostInputEvent(kKeyUp, 0, 0, kKeyF1);
    Frame();
    EXPECT_EQ(g_frameNo, ModeTitleInit);
}

TEST_F(RealEvents, AltEnterNeverAdvancesTheTextHoweverTheKeysAreReleased) {
    // Fullscreen is kept in the settings: this test's own folder, not the player's.
    setenv("XDG_CONFIG_HOME", (dir_ + "/config").c_str(), 1);
    Click(kStartX, kStartY);
    for (int i = 0; i < 400 && !(g_frameNo == ModeStory && !ScriptRunning); ++i) Frame();
    ASSERT_EQ(ScriptRunning, 0) << "no click wait reached";
    // Alt released before Enter, then Enter held over a few frames.
    PlatPostInputEvent(kKeyDown, 0, 0, kKeyLeftAlt);
    PlatPostInputEvent(kKeyDown, 0, 0, kKeyReturn);
    Frame();
    PlatPostInputEvent(kKeyUp, 0, 0, kKeyLeftAlt);
    for (int i = 0; i < 3; ++i) Frame();
    PlatPostInputEvent(kKeyUp, 0, 0, kKeyReturn);
    for (int i = 0; i < 2; ++i) Frame();
    EXPECT_EQ(ScriptRunning, 0) << "the Enter of Alt+Enter advanced the story";
    // A plain Enter still does.
    PlatPostInputEvent(kKeyDown, 0, 0, kKeyReturn);
    PlatPostInputEvent(kKeyUp, 0, 0, kKeyReturn);
    Frame();
    Frame();
    EXPECT_EQ(ScriptRunning, 1);
    unsetenv("XDG_CONFIG_HOME");
}

TEST_F(RealEvents, ThePointerFollowsWithoutFocusButClicksDoNotCount) {
    PlatPostInputEvent(kFocusLost, 0, 0, 0);
    PlatPostInputEvent(kPointerMotion, 123, 321, 0);
    Frame();
    EXPECT_EQ(g_input.pointerX, 123);
    EXPECT_EQ(g_input.pointerY, 321);
    Click(kStartX, kStartY);
    Frame();
    EXPECT_EQ(g_input.pointerX, kStartX);
    EXPECT_EQ(g_frameNo, ModeTitle) << "a click without focus started the game";
}

TEST_F(RealEvents, WheelNotchesAddUpUntilReadAndNotWithoutFocus) {
    PlatPostInputEvent(kWheel, 0, 0, 2);
    PlatPostInputEvent(kWheel, 0, 0, 1);
    PlatPostInputEvent(kWheel, 0, 0, -1);
    Frame();
    EXPECT_EQ(g_input.wheel, 2);
    Frame();
    EXPECT_EQ(g_input.wheel, 0) << "notches are read once";
    PlatPostInputEvent(kWheel, 0, 0, 3);
    PlatPostInputEvent(kFocusLost, 0, 0, 0);
    PlatPostInputEvent(kWheel, 0, 0, 1);
    Frame();
    EXPECT_EQ(g_input.wheel, 0) << "turns before or without focus count";
}

TEST(Clock, CountsFromTheMachineStart) {
    // The title seeds the random generator from the clock: counted from our own start it
    // would be a few dozen milliseconds on every launch.
    double uptime = 0;
    FILE* f = std::fopen("/proc/uptime", "r");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(std::fscanf(f, "%lf", &uptime), 1);
    std::fclose(f);
    PlatSetScripted(false);
    const uint32_t now = PlatMilliseconds();
    PlatSetScripted(true);
    const uint32_t expected = uint32_t(uint64_t(uptime * 1000.0));
    EXPECT_LT(int32_t(now - expected) < 0 ? expected - now : now - expected, 2000u) << now << " vs " << expected;
}

}  // namespace
