// minigame.cpp -- the escape scenes.
#include "minigames/minigame.h"

void MiniGameFrame() {}
