// slot_screens.h -- the save and load screens.
#pragma once

void LoadScreenFrame();
void SaveScreenFrame();
