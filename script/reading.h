// reading.h -- skipping with Ctrl held, and advancing by itself (auto, toggled with A).
#pragma once

#include <cstdint>

constexpr uint32_t kAutoBaseMillis = 1200;  // auto waits this long at a click wait...
constexpr uint32_t kAutoPerCharMillis = 40; // ...and this much more for each character shown

struct ReadingState {
    uint8_t autoOn;       // remembered in the settings file as "auto"
    uint8_t skipping;     // Ctrl skipped this frame (the SKIP mark shows)
    uint8_t autoArmed;    // a click wait is being timed
    uint32_t autoStart;   // frame time the wait began
    uint32_t autoDelay;   // milliseconds it lasts
};
// Owned by the reading aids; autoOn is read from the settings at start-up, the rest is
// per frame and disarmed whenever the story leaves a click wait.
extern ReadingState g_reading;

// Reads whether auto was on when the game was last played.
void LoadReadingSettings();
// A toggles auto in the story.
void ReadingKeys();
// Auto on or off, remembered in the settings file (the A key and the strip's button).
void ToggleAuto();
// Whether Ctrl (or the strip's skip button) asks to skip this frame: in the story, with the
// window shown.
bool SkipWanted();
// Steps the script on to the end of the next page and shows it whole (click waits pass,
// fades and slides finish at once), stopping at a choice, a scene, a slot screen, a game over
// or a missing label; then the rest of the story frame as ScriptFrame runs it.
void SkipFrame();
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
