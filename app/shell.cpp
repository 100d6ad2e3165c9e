// shell.cpp -- the program's skeleton: what is created in which order, the loop, shutdown.
#include "app/shell.h"

#include <chrono>

#include "app/frame.h"
#include "app/input.h"
#include "audio/sound.h"
#include "common/preferences.h"
#include "common/texts.h"
#include "gfx/fonts.h"
#include "gfx/images.h"
#include "gfx/input_state.h"
#include "platform/platform.h"
#include "screens/preferences.h"
#include "screens/save_file.h"
#include "screens/slot_screens.h"
#include "script/backlog.h"
#include "script/gallery.h"
#include "script/message_window.h"
#include "script/read_record.h"
#include "script/reading.h"
#include "script/strip_buttons.h"
#include "script/variables.h"

int32_t g_isActive;

namespace {

void KeepEndingMark() { WritePersistentVariables(); }

void ReleaseGraphics() {
    ReleaseSystemImages();
    ReleaseMiniGame1Images();
    ReleaseMiniGame2Images();
    ReleaseMiniGame3Images();
    ReleaseExtrasImages();
    // The scene pictures and fonts go too, before the device they were made on.
    ReleaseScene();
    ReleaseReadingPictures();
    ReleasePreferencesPictures();
    ReleaseFonts();
}

}  // namespace

bool GameStartup(bool headless) {
    // The title's pictures decode while the graphics stack starts (a tenth of a second).
    PrefetchTitlePictures();
    if (!PlatInit(headless)) return false;
    if (!PlatCreateWindow(kTextWindowTitle, 800, 600)) {
        PlatMessageBox(kTextNoWindow, kTextErrorCaption);
        return false;
    }
    g_isActive = 1;
    // The layers below reach the slot screens only through this.
    g_openSlotScreen = OpenSlotScreen;
    // An ending's mark goes into the save file as soon as it is reached, slot or no slot.
    g_endingReached = KeepEndingMark;
    g_openPreferences = OpenPreferences;
    // The sound device opens after the first title frame (the title's loading does it): it
    // can take a tenth of a second, more where there is none, and the first frame needs no sound.
    CreateKeyboard();
    CreateMouse();
    LoadReadingSettings();
    ReadGalleryRecord();
    LoadPreferences();
    return true;
}

void LoopTurn() {
    RunFrame();
    // A press seen this frame acts in the next: run it at once, so the click shows now.
    PlatWaitForNextFrame(AnyFreshPress());
}

double MeasureLoopPace(int warmupFrames, double seconds) {
    for (int i = 0; i < warmupFrames; ++i) {
        PlatPumpEvents();
        LoopTurn();
    }
    const auto start = std::chrono::steady_clock::now();
    int frames = 0;
    double elapsed = 0;
    while (elapsed < seconds) {
        PlatPumpEvents();
        LoopTurn();
        ++frames;
        elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    return frames / elapsed;
}

void MessageLoop() {
    for (;;) {
        if (!PlatPumpEvents()) return;
        g_isActive = PlatWindowActive() ? 1 : 0;
        if (g_isActive) {
            LoopTurn();
        } else {
            // Minimised: no frame, no polling, until the window comes back.
            PlatWaitEvent();
        }
    }
}

void GameShutdown() {
    // What was read since the last stopping point.
    WriteReadRecord();
    SaveChangedPreferences();
    ReleaseInput();
    ReleaseSounds();
    CloseSound();
    ReleaseGraphics();
    PlatShutdown();
}

int GameMain() {
    if (!GameStartup()) {
        // Without a window there is no game to play: say so (done) and fail.
        PlatShutdown();
        return 1;
    }
    MessageLoop();
    GameShutdown();
    return 0;
}
