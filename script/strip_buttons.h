// strip_buttons.h -- the menu strip's buttons for the preferences and the reading aids (設定,
// 履歴, スキップ, オート) at its left end, clear of the window's own buttons, and the P key
// that opens the preferences from the story.
#pragma once

#include <cstdint>

#include "gfx/quad.h"

enum StripButtonId : int { kStripPreferences, kStripHistory, kStripSkip, kStripAuto, kStripButtonCount };

struct StripButton {
    Quad quad;
    uint8_t outsideLastFrame;  // plays the hover sound once on entry
};
extern StripButton g_stripButtons[kStripButtonCount];

// Skipping as if Ctrl were held, from the strip's button until it is pressed again, until skip
// cannot go on (a choice, a held script) or the story is left for any other screen.
extern uint8_t g_stripSkip;

// Opens the preferences screen, which comes back to the given mode. The screens sit above the
// script: the shell installs the opener at start-up; until then nothing opens.
extern void (*g_openPreferences)(uint8_t returnMode);

// Once a story frame, after the window's own menu: the P key, and while the window shows, the
// buttons' hover, presses and states. A pointer on a button keeps its click from the script.
void StripFrame();
// The four buttons over the strip's left end, drawn after the window's own buttons.
void DrawStripButtons();
// M: the sound off or on, as the strip's sound buttons switch it (s.2 follows), from any
// screen of a game; the crate's captions can so be had while it runs.
void MuteKey();
