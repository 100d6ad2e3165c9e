// rollback.h -- going back: the story as it stood when each page of the history began, kept in
// a fixed ring beside the history's own, so the player can read a page again from its start or
// take its choice the other way.
#pragma once

#include <cstdint>

#include "script/backlog.h"
#include "script/choices.h"
#include "script/layers.h"
#include "script/save_point.h"
#include "script/variables.h"

// Everything of the story that a page's start holds and the page's text does not make again.
struct PageSnapshot {
    uint32_t serial;   // pages begun since start-up, counting this one
    uint8_t offered;   // may be gone back to: begun after the last escape scene, in the scenario's own text
    // the page
    int32_t scenarioOffset;  // where the page begins in ScenarioText
    int32_t scenarioNumber;
    uint8_t scriptRunning, scriptWaiting, scriptHeld;
    // the scene
    BackgroundPage backgrounds[2];
    CharacterLayer layers[kCharacterLayerCount];
    uint8_t transitionActive, moveActive;
    int32_t transitionTime;
    float transitionLevel;
    MoveState move;
    uint8_t messageLayerVisible;
    // choices
    ChoiceRecord choices[kChoiceCount];
    int32_t choiceCount;
    uint8_t choicesPresent, linkMode;
    // variables, the save point, music and chance
    int32_t e[kEVariableCount];
    int32_t s[kSVariableCount];
    SavePointRecord savePoint;
    char savePointLabel[kLabelNameSize];
    int32_t bgmNo;         // the music the script last started
    int32_t musicSounding; // the music playing, -1 for none ([stopbgm] leaves bgmNo as it was)
    uint32_t randomSeed;
};

struct Rollback {
    PageSnapshot pages[kBacklogPages];  // the start of g_backlog.pages[i], same index
    PageSnapshot current;               // the start of the page on screen
    uint32_t serial;                    // pages begun so far
};
// Owned by the going back; emptied with the history (a new game, a load, the title).
extern Rollback g_rollback;

// Called by a page's fill: the page on screen begins now.
void TakePageSnapshot();
// Takes the page on screen's snapshot again, once whoever began it has finished setting the
// scene (the story start, a load).
void RetakePageSnapshot();
// The history keeps the page being left at ring index i: its start goes with it.
void KeepPageSnapshot(int32_t i);
// An escape scene starts: no page before it may be gone back to.
void NoteSceneStarted();

// The snapshot's story over a story just reset, in the order a page begins: the scene, the
// variables (but those the caller keeps), the music, and last the page itself filled again
// from its start (which takes the snapshot of the page on screen anew).
void ApplyPageSnapshot(const PageSnapshot& shot, const uint8_t keepE[kEVariableCount]);

// The snapshot of a history entry's start (0 the page on screen when it shows text, 1 the
// newest page kept, ...), or null.
const PageSnapshot* EntrySnapshot(int32_t entry);
// The page clicked in the history (g_backlog.goBackEntry): its snapshot into out, the page and
// every newer one dropped from the history, the panel closed. False when there is none.
bool TakeHistoryBack(PageSnapshot* out);

// Tests and traces: called after each snapshot is taken.
extern void (*g_pageBegunHook)();
