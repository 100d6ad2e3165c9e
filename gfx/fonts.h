// fonts.h -- the game's fonts and its text drawing.
#pragma once

void CreateFonts();
void ReleaseFonts();
