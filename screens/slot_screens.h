// slot_screens.h -- the save and load screens.
#pragma once

void LoadScreenFrame();
void SaveScreenFrame();
// Reads the three slot lines of the save file for the slot list.
void ReadSlotList();
