// preferences.h -- the preferences screen: text speed, the auto-advance pace, the music and
// effect volumes, what skip passes and the escape scenes' assists, each taking effect at once.
// Opened from the title's 設定 button, the strip's 設定 button or the P key; its back button,
// BackSpace or P return exactly where the player was.
#pragma once

#include <cstdint>

#include "gfx/quad.h"

enum PreferencesRow : int32_t {
    kRowTextSpeed,
    kRowAutoWait,
    kRowMusic,
    kRowEffects,
    kRowSkip,
    kRowAssist,
    kRowBack,  // the back button, last for the keyboard
    kPreferencesRowCount
};

constexpr int kPreferenceChoices = 8;  // the choice buttons, one column of prefOpt each

// Owned by the screen; set afresh by OpenPreferences but for the sample's clock.
struct PreferencesScreenRecord {
    uint8_t returnMode;      // where the back button goes: the title or the story
    int32_t focus;           // the keyboard's row
    int32_t dragging;        // the slider row the mouse holds, or -1
    uint32_t unsaved;        // preferences changed but not yet written (a bit a key)
    int32_t keyHeldFrames;   // frames Left or Right has been held, for the repeat
    int32_t sampleShown;     // characters of the sample line shown
    uint32_t sampleWholeAt;  // frame time the sample line stood whole
    uint32_t lastSoundAt;    // frame time of the last volume sample
    uint8_t soundPlayed;     // a volume sample has played since the screen opened
    Quad back;
    uint8_t backHover;                          // 1 while the pointer is off the back button
    uint8_t choiceOutside[kPreferenceChoices];  // 1 while the pointer is off the choice
};
extern PreferencesScreenRecord g_preferencesScreen;

// Shows the screen; its back button returns to the given mode (ModeTitle or ModeStory). What
// the title still loads is finished first.
void OpenPreferences(uint8_t returnMode);
// One frame of the screen's input: the mouse, the keys, the sample line.
void PreferencesFrame();
void DrawPreferences();
// Writes what the screen changed and has not written yet (the game is ending).
void SaveChangedPreferences();
