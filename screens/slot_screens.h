// slot_screens.h -- the save and load screens.
#pragma once

void LoadScreenFrame();
void SaveScreenFrame();
// Reads the three slot lines of the save file for the slot list.
void ReadSlotList();
// Draws the load or save screen (its background, slots, dates and back button).
void DrawSlotScreen();
