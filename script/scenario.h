// scenario.h -- the scenario text, its current page and the stepper that runs it.
// Everything here lives for the whole run; LoadScenario replaces the text at each new game
// and each load. The text is code page 932: a byte 0x80 or above starts a two-byte character.
#pragma once

#include <cstddef>
#include <cstdint>

#include "script/scenario_file.h"

constexpr int32_t kPageFill = 2048;   // bytes a page is filled with at most
constexpr int32_t kPageSize = 4000;   // bytes ClearPage zeroes; room for what a fill overshoots
constexpr size_t kFragmentMax = 4000; // bytes RunScriptFragment copies at most
static_assert(kPageFill + 2 + 256 < kPageSize, "a fill may overshoot by an inserted break and one whole tag");

extern uint8_t ScenarioText[kScenarioTextSize];  // the text, NUL-terminated; fragments overwrite it
extern uint8_t ScenarioCopy[kScenarioTextSize];  // untouched copy, for jumps to restore from
extern uint8_t TextPage[kPageSize];              // the current page; bytes before PageIndex are shown
extern uint8_t* ScenarioPos;                     // where the current page began in ScenarioText
extern int32_t PageIndex;     // stepper position in TextPage
extern int32_t g_pageLength;    // bytes the last fill put in TextPage (the stepper stops there)
// Source bytes minus page bytes: cut and dropped bytes add, inserted line breaks subtract.
// At [ct], PageIndex + RemovedCount is exactly how far the page ran in ScenarioText.
extern int32_t RemovedCount;
extern int32_t ScenarioNumber;  // the scenario the script is in (only 0 exists); reset by ResetStoryState
extern int32_t TextColumn;    // two-byte characters on the current line
extern int32_t TextRow;       // line on the current page, from 0
extern int32_t CharsPerLine;  // kCharsPerLine, set by ResetStoryState
extern int32_t LinesPerWindow;  // kLinesPerWindow, set by ResetStoryState; limits nothing

extern uint8_t ScriptRunning;  // the stepper runs while set; [l] clears it, a click sets it
extern uint8_t ScriptWaiting;  // a transition, move or choice holds the stepper
extern uint8_t g_scriptHeld;     // held at a missing label: clicks do not resume it; a new page ends it

// Reads and unscrambles the scenario file into ScenarioText; false (after a message box) when
// it cannot be opened, leaving the old text in place.
bool ReadScenarioFile();
// Reads the file, keeps a copy, fills the first page and starts the stepper.
void LoadScenario();
// Moves ScenarioPos past the part of the page the stepper consumed and fills the next page.
// Callers that jump set ScenarioPos and zero PageIndex and RemovedCount first.
void FillPage();
void ClearPage();
// Removes the length bytes that end just before PageIndex (an executed tag or line).
void CutFromPage(int32_t length);
// One step: one character, tag, comment, label or line end.
void StepScript();
// Once per story frame: the text at the player's speed (one step a frame by default), then
// choices, timed effects and the menu.
void ScriptFrame();
// Steps until the given number of characters more is shown (0: the whole page), passing the
// tags between them, but stopping at anything that makes the script wait, leaves the story or
// turns the page.
void StepText(int32_t characters);
constexpr int32_t kTextStepsMax = 2 * kPageSize;
// The part of the frame after the step: choices, the fade and slide, the menu.
void ScriptEffectsFrame();
// Counts page fills since start, so a caller can tell that a step turned the page.
extern uint32_t g_pageFills;
// Resumes the story with a piece of script text of the caller's own (the mini-games'),
// written over the scenario at the current page; at most kFragmentMax bytes are taken.
void RunScriptFragment(const char* text);
// Undoes whatever a fragment wrote over the text (a jump does it first).
void RestoreScenarioText();
// Where fragments changed ScenarioText from (-1 while it is the scenario's own), and where the
// last one begins and a hash of it, by which its pages are named in the read record.
extern int32_t g_textChangedFrom;
extern int32_t g_fragmentStart;
extern uint32_t g_fragmentHash;
// The page on screen is being left: the history keeps it and, when it ran to its end, the
// read record counts it. Harmless to call twice (the second call finds nothing shown).
void LeavePage();
