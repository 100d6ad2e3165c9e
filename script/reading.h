// reading.h -- skipping with Ctrl held, and advancing by itself (auto, toggled with A).
#pragma once

#include <cstdint>

#include "script/read_record.h"

constexpr uint32_t kAutoBaseMillis = 1200;  // auto waits this long at a click wait...
constexpr uint32_t kAutoPerCharMillis = 40; // ...and this much more for each character shown

struct ReadingState {
    uint8_t autoOn;       // remembered in the settings file as "auto"
    uint8_t skipping;     // Ctrl skipped this frame (the SKIP mark shows)
    uint8_t autoArmed;    // a click wait is being timed
    uint32_t autoStart;   // frame time the wait began
    uint32_t autoDelay;   // milliseconds it lasts
    // The page on screen, as its fill found it.
    PageName page;        // its name in the read record
    uint8_t pageNamed;    // 0: a page no record can name (text a scene left behind)
    uint8_t pageStopsSkip;  // an escape scene starts on it, or its save point comes before one
};
// Owned by the reading aids; autoOn is read from the settings at start-up,
// the page's facts at each fill, the rest is per frame and disarmed whenever the story leaves
// a click wait.
extern ReadingState g_reading;

// Reads whether auto was on when the game was last played.
void LoadReadingSettings();
// A toggles auto in the story.
void ReadingKeys();
// Auto on or off, remembered in the settings file (the A key and the strip's button).
void ToggleAuto();
// Whether Ctrl (or the strip's skip button) asks to skip this frame: in the story, with the
// window shown, on a page skip may pass. Skip stops at the start of a page not read yet
// (unless the preferences say otherwise), of a page that starts an escape scene, and of the
// page whose save point comes before one (its warning is read, and no scene's clock starts
// under skip). Such a page goes at the reading pace; with Ctrl held, the next page skip may
// pass, it passes (the strip's button is let go there).
bool SkipWanted();
// Whether skip stops on the page on screen.
bool PageHaltsSkip();
// Steps the script on to the end of the next page and shows it whole (click waits pass,
// fades and slides finish at once), stopping at a choice, a scene, a slot screen, a game over,
// a missing label or a page skip halts at; then the rest of the story frame as ScriptFrame
// runs it.
void SkipFrame();
// A page has been filled (FillPage): its name, and whether skip stops on it whether read or not.
void NotePageBegun();
// The page on screen is left at its end: it is read.
void NotePageFinished();
// Whether the page in TextPage starts an escape scene, and whether a save point the page
// records comes before one in the text that follows (before the next save point).
bool PageStartsScene();
bool PageSavePointBeforeScene();
// After the frame's input: at a click wait that has lasted long enough, goes on as a click.
void AutoAdvanceStep();
// Forgets a wait being timed (the story stood still, the wait must start again).
void DisarmAuto();
// How long auto waits at a click wait after so many characters: the player's base wait
// (kAutoBaseMillis by default) and kAutoPerCharMillis a character, scaled with the base.
uint32_t AutoDelayMillis(int32_t characters);
// The SKIP and AUTO marks on the menu strip.
void DrawReadingMarks();
// Characters shown on the page so far.
int32_t ShownCharacters();
