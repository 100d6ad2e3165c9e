// frame.cpp -- one frame: clock, input, clear, the current mode's sequence, present.
#include "app/frame.h"

#include "app/input.h"
#include "audio/sound.h"
#include "app/compose.h"
#include "common/texts.h"
#include "gfx/images.h"
#include "minigames/minigame.h"
#include "platform/platform.h"
#include "screens/extras.h"
#include "screens/preferences.h"
#include "screens/slot_screens.h"
#include "screens/story_start.h"
#include "screens/title.h"
#include "script/backlog.h"
#include "script/layers.h"
#include "script/reading.h"
#include "script/scenario.h"
#include "script/strip_buttons.h"


namespace {

void CheckReturnKey() {
    if (g_input.keys[kKeyF1] & 0x80) ReturnToTitle();
}

// Clicks are ignored for the first 241 frames, so a click meant for the story
// does not skip the picture.
void GameOverStep() {
    const int32_t n = g_gameOverFrames;
    g_gameOverFrames = n + 1;
    if (n > 240 && LeftPressed()) {
        StopAllSounds();
        ResetStory();
    }
}

}  // namespace

void ReturnToTitle() {
    ReleaseMiniGame1Images();
    ReleaseMiniGame2Images();
    ReleaseMiniGame3Images();
    g_frameNo = ModeTitleInit;
}

int RunFrame() {
    g_frameStartTime = PlatMilliseconds();
    PollKeyboard();
    PollMouse();
    PlatBeginFrame(0xFFFFFFFFu);
    // Skipping by the strip's button ends with any screen other than the story.
    if (g_frameNo != ModeStory) g_stripSkip = 0;
    // The title has no sound switch; every screen of a game has the M key.
    const bool onTitle = g_frameNo == ModeTitleInit || g_frameNo == ModeTitle ||
                         (g_frameNo == ModePreferences && g_preferencesScreen.returnMode == ModeTitle);
    if (!onTitle) MuteKey();
    switch (g_frameNo) {
        case ModeTitleInit:
            EnterTitle();
            [[fallthrough]];
        case ModeTitle:
            TitleFrame();
            UpdateTitlePointer();
            DrawTitle();
            break;
        case ModeExtras:
            ExtrasFrame();
            UpdateTitlePointer();
            // Left this frame: the title shows at once.
            if (g_frameNo == ModeExtras) DrawExtras();
            else DrawTitle();
            break;
        case ModeStoryInit:
            StartStory();
            [[fallthrough]];
        case ModeStory: {
            g_reading.skipping = 0;
            // The history stands over a story that does not move while it is open: no step,
            // no fade, no timed wait, and its clicks are its own.
            bool wentBack = false;
            if (BacklogWanted()) {
                OpenBacklog();  // the turn that opens it scrolls nothing
                DisarmAuto();
            } else if (g_backlog.open) {
                BacklogFrame();
                // A page clicked: the story goes back to where it began, shown from the next frame.
                if (g_backlog.goBackEntry >= 0) {
                    GoBackInHistory();
                    wentBack = true;
                }
            }
            if (g_backlog.open || wentBack) {
                ComposeScreen();
                UpdateCursorOnly();
                CheckReturnKey();
                break;
            }
            ReadingKeys();
            if (SkipWanted()) SkipFrame();
            else ScriptFrame();
            MiniGameFrame();
            ComposeScreen();
            UpdateGameCursor();
            CheckReturnKey();
            // Last: a frame that left the story (a slot screen, a scene, F1) drops the wait it timed.
            AutoAdvanceStep();
            break;
        }
        case ModeLoad:
            LoadScreenFrame();
            ComposeScreen();
            UpdateGameCursor();
            CheckReturnKey();
            break;
        case ModeSave:
            SaveScreenFrame();
            ComposeScreen();
            UpdateGameCursor();
            CheckReturnKey();
            break;
        case ModePreferences:
            PreferencesFrame();
            ComposeScreen();
            UpdateCursorOnly();
            CheckReturnKey();
            break;
        case ModeGameOver:
            GameOverStep();
            ComposeScreen();
            UpdateGameCursor();
            break;
        case ModeMiniGame1:
        case ModeMiniGame2:
        case ModeMiniGame3:
            MiniGameFrame();
            ComposeScreen();
            UpdateGameCursor();
            CheckReturnKey();
            break;
        default:
            // Close the frame unshown, so the next one starts clean and keeps the pace.
            PlatMessageBox(kTextBadGameMode, kTextErrorCaption);
            PlatEndFrame(false);
            return 0;
    }
    PlatEndFrame();
    return 1;
}
