// minigame.cpp -- the escape scenes.
#include "minigames/minigame.h"

#include "gfx/images.h"

uint32_t g_randomSeed;

void MiniGameFrame() {}

void LoadMiniGameImages(int32_t) {}

void ReleaseMiniGameImages(int32_t n) {
    switch (n) {
        case 1: ReleaseMiniGame1Images(); break;
        case 2: ReleaseMiniGame2Images(); break;
        case 3: ReleaseMiniGame3Images(); break;
        default: break;
    }
}

void DrawMiniGame() {}

void PrepareMiniGames() {}
