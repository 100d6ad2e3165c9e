// variables.h -- the script's two tables of integers and the [eval] and [if] tags.
// Shared with the mini-games (s.0, e.0, e.1), the menu (s.2) and the save file. Both start
// at zero; a new game and a load clear the e-variables, the script never does.
#pragma once

#include <cstdint>

constexpr int kEVariableCount = 50;
constexpr int kSVariableCount = 10;

extern int32_t EVariables[kEVariableCount];  // e.0 to e.49; zeroed by ResetStoryState
extern int32_t SVariables[kSVariableCount];  // s.0 to s.9; s.0 names the running mini-game

// The variables the program itself reads or writes; the scenario has the rest to itself.
constexpr int kVarMiniGame = 0;      // s.0: the escape scene running (MiniGameNumber)
constexpr int kVarSavedSystem = 1;   // s.1: kept with every save point
constexpr int kVarSoundOn = 2;       // s.2: 1 while the sound is on, 0 off
constexpr int kVarCrateHeard = 0;    // e.0: a footstep sounded when the player left the crate
constexpr int kVarRightKey = 1;      // e.1: the right key has been tried
constexpr int kVarSavedFirst = 3;    // e.3 to e.8: kept with every save point
constexpr int kVarSavedCount = 6;
constexpr int kVarEndingFirst = 6;   // e.6 to e.8: the endings reached, kept from game to game
constexpr int kVarEndingCount = 3;
constexpr int kVarEndingReached = 20;  // e.20: the save file said some ending was reached

// Values of s.0.
enum MiniGameNumber : int32_t {
    kMiniGameNone = 0,
    kMiniGameCrate = 1,
    kMiniGameKeyRing = 2,
    kMiniGameCorridor = 3,
    kMiniGameSilence = 31,  // not a scene: stops the crate's footsteps
};

// Whether any of the endings e.6 to e.8 has been reached.
bool AnyEndingReached();

// Called each time [eval] sets an ending (e.6 to e.8) to a non-zero value, so that the mark is
// kept even when the player saves nothing. The save file sits above the script: the shell
// installs its writer at start-up; until then nothing is called.
extern void (*g_endingReached)();

// [eval exp="e.N = a op b ..."]: operators + - * / applied strictly left to right. A bad
// target, variable number or operator, a missing operand or a division by zero leaves the
// target unchanged.
void TagEval(int32_t length);
// [if exp="a op b cmp c op d"]: true cuts the tag and runs the block; false cuts the block
// through the first [endif] (no nesting). A condition that cannot be evaluated is false.
void TagIf(int32_t length);
