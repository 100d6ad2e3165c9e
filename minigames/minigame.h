// minigame.h -- the escape scenes, chosen by s.0, and their picture sets.
#pragma once

#include <cstdint>

void MiniGameFrame();
// [createtx N]: loads picture set N (1 to 3); other numbers do nothing.
void LoadMiniGameImages(int32_t n);
// [releasetx N]: releases what [createtx N] loaded; other numbers do nothing.
void ReleaseMiniGameImages(int32_t n);
