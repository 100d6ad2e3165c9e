// story_start.h -- the story preparation frame between the title and the story.
#pragma once

#include <cstdint>

extern uint8_t g_gameResourcesReady;  // set by the first story start; never cleared

// Readies the story screen: its quads and sounds once per run, the menu strip, the saved
// music and the escape scenes on every entry.
void StartStory();
