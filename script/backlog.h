// backlog.h -- the history of pages read: a ring of the last 50 pages as the window showed
// them, and the panel that shows it over a story that stands still while it is open.
#pragma once

#include <cstdint>

#include "platform/platform.h"
#include "script/scenario.h"

constexpr int kBacklogPages = 50;
constexpr int kBacklogLines = 15;       // text lines the panel shows at once
constexpr int kBacklogTextLeft = 52;    // the panel's text rectangle
constexpr int kBacklogTextTop = 64;
constexpr int kBacklogTextBottom = kBacklogTextTop + kBacklogLines * 32;
constexpr int kBacklogTextRight = kBacklogTextLeft + 29 * 24;

// One page as it was shown: its characters and line ends (code page 932), and the line of
// the choice taken on it (-1 for none).
struct BacklogPage {
    int32_t length;
    int32_t chosenLine;
    uint8_t text[kPageFill];
};

// One line of the panel, made when it opens or scrolls.
struct BacklogLine {
    int32_t entry;   // 0 the page on screen, 1 the newest kept page, ...
    int32_t start, length;  // bytes of the entry's text
    uint8_t chosen;  // the choice taken
};

struct Backlog {
    BacklogPage pages[kBacklogPages];  // ring; newest at index newest
    int32_t count;
    int32_t newest;
    int32_t pendingChosenLine;  // the choice just taken, for the page about to be left
    uint8_t open;
    int32_t bottom;             // the entry at the foot of the panel (0 = newest)
    BacklogPage current;        // the page on screen when the panel opened
    int32_t entries;            // entries the panel can show: current (when it has text) + kept
    BacklogLine lines[kBacklogLines];
    int32_t lineCount;
    uint8_t olderAbove;         // more lies above the top line
    char view[kBacklogLines * 130];  // the shown lines joined by line ends
    int32_t viewLength;
    int32_t hoverEntry;         // the entry offered for going back under the pointer, or -1
    int32_t goBackEntry;        // the entry clicked to go back to, for the frame driver, or -1
};
// Owned by the backlog; emptied by LoadScenario (a new game, a load, the title).
extern Backlog g_backlog;

// Forgets every page and closes the panel.
void ClearBacklog();
// Keeps the shown part of the page being left (FillPage and ClearPage call it before they
// replace the page). Pages without a character shown are not kept.
void NoteLeftPage();
// The choice on the given window line is being taken; the page keeps the mark.
void NoteChosenLine(int32_t line);

// Wheel up or PageUp in the story.
bool BacklogWanted();
void OpenBacklog();
void CloseBacklog();
// Scrolling, closing, and a page clicked to go back to (goBackEntry, for the frame driver to
// act on); the story does not run in a frame that calls this.
void BacklogFrame();
// Where an entry's page is kept: its index in the ring, -1 for the page on screen, -2 for none.
int32_t EntryRingIndex(int32_t entry);
// Forgets the entry and every newer page: the story goes back to where that page began.
void DropEntriesFrom(int32_t entry);
// The dim, the panel, the text and the marks, over the story screen.
void DrawBacklog();
// The text the panel shows now as UTF-8 (for tests and the playtest runner).
int BacklogViewUtf8(char* out, int size);
// The pictures the reading aids load on first use.
void ReleaseReadingPictures();
PlatTexture* ReadingPicture(int which);  // 0 the panel, 1 the SKIP/AUTO marks
