// minigame.h -- the escape scenes, chosen by s.0, and their picture sets.
#pragma once

#include <cstdint>

extern uint32_t g_randomSeed;

void MiniGameFrame();
// [createtx N]: loads picture set N (1 to 3); other numbers do nothing.
void LoadMiniGameImages(int32_t n);
// [releasetx N]: releases what [createtx N] loaded; other numbers do nothing.
void ReleaseMiniGameImages(int32_t n);
// Draws the running escape scene (chosen by s.0).
void DrawMiniGame();
// Readies the escape scenes whenever the story is entered or a game is loaded.
void PrepareMiniGames();
