// story_start.h -- the story preparation frame between the title and the story.
#pragma once

#include <cstdint>

// The one story reset. Everything one game's story holds goes back to how a game begins:
// characters per line and window lines, choices, fades and slides with their last figures,
// the save point, the fore and back pages' pictures and the ten character layers, the
// e-variables, the music number, the scenario number and the random seed (from the frame
// clock). No file is read.
void ClearStoryState();
// A new story, as the title's entry and a load begin it: the reset, the scenario read again
// and the persistent variables from the save file. A load then reads its slot over it.
void ResetStoryState();

// Takes the story back to the start of the page clicked in the history: the story reset,
// then that page's snapshot. The persistent variables, the read record and the saves stay as
// they are: they are the player's, not this reading's.
void GoBackInHistory();

// Readies the story screen: what the title still loads, its quads and sounds once per run
// (the start-up table), the menu strip, the saved music and the escape scenes on every entry.
void StartStory();
