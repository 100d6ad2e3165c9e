// fonts.cpp -- fonts (text drawing comes with the story screen).
#include "gfx/fonts.h"

void CreateFonts() {}
void ReleaseFonts() {}
