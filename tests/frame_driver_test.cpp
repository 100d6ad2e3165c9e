// The frame driver and input: mode sequences, F1, game over, button edges and the cursor.
#include <gtest/gtest.h>

#include <cstring>

#include "app/frame.h"
#include "app/input.h"
#include "app/compose.h"
#include "platform/harness.h"
#include "platform/platform.h"
#include "script/choices.h"
#include "script/message_window.h"
#include "script/scenario.h"

namespace {

// Drives the game's frames with scripted input and no window.
class Frames : public ::testing::Test {
protected:
    // Resets every global the frame driver reads, so each test starts in the title's init mode
    // with no keys held, no scripted flags set and a zeroed g_input. Zeroing g_input also clears
    // the remembered button states, so press-edge detection starts fresh.
    void SetUp() override {
        PlatSetScripted(true);
        CreateKeyboard();
        CreateMouse();
        std::memset(keys_, 0, sizeof keys_);
        g_frameNo = ModeTitleInit;
        std::memset(&g_input, 0, sizeof g_input);
        MessageLayerVisible = 1;
        MenuHover = 0;
        ScriptRunning = 0;
        ChoicesPresent = 0;
    }
    // Feeds one frame of scripted pointer position, buttons and the shared keys_ array, then runs
    // exactly one frame. By default the pointer is at (400, 300) with both buttons up.
    void Frame(bool left = false, bool right = false, int x = 400, int y = 300) {
        PlatSetScriptedInput(x, y, left, right, keys_);
        RunFrame();
    }
    // Key states indexed by key code. A test marks a key as held with 0x80, and it stays held for
    // every later Frame call until the test clears it.
    uint8_t keys_[256];
};

TEST_F(Frames, FirstFramePreparesAndDrawsTheTitle) {
    // The init mode prepares and draws in the same call: one frame moves ModeTitleInit to
    // ModeTitle and has already recorded draws.
    Frame();
    EXPECT_EQ(g_frameNo, ModeTitle);
    EXPECT_GT(g_platFrame.drawCount, 0);  // the title drew in the same frame
}

TEST_F(Frames, UnknownModeIsReportedAndTheLoopGoesOn) {
    const int before = PlatMessageBoxCount();
    // 7 is not one of the handled modes. RunFrame returns 0 for it and shows one message box, and
    // a later frame in a valid mode returns 1 again.
    g_frameNo = 7;
    EXPECT_EQ(RunFrame(), 0);
    ASSERT_EQ(PlatMessageBoxCount(), before + 1);
    EXPECT_NE(std::strstr(PlatMessageBoxAt(before), u8"g_frameNoの値が問題です。"), nullptr);
    EXPECT_NE(std::strstr(PlatMessageBoxAt(before), "ERROR"), nullptr);
    g_frameNo = ModeTitle;
    EXPECT_EQ(RunFrame(), 1);
}

TEST_F(Frames, F1ReturnsToTheTitleFromEveryScreenButTitleAndGameOver) {
    // F1 stays held through every case. Story, load, save and the three mini-games drop back to
    // ModeTitleInit, while title and game over keep their mode.
    keys_[kKeyF1] = 0x80;
    const struct {
        uint8_t mode;
        uint8_t after;
    } cases[] = {{ModeStory, ModeTitleInit},     {ModeLoad, ModeTitleInit},     {ModeSave, ModeTitleInit},
                 {ModeMiniGame1, ModeTitleInit}, {ModeMiniGame2, ModeTitleInit}, {ModeMiniGame3, ModeTitleInit},
                 {ModeTitle, ModeTitle},         {ModeGameOver, ModeGameOver}};
    for (const auto& c : cases) {
        g_frameNo = c.mode;
        // Reset so the game-over case always starts at its first frame instead of a count left by
        // an earlier case.
        g_gameOverFrames = 0;
        Frame();
        EXPECT_EQ(g_frameNo, c.after) << int(c.mode);
    }
}

TEST_F(Frames, GameOverIgnoresClicksUntilFrame242) {
    Frame();  // title resources
    // Game over is entered twice with its counter reset, which shows that the 241-frame lockout
    // restarts on each entry.
    for (int entry = 0; entry < 2; ++entry) {
        g_frameNo = ModeGameOver;
        g_gameOverFrames = 0;
        for (int frame = 1; frame <= 241; ++frame) {
            // A fresh click on every other frame, all ignored.
            Frame(frame % 2 == 0);
            ASSERT_EQ(g_frameNo, ModeGameOver) << "frame " << frame;
        }
        Frame(false);  // frame 242 sees the button up...
        Frame(true);   // ...the click lands on frame 243's edge check
        Frame(false);
        EXPECT_EQ(g_frameNo, ModeTitleInit) << "entry " << entry;
    }
}

// Reuses the Frames setup but calls PollMouse and UpdateGameCursor directly instead of running
// whole frames.
class Input : public Frames {};

TEST_F(Input, HoldingTheButtonGivesOneFreshPress) {
    int presses = 0;
    for (int i = 0; i < 10; ++i) {
        // The button is up for updates 0 and 1 and held from update 2 on. Only the up-to-down
        // change at update 2 counts, so ten updates give one press.
        PlatSetScriptedInput(10, 10, i >= 2, false, keys_);
        PollMouse();
        UpdateGameCursor();
        presses += LeftPressed();
    }
    EXPECT_EQ(presses, 1);
    // A button held before the first update never counts until it has been released.
    std::memset(&g_input, 0, sizeof g_input);
    PlatSetScriptedInput(10, 10, true, false, keys_);
    PollMouse();
    UpdateGameCursor();
    EXPECT_FALSE(LeftPressed());
}

TEST_F(Input, LeftClickResumesTheScriptOnlyWithTheWindowShownAndOffTheMenu) {
    const struct {
        uint8_t visible, hover, resumes;
    } cases[] = {{1, 0, 1}, {0, 0, 0}, {1, 1, 0}};
    for (const auto& c : cases) {
        std::memset(&g_input, 0, sizeof g_input);
        MessageLayerVisible = c.visible;
        MenuHover = c.hover;
        ScriptRunning = 0;
        WaitIconFrame = 30;
        // Up then down gives exactly one press edge per case.
        for (bool down : {false, true}) {
            PlatSetScriptedInput(10, 10, down, false, keys_);
            PollMouse();
            UpdateGameCursor();
        }
        EXPECT_EQ(ScriptRunning, c.resumes);
        EXPECT_EQ(WaitIconFrame, c.resumes ? 0 : 30);
    }
}

TEST_F(Input, RightClickTogglesTheWindowOnlyWhileTheStoryIsStopped) {
    const struct {
        uint8_t mode, running, choices, toggles;
    } cases[] = {{ModeStory, 0, 0, 1}, {ModeStory, 1, 0, 0}, {ModeStory, 1, 1, 1}, {ModeLoad, 0, 0, 0}};
    for (const auto& c : cases) {
        std::memset(&g_input, 0, sizeof g_input);
        g_frameNo = c.mode;
        ScriptRunning = c.running;
        ChoicesPresent = c.choices;
        MessageLayerVisible = 1;
        for (bool down : {false, true, true}) {  // held for two updates: still one toggle
            PlatSetScriptedInput(10, 10, false, down, keys_);
            PollMouse();
            UpdateGameCursor();
        }
        EXPECT_EQ(MessageLayerVisible, c.toggles ? 0 : 1) << int(c.mode) << " " << int(c.running);
    }
}

TEST_F(Input, CursorHangsBelowTheHotPointAndHidesOutsideTheWindow) {
    // The pointer is inside the window, so the game draws its own 16x32 cursor and hides the
    // system one.
    PlatSetScriptedInput(120, 80, false, false, keys_);
    PollMouse();
    UpdateGameCursor();
    const Quad& c = g_input.cursorQuad.quad;
    EXPECT_FLOAT_EQ(c.v[0].x, 119.5f);  // left edge column = the pointer column
    EXPECT_FLOAT_EQ(c.v[0].y, 80.5f);   // top edge one row below the pointer row
    EXPECT_FLOAT_EQ(c.v[2].x - c.v[0].x, 16.0f);
    EXPECT_FLOAT_EQ(c.v[2].y - c.v[0].y, 32.0f);
    EXPECT_EQ(g_sysCursorVisible, 0);
    // At x = -5 the pointer is outside the window, so the system cursor shows again.
    PlatSetScriptedInput(-5, 80, false, false, keys_);
    PollMouse();
    UpdateGameCursor();
    EXPECT_EQ(g_sysCursorVisible, 1);
    const int before = g_platFrame.drawCount;
    // A full load-mode frame is run with the pointer outside. No recorded draw, up to the
    // kMaxRecordedDraws cap, may use the cursor quad's vertices.
    g_frameNo = ModeLoad;
    RunFrame();
    (void)before;
    for (int i = 0; i < g_platFrame.drawCount && i < kMaxRecordedDraws; ++i)
        EXPECT_NE(std::memcmp(g_platFrame.draws[i].vertices, g_input.cursorQuad.quad.v, sizeof(Quad)), 0)
            << "the game cursor is drawn while the system arrow shows";
}

}  // namespace
