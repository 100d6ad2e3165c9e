// slot_screens.cpp -- the save and load screens.
#include "screens/slot_screens.h"

void LoadScreenFrame() {}
void SaveScreenFrame() {}
void ReadSlotList() {}

void DrawSlotScreen() {}
