// labels.h -- finding a label line in the scenario text. There is no table: every search
// scans the text from its start, and every search ends at the end of the text.
#pragma once

#include <cstdint>

constexpr int kLabelNameSize = 256;  // a label name and its terminator

// The [jump] search: a star right after '=' is an attribute value, not a label; every titled
// label passed on the way (and the target's own title) refreshes the save point. Returns the
// byte after the target's LF or '|', or null when the text has no such label.
const uint8_t* FindJumpLabel(const char* name);
// The choice search: the first label of that name, no save points recorded.
const uint8_t* FindChoiceLabel(const char* name);
// The load search from a place in the text: names are read a character at a time, and the
// result is the line after the label (its title skipped). Null when it is missing.
const uint8_t* FindSavedLabel(const uint8_t* from, const char* name);

// Starts a fresh page at a place found by a search.
void ContinueAt(const uint8_t* place);
// A target the text does not hold: says which, and holds the script until the player leaves
// the story (a load, the title) instead of running on at the wrong place.
void StopAtMissingLabel(const char* name);
